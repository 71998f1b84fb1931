// The scene's cloud images, "cloud1" … "cloud7": soft clouds heaped from overlapping puffs, each a
// radial gradient that fades to nothing at its rim, lighter on top and shaded below.
//
// Their sizes in points drive the cloud tiers' counts and the top-right band, so they are fixed:
//   cloud1 200 × 100 (bluish, many puffs)   cloud2 200 × 100 (grey)      cloud3 240 × 120 (dark)
//   cloud4 260 × 60 (thin streak)           cloud5 200 × 110 (grey, many puffs)
//   cloud6 300 × 150 (large white)          cloud7 120 × 60 (small white)
// cloud1, cloud2 and cloud5 share a width, so switching between them swaps images in place.
//
// Then the sky's other pieces: particle images for the emitter files (rain streaks, snowflakes,
// ice, sleet, soft dots, sun glow, glare ring, stars, a shooting-star streak, leaves, smoke, a
// lightning bolt), the nebula, the haze, the seven moon pictures (each lit as its phase is, the
// waxing moon lit on the right), the pinwheel's stick and fan, the plane (flying leftwards) with its
// propeller and nose, the unicorn and the kite with its tail segment and bow.

#include "tools/assets/AssetCatalog.h"

#include "Platform/Graphics/BezierPath.h"
#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/Gradient.h"
#include "Platform/Graphics/GraphicsContext.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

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
    struct Puff {
        Point center;
        double radius;
        Color color;
        double opacity;
    };
    std::vector<Puff> puffs;
    CloudArtRandom random { look.seed };
    const double w = look.size.width, h = look.size.height;
    const double baseRadius = h * look.puffiness;
    // The shaded base first: a flat row of wide puffs along the bottom third.
    int baseCount = look.puffs / 2 + 1;
    for (int i = 0; i < baseCount; ++i) {
        double t = (i + 0.5) / baseCount;
        double x = w * (0.18 + 0.64 * t) + (random.next() - 0.5) * w * 0.05;
        double y = h * (0.62 + 0.06 * random.next());
        puffs.push_back({ { x, y }, baseRadius * (0.8 + 0.3 * random.next()), look.bottom, look.opacity * 0.8 });
    }
    // Then the heaped top: puffs highest near the middle, lit.
    for (int i = 0; i < look.puffs; ++i) {
        double t = (i + random.next()) / look.puffs;
        double x = w * (0.15 + 0.7 * t);
        double rise = std::sin(t * 3.14159265);
        double radius = baseRadius * (0.55 + 0.55 * rise) * (0.75 + 0.45 * random.next());
        double y = h * (0.58 - 0.22 * rise) + (random.next() - 0.5) * h * 0.08;
        puffs.push_back({ { x, y }, radius, look.top, look.opacity });
    }
    // The heap as laid out reaches past the image on every side; the image would cut it straight
    // (a rectangle in the sky once the cloud is scaled up). Fit the whole heap, every puff's soft
    // rim included, inside the image, centred.
    double left = w, top = h, right = 0, bottom = 0;
    for (const auto& puff : puffs) {
        left = std::min(left, puff.center.x - puff.radius);
        top = std::min(top, puff.center.y - puff.radius);
        right = std::max(right, puff.center.x + puff.radius);
        bottom = std::max(bottom, puff.center.y + puff.radius);
    }
    constexpr double margin = 1;
    const double fit = std::min({ 1.0, (w - 2 * margin) / (right - left), (h - 2 * margin) / (bottom - top) });
    GraphicsContext::StateSaver saver(context);
    context.translate((w - (right - left) * fit) / 2, (h - (bottom - top) * fit) / 2);
    context.scaleBy(fit, fit);
    context.translate(-left, -top);
    for (const auto& puff : puffs)
        drawPuff(context, puff.center, puff.radius, puff.color, puff.opacity);
}

Asset cloudAsset(const char* name, const CloudLook& look)
{
    return { name, look.size, [look](GraphicsContext& context) { drawCloud(context, look); }, true };
}


// --- particles and sky pieces ---

