// Damage: the drawings of two frames compared, and what differs gathered into rectangles.

#include "Platform/Scene/SceneDamage.h"

#include "Platform/Scene/SceneFrameRecord.h"

#include <utility>

namespace plat {

namespace {

// The pixels a join of two rectangles may add: about what drawing one more rectangle costs.
constexpr std::int64_t SceneDamageJoinWaste = 1024;

}

std::vector<Rect> sceneRectsOf(const std::vector<ScenePixelBox>& boxes)
{
    std::vector<Rect> rectangles;
    rectangles.reserve(boxes.size());
    for (const auto& box : boxes)
        rectangles.push_back(Rect(box.x0, box.y0, box.x1 - box.x0, box.y1 - box.y0));
    return rectangles;
}

// Drawings are paired by index alone. One inserted early shifts all that follow: A B C against A X
// B C compares B with X and C with B, then takes the last C as unpaired.
void sceneDifferences(const SceneFrameRecord& before, const SceneFrameRecord& after, std::vector<ScenePixelBox>& damage)
{
    damage.clear();
    const auto& old = before.operations;
    const auto& now = after.operations;
    const std::size_t common = std::min(old.size(), now.size());
    for (std::size_t i = 0; i < common; ++i) {
        if (old[i].fingerprint == now[i].fingerprint)
            continue;
        // Both versions count: the old place must be uncovered, the new one painted.
        for (const auto* op : { &old[i], &now[i] })
            if (!op->bounds.isEmpty())
                damage.push_back(op->bounds);
    }
    // At most one of the lists is longer than `common`, so only its tail is added here.
    for (const auto* list : { &old, &now })
        for (std::size_t i = common; i < list->size(); ++i)
            if (!(*list)[i].bounds.isEmpty())
                damage.push_back((*list)[i].bounds);
}

// Damage is first gathered per cell, then cells are joined along each row, then runs down the
// rows. `owner` must end up naming final rectangle indices, since `reached` looks rectangles up
// through it.
void SceneDamageGrid::build(std::span<const ScenePixelBox> damage, int width, int height)
{
    // Rounded up so a partial cell at the edge counts: a width of 100 gives 4 columns, the last 4
    // pixels wide.
    columns = (width + SceneDamageCell - 1) / SceneDamageCell;
    rows = (height + SceneDamageCell - 1) / SceneDamageCell;
    cells.assign(static_cast<std::size_t>(columns) * rows, {});
    owner.assign(cells.size(), -1);
    rectangles.clear();
    for (const auto& box : damage) {
        // Clipping to the frame keeps the row and column indices below within `cells`.
        ScenePixelBox inside = box.intersection({ 0, 0, width, height });
        if (inside.isEmpty())
            continue;
        // The far edges are exclusive, hence the −1: a box from 0 to 32 stays in the first cell.
        for (int row = inside.y0 / SceneDamageCell; row <= (inside.y1 - 1) / SceneDamageCell; ++row)
            for (int column = inside.x0 / SceneDamageCell; column <= (inside.x1 - 1) / SceneDamageCell; ++column) {
                ScenePixelBox cell { column * SceneDamageCell, row * SceneDamageCell, (column + 1) * SceneDamageCell, (row + 1) * SceneDamageCell };
                auto& held = cells[static_cast<std::size_t>(row) * columns + column];
                held = held.unionWith(inside.intersection(cell));
            }
    }
    // Each row's damaged cells in runs; a run joins the rectangle of the run just above it over
    // the same columns when that adds few pixels. A rectangle stays within its cells, so the
    // rectangles never overlap.
    struct Run {
        int first, last, rectangle;
    };
    std::vector<Run> above, here;
    for (int row = 0; row < rows; ++row) {
        here.clear();
        const std::size_t start = static_cast<std::size_t>(row) * columns;
        for (int column = 0; column < columns; ++column) {
            const auto& cell = cells[start + column];
            if (cell.isEmpty())
                continue;
            if (!here.empty() && here.back().last == column - 1) {
                auto& box = rectangles[here.back().rectangle];
                ScenePixelBox joined = box.unionWith(cell);
                // The pixels the join adds beyond both boxes. A full 32 × 32 cell beside one
                // damaged 32 wide and 10 high from the same top gives 2048 − 1024 − 320 = 704, so
                // they join. Two strips 4 high at opposite edges give 2048 − 256 = 1792 and stay
                // apart.
                if (joined.area() - box.area() - cell.area() <= SceneDamageJoinWaste) {
                    box = joined;
                    here.back().last = column;
                    continue;
                }
            }
            here.push_back({ column, column, static_cast<int>(rectangles.size()) });
            rectangles.push_back(cell);
        }
        for (auto& run : here) {
            // Only a run over exactly the same columns may join; a wider or narrower one could
            // make the rectangle cover cells that belong to another.
            auto match = std::ranges::find_if(above, [&](const Run& r) { return r.first == run.first && r.last == run.last; });
            if (match != above.end()) {
                auto& box = rectangles[match->rectangle];
                const auto& joining = rectangles[run.rectangle];
                ScenePixelBox joined = box.unionWith(joining);
                if (joined.area() - box.area() - joining.area() <= SceneDamageJoinWaste) {
                    box = joined;
                    // Emptied, not erased, as other runs and `owner` hold indices into this list.
                    rectangles[run.rectangle] = {};
                    run.rectangle = match->rectangle;
                }
            }
            // Written after the join is settled, so no cell points to an emptied rectangle.
            for (int column = run.first; column <= run.last; ++column)
                owner[start + column] = run.rectangle;
        }
        std::swap(above, here);
    }
    // Rectangles joined into others are dropped, and the cells told their new numbers.
    std::vector<int> renumbered(rectangles.size(), -1);
    std::size_t kept = 0;
    for (std::size_t i = 0; i < rectangles.size(); ++i) {
        if (rectangles[i].isEmpty())
            continue;
        // With rectangle 1 of 0, 1, 2 emptied, 0 stays 0 and 2 becomes 1. Moving entries forward
        // in place is possible because `kept` never passes `i`.
        renumbered[i] = static_cast<int>(kept);
        rectangles[kept++] = rectangles[i];
    }
    rectangles.resize(kept);
    for (auto& cell : owner)
        if (cell >= 0)
            cell = renumbered[cell];
}

}
