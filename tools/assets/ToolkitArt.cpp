// The toolkit's images: the precipitation icons of the minute forecast ("<type>_<intensity>small"
// and "...large") and the controls' glyphs.

#include "tools/assets/AssetCatalog.h"
#include "tools/assets/Glyphs.h"

#include "Platform/Graphics/BezierPath.h"
#include "Platform/Graphics/GraphicsContext.h"

#include <array>

using plat::GraphicsContext;
using plat::Point;
using plat::Rect;

namespace assets {

namespace {

enum class Precipitation {
    Rain,
    Snow,
    Ice,
    Mix,
};

struct PrecipitationSize {
    const char* name;
    double side;
    double weight;
};

// Small icons sit in a line of text, large ones on the minute card.
constexpr PrecipitationSize precipitationSizes[] = {
    { "small", 20, 1.5 },
    { "large", 40, 2.5 },
};

// Intensity shows as the number of marks: light 1, light-moderate 2, moderate 3, heavy 4.
struct Intensity {
    const char* name;
    int marks;
};
constexpr Intensity intensities[] = {
    { "", 1 },
    { "mediumlow_", 2 },
    { "medium_", 3 },
    { "heavy_", 4 },
};

// Where the marks go, in fractions of the icon, for 1 to 4 marks.
std::vector<Point> markPositions(Precipitation type, int marks)
{
    // A mix always shows both kinds: at its lightest a small drop beside a small flake.
    if (type == Precipitation::Mix && marks == 1)
        return { { 0.27, 0.5 }, { 0.73, 0.5 } };
    switch (marks) {
    case 1:
        return { { 0.5, 0.5 } };
    case 2:
        return { { 0.3, 0.34 }, { 0.7, 0.66 } };
    case 3:
        return { { 0.5, 0.27 }, { 0.25, 0.72 }, { 0.75, 0.72 } };
    default:
        return { { 0.27, 0.27 }, { 0.73, 0.27 }, { 0.27, 0.73 }, { 0.73, 0.73 } };
    }
}

void drawPrecipitation(GraphicsContext& context, Precipitation type, int marks, const PrecipitationSize& size)
{
    const Pen pen { Ink::Colour, size.weight };
    // One mark fills the icon; more marks share it.
    const auto positions = markPositions(type, marks);
    const double cell = positions.size() == 1 ? size.side : size.side / 2;
    for (std::size_t index = 0; index < positions.size(); ++index) {
        const Point center { positions[index].x * size.side, positions[index].y * size.side };
        const bool second = index % 2 == 1;
        switch (type) {
        case Precipitation::Rain:
            glyph::drop(context, pen, { center.x, center.y + cell * 0.1 }, cell * 0.25, palette::rain);
            break;
        case Precipitation::Snow:
            glyph::snowflake(context, pen, center, cell * 0.34, palette::snow);
            break;
        case Precipitation::Ice:
            glyph::pellet(context, pen, center, cell * 0.4);
            break;
        case Precipitation::Mix:
            if (second)
                glyph::snowflake(context, pen, center, cell * 0.34, palette::snow);
            else
                glyph::drop(context, pen, { center.x, center.y + cell * 0.1 }, cell * 0.25, palette::rain);
            break;
        }
    }
}

// The text field's clear button: a light disc with a cross cut out of it.
void drawCancelCircle(GraphicsContext& context)
{
    const Rect disc(1, 1, 18, 18);
    context.beginTransparencyLayer(Rect(0, 0, 20, 20));
    context.setFillColor(plat::Color::white().withAlpha(0.75));
    context.fillEllipse(disc);
    context.setBlendMode(plat::BlendMode::DestinationOut);
    context.setStrokeColor(plat::Color::black());
    context.setLineWidth(1.75);
    context.setLineCap(plat::LineCap::Round);
    plat::BezierPath cross;
    const double arm = 3.6;
    cross.moveTo({ disc.midX() - arm, disc.midY() - arm });
    cross.lineTo({ disc.midX() + arm, disc.midY() + arm });
    cross.moveTo({ disc.midX() + arm, disc.midY() - arm });
    cross.lineTo({ disc.midX() - arm, disc.midY() + arm });
    context.stroke(cross);
    context.endTransparencyLayer();
}

}

std::vector<Asset> precipitationAssets()
{
    constexpr std::array<std::pair<const char*, Precipitation>, 4> types { {
        { "rain_", Precipitation::Rain },
        { "snow_", Precipitation::Snow },
        { "ice_", Precipitation::Ice },
        { "mix_", Precipitation::Mix },
    } };
    std::vector<Asset> assets;
    for (const auto& [typeName, type] : types) {
        for (const auto& intensity : intensities) {
            for (const auto& size : precipitationSizes) {
                // Captured by an initializer: clang before 16 cannot capture a structured binding.
                assets.push_back({ std::string(typeName) + intensity.name + size.name, { size.side, size.side },
                    [type = type, marks = intensity.marks, size](GraphicsContext& context) { drawPrecipitation(context, type, marks, size); } });
            }
        }
    }
    return assets;
}

std::vector<Asset> controlAssets()
{
    return {
        { "Search_TextCancelCircle", { 20, 20 }, drawCancelCircle, true },
    };
}

}