// A soft round dot: opaque white at the centre, nothing at the rim.
void drawSoftDot(GraphicsContext& context, Size size, Color color, double core)
{
    Point c { size.width / 2, size.height / 2 };
    plat::Gradient gradient({ color, color.withAlpha(color.alpha * 0.8), color.withAlpha(0) }, { 0, core, 1 });
    context.drawRadialGradient(gradient, c, 0, c, std::min(size.width, size.height) / 2);
}

// A vertical streak fading in from the top: a falling drop's trace.
void drawStreak(GraphicsContext& context, Size size, Color color)
{
    context.clip(plat::BezierPath::roundedRect({ 0, 0, size.width, size.height }, size.width / 2));
    plat::Gradient gradient({ color.withAlpha(0), color.withAlpha(color.alpha * 0.6), color }, { 0, 0.6, 1 });
    context.drawLinearGradient(gradient, { 0, 0 }, { 0, size.height });
}

void drawSunGlow(GraphicsContext& context)
{
    const Point c { 60, 60 };
    context.saveState();
    context.translate(c.x, c.y);
    context.setFillColor(Color::fromRGB(1, 0.95, 0.8, 0.18));
    for (int i = 0; i < 12; ++i) {
        plat::BezierPath ray;
        ray.moveTo({ -3, 0 });
        ray.lineTo({ 0, -58 });
        ray.lineTo({ 3, 0 });
        ray.close();
        context.fill(ray);
        context.rotate(M_PI / 6);
    }
    context.restoreState();
    plat::Gradient glow({ Color::fromRGB(1, 1, 0.92, 1), Color::fromRGB(1, 0.93, 0.7, 0.55), Color::fromRGB(1, 0.85, 0.6, 0) }, { 0, 0.25, 1 });
    context.drawRadialGradient(glow, c, 0, c, 60);
}

void drawGlareRing(GraphicsContext& context)
{
    const Point c { 30, 30 };
    plat::Gradient ring({ Color::fromRGB(0.8, 0.9, 1, 0), Color::fromRGB(0.8, 0.9, 1, 0.05), Color::fromRGB(0.9, 0.95, 1, 0.6),
                            Color::fromRGB(0.8, 0.9, 1, 0) },
        { 0, 0.7, 0.85, 1 });
    context.drawRadialGradient(ring, c, 0, c, 30);
}

void drawStarPoint(GraphicsContext& context)
{
    drawSoftDot(context, { 8, 8 }, Color::white(), 0.3);
    context.setFillColor(Color::fromWhite(1, 0.7));
    context.fillRect({ 3.6, 0, 0.8, 8 });
    context.fillRect({ 0, 3.6, 8, 0.8 });
}

void drawStarStreak(GraphicsContext& context)
{
    // Bright head on the right, tail fading to the left.
    plat::Gradient gradient({ Color::fromWhite(1, 0), Color::fromWhite(1, 0.5), Color::white() }, { 0, 0.8, 1 });
    context.clip(plat::BezierPath::roundedRect({ 0, 0, 48, 3 }, 1.5));
    context.drawLinearGradient(gradient, { 0, 0 }, { 48, 0 });
}

void drawLeafShape(GraphicsContext& context)
{
    plat::BezierPath leaf;
    leaf.moveTo({ 0.5, 4.5 });
    leaf.quadCurveTo({ 13.5, 4.5 }, { 7, -2.5 });
    leaf.quadCurveTo({ 0.5, 4.5 }, { 7, 11.5 });
    leaf.close();
    context.setFillColor(Color::fromRGB(0.45, 0.62, 0.2));
    context.fill(leaf);
    context.setStrokeColor(Color::fromRGB(0.3, 0.42, 0.12));
    context.setLineWidth(0.6);
    plat::BezierPath vein;
    vein.moveTo({ 1, 4.5 });
    vein.lineTo({ 13, 4.5 });
    context.stroke(vein);
}

