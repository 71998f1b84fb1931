#pragma once

#include "Platform/Foundation/Forward.h"
#include "Platform/Graphics/Forward.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

namespace plat {

/// Writes an endlessly looping animated GIF (loop count 0): one frame per image in order, each
/// shown for `frameDelay` seconds (stored in hundredths: 0.3 s → 30). Colours are reduced to one
/// 256-colour palette shared by the frames; transparent pixels get a colour of their own.
///
/// The file is written beside `path` under a temporary name and renamed over `path` only when
/// complete; on failure nothing is left, any previous file stays, and the answer is none (with
/// `error` filled when given). On success the answer is the file's contents.
std::optional<std::vector<std::uint8_t>> writeAnimatedGif(const std::filesystem::path& path,
    const std::vector<std::shared_ptr<const Image>>& frames, TimeInterval frameDelay, Error* error = nullptr);

}
