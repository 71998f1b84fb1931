/*
 * Draws weather glyphs as vector paths into a graphics context, as white line art or as coloured
 * shapes. Shape functions compute a path, and the glyph functions fill, stroke or shade it in
 * colours picked by the pen's ink. Nothing is kept between calls except what is on the canvas, so
 * order matters: the cloud, bolt and thermometer erase what lies under and just around them before
 * painting, and whatever belongs behind must be drawn first.
 */
#include "tools/assets/Glyphs.h"

#include "Platform/Graphics/Gradient.h"
#include "Platform/Graphics/GraphicsContext.h"

#include <algorithm>
#include <cmath>
#include <numbers>

using plat::BezierPath;
using plat::Color;
using plat::GraphicsContext;
using plat::Point;
using plat::Rect;

namespace assets::glyph {

namespace {

using std::numbers::pi;

// Angles are in radians. With y pointing down, -pi / 2 is straight up and growing angles run
// clockwise on screen.
Point onCircle(Point center, double radius, double angle)
{
    return { center.x + radius * std::cos(angle), center.y + radius * std::sin(angle) };
}

BezierPath circle(Point center, double radius)
{
    return BezierPath::oval(Rect(center.x - radius, center.y - radius, 2 * radius, 2 * radius));
}

BezierPath segment(Point from, Point to)
{
    BezierPath path;
    path.moveTo(from);
    path.lineTo(to);
    return path;
}

void strokeRound(GraphicsContext& context, const BezierPath& path, const Color& colour, double width)
{
    GraphicsContext::StateSaver saver(context);
    context.setStrokeColor(colour);
    context.setLineWidth(width);
    context.setLineCap(plat::LineCap::Round);
    context.setLineJoin(plat::LineJoin::Round);
    context.stroke(path);
}

void fillWith(GraphicsContext& context, const BezierPath& path, const Color& colour)
{
    GraphicsContext::StateSaver saver(context);
    context.setFillColor(colour);
    context.fill(path);
}

// A band of `width` just outside the shape's edge. Stroking a path of overlapping subpaths would
// also draw the edges inside the union; painting the grown shape and punching the shape itself
// out of it leaves only the outer rim.
void rim(GraphicsContext& context, const BezierPath& shape, const Color& colour, double width)
{
    const Rect bounds = shape.bounds().insetBy(-width - 1, -width - 1);
    // The erasing below must hit only what is painted here. Without the layer, DestinationOut
    // would also remove what already lies on the canvas under the shape.
    context.beginTransparencyLayer(bounds);
    {
        GraphicsContext::StateSaver saver(context);
        context.setFillColor(colour);
        context.setStrokeColor(colour);
        // A stroke is centred on its path, so twice the width leaves the full `width` outside once
        // the inside is punched out.
        context.setLineWidth(2 * width);
        context.setLineJoin(plat::LineJoin::Round);
        context.fill(shape);
        context.stroke(shape);
        context.setBlendMode(plat::BlendMode::DestinationOut);
        context.setFillColor(Color::black());
        context.fill(shape);
    }
    context.endTransparencyLayer();
}

void fillVertically(GraphicsContext& context, const BezierPath& shape, const Color& top, const Color& bottom)
{
    GraphicsContext::StateSaver saver(context);
    context.clip(shape);
    const Rect bounds = shape.bounds();
    context.drawLinearGradient(plat::Gradient(std::vector<Color> { top, bottom }), { bounds.midX(), bounds.minY() },
        { bounds.midX(), bounds.maxY() }, { true, true });
}

}

BezierPath cloudShape(const Rect& frame)
{
    const double x = frame.x(), y = frame.y(), w = frame.width(), h = frame.height();
    // The corner radius is half the base's height, so its ends are half circles. The middle bump
    // touches the frame's top. The bumps' radii follow the height alone: the right one reaches
    // 0.79 * w + 0.26 * h, so it stays inside only if the frame is at least about 1.24 times as
    // wide as high.
    BezierPath shape = BezierPath::roundedRect(Rect(x, y + 0.45 * h, w, 0.55 * h), 0.275 * h);
    shape.append(circle({ x + 0.30 * w, y + 0.58 * h }, 0.30 * h));
    shape.append(circle({ x + 0.56 * w, y + 0.42 * h }, 0.42 * h));
    shape.append(circle({ x + 0.79 * w, y + 0.64 * h }, 0.26 * h));
    return shape;
}

BezierPath crescentShape(Point center, double radius)
{
    // The hollow is a second circle moved up and to the right; the crescent runs along the outer
    // circle the long way round and back along the inner circle.
    const double cutRadius = radius * 0.82;
    const double direction = -pi / 4;
    const double distance = radius * 0.62;
    const Point cutCenter = onCircle(center, distance, direction);
    // Law of cosines in the triangle of the two centres and a crossing point of the circles: alpha
    // is the angle at the outer centre, gamma the one at the cut's. The radius cancels out, giving
    // about 55 and 87 degrees at any size, but it must be above zero because both quotients divide
    // by it.
    const double alpha = std::acos((radius * radius + distance * distance - cutRadius * cutRadius) / (2 * radius * distance));
    const double gamma = std::acos((cutRadius * cutRadius + distance * distance - radius * radius) / (2 * cutRadius * distance));
    BezierPath shape;
    // The outer arc runs from about 10 to 260 degrees and the inner one back from 222 to 48. They
    // share both end points, so they join without a connecting line.
    shape.addArc(center, radius, direction + alpha, direction + 2 * pi - alpha, true);
    shape.addArc(cutCenter, cutRadius, direction + pi + gamma, direction + pi - gamma, false);
    shape.close();
    return shape;
}

BezierPath boltShape(const Rect& frame)
{
    // Corners are fractions of the frame: in one 100 wide and 50 high, { 0.10, 0.56 } lands 10
    // across and 28 down.
    static constexpr Point outline[] = {
        { 0.58, 0.00 }, { 0.10, 0.56 }, { 0.44, 0.56 }, { 0.30, 1.00 }, { 0.90, 0.38 }, { 0.56, 0.38 }, { 0.76, 0.00 },
    };
    BezierPath shape;
    for (const auto& point : outline) {
        const Point placed { frame.x() + point.x * frame.width(), frame.y() + point.y * frame.height() };
        if (shape.isEmpty())
            shape.moveTo(placed);
        else
            shape.lineTo(placed);
    }
    shape.close();
    return shape;
}

BezierPath dropShape(Point center, double radius)
{
    const double cx = center.x, cy = center.y, r = radius;
    // `center` is not the middle of the round part, which lies 0.3 * r lower. With r = 10 the drop
    // reaches from 17.5 above `center` to 13 below it.
    const Point tip { cx, cy - 1.75 * r };
    BezierPath shape;
    shape.moveTo(tip);
    // The end point comes first, then the two controls. The second control is straight above the
    // end, so the side meets the half circle without a kink.
    shape.curveTo({ cx + r, cy + 0.3 * r }, { cx + 0.2 * r, cy - 1.0 * r }, { cx + r, cy - 0.45 * r });
    shape.addArc({ cx, cy + 0.3 * r }, r, 0, pi, true);
    shape.curveTo(tip, { cx - r, cy - 0.45 * r }, { cx - 0.2 * r, cy - 1.0 * r });
    shape.close();
    return shape;
}

void clearAround(GraphicsContext& context, const BezierPath& shape, double margin)
{
    GraphicsContext::StateSaver saver(context);
    context.setBlendMode(plat::BlendMode::DestinationOut);
    context.setFillColor(Color::black());
    context.setStrokeColor(Color::black());
    context.setLineWidth(2 * margin);
    context.setLineJoin(plat::LineJoin::Round);
    context.setLineCap(plat::LineCap::Round);
    context.fill(shape);
    context.stroke(shape);
}

void sun(GraphicsContext& context, const Pen& pen, Point center, double radius, double rayLength)
{
    const bool line = pen.ink == Ink::Line;
    // The round caps reach back half a pen width, so the visible gap is 0.9 of it: with radius 10
    // and width 2.5, rays start at 13.5 and their caps at 12.25. The whole glyph reaches radius +
    // 1.9 * width + rayLength from the centre.
    const double rayStart = radius + pen.width * 1.4;
    for (int ray = 0; ray < 8; ++ray) {
        const double angle = ray * pi / 4;
        strokeRound(context, segment(onCircle(center, rayStart, angle), onCircle(center, rayStart + rayLength, angle)),
            line ? palette::line : palette::sunRay, pen.width);
    }
    if (line) {
        strokeRound(context, circle(center, radius - pen.width / 2), palette::line, pen.width);
        return;
    }
    GraphicsContext::StateSaver saver(context);
    context.clip(circle(center, radius));
    context.drawRadialGradient(plat::Gradient(std::vector<Color> { palette::sunCore, palette::sunEdge }),
        { center.x - radius * 0.3, center.y - radius * 0.3 }, 0, center, radius, { true, true });
}

void moon(GraphicsContext& context, const Pen& pen, Point center, double radius)
{
    if (pen.ink == Ink::Line) {
        // Stroked inside the circle so the moon keeps the size asked for.
        BezierPath shape = crescentShape(center, radius - pen.width / 2);
        strokeRound(context, shape, palette::line, pen.width);
        return;
    }
    BezierPath shape = crescentShape(center, radius - pen.outlineWidth() / 2);
    fillWith(context, shape, palette::moon);
    strokeRound(context, shape, palette::moonEdge, pen.outlineWidth());
}

void star(GraphicsContext& context, const Pen& pen, Point center, double radius)
{
    BezierPath shape;
    for (int point = 0; point < 8; ++point) {
        // Full reach and 0.32 of it take turns, so the eight corners make four points, the first
        // straight up.
        const double reach = point % 2 == 0 ? radius : radius * 0.32;
        const Point corner = onCircle(center, reach, -pi / 2 + point * pi / 4);
        if (point == 0)
            shape.moveTo(corner);
        else
            shape.lineTo(corner);
    }
    shape.close();
    fillWith(context, shape, pen.ink == Ink::Line ? palette::line : palette::moonEdge);
}

void cloud(GraphicsContext& context, const Pen& pen, const Rect& frame, CloudTone tone)
{
    // The rim lies outside the shape, so the frame is taken in by it: the cloud and its rim stay
    // inside `frame`.
    if (pen.ink == Ink::Line) {
        const BezierPath shape = cloudShape(frame.insetBy(pen.width, pen.width));
        // Twice the width makes room for the rim and an equally wide empty gap: at 2.5 it clears
        // 5, of which the rim takes 2.5. The gap reaches one pen width past `frame`.
        clearAround(context, shape, pen.width * 2);
        rim(context, shape, palette::line, pen.width);
        return;
    }
    const double outline = pen.outlineWidth();
    const BezierPath shape = cloudShape(frame.insetBy(outline, outline));
    const bool dark = tone == CloudTone::Dark;
    clearAround(context, shape, outline);
    rim(context, shape, dark ? palette::darkCloudEdge : palette::cloudEdge, outline);
    fillVertically(context, shape, dark ? palette::darkCloudTop : palette::cloudTop,
        dark ? palette::darkCloudBottom : palette::cloudBottom);
}

void bolt(GraphicsContext& context, const Pen& pen, const Rect& frame)
{
    const BezierPath shape = boltShape(frame);
    // Both looks stroke at half the pen width, so paint reaches a quarter of it outside the shape
    // and the other three quarters of this margin stay clear.
    clearAround(context, shape, pen.width);
    if (pen.ink == Ink::Line) {
        fillWith(context, shape, palette::line);
        strokeRound(context, shape, palette::line, pen.width * 0.5);
        return;
    }
    fillWith(context, shape, palette::bolt);
    strokeRound(context, shape, palette::boltEdge, pen.outlineWidth());
}

void rainStrokes(GraphicsContext& context, const Pen& pen, const Rect& band, int count, double length)
{
    const Color colour = pen.ink == Ink::Line ? palette::line : palette::rain;
    const double slant = length * 0.35;
    // Strokes lean left on the way down, so the slant is set aside before the width is shared out.
    // With a band 40 wide, 4 strokes and length 10, the slant is 3.5, the spacing 9.125, and the
    // first stroke goes from 8.0625 across to 4.5625.
    const double spacing = (band.width() - slant) / count;
    // Odd strokes are lowered to end at the band's bottom. If the band is lower than `length`, the
    // shift is 0 and strokes run past it.
    const double drop = std::max(0.0, band.height() - length);
    for (int index = 0; index < count; ++index) {
        const double x = band.x() + slant + spacing * (index + 0.5);
        const double y = band.y() + (index % 2) * drop;
        strokeRound(context, segment({ x, y }, { x - slant, y + length }), colour, pen.width);
    }
}

void drop(GraphicsContext& context, const Pen& pen, Point center, double radius, const Color& colour)
{
    fillWith(context, dropShape(center, radius), pen.ink == Ink::Line ? palette::line : colour);
}

void snowflake(GraphicsContext& context, const Pen& pen, Point center, double radius, const Color& colour)
{
    const Color ink = pen.ink == Ink::Line ? palette::line : colour;
    // Small flakes get a thinner line: at radius 5 a pen of 2.5 drops to 2. That holds radius /
    // width at 2.5, so a thinned flake never has twigs; with the full 2.5 they appear from radius
    // 11.25.
    const double width = std::min(pen.width, radius * 0.4);
    BezierPath arms;
    for (int arm = 0; arm < 6; ++arm) {
        const double angle = -pi / 2 + arm * pi / 3;
        arms.moveTo(center);
        arms.lineTo(onCircle(center, radius, angle));
        if (radius >= 4.5 * width) {
            // Side twigs only where they stay apart from each other.
            const Point fork = onCircle(center, radius * 0.6, angle);
            for (double side : { -1.0, 1.0 }) {
                arms.moveTo(fork);
                arms.lineTo(onCircle(fork, radius * 0.32, angle + side * pi / 4));
            }
        }
    }
    strokeRound(context, arms, ink, width);
}

void pellet(GraphicsContext& context, const Pen& pen, Point center, double radius)
{
    BezierPath shape;
    shape.moveTo({ center.x, center.y - radius });
    shape.lineTo({ center.x + radius * 0.8, center.y });
    shape.lineTo({ center.x, center.y + radius });
    shape.lineTo({ center.x - radius * 0.8, center.y });
    shape.close();
    fillWith(context, shape, pen.ink == Ink::Line ? palette::line : palette::ice);
}

void icicles(GraphicsContext& context, const Pen& pen, const Rect& band, int count)
{
    const Color colour = pen.ink == Ink::Line ? palette::line : palette::ice;
    const double top = band.y() + pen.width / 2;
    strokeRound(context, segment({ band.minX() + pen.width / 2, top }, { band.maxX() - pen.width / 2, top }), colour, pen.width);
    const double spacing = band.width() / count;
    for (int index = 0; index < count; ++index) {
        // A spike's base takes the middle 70 percent of its slot. In a band 40 wide and 20 high
        // with 4 spikes and pen width 2, the first base runs from 1.5 to 8.5; even spikes are 19
        // long, down to the band's bottom, and odd ones 11.78.
        const double left = band.x() + spacing * index + spacing * 0.15;
        const double right = band.x() + spacing * (index + 1) - spacing * 0.15;
        const double length = (band.height() - pen.width / 2) * (index % 2 == 0 ? 1.0 : 0.62);
        BezierPath spike;
        spike.moveTo({ left, top });
        spike.lineTo({ right, top });
        spike.lineTo({ (left + right) / 2, top + length });
        spike.close();
        fillWith(context, spike, colour);
        strokeRound(context, spike, colour, pen.width * 0.4);
    }
}

void mistLines(GraphicsContext& context, const Pen& pen, const Rect& band, int count)
{
    const Color colour = pen.ink == Ink::Line ? palette::line : palette::mist;
    // The outer lines touch the band's edges: height 20, pen width 2 and 4 lines give a spacing of
    // 6 and lines at 1, 7, 13 and 19. A single line takes 0, which avoids dividing by zero.
    const double spacing = count > 1 ? (band.height() - pen.width) / (count - 1) : 0;
    for (int index = 0; index < count; ++index) {
        const double y = band.y() + pen.width / 2 + spacing * index;
        const double left = band.minX() + pen.width / 2 + (index % 2 == 1 ? band.width() * 0.16 : 0);
        const double right = band.maxX() - pen.width / 2 - (index % 2 == 0 ? band.width() * 0.16 : 0);
        strokeRound(context, segment({ left, y }, { right, y }), colour, pen.width);
    }
}

void thermometer(GraphicsContext& context, const Pen& pen, const Rect& frame, double level, const Color& mercury)
{
    const bool line = pen.ink == Ink::Line;
    const double edge = line ? pen.width : pen.outlineWidth();
    const Rect inner = frame.insetBy(edge, edge);
    const double bulbRadius = inner.width() / 2;
    const double stemWidth = inner.width() * 0.48;
    const Point bulbCenter { inner.midX(), inner.maxY() - bulbRadius };
    BezierPath shape = BezierPath::roundedRect(Rect(inner.midX() - stemWidth / 2, inner.y(), stemWidth, bulbCenter.y - inner.y()), stemWidth / 2);
    shape.append(circle(bulbCenter, bulbRadius));
    clearAround(context, shape, edge * 2);
    if (!line)
        fillWith(context, shape, palette::glass);
    rim(context, shape, line ? palette::line : palette::glassEdge, edge);

    // The column sits inside the glass with a gap as wide as the rim.
    const double gap = line ? pen.width : edge * 1.5;
    const double columnWidth = std::max(stemWidth - 2 * gap, 1.0);
    // Level 1 ends one gap below the stem's top and level 0 at the bulb's centre, where only the
    // bulb stays filled. With the inner top at 0, the bulb's centre at 40, a gap of 4 and level
    // 0.5, the column starts at 4 + 36 * 0.5 = 22.
    const double columnTop = inner.y() + gap + (bulbCenter.y - inner.y() - gap) * (1 - std::clamp(level, 0.0, 1.0));
    BezierPath column = BezierPath::roundedRect(Rect(inner.midX() - columnWidth / 2, columnTop, columnWidth, bulbCenter.y - columnTop), columnWidth / 2);
    column.append(circle(bulbCenter, bulbRadius - gap));
    fillWith(context, column, line ? palette::line : mercury);
}

void gusts(GraphicsContext& context, const Pen& pen, const Rect& frame)
{
    const Color colour = pen.ink == Ink::Line ? palette::line : palette::wind;
    const Rect inner = frame.insetBy(pen.width / 2, pen.width / 2);
    struct Gust {
        double y, start, length, curl;
        bool up;
    };
    const double h = inner.height();
    // `y` and `curl` are fractions of the height, `start` and `length` of the width. `length` is
    // the right edge measured from the frame's left, not from `start`. The curls fill the height:
    // 0.30 - 2 * 0.15 is the top, 0.80 + 2 * 0.10 the bottom.
    const Gust gustsToDraw[] = {
        { 0.30, 0.00, 0.70, 0.15, true },
        { 0.58, 0.00, 0.94, 0.11, true },
        { 0.80, 0.10, 0.56, 0.10, false },
    };
    for (const auto& gust : gustsToDraw) {
        const double y = inner.y() + gust.y * h;
        const double radius = gust.curl * h;
        const double start = inner.x() + gust.start * inner.width();
        // The curl bulges one radius further right, so the line stops that much early. In an inner
        // frame 100 wide and 60 high the first gust has radius 9 and turns at 61, reaching 70.
        const double end = inner.x() + gust.length * inner.width() - radius;
        BezierPath path;
        path.moveTo({ start, y });
        path.lineTo({ end, y });
        if (gust.up)
            path.addArc({ end, y - radius }, radius, pi / 2, -pi * 0.95, false);
        else
            path.addArc({ end, y + radius }, radius, -pi / 2, pi * 0.95, true);
        strokeRound(context, path, colour, pen.width);
    }
}

}
