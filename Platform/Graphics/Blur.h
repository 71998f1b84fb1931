#pragma once

#include "Platform/Graphics/Color.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace plat {

class Image;

/// The frosted-glass look: a Gaussian blur, then a saturation change, then a tint laid over.
struct BlurOptions {
    /// Blur radius in points: the standard deviation of the Gaussian (three box passes).
    double radius { 0 };
    /// Drawn over the blurred image (its alpha says how strongly); none: no tint.
    std::optional<Color> tintColor;
    /// 1 keeps the colours; 0 is grey; above 1 is more vivid.
    double saturationDeltaFactor { 1 };
};

/// Answers a new image of the same size and scale; the edges are blurred as if the border pixels
/// went on outside, so they don't darken. A radius of 0 blurs nothing.
std::shared_ptr<const Image> blurredImage(const Image&, const BlurOptions&);

enum class BlurEdges {
    Transparent, // outside the pixels is clear (shadows)
    Extend,      // the border pixels repeat outside (snapshots)
};

/// Blurs premultiplied ARGB32 pixels in place with three box passes per axis approximating a
/// Gaussian of standard deviation `sigma` pixels. For the drawing code.
void boxBlurPixels(std::uint32_t* pixels, int width, int height, int strideInPixels, double sigma, BlurEdges);
/// The same for a plane of coverage bytes (a shadow's alpha), clear outside. A quarter of the work.
void boxBlurAlpha(std::uint8_t* alpha, int width, int height, int strideInBytes, double sigma);

/// Where a grid of target pixels lies on a plane of coverage bytes: the centre of target pixel
/// (x, y) is plane position (startX + (x + ½)·stepX, startY + (y + ½)·stepY), plane pixel (i, j)
/// spanning [i, i + 1) × [j, j + 1).
struct CoverageSampling {
    double startX { 0 };
    double startY { 0 };
    double stepX { 1 };
    double stepY { 1 };
};
/// Samples a plane of coverage bytes (clear outside it) onto a target grid with bilinear filtering,
/// as a smooth scaling of the plane would: how a shadow blurred at a lower resolution comes back
/// to full size, and onto the target's pixel grid, so it is then composed without any filtering.
void sampleCoverageBilinear(const std::uint8_t* plane, int planeWidth, int planeHeight, int planeStride, std::uint8_t* target,
    int targetWidth, int targetHeight, int targetStride, const CoverageSampling&);

}
