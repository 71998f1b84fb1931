// The sun and moon card's scene parts (the corner cloud, the drifting cloud, the full moon) and the
// four pictures of the image-switching card.
//
// The scene parts are white on transparent: the corner cloud is shown as a template in its view's
// tint, and the card cuts the moon's phases out of the full moon in code. The corner cloud's bumps
// are placed for the scene's arc: its tall middle bump hides the sun where its rise starts and the
// moon where its rise starts, its low left shoulder leaves them whole where they come to rest.

#include "tools/assets/AssetCatalog.h"
#include "tools/assets/Glyphs.h"

#include "Platform/Graphics/BezierPath.h"
#include "Platform/Graphics/Gradient.h"
#include "Platform/Graphics/GraphicsContext.h"

#include <cmath>
#include <vector>

using plat::BezierPath;
using plat::Color;
using plat::GraphicsContext;
using plat::Point;
using plat::Rect;

namespace assets {

namespace {

constexpr plat::Size cornerCloudSize { 120, 70 };
constexpr plat::Size floatingCloudSize { 60, 26 };
constexpr plat::Size moonSize { 40, 40 };
constexpr plat::Size pictureSize { 300, 200 };

BezierPath circle(Point center, double radius)
{
    return BezierPath::oval(Rect(center.x - radius, center.y - radius, 2 * radius, 2 * radius));
}

void fillWith(GraphicsContext& context, const BezierPath& path, const Color& colour)
{
    GraphicsContext::StateSaver saver(context);
    context.setFillColor(colour);
    context.fill(path);
}

// A bank of cloud sitting on the bottom edge: a low bump, the tall middle one, a medium one.
BezierPath cornerCloudShape()
{
    BezierPath shape = BezierPath::roundedRect(Rect(0, 40, cornerCloudSize.width, 30), 12);
    shape.append(circle({ 26, 44 }, 20));
    shape.append(circle({ 66, 34 }, 32));
    shape.append(circle({ 100, 38 }, 22));
    return shape;
}

void drawCornerCloud(GraphicsContext& context)
{
    fillWith(context, cornerCloudShape(), Color::white());
}

void drawFloatingCloud(GraphicsContext& context)
{
    fillWith(context, glyph::cloudShape(Rect(1, 1, floatingCloudSize.width - 2, floatingCloudSize.height - 2)), Color::white());
}

// A white disc with soft grey seas, lit a little from the upper left.
void drawFullMoon(GraphicsContext& context)
{
    const Rect disc(0.5, 0.5, moonSize.width - 1, moonSize.height - 1);
    GraphicsContext::StateSaver saver(context);
    context.clip(BezierPath::oval(disc));
    context.drawRadialGradient(plat::Gradient(std::vector<Color> { Color::fromHex(0xFFFFFF), Color::fromHex(0xE4E6EA) }),
        { disc.midX() - 6, disc.midY() - 6 }, 0, { disc.midX(), disc.midY() }, disc.width() * 0.55, { true, true });
    const Color sea = Color::fromHex(0xB9BFC8, 0.55);
    fillWith(context, BezierPath::oval(Rect(9, 8, 13, 10)), sea);
    fillWith(context, BezierPath::oval(Rect(21, 13, 9, 8)), sea);
    fillWith(context, BezierPath::oval(Rect(14, 22, 11, 9)), sea);
    fillWith(context, circle({ 28, 28 }, 2.5), sea);
    fillWith(context, circle({ 10, 25 }, 1.8), sea);
}

// The pictures: two scenes, each under a clear sky and under precipitation.
enum class Scene {
    Hills,
    Town,
};

void sky(GraphicsContext& context, const Color& top, const Color& bottom)
{
    context.drawLinearGradient(plat::Gradient(std::vector<Color> { top, bottom }), { 0, 0 }, { 0, pictureSize.height }, { true, true });
}

void hills(GraphicsContext& context)
{
    BezierPath back;
    back.moveTo({ 0, 140 });
    back.curveTo({ 150, 120 }, { 40, 110 }, { 100, 105 });
    back.curveTo({ 300, 130 }, { 200, 135 }, { 250, 100 });
    back.lineTo({ 300, 200 });
    back.lineTo({ 0, 200 });
    back.close();
    fillWith(context, back, Color::fromHex(0x7CB342));
    BezierPath front;
    front.moveTo({ 0, 170 });
    front.curveTo({ 300, 160 }, { 90, 140 }, { 200, 185 });
    front.lineTo({ 300, 200 });
    front.lineTo({ 0, 200 });
    front.close();
    fillWith(context, front, Color::fromHex(0x558B2F));
}

void town(GraphicsContext& context, const Color& walls, const Color& windows)
{
    struct Block {
        double x, width, height;
    };
    constexpr Block blocks[] = { { 10, 36, 70 }, { 50, 28, 100 }, { 82, 44, 60 }, { 130, 30, 120 }, { 164, 40, 80 },
        { 208, 26, 95 }, { 238, 50, 65 } };
    for (const auto& block : blocks) {
        const Rect body(block.x, pictureSize.height - block.height, block.width, block.height);
        fillWith(context, BezierPath::rect(body), walls);
        for (double y = body.y() + 8; y + 6 < body.maxY() - 4; y += 14) {
            for (double x = body.x() + 6; x + 5 < body.maxX() - 3; x += 11)
                fillWith(context, BezierPath::rect(Rect(x, y, 5, 6)), windows);
        }
    }
}

void drawPicture(GraphicsContext& context, Scene scene, bool precipitation)
{
    const Pen pen { Ink::Colour, 3 };
    if (scene == Scene::Hills) {
        if (precipitation) {
            sky(context, Color::fromHex(0x6E7F8D), Color::fromHex(0xA9B6C0));
            hills(context);
            glyph::cloud(context, pen, Rect(60, 20, 180, 80), CloudTone::Dark);
            glyph::rainStrokes(context, pen, Rect(80, 100, 140, 60), 8, 18);
        } else {
            sky(context, Color::fromHex(0x3D8FD6), Color::fromHex(0xA7D3F5));
            glyph::sun(context, pen, { 210, 55 }, 24, 10);
            glyph::cloud(context, pen, Rect(40, 35, 110, 50));
            hills(context);
        }
        return;
    }
    if (precipitation) {
        sky(context, Color::fromHex(0x2E3B4E), Color::fromHex(0x56677D));
        glyph::cloud(context, pen, Rect(50, 10, 200, 80), CloudTone::Dark);
        town(context, Color::fromHex(0x37414F), Color::fromHex(0xFFE082));
        for (int flake = 0; flake < 9; ++flake) {
            const Point center { 70.0 + flake * 20, 105.0 + (flake % 3) * 16 };
            glyph::snowflake(context, pen, center, 6, palette::snow);
        }
    } else {
        sky(context, Color::fromHex(0x0D1B3A), Color::fromHex(0x2B4A7A));
        glyph::moon(context, pen, { 225, 50 }, 24);
        for (Point star : { Point { 40, 30 }, Point { 90, 55 }, Point { 150, 25 }, Point { 120, 80 }, Point { 270, 95 } })
            glyph::star(context, Pen { Ink::Line, 2 }, star, 4);
        town(context, Color::fromHex(0x1B2433), Color::fromHex(0xFFD54F));
    }
}

}

std::vector<Asset> sunAndMoonAssets()
{
    return {
        { "SunandMoon_AnimationCloud", cornerCloudSize, drawCornerCloud, true },
        { "SunandMoon_AnimationFloatingCloud", floatingCloudSize, drawFloatingCloud, true },
        { "SunandMoon_AnimationFullMoon", moonSize, drawFullMoon, true },
        { "Option1_Precip", pictureSize, [](GraphicsContext& c) { drawPicture(c, Scene::Hills, true); } },
        { "Option1_NoPrecip", pictureSize, [](GraphicsContext& c) { drawPicture(c, Scene::Hills, false); } },
        { "Option2_Precip", pictureSize, [](GraphicsContext& c) { drawPicture(c, Scene::Town, true); } },
        { "Option2_NoPrecip", pictureSize, [](GraphicsContext& c) { drawPicture(c, Scene::Town, false); } },
    };
}

}
