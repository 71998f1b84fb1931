#pragma once

#include <cstdint>
#include <string>

namespace weather::png {

/// How many 8-bit channels a pixel has: grey and alpha, or red, green, blue and alpha.
enum class Channels { GreyAlpha = 2, RGBA = 4 };

/// PNG bytes of an image of straight (not premultiplied) 8-bit pixels, rows top to bottom without
/// padding. Compressed for speed rather than size: tiles are made while a client waits. Safe from
/// any thread; each thread keeps its own compressor and buffers.
std::string encode(const std::uint8_t* pixels, int width, int height, Channels);

}