void drawLightningBolt(GraphicsContext& context)
{
    // The bolt fills the upper part; the lower part stays clear, so a bolt centred low reaches the
    // sky.
    const Point points[] = { { 24, 0 }, { 16, 70 }, { 25, 72 }, { 10, 150 }, { 21, 152 }, { 6, 240 } };
    plat::BezierPath bolt;
    bolt.moveTo(points[0]);
    for (auto& point : points)
        bolt.lineTo(point);
    context.setLineJoin(plat::LineJoin::Round);
    context.setLineCap(plat::LineCap::Round);
    context.setStrokeColor(Color::fromRGB(0.75, 0.8, 1, 0.35));
    context.setLineWidth(7);
    context.stroke(bolt);
    context.setStrokeColor(Color::fromRGB(0.95, 0.97, 1, 1));
    context.setLineWidth(2);
    context.stroke(bolt);
}

void drawNebula(GraphicsContext& context)
{
    CloudArtRandom random { 97 };
    const Color tints[] = { Color::fromRGB(0.55, 0.35, 0.8), Color::fromRGB(0.3, 0.45, 0.85), Color::fromRGB(0.8, 0.4, 0.7) };
    for (int i = 0; i < 14; ++i) {
        Point c { 40 + 120 * random.next(), 50 + 100 * random.next() };
        double r = 25 + 35 * random.next();
        Color tint = tints[i % 3];
        plat::Gradient gradient({ tint.withAlpha(0.22), tint.withAlpha(0) }, { 0, 1 });
        context.drawRadialGradient(gradient, c, 0, c, r);
    }
}

// The gradient sky's strip, top to bottom: morning blue, day, afternoon, sunset, dusk, night. Each
// picture ends in the colour the next begins with, so the stacked strip has no seams.
void drawSkyStripPicture(GraphicsContext& context, int index)
{
    static const Color stops[] = {
        Color::fromRGB(0.36, 0.64, 0.86), Color::fromRGB(0.26, 0.69, 0.89), Color::fromRGB(0.45, 0.72, 0.88),
        Color::fromRGB(0.96, 0.72, 0.45), Color::fromRGB(0.52, 0.3, 0.48), Color::fromRGB(0.12, 0.12, 0.28),
        Color::fromRGB(0.07, 0.08, 0.2),
    };
    plat::Gradient gradient({ stops[index], stops[index + 1] }, { 0, 1 });
    context.drawLinearGradient(gradient, { 0, 0 }, { 0, 400 });
}

void drawHaze(GraphicsContext& context)
{
    plat::Gradient gradient({ Color::fromRGB(0.5, 0.53, 0.58), Color::fromRGB(0.36, 0.38, 0.42) }, { 0, 1 });
    context.drawLinearGradient(gradient, { 0, 0 }, { 0, 64 });
}

// The moon at a phase: `shadow` from −1 (full) through 0 (half) to 1 (new) says where the
// terminator lies, `litRight` which limb is lit (waxing: the right).
void drawMoonPhase(GraphicsContext& context, double shadow, bool litRight)
{
    const Point c { 60, 60 };
    const double r = 54;
    // The unlit side, faint against the night.
    context.setFillColor(Color::fromRGB(0.55, 0.58, 0.65, 0.18));
    context.fillEllipse({ c.x - r, c.y - r, 2 * r, 2 * r });
    // Lit part: the lit limb from top to bottom, back along the terminator.
    double side = litRight ? 1 : -1;
    plat::BezierPath lit;
    constexpr int Steps = 48;
    for (int i = 0; i <= Steps; ++i) {
        double phi = M_PI * i / Steps;
        Point p { c.x + side * r * std::sin(phi), c.y - r * std::cos(phi) };
        if (i == 0)
            lit.moveTo(p);
        else
            lit.lineTo(p);
    }
    for (int i = Steps; i >= 0; --i) {
        double phi = M_PI * i / Steps;
        lit.lineTo({ c.x + side * shadow * r * std::sin(phi), c.y - r * std::cos(phi) });
    }
    lit.close();
    context.saveState();
    context.clip(lit);
    plat::Gradient face({ Color::fromRGB(1, 1, 0.96), Color::fromRGB(0.9, 0.9, 0.86) }, { 0, 1 });
    context.drawRadialGradient(face, { c.x - 15, c.y - 15 }, 0, c, r);
    // A few darker seas, the same on every picture.
    context.setFillColor(Color::fromRGB(0.72, 0.73, 0.72, 0.55));
    const double seas[][3] = { { -18, -14, 13 }, { 10, -20, 9 }, { 14, 8, 15 }, { -10, 20, 8 }, { 28, 26, 6 }, { -32, 6, 7 } };
    for (auto& sea : seas)
        context.fillEllipse({ c.x + sea[0] - sea[2], c.y + sea[1] - sea[2], 2 * sea[2], 2 * sea[2] });
    context.restoreState();
}

