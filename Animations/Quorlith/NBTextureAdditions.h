#pragma once

#include <memory>
#include <string_view>

namespace plat {
class Texture;
}

/// A texture of the named image file (its name with the extension) blurred with a Gaussian of
/// radius 10 × `blurLevel` points, over the blur's whole extent: the picture grows by three radii on
/// every side, so its soft edge is not cut off. A missing image gives a texture that draws nothing.
std::shared_ptr<plat::Texture> nb_blurredTextureWithName(std::string_view name, int blurLevel = 1);
