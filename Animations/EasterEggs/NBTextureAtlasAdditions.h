#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace plat {
class Texture;
}

// Frames of a texture atlas the app ships, by a name format whose one "%d" takes the frame
// number ("FlyingEast_%d"). Atlases are looked up once per process. Main thread only.

/// The textures named by `format` filled with 0 … n−1, n being the number of textures in the
/// atlas, in that order; empty when the atlas has none.
std::vector<std::shared_ptr<plat::Texture>> nb_framesFromAtlasNamed(const std::string& atlasName, const std::string& format);
/// The texture named by `format` filled with `index` (an empty texture when the atlas lacks it).
std::shared_ptr<plat::Texture> nb_frameFromAtlasNamed(std::size_t index, const std::string& atlasName, const std::string& format);
/// Frame 0.
std::shared_ptr<plat::Texture> nb_firstFrameFromAtlasNamed(const std::string& atlasName, const std::string& format);
/// `format` with its first "%d" replaced by `index` (unchanged when it has none).
std::string nb_atlasFrameName(const std::string& format, std::size_t index);