void drawStick(GraphicsContext& context)
{
    plat::Gradient wood({ Color::fromRGB(0.55, 0.4, 0.25), Color::fromRGB(0.75, 0.58, 0.38), Color::fromRGB(0.5, 0.36, 0.22) }, { 0, 0.5, 1 });
    context.clip(plat::BezierPath::roundedRect({ 2, 0, 8, 120 }, 3));
    context.drawLinearGradient(wood, { 2, 0 }, { 10, 0 });
}

void drawFan(GraphicsContext& context)
{
    const Point c { 30, 30 };
    const Color blades[] = { Color::fromRGB(0.93, 0.3, 0.3), Color::fromRGB(0.98, 0.8, 0.25), Color::fromRGB(0.3, 0.7, 0.4),
        Color::fromRGB(0.3, 0.55, 0.93) };
    context.saveState();
    context.translate(c.x, c.y);
    for (auto& blade : blades) {
        plat::BezierPath path;
        path.moveTo({ 0, 0 });
        path.lineTo({ 0, -28 });
        path.quadCurveTo({ 0, 0 }, { 22, -18 });
        path.close();
        context.setFillColor(blade);
        context.fill(path);
        context.rotate(M_PI / 2);
    }
    context.restoreState();
    context.setFillColor(Color::fromWhite(0.95));
    context.fillEllipse({ c.x - 3, c.y - 3, 6, 6 });
}

void drawPlane(GraphicsContext& context)
{
    // 120 × 45, nose to the left.
    const Color body = Color::fromRGB(0.92, 0.35, 0.25);
    context.setFillColor(Color::fromRGB(0.75, 0.25, 0.2));
    context.fill(plat::BezierPath::roundedRect({ 40, 30, 34, 7 }, 3)); // lower wing
    plat::BezierPath fuselage;
    fuselage.moveTo({ 10, 22 });
    fuselage.quadCurveTo({ 30, 12 }, { 12, 12 });
    fuselage.lineTo({ 104, 18 });
    fuselage.lineTo({ 110, 6 });
    fuselage.lineTo({ 118, 6 });
    fuselage.lineTo({ 116, 26 });
    fuselage.quadCurveTo({ 30, 33 }, { 70, 33 });
    fuselage.quadCurveTo({ 10, 22 }, { 12, 32 });
    fuselage.close();
    context.setFillColor(body);
    context.fill(fuselage);
    context.setFillColor(Color::fromRGB(0.98, 0.9, 0.85));
    context.fill(plat::BezierPath::roundedRect({ 36, 16, 40, 6 }, 3)); // upper wing
    context.setFillColor(Color::fromRGB(0.3, 0.45, 0.6));
    context.fillEllipse({ 44, 8, 12, 8 }); // cockpit
}

void drawPropeller(GraphicsContext& context)
{
    context.setFillColor(Color::fromWhite(0.25, 0.85));
    context.fill(plat::BezierPath::roundedRect({ 1, 0, 4, 36 }, 2));
}

void drawNose(GraphicsContext& context)
{
    plat::Gradient metal({ Color::fromWhite(0.85), Color::fromWhite(0.45) }, { 0, 1 });
    context.clip(plat::BezierPath::oval({ 0, 0, 12, 18 }));
    context.drawLinearGradient(metal, { 0, 0 }, { 12, 18 });
}

