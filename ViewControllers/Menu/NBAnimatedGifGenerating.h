#pragma once

#include "Platform/Foundation/Error.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

/// An overlay that can hand its animation over as an animated GIF (the radar overlay's frames):
/// what the side menu's share action offers instead of a screenshot when such an overlay is on
/// top. The completion runs once, on the main thread, with the GIF bytes and no error, or with an
/// error (and no bytes worth sharing).
class NBAnimatedGifGenerating {
public:
    using Completion = std::function<void(std::vector<std::uint8_t> gifData, std::optional<plat::Error> error)>;

    virtual ~NBAnimatedGifGenerating() = default;
    virtual void generateAnimatedGif(Completion completion) = 0;
};
