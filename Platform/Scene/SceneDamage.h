#pragma once

// Damage: where a frame may differ from the one its bitmap holds, found by comparing the two
// frames' lists of drawings, and gathered into a few disjoint rectangles of whole pixels that the
// scene renderer draws again. Internal to the scene renderer.

#include "Platform/Graphics/Geometry.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace plat {

struct SceneFrameRecord;

// Whole pixels of a frame, from (x0, y0) up to (x1, y1).
struct ScenePixelBox {
    int x0 { 0 }, y0 { 0 }, x1 { 0 }, y1 { 0 };

    bool isEmpty() const { return x0 >= x1 || y0 >= y1; }
    std::int64_t area() const { return isEmpty() ? 0 : std::int64_t(x1 - x0) * (y1 - y0); }
    ScenePixelBox intersection(const ScenePixelBox& other) const
    {
        return { std::max(x0, other.x0), std::max(y0, other.y0), std::min(x1, other.x1), std::min(y1, other.y1) };
    }
    ScenePixelBox unionWith(const ScenePixelBox& other) const
    {
        if (isEmpty())
            return other;
        if (other.isEmpty())
            return *this;
        return { std::min(x0, other.x0), std::min(y0, other.y0), std::max(x1, other.x1), std::max(y1, other.y1) };
    }
};

// The whole pixels of a `width` × `height` frame that an area of it reaches into.
inline ScenePixelBox scenePixelsReached(const Rect& area, int width, int height)
{
    Rect inside = area.intersection(Rect(0, 0, width, height));
    if (inside.isEmpty())
        return {};
    return { static_cast<int>(std::floor(inside.minX())), static_cast<int>(std::floor(inside.minY())),
        static_cast<int>(std::ceil(inside.maxX())), static_cast<int>(std::ceil(inside.maxY())) };
}

// Boxes as the rectangles of frame pixels they are.
std::vector<Rect> sceneRectsOf(const std::vector<ScenePixelBox>& boxes);

// Where two frames on the same canvas may differ: compared in drawing order, a drawing that
// changed touches what both its versions cover, and one without a counterpart what it covers.
// A pixel outside all of that is painted by the same drawings in the same order in both.
void sceneDifferences(const SceneFrameRecord& before, const SceneFrameRecord& after, std::vector<ScenePixelBox>& damage);

// Damage is gathered in cells of this many pixels a side: each cell's damage becomes one
// rectangle around it, joined with its neighbours' where that adds few pixels. Stars spread over a
// sky cost a rectangle a cell at most, not one each, and the sky between them is left alone.
constexpr int SceneDamageCell = 32;

// Turns damage into a few disjoint rectangles that cover it, and tells which one each cell went to.
struct SceneDamageGrid {
    int columns { 0 };
    int rows { 0 };
    std::vector<ScenePixelBox> cells; // the damage within each cell
    std::vector<int> owner; // the rectangle each cell went to, or −1
    std::vector<ScenePixelBox> rectangles;

    void build(std::span<const ScenePixelBox> damage, int width, int height);

    // The parts of the rectangles that `box` reaches into, each once. Asked for every drawing
    // painted again, so it stays where its callers can inline it.
    void reached(const ScenePixelBox& box, std::vector<ScenePixelBox>& parts, std::vector<std::size_t>& stamps, std::size_t stamp) const
    {
        parts.clear();
        if (box.isEmpty() || rectangles.empty())
            return;
        const int firstRow = box.y0 / SceneDamageCell, lastRow = std::min(rows - 1, (box.y1 - 1) / SceneDamageCell);
        const int firstColumn = box.x0 / SceneDamageCell, lastColumn = std::min(columns - 1, (box.x1 - 1) / SceneDamageCell);
        for (int row = firstRow; row <= lastRow; ++row)
            for (int column = firstColumn; column <= lastColumn; ++column) {
                int id = owner[static_cast<std::size_t>(row) * columns + column];
                if (id < 0 || stamps[id] == stamp)
                    continue;
                stamps[id] = stamp;
                ScenePixelBox part = box.intersection(rectangles[id]);
                if (!part.isEmpty())
                    parts.push_back(part);
            }
    }
};

}
