#pragma once

// The bitmaps the scene renderer composes frames (and soft layers, and the kept drawing beneath
// them) into, kept between frames so that a frame drawn in part finds the one before it in place.
// Internal to the scene renderer.

#include "Platform/Scene/SceneDamage.h"

#include <cstdint>
#include <memory>
#include <span>

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace plat {

class Image;
struct SceneFrameRecord;

// Blurs wider than this many pixels run at half resolution: the result looks the same and costs
// a quarter.
constexpr double HalfResolutionBlurSigma = 6;

// A bitmap the frame is composed into, kept between frames.
struct SceneTarget {
    cairo_surface_t* surface { nullptr };
    cairo_t* cr { nullptr };
    std::shared_ptr<const Image> image;
    int width { 0 };
    int height { 0 };
    // The frame the bitmap holds, when it holds one as drawn (not blurred).
    std::shared_ptr<SceneFrameRecord> holds;

    ~SceneTarget() { release(); }
    void release();
    bool prepare(int w, int h, double scale);
    void blur(double sigma);
};

// The bitmaps frames of one resolution are composed into. A frame answered may be kept as it stands
// (a view's layer shows it with no copy) until the next one replaces it: while it is held, the next
// frame goes into the other bitmap, so neither is made anew at every frame.
struct SceneTargetPair {
    SceneTarget targets[2];

    SceneTarget& unheld();
    // Frames went to the other resolution: its bitmaps are given back as soon as nobody holds them.
    void releaseUnheld();
};

// Sets every pixel of `boxes` (whole pixels of the frame) to `pixel`: what cairo's paint of a
// solid colour through a clip of them does, without the clip's region worked out at each frame.
void sceneFillBoxes(cairo_surface_t* surface, std::span<const ScenePixelBox> boxes, std::uint32_t pixel);

}
