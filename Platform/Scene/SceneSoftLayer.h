#pragma once

// The soft layers: each run of soft sprites (clouds) in a frame's drawing order composed at half
// the frame's resolution into a layer of its own, composed again at a slower rate than the frame
// and only where what it holds changed, and laid over the frame at its place in the order.
// Internal to the scene renderer.

#include "Platform/Scene/SceneDamage.h"
#include "Platform/Scene/SceneTarget.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace plat {

class Node;
struct SceneFrameRecord;

// A run of soft sprites composed at half the frame's resolution, kept between frames.
struct SceneSoftLayer {
    SceneTarget target;
    // What the layer holds, in layer pixels; none before it is first composed.
    std::shared_ptr<SceneFrameRecord> holds;
    // A list kept for the next frame's listing, which then needs no memory of its own.
    std::shared_ptr<SceneFrameRecord> spare;
    std::optional<double> composedAt;
    // Tells one composition from another in the frame's list.
    std::uint64_t serial { 0 };
    // The frame pixels the layer reaches, and which of the frame's damage cells it reaches into.
    ScenePixelBox bounds;
    int columns { 0 };
    std::vector<char> cells;
    // Holds the drawings of a node marked soft that move a visible step at most frames.
    bool fast { false };
};

// How often lately the drawings of a node marked soft moved or faded a visible step between two
// of its layer's compositions, bringing the next one forward.
struct SceneSoftMotion {
    const Node* node;
    double share { 0 };
    bool fast { false };
    std::uint64_t seen { 0 };
};

// The frame pixels that layer pixels reach: those they cover, and one more on each side (the filter).
inline ScenePixelBox sceneSoftReach(const ScenePixelBox& layerPixels, int width, int height)
{
    if (layerPixels.isEmpty())
        return {};
    return ScenePixelBox { 2 * layerPixels.x0 - 1, 2 * layerPixels.y0 - 1, 2 * layerPixels.x1 + 1, 2 * layerPixels.y1 + 1 }.intersection(
        { 0, 0, width, height });
}

}
