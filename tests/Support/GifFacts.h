#pragma once

#include <filesystem>
#include <optional>
#include <vector>

namespace veldrin::test {

/// What a test checks of an animated GIF file: its frames, each frame's delay and the loop count.
struct GifFacts {
    int frames { 0 };
    std::vector<int> delays; // hundredths of a second, one for each frame that has one
    std::optional<int> loopCount; // the NETSCAPE2.0 extension's, when present
};

/// The facts of the GIF file at `path`; none when it can't be read whole.
std::optional<GifFacts> readGif(const std::filesystem::path& path);

}