void drawUnicorn(GraphicsContext& context)
{
    // A white horse's head with a golden horn and a rainbow mane, facing up (the node turns it).
    context.setFillColor(Color::fromRGB(0.98, 0.97, 1));
    context.fillEllipse({ 18, 18, 26, 36 });
    context.fillEllipse({ 24, 6, 16, 22 });
    const Color mane[] = { Color::fromRGB(0.95, 0.35, 0.4), Color::fromRGB(0.98, 0.75, 0.3), Color::fromRGB(0.4, 0.8, 0.5),
        Color::fromRGB(0.4, 0.6, 0.95) };
    for (int i = 0; i < 4; ++i) {
        context.setFillColor(mane[i]);
        context.fillEllipse({ 40.0 + i * 3, 18.0 + i * 8, 10, 12 });
    }
    plat::BezierPath horn;
    horn.moveTo({ 28, 8 });
    horn.lineTo({ 32, -0.0 + 1 });
    horn.lineTo({ 36, 8 });
    horn.close();
    context.setFillColor(Color::fromRGB(0.95, 0.8, 0.35));
    context.fill(horn);
    context.setFillColor(Color::fromWhite(0.1));
    context.fillEllipse({ 28, 20, 4, 4 });
}

void drawKite(GraphicsContext& context)
{
    plat::BezierPath diamond;
    diamond.moveTo({ 30, 0 });
    diamond.lineTo({ 60, 30 });
    diamond.lineTo({ 30, 80 });
    diamond.lineTo({ 0, 30 });
    diamond.close();
    context.setFillColor(Color::fromRGB(0.95, 0.45, 0.2));
    context.fill(diamond);
    plat::BezierPath half;
    half.moveTo({ 30, 0 });
    half.lineTo({ 60, 30 });
    half.lineTo({ 30, 80 });
    half.close();
    context.setFillColor(Color::fromRGB(0.98, 0.8, 0.25));
    context.fill(half);
    context.setStrokeColor(Color::fromRGB(0.4, 0.25, 0.1));
    context.setLineWidth(1.5);
    plat::BezierPath spars;
    spars.moveTo({ 30, 0 });
    spars.lineTo({ 30, 80 });
    spars.moveTo({ 0, 30 });
    spars.lineTo({ 60, 30 });
    context.stroke(spars);
}

Asset drawnAsset(const char* name, Size size, std::function<void(GraphicsContext&)> draw, bool white = false)
{
    return { name, size, std::move(draw), white };
}

