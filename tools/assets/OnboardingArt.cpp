// The first run's pictures: the tall sky the first-launch flow scrolls through (in two halves, and
// its top as the launch picture), the video tour's phone frames and arrows, and the tour's own
// frames — small drawings of the app's screens doing what each caption says.

#include "tools/assets/AssetCatalog.h"

#include "Platform/Graphics/AttributedString.h"
#include "Platform/Graphics/BezierPath.h"
#include "Platform/Graphics/Font.h"
#include "Platform/Graphics/Gradient.h"
#include "Platform/Graphics/GraphicsContext.h"

#include <cmath>
#include <numbers>

using plat::BezierPath;
using plat::Color;
using plat::GraphicsContext;
using plat::Point;
using plat::Rect;

namespace assets {

namespace {

// The sky runs from night at the top through dawn to a morning blue: the flow shows it at the
// offsets 0, 975, 1605 and 1610 on screens up to 568 points tall, so it is at least 2178 tall.
constexpr double skyWidth = 320;
// Two halves of 1100 give 2200 points, just above the 2178 that the last offset needs (1610 +
// 568). The halves can shrink by no more than 11 points each.
constexpr double skyHalfHeight = 1100;
constexpr double skyHeight = 2 * skyHalfHeight;
constexpr plat::Size screenSize { 320, 568 };
constexpr plat::Size phoneSize { 212, 410 };
// The screen sits in the middle of the phone: 16 points remain at each side (212 - 180 - 16) and
// 45 above and below (410 - 320 - 45).
const Rect phoneScreen { 16, 45, 180, 320 };
constexpr Color tint = Color::fromRGB(24 / 255.0, 111 / 255.0, 136 / 255.0);

// A small fixed sequence, so the stars fall in the same places on every build.
double scatter(int index, int salt)
{
    // The large factor makes neighbouring indexes land far apart, and subtracting the floor keeps
    // the fraction positive for negative values too: -3.25 gives 0.75. Each property of a star or
    // cloud has its own salt, so that its position, size and opacity do not follow one another.
    double value = std::sin(index * 12.9898 + salt * 78.233) * 43758.5453;
    return value - std::floor(value);
}

// Draws the slice of the sky that starts at top and is height points tall. Everything inside is
// placed in coordinates of the whole sky, so slices that meet, such as the two halves at 1100,
// continue each other without a visible seam.
void drawSkyBand(GraphicsContext& context, double top, double height)
{
    GraphicsContext::StateSaver saver(context);
    // The clip is set before the translation, while coordinates still count from the picture's own
    // corner. After it, the same rectangle would cover the top of the sky instead of the wanted
    // slice.
    context.clipToRect({ 0, 0, skyWidth, height });
    context.translate(0, -top);
    // Positions are points down the whole sky, in ascending order. The first is 0 and the last is
    // skyHeight, so dividing by skyHeight spreads the stops over 0 to 1; the dawn pink at 1580,
    // for example, becomes about 0.72.
    const std::vector<std::pair<double, std::uint32_t>> bands {
        { 0, 0x0B0C26 }, { 420, 0x15163A }, { 700, 0x202244 }, { 1000, 0x34367E }, { 1250, 0x4545A3 },
        { 1440, 0x8C6DB2 }, { 1580, 0xE59B7C }, { 1730, 0xF5C073 }, { 1880, 0xFBD9A0 }, { 2040, 0xBFDDF0 }, { skyHeight, 0x89C8F8 },
    };
    std::vector<plat::Gradient::Stop> stops;
    for (auto [y, rgb] : bands)
        stops.push_back({ y / skyHeight, Color::fromHex(rgb) });
    // The gradient spans the full sky even when a slice is drawn. Fitting it to the slice would
    // squeeze all the colours into each picture and break the match between the halves.
    context.drawLinearGradient(plat::Gradient(stops), { 0, 0 }, { 0, skyHeight });

    // Stars, fading as the night lightens.
    for (int star = 0; star < 260; ++star) {
        const double y = scatter(star, 1) * 1150;
        // Stars outside the slice are skipped. The margin of 3 exceeds the largest radius, 1.3, so
        // a star cut by the edge is still drawn in both halves. Skipping does not disturb the
        // others, because each star's values depend on its index and not on how many were drawn
        // before.
        if (y + 3 < top || y - 3 > top + height)
            continue;
        const double x = scatter(star, 2) * skyWidth;
        const double radius = 0.4 + scatter(star, 3) * 0.9;
        // The first factor falls from 1 at the top to 0 at y = 1150, the second varies between
        // 0.35 and 0.95. A star at 575 with a scatter of 0.5 gets 0.5 * 0.65 = 0.325.
        context.setFillColor(Color::white().withAlpha((1 - y / 1150) * (0.35 + 0.6 * scatter(star, 4))));
        context.fillEllipse({ x - radius, y - radius, radius * 2, radius * 2 });
    }
    // Soft morning clouds.
    for (int cloud = 0; cloud < 9; ++cloud) {
        const double y = 1700 + scatter(cloud, 5) * 420;
        // A cloud reaches from 28 points above y to 10 below, well within the margin of 40. The
        // clouds start at y = 1700, so the top half and the launch picture skip them all.
        if (y + 40 < top || y - 40 > top + height)
            continue;
        const double x = scatter(cloud, 6) * skyWidth, width = 70 + scatter(cloud, 7) * 90;
        // One outline of a flat base and two rounded tops, filled once so the puffs do not stack.
        BezierPath outline = BezierPath::roundedRect({ x - width / 2, y - 6, width, 16 }, 8);
        // For a width of 100 the puffs cover -32 to 4 and -2 to 32 around x, so they overlap
        // slightly near the middle and stay inside the base, which runs from -50 to 50.
        outline.append(BezierPath::oval({ x - width * 0.32, y - 20, width * 0.36, 28 }));
        outline.append(BezierPath::oval({ x - width * 0.02, y - 28, width * 0.34, 36 }));
        context.setFillColor(Color::white().withAlpha(0.22 + 0.18 * scatter(cloud, 8)));
        context.fill(outline);
    }
    // Far hills along the bottom, where the morning screens end.
    BezierPath hills;
    // The hills have no skip test. They stay within the last 100 points of the sky, so the clip
    // removes them from the top half and the launch picture.
    hills.moveTo({ 0, skyHeight });
    hills.lineTo({ 0, skyHeight - 60 });
    // curveTo takes the end point first and then the two control points, so this curve runs from x
    // = 0 through controls at 40 and 80 to 120.
    hills.curveTo({ 120, skyHeight - 58 }, { 40, skyHeight - 90 }, { 80, skyHeight - 70 });
    hills.curveTo({ 320, skyHeight - 72 }, { 200, skyHeight - 40 }, { 260, skyHeight - 100 });
    hills.lineTo({ 320, skyHeight });
    hills.close();
    context.setFillColor(Color::fromHex(0x5E8FB8, 0.55));
    context.fill(hills);
}

// Sets the whole string in one style. The rectangle is also what the alignment refers to: a
// centred text in x 60 to 260 is centred on 160, the middle of the 320-point screen.
void drawText(GraphicsContext& context, const std::string& text, const Rect& rect, double size, const Color& color,
    plat::TextAlignment alignment = plat::TextAlignment::Left, plat::Font::Weight weight = plat::Font::Weight::Regular)
{
    plat::TextAttributes attributes;
    attributes.font = plat::Font::system(size, weight);
    attributes.foregroundColor = color;
    plat::ParagraphStyle paragraph;
    paragraph.alignment = alignment;
    attributes.paragraphStyle = paragraph;
    context.drawText(plat::AttributedString(text, attributes), rect);
}

// A phone: a dark rounded body with a lighter rim, the screen cut out where the video shows, a
// speaker slot and, on the tall frame, the home button.
void drawPhone(GraphicsContext& context, bool homeButton)
{
    GraphicsContext::StateSaver saver(context);
    // The body is inset by one point, half the rim's line width, so the rim's outer edge meets the
    // picture's edge and is not cut off.
    const Rect body { 1, 1, phoneSize.width - 2, phoneSize.height - 2 };
    context.setFillColor(Color::fromHex(0x15152C));
    context.fill(BezierPath::roundedRect(body, 30));
    context.setStrokeColor(Color::fromHex(0x8A8FB8));
    context.setLineWidth(2);
    context.stroke(BezierPath::roundedRect(body, 30));
    context.setFillColor(Color::black());
    // The negative inset grows the black area to 182 by 322, one point beyond phoneScreen on every
    // side, which leaves a thin black border around whatever is laid exactly over that rectangle.
    context.fill(BezierPath::rect(phoneScreen.insetBy(-1, -1)));
    context.setFillColor(Color::fromHex(0x3A3D60));
    context.fill(BezierPath::roundedRect({ phoneSize.width / 2 - 22, 22, 44, 5 }, 2.5));
    context.fillEllipse({ phoneSize.width / 2 - 40, 21, 7, 7 });
    if (homeButton) {
        // The button hangs from the screen's lower edge: 365 + 7 = 372, down to 402, inside the
        // body that ends at 409.
        const Rect button { phoneSize.width / 2 - 15, phoneScreen.maxY() + 7, 30, 30 };
        context.setStrokeColor(Color::fromHex(0x5A5E88));
        context.setLineWidth(1.5);
        context.stroke(BezierPath::oval(button));
    }
}

void drawArrow(GraphicsContext& context, bool left)
{
    GraphicsContext::StateSaver saver(context);
    BezierPath chevron;
    // These must equal the size given for both arrows in the asset list. The flag mirrors the x
    // values: left gives 13, 3, 13 and right gives 3, 13, 3. The 3-point margin leaves room for
    // half the line width and the round caps.
    const double w = 16, h = 28;
    chevron.moveTo({ left ? w - 3 : 3, 3 });
    chevron.lineTo({ left ? 3 : w - 3, h / 2 });
    chevron.lineTo({ left ? w - 3 : 3, h - 3 });
    context.setStrokeColor(Color::white().withAlpha(0.85));
    context.setLineWidth(2.5);
    context.setLineCap(plat::LineCap::Round);
    context.setLineJoin(plat::LineJoin::Round);
    context.stroke(chevron);
}

// The app's main screen as the tour shows it: sky, the location bar, the round temperature
// display, the tinted buttons and the first cards.
void drawMainScreen(GraphicsContext& context, std::uint32_t skyTop, std::uint32_t skyBottom, const std::string& place,
    const std::string& temperature)
{
    // The opaque gradient has to come first, since the bar, the ring and the cards are translucent
    // white or black and take their colour from it.
    context.drawLinearGradient(plat::Gradient({ Color::fromHex(skyTop), Color::fromHex(skyBottom) }), { 0, 0 }, { 0, screenSize.height });
    // The location bar with the menu button in the tint.
    context.setFillColor(Color::black().withAlpha(0.18));
    context.fillRect({ 0, 0, 320, 64 });
    context.setFillColor(tint);
    for (int line = 0; line < 3; ++line)
        context.fill(BezierPath::roundedRect({ 16, 26.0 + line * 7, 22, 3 }, 1.5));
    drawText(context, place, { 60, 24, 200, 24 }, 19, Color::white(), plat::TextAlignment::Center);
    // The round display: a thin white ring with a tinted arc of coming rain.
    const Point centre { 160, 230 };
    context.setStrokeColor(Color::white().withAlpha(0.85));
    context.setLineWidth(4);
    context.stroke(BezierPath::oval({ centre.x - 112, centre.y - 112, 224, 224 }));
    context.setStrokeColor(tint);
    context.setLineWidth(6);
    // The arc starts at twelve o'clock and runs clockwise for 1.6 radians, a little over a quarter
    // turn. It shares the ring's radius but is 6 wide against 4, so it hides the ring beneath it.
    context.stroke(BezierPath::arc(centre, 112, -std::numbers::pi / 2, -std::numbers::pi / 2 + 1.6, true));
    drawText(context, temperature, { 60, 168, 200, 90 }, 72, Color::white(), plat::TextAlignment::Center, plat::Font::Weight::Light);
    drawText(context, "Feels like " + temperature, { 60, 262, 200, 24 }, 15, Color::white().withAlpha(0.85), plat::TextAlignment::Center);
    // The tinted buttons under the circle.
    for (int index = 0; index < 2; ++index) {
        // The buttons cover x 40 to 150 and 170 to 280, so the pair is centred on 160 like the
        // ring above. The corner radius 17 is half the height, which makes the ends fully round.
        const Rect button { 40.0 + index * 130, 372, 110, 34 };
        context.setFillColor(tint);
        context.fill(BezierPath::roundedRect(button, 17));
        drawText(context, index == 0 ? "Today" : "Precipitation", button.insetBy(4, 8), 13, Color::white(), plat::TextAlignment::Center);
    }
    // The first cards below.
    for (int card = 0; card < 2; ++card) {
        // The second card ends at 502 + 64 = 566, two points above the bottom of the screen, so a
        // third would not fit.
        const Rect box { 12, 428.0 + card * 74, 296, 64 };
        context.setFillColor(Color::white().withAlpha(0.2));
        context.fill(BezierPath::roundedRect(box, 8));
        context.setFillColor(Color::white().withAlpha(0.7));
        context.fill(BezierPath::roundedRect({ box.x() + 14, box.y() + 16, 120, 8 }, 4));
        context.fill(BezierPath::roundedRect({ box.x() + 14, box.y() + 36, 200, 6 }, 3));
    }
}

void drawListScreen(GraphicsContext& context)
{
    context.setFillColor(Color::fromHex(0x1B1D3F));
    context.fillRect({ {}, screenSize });
    drawText(context, "Locations", { 20, 26, 280, 26 }, 20, Color::white(), plat::TextAlignment::Left, plat::Font::Weight::Medium);
    // The two arrays are read by the same row number, and the loop's count of 5 is written
    // separately. Adding a place means changing all three.
    const char* places[] { "Boulder", "Zurich", "Mumbai", "Sydney", "Reykjavik" };
    const char* temperatures[] { "4°", "7°", "29°", "22°", "-2°" };
    for (int row = 0; row < 5; ++row) {
        // The second row is shown in mid-drag. Its box moves from (10, 150) to (18, 156) and ends
        // at 218, just above the next row at 220. What follows is placed relative to the box, so
        // text, grip and delete mark move along.
        const bool lifted = row == 1;
        Rect box { 10, 80.0 + row * 70, 300, 62 };
        if (lifted)
            box = box.offsetBy(8, 6);
        GraphicsContext::StateSaver saver(context);
        if (lifted) {
            context.setFillColor(Color::black().withAlpha(0.35));
            context.fill(BezierPath::roundedRect(box.offsetBy(0, 6), 8));
        }
        context.setFillColor(lifted ? Color::fromHex(0x3A3E7A) : Color::fromHex(0x2A2D5C));
        context.fill(BezierPath::roundedRect(box, 8));
        drawText(context, places[row], { box.x() + 16, box.y() + 18, 180, 26 }, 18, Color::white());
        drawText(context, temperatures[row], { box.maxX() - 110, box.y() + 16, 60, 30 }, 22, Color::white(), plat::TextAlignment::Right,
            plat::Font::Weight::Light);
        // The grip that reorders, and on the lifted row the red delete mark.
        context.setFillColor(Color::white().withAlpha(0.55));
        // The bars start 24, 30 and 36 points down and are 2 thick, so the grip is centred on 31,
        // half the row's height.
        for (int line = 0; line < 3; ++line)
            context.fillRect({ box.maxX() - 34, box.y() + 24 + line * 6.0, 20, 2 });
        if (lifted) {
            context.setFillColor(Color::fromHex(0xE0443C));
            // The disc and its white bar share the centre (x + 3, y + 3), which puts the mark over
            // the row's top left corner.
            context.fillEllipse({ box.x() - 6, box.y() - 6, 18, 18 });
            context.setFillColor(Color::white());
            context.fillRect({ box.x() - 2, box.y() + 2, 10, 2 });
        }
    }
}

void drawCardsScreen(GraphicsContext& context)
{
    context.drawLinearGradient(plat::Gradient({ Color::fromHex(0x3B6FA8), Color::fromHex(0x7FB6E0) }), { 0, 0 }, { 0, screenSize.height });
    drawText(context, "Customize", { 20, 26, 280, 26 }, 20, Color::white(), plat::TextAlignment::Center, plat::Font::Weight::Medium);
    const char* cards[] { "Now", "Hourly", "Daily", "Sun and Moon", "Looking Ahead" };
    for (int card = 0; card < 5; ++card) {
        const bool lifted = card == 2;
        Rect box { 20, 80.0 + card * 92, 280, 80 };
        // The lifted card grows by 8 points at each side and spans y 254 to 342, between its
        // neighbours' edges at 252 and 356. Its shadow, 8 lower, ends at 350 and so also stays
        // clear of the next card.
        if (lifted)
            box = Rect { 12, box.y() - 10, 296, 88 };
        if (lifted) {
            context.setFillColor(Color::black().withAlpha(0.3));
            context.fill(BezierPath::roundedRect(box.offsetBy(0, 8), 10));
        }
        context.setFillColor(Color::white().withAlpha(lifted ? 0.95 : 0.75));
        context.fill(BezierPath::roundedRect(box, 10));
        drawText(context, cards[card], { box.x() + 18, box.y() + 26, 200, 28 }, 18, Color::fromHex(0x1E2F4F));
        context.setFillColor(Color::fromHex(0x1E2F4F, 0.45));
        // The grip is centred from the box's height, as that is 88 for the lifted card and 80 for
        // the others.
        for (int line = 0; line < 3; ++line)
            context.fillRect({ box.maxX() - 40, box.y() + box.height() / 2 - 7 + line * 6.0, 22, 2 });
    }
}

// The precipitation wheel: two hours around the circle, rain tinted, the arrow on the ring.
void drawPrecipioScreen(GraphicsContext& context)
{
    context.drawLinearGradient(plat::Gradient({ Color::fromHex(0x3C4C6E), Color::fromHex(0x7D8FA8) }), { 0, 0 }, { 0, screenSize.height });
    drawText(context, "Next 2 hours", { 20, 60, 280, 30 }, 22, Color::white(), plat::TextAlignment::Center);
    const Point centre { 160, 290 };
    const double radius = 120;
    context.setStrokeColor(Color::white().withAlpha(0.35));
    context.setLineWidth(14);
    context.stroke(BezierPath::oval({ centre.x - radius, centre.y - radius, radius * 2, radius * 2 }));
    context.setStrokeColor(Color::fromHex(0x4FA3F7));
    // The arc keeps the line width of 14 set for the ring, so it covers the band exactly. With two
    // hours to a full turn, 0.5 to 2.6 radians past the top means about 10 to 50 minutes ahead.
    context.stroke(BezierPath::arc(centre, radius, -std::numbers::pi / 2 + 0.5, -std::numbers::pi / 2 + 2.6, true));
    const double knob = -std::numbers::pi / 2 + 1.4;
    // The angle is turned into a point on the ring's centre line: 1.4 radians past the top gives
    // about (278, 270). The 30-point disc is wider than the 14-point band, so it stands out on
    // both sides.
    const Point at { centre.x + radius * std::cos(knob), centre.y + radius * std::sin(knob) };
    context.setFillColor(Color::white());
    context.fillEllipse({ at.x - 15, at.y - 15, 30, 30 });
    BezierPath arrow;
    arrow.moveTo({ at.x - 5, at.y - 6 });
    arrow.lineTo({ at.x + 5, at.y });
    arrow.lineTo({ at.x - 5, at.y + 6 });
    context.setStrokeColor(tint);
    context.setLineWidth(2.5);
    context.stroke(arrow);
    drawText(context, "Light rain in 25 min", { 60, 270, 200, 40 }, 17, Color::white(), plat::TextAlignment::Center);
}

}

// Plain drawing functions are listed directly. Those that need more than a context are wrapped in
// lambdas that fix their arguments, which is how one sky function yields three pictures and one
// phone function two. For the sky, the height passed must match the picture's height, and the
// second half must start where the first ends.
std::vector<Asset> onboardingAssets()
{
    return {
        { "FLE_background_top", { skyWidth, skyHalfHeight }, [](GraphicsContext& c) { drawSkyBand(c, 0, skyHalfHeight); } },
        { "FLE_background_bottom", { skyWidth, skyHalfHeight }, [](GraphicsContext& c) { drawSkyBand(c, skyHalfHeight, skyHalfHeight); } },
        { "LaunchImage", screenSize, [](GraphicsContext& c) { drawSkyBand(c, 0, screenSize.height); } },
        { "Tutorial_Phone_Large", phoneSize, [](GraphicsContext& c) { drawPhone(c, true); } },
        { "Tutorial_Phone", phoneSize, [](GraphicsContext& c) { drawPhone(c, false); } },
        { "Tutorial_Arrow_Left", { 16, 28 }, [](GraphicsContext& c) { drawArrow(c, true); }, true },
        { "Tutorial_Arrow_Right", { 16, 28 }, [](GraphicsContext& c) { drawArrow(c, false); }, true },
        { "Tour_Main", screenSize, [](GraphicsContext& c) { drawMainScreen(c, 0x2F7FC1, 0x8CC6EE, "Boulder", "4°"); } },
        { "Tour_Page2", screenSize, [](GraphicsContext& c) { drawMainScreen(c, 0x3B2F6E, 0xE3937A, "Zurich", "7°"); } },
        { "Tour_List", screenSize, drawListScreen },
        { "Tour_Cards", screenSize, drawCardsScreen },
        { "Tour_Precipio", screenSize, drawPrecipioScreen },
    };
}

}
