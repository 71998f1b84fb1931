#pragma once

// What a frame's bitmap holds, as the scene renderer lists it: every picture and fill the nodes
// drew, in order, each with a fingerprint of what decides its pixels and the pixels it may touch.
// Two lists on the same canvas tell where their frames differ. Internal to the scene renderer.

#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/Geometry.h"
#include "Platform/Scene/SceneDamage.h"
#include "Platform/Scene/SpriteNode.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace plat {

// Mixes one more value into a drawing's fingerprint: each bit of the value reaches every bit of
// the result, so drawings that differ in any value have the same fingerprint once in 2^64.
inline std::uint64_t sceneFingerprintMix(std::uint64_t hash, std::uint64_t value)
{
    hash = (hash ^ value) * 0xbf58476d1ce4e5b9ull;
    hash ^= hash >> 31;
    hash *= 0x94d049bb133111ebull;
    return hash ^ (hash >> 29);
}

inline std::uint64_t sceneFingerprintMix(std::uint64_t hash, double value)
{
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return sceneFingerprintMix(hash, bits);
}

// One picture or fill a node drew into a frame, as kept with the frame: a fingerprint of what
// decides its pixels (with the frame's size, resolution and background: the picture's serial, its
// rectangle, placement, alpha, blend mode, tint or colour), and the pixels it may touch (none for
// one that paints nothing: outside the frame, wholly transparent, or flat).
struct SceneOperation {
    std::uint64_t fingerprint { 0 };
    ScenePixelBox bounds;
    // Whether any part of it may be painted alone, through a clip of that part, with the pixels it
    // has when painted whole. Cairo places a transformed picture, and cuts a turned rectangle, by
    // the area it paints: the pixels may differ by a step with the clip. Those are painted whole,
    // through their own bounds, whenever any of their pixels are painted again.
    bool divisible { false };
    // A picture's placement as painted, so one left where it was (see `holdMotionBelow`) is painted
    // again as it was, and the next frame knows where that was. A fill keeps its placement too (its
    // colour as the tint), for a soft layer to tell how far it moved or faded.
    bool picture { false };
    std::uint64_t imageSerial { 0 };
    SpriteBlendMode mode { SpriteBlendMode::Alpha };
    Rect rect;
    AffineTransform toFrame;
    double alpha { 0 };
    Color tint;
    double mix { 0 };
};

// What a frame's bitmap came to hold: its drawings in order, over its background.
struct SceneFrameRecord {
    int width { 0 };
    int height { 0 };
    double scale { 0 };
    Color background;
    std::vector<SceneOperation> operations;

    bool sameCanvas(const SceneFrameRecord& other) const
    {
        return width == other.width && height == other.height && scale == other.scale && background == other.background;
    }
};

}