std::vector<Asset> skyAssets()
{
    const Color white = Color::white();
    std::vector<Asset> assets = {
        drawnAsset("rainDrop", { 2, 26 }, [](GraphicsContext& c) { drawStreak(c, { 2, 26 }, Color::fromRGB(0.85, 0.9, 1, 0.9)); }, true),
        drawnAsset("sleetDrop", { 3, 12 }, [](GraphicsContext& c) { drawStreak(c, { 3, 12 }, Color::fromRGB(0.92, 0.95, 1, 0.95)); }, true),
        drawnAsset("snowFlake", { 12, 12 }, [white](GraphicsContext& c) { drawSoftDot(c, { 12, 12 }, white, 0.45); }, true),
        drawnAsset("iceBall", { 5, 5 }, [](GraphicsContext& c) { drawSoftDot(c, { 5, 5 }, Color::fromRGB(0.9, 0.95, 1), 0.7); }, true),
        drawnAsset("sparkDot", { 16, 16 }, [white](GraphicsContext& c) { drawSoftDot(c, { 16, 16 }, white, 0.2); }, true),
        drawnAsset("smokePuff", { 24, 24 }, [](GraphicsContext& c) { drawSoftDot(c, { 24, 24 }, Color::fromWhite(0.92, 0.8), 0.4); }, true),
        drawnAsset("sunGlow", { 120, 120 }, drawSunGlow, true),
        drawnAsset("glareRing", { 60, 60 }, drawGlareRing, true),
        drawnAsset("starPoint", { 8, 8 }, drawStarPoint, true),
        drawnAsset("starStreak", { 48, 3 }, drawStarStreak, true),
        drawnAsset("leafShape", { 14, 9 }, drawLeafShape),
        drawnAsset("lightningBolt", { 30, 550 }, drawLightningBolt, true),
        drawnAsset("nebula", { 200, 200 }, drawNebula, true),
        drawnAsset("haze", { 64, 64 }, drawHaze),
        drawnAsset("stick", { 12, 120 }, drawStick),
        drawnAsset("FAN", { 60, 60 }, drawFan),
        drawnAsset("plane", { 120, 45 }, drawPlane),
        drawnAsset("propeller", { 6, 36 }, drawPropeller),
        drawnAsset("nose", { 12, 18 }, drawNose),
        drawnAsset("unicorn", { 60, 60 }, drawUnicorn),
        drawnAsset("kite1", { 60, 80 }, drawKite),
        drawnAsset("kite2", { 6, 12 }, [](GraphicsContext& c) { c.setFillColor(Color::fromRGB(0.9, 0.3, 0.3)); c.fill(plat::BezierPath::roundedRect({ 1, 0, 4, 12 }, 2)); }),
        drawnAsset("kite3", { 16, 10 }, [](GraphicsContext& c) {
            c.setFillColor(Color::fromRGB(0.3, 0.6, 0.95));
            plat::BezierPath bow;
            bow.moveTo({ 0, 0 });
            bow.lineTo({ 16, 10 });
            bow.lineTo({ 16, 0 });
            bow.lineTo({ 0, 10 });
            bow.close();
            c.fill(bow);
        }),
    };
    // Phase pictures: where the shadow's edge lies and which side is lit.
    const std::pair<const char*, std::pair<double, bool>> moons[] = {
        { "Waning Gibbous", { -0.5, false } }, { "Third quarter", { 0, false } }, { "Waning Crescent", { 0.5, false } },
        { "Waxing Crescent", { 0.5, true } }, { "First quarter", { 0, true } }, { "Waxing Gibbous", { -0.5, true } },
        { "Full Moon", { -1, true } },
    };
    for (auto& [name, phase] : moons) {
        auto [shadow, right] = phase;
        assets.push_back(drawnAsset(name, { 120, 120 }, [shadow, right](GraphicsContext& c) { drawMoonPhase(c, shadow, right); }, true));
    }
    return assets;
}

}

std::vector<Asset> sceneAssets()
{
    static const char* const strip[] = { "00", "01", "02", "03", "04", "05" };
    const Color white = Color::fromWhite(1);
    std::vector<Asset> assets = {
        cloudAsset("cloud1", { { 200, 100 }, Color::fromRGB(0.93, 0.96, 1), Color::fromRGB(0.72, 0.8, 0.9), 0.8, 9, 0.36, 11 }),
        cloudAsset("cloud2", { { 200, 100 }, Color::fromWhite(0.82), Color::fromWhite(0.6), 0.8, 7, 0.38, 23 }),
        cloudAsset("cloud3", { { 240, 120 }, Color::fromWhite(0.42), Color::fromWhite(0.22), 0.85, 10, 0.36, 37 }),
        cloudAsset("cloud4", { { 260, 60 }, white, Color::fromWhite(0.85), 0.5, 12, 0.45, 41 }),
        cloudAsset("cloud5", { { 200, 110 }, Color::fromWhite(0.7), Color::fromWhite(0.48), 0.8, 11, 0.34, 53 }),
        cloudAsset("cloud6", { { 300, 150 }, white, Color::fromWhite(0.86), 0.85, 11, 0.36, 67 }),
        cloudAsset("cloud7", { { 120, 60 }, white, Color::fromWhite(0.88), 0.85, 6, 0.38, 79 }),
    };
    for (auto& asset : skyAssets())
        assets.push_back(std::move(asset));
    for (int i = 0; i < 6; ++i)
        assets.push_back(drawnAsset(strip[i], { 320, 400 }, [i](GraphicsContext& c) { drawSkyStripPicture(c, i); }));
    return assets;
}

}
