#pragma once

#include "Platform/Graphics/BezierPath.h"
#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/Geometry.h"

namespace plat {
class GraphicsContext;
}

namespace assets {

/// The two looks of the image family: white line glyphs on transparent (tinted or laid over the
/// sky by the views), or the coloured version with filled shapes and a thin outline.
enum class Ink {
    Line,
    Colour,
};

/// What every glyph is drawn with. `width` is the line weight in points: one weight for the whole
/// family at a given image size, so icons placed side by side match.
struct Pen {
    Ink ink { Ink::Line };
    double width { 2.5 };
    /// The outline around filled shapes of the coloured look.
    double outlineWidth() const { return width * 0.5; }
};

/// The family's colours (coloured look); the line look uses white for everything.
namespace palette {
constexpr plat::Color line = plat::Color::white();
constexpr plat::Color sunCore = plat::Color::fromHex(0xFFD740);
constexpr plat::Color sunEdge = plat::Color::fromHex(0xFFA000);
constexpr plat::Color sunRay = plat::Color::fromHex(0xFFB300);
constexpr plat::Color moon = plat::Color::fromHex(0xF6E7A6);
constexpr plat::Color moonEdge = plat::Color::fromHex(0xC9B260);
constexpr plat::Color cloudTop = plat::Color::fromHex(0xFFFFFF);
constexpr plat::Color cloudBottom = plat::Color::fromHex(0xD3DDE6);
constexpr plat::Color cloudEdge = plat::Color::fromHex(0x8194A3);
constexpr plat::Color darkCloudTop = plat::Color::fromHex(0xAEBBC6);
constexpr plat::Color darkCloudBottom = plat::Color::fromHex(0x75838F);
constexpr plat::Color darkCloudEdge = plat::Color::fromHex(0x56626C);
constexpr plat::Color rain = plat::Color::fromHex(0x2F95E0);
constexpr plat::Color snow = plat::Color::fromHex(0x8CCBF2);
constexpr plat::Color ice = plat::Color::fromHex(0x4FC3D0);
constexpr plat::Color bolt = plat::Color::fromHex(0xFFC400);
constexpr plat::Color boltEdge = plat::Color::fromHex(0xE08A00);
constexpr plat::Color mist = plat::Color::fromHex(0x9AA7B2);
constexpr plat::Color hot = plat::Color::fromHex(0xF4511E);
constexpr plat::Color cold = plat::Color::fromHex(0x1E88E5);
constexpr plat::Color wind = plat::Color::fromHex(0x6E9CC0);
constexpr plat::Color glass = plat::Color::fromHex(0xF2F5F7);
constexpr plat::Color glassEdge = plat::Color::fromHex(0x7D8B96);
}

enum class CloudTone {
    Light,
    Dark,
};

/// Drawing primitives of the family, in points. Each leaves the context's state as it found it.
/// A glyph in front of others (a cloud before the sun) first clears a margin around itself, so
/// line glyphs never cross.
namespace glyph {

/// The cloud outline filling `frame`: a flat base and three rounded bumps, as one path whose
/// subpaths are filled as a union.
plat::BezierPath cloudShape(const plat::Rect& frame);
/// A crescent inside the circle of `radius` around `center`, its hollow facing up right.
plat::BezierPath crescentShape(plat::Point center, double radius);
plat::BezierPath boltShape(const plat::Rect& frame);
plat::BezierPath dropShape(plat::Point center, double radius);

/// Makes transparent everything within `margin` of the shape (and inside it).
void clearAround(plat::GraphicsContext&, const plat::BezierPath&, double margin);

void sun(plat::GraphicsContext&, const Pen&, plat::Point center, double radius, double rayLength);
void moon(plat::GraphicsContext&, const Pen&, plat::Point center, double radius);
void star(plat::GraphicsContext&, const Pen&, plat::Point center, double radius);
void cloud(plat::GraphicsContext&, const Pen&, const plat::Rect& frame, CloudTone = CloudTone::Light);
void bolt(plat::GraphicsContext&, const Pen&, const plat::Rect& frame);
/// Slanted rain strokes of `length` starting along the top of `band`, spread over its width.
void rainStrokes(plat::GraphicsContext&, const Pen&, const plat::Rect& band, int count, double length);
void drop(plat::GraphicsContext&, const Pen&, plat::Point center, double radius, const plat::Color& colour);
void snowflake(plat::GraphicsContext&, const Pen&, plat::Point center, double radius, const plat::Color& colour);
/// A small ice pellet: a filled diamond.
void pellet(plat::GraphicsContext&, const Pen&, plat::Point center, double radius);
/// Icicles hanging from the top of `band`.
void icicles(plat::GraphicsContext&, const Pen&, const plat::Rect& band, int count);
/// Horizontal mist lines filling `band`, alternately shorter at each end.
void mistLines(plat::GraphicsContext&, const Pen&, const plat::Rect& band, int count);
/// A thermometer in `frame` filled to `level` (0…1) with `mercury`.
void thermometer(plat::GraphicsContext&, const Pen&, const plat::Rect& frame, double level, const plat::Color& mercury);
/// Three gusts with curled ends.
void gusts(plat::GraphicsContext&, const Pen&, const plat::Rect& frame);

}

}
