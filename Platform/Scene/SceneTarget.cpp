// The bitmaps frames are composed into: made, kept, handed over while held, blurred.

#include "Platform/Scene/SceneTarget.h"

#include "Platform/Graphics/Blur.h"
#include "Platform/Graphics/CairoBridge.h"
#include "Platform/Graphics/Image.h"
#include "Platform/Scene/SceneFrameRecord.h"

#include <algorithm>
#include <cairo.h>
#include <cstddef>

namespace plat {

namespace {

// Replaces what `cr` covers with `source` scaled by `factor`, sampled smoothly, its edge pixels
// repeated outward so the picture's border doesn't fade.
void sceneReplaceScaled(cairo_t* cr, cairo_surface_t* source, double factor)
{
    cairo_scale(cr, factor, factor);
    cairo_set_source_surface(cr, source, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
}

}

void SceneTarget::release()
{
    if (cr)
        cairo_destroy(cr);
    if (surface)
        cairo_surface_destroy(surface);
    cr = nullptr;
    surface = nullptr;
    image.reset();
    holds.reset();
    width = height = 0;
}

bool SceneTarget::prepare(int w, int h, double scale)
{
    if (surface && w == width && h == height && image && image->scale() == scale) {
        // The bitmap is drawn again: a new image for it, as an image's pixels never change
        // (what is found out about them is kept with it).
        image = cairo::adopt(cairo_surface_reference(surface), scale);
        return true;
    }
    release();
    surface = cairo::createImageSurface(w, h);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        surface = nullptr;
        return false;
    }
    cr = cairo_create(surface);
    image = cairo::adopt(cairo_surface_reference(surface), scale);
    width = w;
    height = h;
    return true;
}

void SceneTarget::blur(double sigma)
{
    if (sigma < 2 * HalfResolutionBlurSigma) {
        cairo_surface_flush(surface);
        boxBlurPixels(reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(surface)), width, height,
            cairo_image_surface_get_stride(surface) / 4, sigma, BlurEdges::Extend);
        cairo_surface_mark_dirty(surface);
        return;
    }
    // A wide blur leaves no detail that half the pixels can't carry: blur a half-size copy
    // and enlarge it back.
    int hw = (width + 1) / 2, hh = (height + 1) / 2;
    cairo_surface_t* small = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, hw, hh);
    cairo_t* down = cairo_create(small);
    sceneReplaceScaled(down, surface, 0.5);
    cairo_destroy(down);
    cairo_surface_flush(small);
    boxBlurPixels(reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(small)), hw, hh,
        cairo_image_surface_get_stride(small) / 4, sigma / 2, BlurEdges::Extend);
    cairo_surface_mark_dirty(small);
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_reset_clip(cr);
    sceneReplaceScaled(cr, small, 2);
    cairo_restore(cr);
    cairo_surface_destroy(small);
}

SceneTarget& SceneTargetPair::unheld()
{
    for (auto& target : targets) {
        if (!target.image || target.image.use_count() == 1)
            return target;
    }
    // Both held: the holders keep their frames; this bitmap is made anew.
    targets[0].release();
    return targets[0];
}

void SceneTargetPair::releaseUnheld()
{
    for (auto& target : targets) {
        if (target.image && target.image.use_count() == 1)
            target.release();
    }
}

void sceneFillBoxes(cairo_surface_t* surface, std::span<const ScenePixelBox> boxes, std::uint32_t pixel)
{
    unsigned char* data = cairo_image_surface_get_data(surface);
    const std::ptrdiff_t stride = cairo_image_surface_get_stride(surface);
    for (const auto& box : boxes) {
        for (int y = box.y0; y < box.y1; ++y)
            std::fill_n(reinterpret_cast<std::uint32_t*>(data + y * stride) + box.x0, box.x1 - box.x0, pixel);
    }
}

}
