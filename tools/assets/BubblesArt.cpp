// The bubbles card's pressure-tendency arrows: small white triangles shown inside the pressure
// bubble's ring, pointing down (falling), right (steady) or up (rising).

#include "tools/assets/AssetCatalog.h"

#include "Platform/Graphics/BezierPath.h"
#include "Platform/Graphics/GraphicsContext.h"

namespace assets {

namespace {

constexpr plat::Size arrowSize { 10, 8 };

enum class Direction { Down, Right, Up };

void drawArrow(plat::GraphicsContext& context, Direction direction)
{
    plat::GraphicsContext::StateSaver saver(context);
    const double w = arrowSize.width, h = arrowSize.height;
    plat::BezierPath triangle;
    switch (direction) {
    case Direction::Down:
        triangle.moveTo({ 1, 1 });
        triangle.lineTo({ w - 1, 1 });
        triangle.lineTo({ w / 2, h - 1 });
        break;
    case Direction::Up:
        triangle.moveTo({ 1, h - 1 });
        triangle.lineTo({ w - 1, h - 1 });
        triangle.lineTo({ w / 2, 1 });
        break;
    case Direction::Right:
        triangle.moveTo({ 2, 0.5 });
        triangle.lineTo({ w - 2, h / 2 });
        triangle.lineTo({ 2, h - 0.5 });
        break;
    }
    triangle.close();
    context.setFillColor(plat::Color::white());
    context.fill(triangle);
}

}

std::vector<Asset> bubblesAssets()
{
    return {
        { "PressureArrow_Falling", arrowSize, [](plat::GraphicsContext& c) { drawArrow(c, Direction::Down); }, true },
        { "PressureArrow_Steady", arrowSize, [](plat::GraphicsContext& c) { drawArrow(c, Direction::Right); }, true },
        { "PressureArrow_Rising", arrowSize, [](plat::GraphicsContext& c) { drawArrow(c, Direction::Up); }, true },
    };
}

}
