// The scene's cloud images, "cloud1" … "cloud7": soft clouds heaped from overlapping puffs, each a
// radial gradient that fades to nothing at its rim, lighter on top and shaded below.
//
// Their sizes in points drive the cloud tiers' counts and the top-right band, so they are fixed:
//   cloud1 200 × 100 (bluish, many puffs)   cloud2 200 × 100 (grey)      cloud3 240 × 120 (dark)
//   cloud4 260 × 60 (thin streak)           cloud5 200 × 110 (grey, many puffs)
//   cloud6 300 × 150 (large white)          cloud7 120 × 60 (small white)
// cloud1, cloud2 and cloud5 share a width, so switching between them swaps images in place.

#include "tools/assets/AssetCatalog.h"

#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/Gradient.h"
#include "Platform/Graphics/GraphicsContext.h"

#include <cmath>
#include <cstdint>

namespace assets {

namespace {

using plat::Color;
using plat::GraphicsContext;
using plat::Point;
using plat::Size;

struct CloudLook {
    Size size;
    Color top;      // the lit upper puffs
    Color bottom;   // the shaded base
    double opacity; // of a puff's centre
    int puffs;
    double puffiness; // puff radius as a share of the height
    std::uint32_t seed;
};

// A small fixed generator, so the images never change between builds.
struct CloudArtRandom {
    std::uint32_t state;
    double next()
    {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) / double(1u << 24);
    }
};

void drawPuff(GraphicsContext& context, Point center, double radius, Color color, double opacity)
{
    // Dense to two thirds of the radius, then a quick soft rim: the puffs stay distinct bumps.
    plat::Gradient gradient({ color.withAlpha(opacity), color.withAlpha(opacity * 0.9), color.withAlpha(opacity * 0.35), color.withAlpha(0) },
        { 0, 0.6, 0.82, 1 });
    context.drawRadialGradient(gradient, center, 0, center, radius);
}

void drawCloud(GraphicsContext& context, const CloudLook& look)
{
    CloudArtRandom random { look.seed };
    const double w = look.size.width, h = look.size.height;
    const double baseRadius = h * look.puffiness;
    // The shaded base first: a flat row of wide puffs along the bottom third.
    int baseCount = look.puffs / 2 + 1;
    for (int i = 0; i < baseCount; ++i) {
        double t = (i + 0.5) / baseCount;
        double x = w * (0.18 + 0.64 * t) + (random.next() - 0.5) * w * 0.05;
        double y = h * (0.62 + 0.06 * random.next());
        drawPuff(context, { x, y }, baseRadius * (0.8 + 0.3 * random.next()), look.bottom, look.opacity * 0.8);
    }
    // Then the heaped top: puffs highest near the middle, lit.
    for (int i = 0; i < look.puffs; ++i) {
        double t = (i + random.next()) / look.puffs;
        double x = w * (0.15 + 0.7 * t);
        double rise = std::sin(t * 3.14159265);
        double radius = baseRadius * (0.55 + 0.55 * rise) * (0.75 + 0.45 * random.next());
        double y = h * (0.58 - 0.22 * rise) + (random.next() - 0.5) * h * 0.08;
        drawPuff(context, { x, y }, radius, look.top, look.opacity);
    }
}

Asset cloudAsset(const char* name, const CloudLook& look)
{
    return { name, look.size, [look](GraphicsContext& context) { drawCloud(context, look); }, true };
}

}

std::vector<Asset> sceneAssets()
{
    const Color white = Color::fromWhite(1);
    return {
        cloudAsset("cloud1", { { 200, 100 }, Color::fromRGB(0.93, 0.96, 1), Color::fromRGB(0.72, 0.8, 0.9), 0.8, 9, 0.36, 11 }),
        cloudAsset("cloud2", { { 200, 100 }, Color::fromWhite(0.82), Color::fromWhite(0.6), 0.8, 7, 0.38, 23 }),
        cloudAsset("cloud3", { { 240, 120 }, Color::fromWhite(0.42), Color::fromWhite(0.22), 0.85, 10, 0.36, 37 }),
        cloudAsset("cloud4", { { 260, 60 }, white, Color::fromWhite(0.85), 0.5, 12, 0.45, 41 }),
        cloudAsset("cloud5", { { 200, 110 }, Color::fromWhite(0.7), Color::fromWhite(0.48), 0.8, 11, 0.34, 53 }),
        cloudAsset("cloud6", { { 300, 150 }, white, Color::fromWhite(0.86), 0.85, 11, 0.36, 67 }),
        cloudAsset("cloud7", { { 120, 60 }, white, Color::fromWhite(0.88), 0.85, 6, 0.38, 79 }),
    };
}

}
