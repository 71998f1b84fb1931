// The easter eggs' pictures (shown only when the easter eggs are switched on):
//   "Alien0@2x" … "Alien5@2x"   32 × 32  the refresh control's alien frames: a green head whose
//                                         eyes blink and antennae wave over the six frames
//   "WeatherStripEasterEgg"      200 × 120 the picture past a card strip's end: a flying saucer
//                                          beaming up a little cloud
//   "Sunshine"                    24 × 24  a falling sun to catch (body radius 8)
//   "Lightning"                   16 × 28  a falling bolt to dodge (body radius 8)
//   "Starfighter"                 50 × 50  the game's ship, nose up (body radius 25); the boss is
//                                          the same picture turned half round
//   "FlyingEast_0" … "FlyingEast_7"  80 × 64  the atlas "FlyingEast" (texture-name format
//                                          "FlyingEast_%d"): a green dragon flying to the right
//                                          through one beat of its wings

#include "tools/assets/AssetCatalog.h"

#include "Platform/Graphics/BezierPath.h"
#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/Gradient.h"
#include "Platform/Graphics/GraphicsContext.h"

#include <cmath>
#include <numbers>
#include <string>

namespace assets {

namespace {

using plat::BezierPath;
using plat::Color;
using plat::GraphicsContext;
using plat::Point;
using plat::Size;

constexpr int AlienFrames = 6;
constexpr int DragonFrames = 8;

void drawAlien(GraphicsContext& context, int frame)
{
    const double wave = std::sin(frame * 2 * std::numbers::pi / AlienFrames) * 3;
    context.setStrokeColor(Color::fromRGB(0.35, 0.75, 0.3));
    context.setLineWidth(1.5);
    context.setLineCap(plat::LineCap::Round);
    BezierPath antennae;
    antennae.moveTo({ 12, 9 });
    antennae.quadCurveTo({ 8 + wave, 2 }, { 9, 5 });
    antennae.moveTo({ 20, 9 });
    antennae.quadCurveTo({ 24 + wave, 2 }, { 23, 5 });
    context.stroke(antennae);
    context.setFillColor(Color::fromRGB(0.95, 0.85, 0.3));
    context.fillEllipse({ 6 + wave, 0, 4, 4 });
    context.fillEllipse({ 22 + wave, 0, 4, 4 });
    // The head: wide at the top, a narrow chin.
    BezierPath head;
    head.moveTo({ 16, 30 });
    head.curveTo({ 4, 12 }, { 10, 28 }, { 3, 20 });
    head.curveTo({ 28, 12 }, { 6, 5 }, { 26, 5 });
    head.curveTo({ 16, 30 }, { 29, 20 }, { 22, 28 });
    head.close();
    context.setFillColor(Color::fromRGB(0.45, 0.85, 0.35));
    context.fill(head);
    // Eyes, shut on the blink frame.
    context.setFillColor(Color::fromWhite(0.05));
    if (frame == 3) {
        context.fillRect({ 8, 16, 6, 1.5 });
        context.fillRect({ 18, 16, 6, 1.5 });
    } else {
        context.saveState();
        context.translate(11, 16);
        context.rotate(0.5);
        context.fillEllipse({ -4, -2.5, 8, 5 });
        context.restoreState();
        context.saveState();
        context.translate(21, 16);
        context.rotate(-0.5);
        context.fillEllipse({ -4, -2.5, 8, 5 });
        context.restoreState();
    }
}

void drawSaucer(GraphicsContext& context)
{
    // The beam, fading towards the saucer.
    BezierPath beam;
    beam.moveTo({ 84, 52 });
    beam.lineTo({ 116, 52 });
    beam.lineTo({ 150, 118 });
    beam.lineTo({ 50, 118 });
    beam.close();
    context.saveState();
    context.clip(beam);
    plat::Gradient light({ Color::fromRGB(1, 0.95, 0.6, 0.1), Color::fromRGB(1, 0.95, 0.6, 0.55) }, { 0, 1 });
    context.drawLinearGradient(light, { 100, 52 }, { 100, 118 });
    context.restoreState();
    // A small cloud being lifted.
    context.setFillColor(Color::fromWhite(1, 0.95));
    context.fillEllipse({ 82, 88, 22, 16 });
    context.fillEllipse({ 94, 82, 22, 20 });
    context.fillEllipse({ 106, 90, 16, 14 });
    // The saucer: a dome over a wide rim with lights.
    context.setFillColor(Color::fromRGB(0.6, 0.85, 0.95, 0.9));
    context.fillEllipse({ 78, 12, 44, 36 });
    plat::Gradient metal({ Color::fromWhite(0.88), Color::fromWhite(0.5) }, { 0, 1 });
    context.saveState();
    context.clip(BezierPath::oval({ 30, 30, 140, 30 }));
    context.drawLinearGradient(metal, { 100, 30 }, { 100, 60 });
    context.restoreState();
    const Color lights[] = { Color::fromRGB(0.95, 0.3, 0.3), Color::fromRGB(0.98, 0.85, 0.3), Color::fromRGB(0.4, 0.9, 0.45) };
    for (int i = 0; i < 7; ++i) {
        context.setFillColor(lights[i % 3]);
        context.fillEllipse({ 44.0 + i * 17, 42, 6, 6 });
    }
}

void drawSunshine(GraphicsContext& context)
{
    const Point c { 12, 12 };
    context.setStrokeColor(Color::fromRGB(1, 0.75, 0.15));
    context.setLineWidth(2);
    context.setLineCap(plat::LineCap::Round);
    BezierPath rays;
    for (int i = 0; i < 8; ++i) {
        const double a = i * std::numbers::pi / 4;
        rays.moveTo({ c.x + 7.5 * std::cos(a), c.y + 7.5 * std::sin(a) });
        rays.lineTo({ c.x + 11 * std::cos(a), c.y + 11 * std::sin(a) });
    }
    context.stroke(rays);
    plat::Gradient disc({ Color::fromRGB(1, 0.97, 0.6), Color::fromRGB(1, 0.78, 0.1) }, { 0, 1 });
    context.saveState();
    context.clip(BezierPath::oval({ c.x - 6.5, c.y - 6.5, 13, 13 }));
    context.drawRadialGradient(disc, { c.x - 2, c.y - 2 }, 0, c, 7);
    context.restoreState();
}

void drawLightning(GraphicsContext& context)
{
    BezierPath bolt;
    bolt.moveTo({ 10, 0 });
    bolt.lineTo({ 2, 15 });
    bolt.lineTo({ 8, 15 });
    bolt.lineTo({ 4, 28 });
    bolt.lineTo({ 15, 11 });
    bolt.lineTo({ 9, 11 });
    bolt.lineTo({ 14, 0 });
    bolt.close();
    context.setFillColor(Color::fromRGB(1, 0.92, 0.2));
    context.fill(bolt);
    context.setStrokeColor(Color::fromRGB(0.85, 0.55, 0.05));
    context.setLineWidth(1);
    context.stroke(bolt);
}

void drawStarfighter(GraphicsContext& context)
{
    // Wings behind the body.
    BezierPath wings;
    wings.moveTo({ 25, 16 });
    wings.lineTo({ 48, 38 });
    wings.lineTo({ 46, 44 });
    wings.lineTo({ 25, 36 });
    wings.lineTo({ 4, 44 });
    wings.lineTo({ 2, 38 });
    wings.close();
    context.setFillColor(Color::fromRGB(0.35, 0.45, 0.65));
    context.fill(wings);
    BezierPath body;
    body.moveTo({ 25, 1 });
    body.curveTo({ 32, 40 }, { 30, 10 }, { 33, 28 });
    body.lineTo({ 29, 48 });
    body.lineTo({ 21, 48 });
    body.lineTo({ 18, 40 });
    body.curveTo({ 25, 1 }, { 17, 28 }, { 20, 10 });
    body.close();
    plat::Gradient metal({ Color::fromWhite(0.95), Color::fromWhite(0.62) }, { 0, 1 });
    context.saveState();
    context.clip(body);
    context.drawLinearGradient(metal, { 18, 0 }, { 32, 0 });
    context.restoreState();
    context.setFillColor(Color::fromRGB(0.2, 0.55, 0.9));
    context.fillEllipse({ 22, 14, 6, 10 }); // cockpit
    context.setFillColor(Color::fromRGB(0.9, 0.3, 0.25));
    context.fillRect({ 3, 38, 3, 6 });
    context.fillRect({ 44, 38, 3, 6 });
}

void drawDragon(GraphicsContext& context, int frame)
{
    const Color scales = Color::fromRGB(0.25, 0.65, 0.35);
    const Color belly = Color::fromRGB(0.85, 0.8, 0.45);
    const Color wing = Color::fromRGB(0.2, 0.5, 0.3, 0.92);
    // One beat: the wing tip sweeps from high over the back to low under the belly and back.
    const double beat = std::cos(frame * 2 * std::numbers::pi / DragonFrames);
    const double tipY = 32 - 28 * beat;
    // Far wing first, behind the body, a little darker.
    BezierPath farWing;
    farWing.moveTo({ 46, 30 });
    farWing.quadCurveTo({ 42, tipY - 2 }, { 50, (30 + tipY) / 2 - 4 });
    farWing.quadCurveTo({ 34, 32 }, { 36, (32 + tipY) / 2 + 2 });
    farWing.close();
    context.setFillColor(Color::fromRGB(0.15, 0.4, 0.22, 0.9));
    context.fill(farWing);
    // Tail, curling back to the left.
    BezierPath tail;
    tail.moveTo({ 30, 32 });
    tail.curveTo({ 2, 44 }, { 20, 40 }, { 10, 48 });
    tail.lineTo({ 6, 40 });
    tail.curveTo({ 30, 38 }, { 14, 42 }, { 22, 40 });
    tail.close();
    context.setFillColor(scales);
    context.fill(tail);
    // Body and neck up to the head on the right.
    context.fillEllipse({ 24, 26, 32, 16 });
    BezierPath neck;
    neck.moveTo({ 48, 30 });
    neck.quadCurveTo({ 66, 18 }, { 60, 26 });
    neck.lineTo({ 70, 24 });
    neck.quadCurveTo({ 52, 40 }, { 64, 34 });
    neck.close();
    context.fill(neck);
    context.setFillColor(belly);
    context.fillEllipse({ 30, 35, 22, 6 });
    // Head with a snout, a horn and an eye.
    context.setFillColor(scales);
    context.fillEllipse({ 62, 14, 14, 12 });
    context.fillEllipse({ 70, 18, 10, 7 });
    BezierPath horn;
    horn.moveTo({ 64, 16 });
    horn.lineTo({ 60, 8 });
    horn.lineTo({ 68, 15 });
    horn.close();
    context.setFillColor(belly);
    context.fill(horn);
    context.setFillColor(Color::fromWhite(1));
    context.fillEllipse({ 68, 16, 4, 4 });
    context.setFillColor(Color::fromWhite(0.05));
    context.fillEllipse({ 69.5, 17, 2, 2 });
    // Near wing over the body: a bat's wing from the shoulders to the tip, its trailing edge cut
    // in three scallops.
    const Point root { 44, 29 };
    const Point back { 30, 31 };
    const Point tip { 26, tipY };
    BezierPath nearWing;
    nearWing.moveTo(root);
    nearWing.quadCurveTo(tip, { 40, (root.y + tipY) / 2 - 2 });
    for (int scallop = 1; scallop <= 3; ++scallop) {
        const double f = scallop / 3.0;
        const Point to { tip.x + (back.x - tip.x) * f, tip.y + (back.y - tip.y) * f };
        const Point from { tip.x + (back.x - tip.x) * (f - 1.0 / 3), tip.y + (back.y - tip.y) * (f - 1.0 / 3) };
        nearWing.quadCurveTo(to, { (from.x + to.x) / 2 + 3, (from.y + to.y) / 2 + (beat > 0 ? -3 : 3) });
    }
    nearWing.close();
    context.setFillColor(wing);
    context.fill(nearWing);
    context.setStrokeColor(Color::fromRGB(0.12, 0.32, 0.18));
    context.setLineWidth(1);
    BezierPath bones;
    bones.moveTo(root);
    bones.quadCurveTo(tip, { 40, (root.y + tipY) / 2 - 2 });
    context.stroke(bones);
    // Legs tucked under.
    context.setFillColor(scales);
    context.fillEllipse({ 34, 40, 5, 7 });
    context.fillEllipse({ 46, 40, 5, 7 });
}

}

std::vector<Asset> easterEggAssets()
{
    std::vector<Asset> assets;
    for (int frame = 0; frame < AlienFrames; ++frame)
        assets.push_back({ "Alien" + std::to_string(frame) + "@2x", { 32, 32 }, [frame](GraphicsContext& c) { drawAlien(c, frame); } });
    assets.push_back({ "WeatherStripEasterEgg", { 200, 120 }, drawSaucer });
    assets.push_back({ "Sunshine", { 24, 24 }, drawSunshine });
    assets.push_back({ "Lightning", { 16, 28 }, drawLightning });
    assets.push_back({ "Starfighter", { 50, 50 }, drawStarfighter });
    for (int frame = 0; frame < DragonFrames; ++frame)
        assets.push_back({ "FlyingEast_" + std::to_string(frame), { 80, 64 }, [frame](GraphicsContext& c) { drawDragon(c, frame); } });
    return assets;
}

}
