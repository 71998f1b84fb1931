#pragma once

#include <cstdint>

namespace plat {

/// How the target pixels of one axis lie on the source: target pixel i covers source pixels
/// `start + i·step` up to `start + (i+1)·step` (fractions of pixels included).
struct ResampleAxis {
    int size { 0 };
    double start { 0 };
    double step { 1 };
};

/// Shrinks premultiplied ARGB32 pixels by area averaging: each target pixel is the mean of the
/// source area it covers, partly covered source pixels counting by the part covered, and area
/// beyond the source's edge counting as the edge pixel. That is the look of a good downscaling
/// filter (a pixel-wide box reconstruction seen through a box the size of a target pixel) at a
/// fraction of the cost of cairo's general convolution. An axis may also be left as it is (size
/// of the source, start 0, step 1). `opaqueSource` treats the alpha bytes as 255 (RGB24 surfaces
/// leave them undefined). Strides are in pixels. For the drawing code.
void resampleByArea(const std::uint32_t* source, int sourceWidth, int sourceHeight, int sourceStride, bool opaqueSource,
    std::uint32_t* target, int targetStride, ResampleAxis across, ResampleAxis down);

/// Shrinks premultiplied ARGB32 pixels by a whole `factor` both ways, as a window of points shows
/// a frame of the screen's pixels: each of the `width` × `height` target pixels is the floor of
/// the mean of the `factor` × `factor` source pixels it covers, channel by channel, alpha
/// included. The source holds `width` · `factor` × `height` · `factor` pixels. Strides are in
/// pixels. A factor of 2 (a scale-2 frame in a window of points) takes a fast path.
void shrinkByWholeFactor(const std::uint32_t* source, int sourceStride, int factor, std::uint32_t* target, int targetStride, int width,
    int height);

/// One row of `shrinkByWholeFactor` by 2: `width` pixels into `out`, each the floor of the mean of
/// the two pixels under it in `upper` and the two in `lower`, channel by channel.
void shrinkRowByTwo(const std::uint32_t* upper, const std::uint32_t* lower, int width, std::uint32_t* out);

}
