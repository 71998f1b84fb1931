// The bubbles card's pressure-tendency arrows: small white triangles shown inside the pressure
// bubble's ring, pointing down (falling), right (steady) or up (rising).

#include "tools/assets/AssetCatalog.h"

#include "Platform/Graphics/BezierPath.h"
#include "Platform/Graphics/GraphicsContext.h"

namespace assets {

namespace {

// Shared by the drawing code and the catalog rows, so the triangles follow the image's bounds.
constexpr plat::Size pressureArrowSize { 10, 8 };

enum class Direction { Down, Right, Up };

// Picks three corners for the direction, then closes and fills them in white. Y grows downwards,
// so Down has its flat edge at y = 1 and its point at y = 7: (1, 1), (9, 1), (5, 7).
void drawPressureArrow(plat::GraphicsContext& context, Direction direction)
{
    plat::GraphicsContext::StateSaver saver(context);
    const double w = pressureArrowSize.width, h = pressureArrowSize.height;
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
    // Six points from flat edge to tip, like the other two, but the flat edge is 7 long instead of
    // 8 because the image is only 8 high.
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
    // Asset::draw takes only a context, so each lambda fixes its own direction.
    return {
        { "PressureArrow_Falling", pressureArrowSize, [](plat::GraphicsContext& c) { drawPressureArrow(c, Direction::Down); }, true },
        { "PressureArrow_Steady", pressureArrowSize, [](plat::GraphicsContext& c) { drawPressureArrow(c, Direction::Right); }, true },
        { "PressureArrow_Rising", pressureArrowSize, [](plat::GraphicsContext& c) { drawPressureArrow(c, Direction::Up); }, true },
    };
}

}
