#pragma once

#include <cstdint>
#include <string>

namespace weather {

/// The stand-in's one banner: a small house ad for the app's radar, 640 × 40 pixels (the phone's
/// 20-point bar at scale 2), as PNG bytes. Its colours follow the section and the seed, so one
/// (section, seed) always gives the same bytes.
std::string houseAdPNG(const std::string& section, std::uint64_t seed);

/// A market partner's logo: a small PNG badge (48 × 32 pixels) coloured from its market id.
std::string partnerLogoPNG(const std::string& marketId);

}
