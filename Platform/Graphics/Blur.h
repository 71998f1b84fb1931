#pragma once

#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/Forward.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace plat {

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

/// The shade a shadow casts, blurred, at the resolution it was blurred at: kept, it is painted
/// again (`GraphicsContext::drawShadowShade`) with no other blur as often as what cast it is drawn.
struct ShadowShade {
    /// Coverage bytes, rows of `stride` bytes (an A8 surface's).
    std::vector<std::uint8_t> cells;
    int width { 0 };
    int height { 0 };
    int stride { 0 };
    /// Cell (0, 0) starts at this pixel of what cast the shade; each cell spans `cellPixels` of
    /// its pixels each way.
    double left { 0 };
    double top { 0 };
    int cellPixels { 1 };
};

/// The shade `shadow` casts from `image`, whose pixels are drawn `pixelsPerPoint` to a point of the
/// space the shadow is measured in. None when nothing of the image is inked.
std::optional<ShadowShade> castShadowShade(const Image& image, const Shadow& shadow, double pixelsPerPoint);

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
/// The plane is read when the sampler is made (the caller keeps it); pixels are then sampled a
/// row at a time, only those that are wanted.
class CoverageSampler {
public:
    CoverageSampler(const std::uint8_t* plane, int planeWidth, int planeHeight, int planeStride, int targetWidth, int targetHeight,
        const CoverageSampling&);
    ~CoverageSampler();
    CoverageSampler(const CoverageSampler&) = delete;
    CoverageSampler& operator=(const CoverageSampler&) = delete;

    /// What the pixels of one target row share.
    struct Row {
        const std::uint16_t* upper;
        const std::uint16_t* lower;
        std::uint32_t upperWeight;
        std::uint32_t lowerWeight;
        /// The coverage of pixel `x` of the row.
        std::uint8_t at(int x) const
        {
            return static_cast<std::uint8_t>((upper[x] * upperWeight + lower[x] * lowerWeight + (1u << 15)) >> 16);
        }
    };
    /// Row `y` of the target grid (0 ≤ y < target height).
    Row row(int y) const;

private:
    int m_planeHeight { 0 };
    std::size_t m_width { 0 };
    std::vector<int> m_rowIndex;
    std::vector<std::uint32_t> m_rowWeight;
    std::unique_ptr<std::uint16_t[]> m_across;
};

/// The whole target grid at once, into bytes.
void sampleCoverageBilinear(const std::uint8_t* plane, int planeWidth, int planeHeight, int planeStride, std::uint8_t* target,
    int targetWidth, int targetHeight, int targetStride, const CoverageSampling&);

}
