// The copies of pictures the scene renderer keeps: tinted, and at half size.

#include "Platform/Scene/ScenePictureCache.h"

#include "Platform/Graphics/CairoBridge.h"
#include "Platform/Graphics/Resample.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>

namespace plat {

namespace {

constexpr std::size_t TintedCopiesKept = 64;
constexpr std::size_t HalfSizeCopiesKept = 128;
// Counted in frames: a copy last used in frame 100 is kept through frame 400 and dropped at the
// start of 401.
constexpr std::uint64_t HalfSizeCopiesUnusedFrames = 300;

}

std::shared_ptr<const Image> sceneHalveImage(const Image& image)
{
    const int w = image.pixelWidth(), h = image.pixelHeight();
    // Rounded up, so 5 pixels become 3 and a picture one pixel wide keeps its pixel.
    const int hw = (w + 1) / 2, hh = (h + 1) / 2;
    cairo_surface_t* source = cairo::surface(image);
    // Cairo must finish pending drawing before its pixels are read directly, and be told below
    // that the new ones were written behind its back.
    cairo_surface_flush(source);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, hw, hh);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    // Each pixel the mean of the two by two it covers; past an odd edge the edge pixel counts.
    resampleByArea(reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(source)), w, h,
        cairo_image_surface_get_stride(source) / 4, false, reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(surface)),
        cairo_image_surface_get_stride(surface) / 4, { hw, 0, 2 }, { hh, 0, 2 });
    cairo_surface_mark_dirty(surface);
    // Half the pixels at half the scale keep the proportion: 100 at scale 2 and 50 at scale 1 both
    // come to 50.
    return cairo::adopt(surface, image.scale() / 2);
}

void ScenePictureCache::beginFrame(std::uint64_t frame)
{
    // Set before the sweep, which measures age against it. A new number also makes `pictureSource`
    // rebuild its levels, so copies in use have `lastUsed` renewed. Tinted copies aren't swept
    // here; they go only when their list is full.
    m_frame = frame;
    std::erase_if(m_halfSizeCopies, [this](auto& entry) {
        return entry.second.source.expired() || m_frame - entry.second.lastUsed > HalfSizeCopiesUnusedFrames;
    });
}

const std::shared_ptr<const Image>& ScenePictureCache::halfSizeImage(const Image& image)
{
    auto found = m_halfSizeCopies.find(&image);
    // A copy whose picture has gone belongs to another picture that has the same address now.
    if (found != m_halfSizeCopies.end() && found->second.source.expired())
        found = (m_halfSizeCopies.erase(found), m_halfSizeCopies.end());
    if (found == m_halfSizeCopies.end()) {
        // Dropping the least recently used entry doesn't free a bitmap still being drawn from, as
        // the levels in `m_source` share ownership of their copies.
        if (m_halfSizeCopies.size() >= HalfSizeCopiesKept)
            m_halfSizeCopies.erase(std::ranges::min_element(m_halfSizeCopies, {}, [](auto& entry) { return entry.second.lastUsed; }));
        // A failed halving is kept as a null copy too, so it isn't tried again while the entry
        // lasts.
        found = m_halfSizeCopies.emplace(&image, SceneHalfSizeCopy { image.weak_from_this(), sceneHalveImage(image) }).first;
    }
    found->second.lastUsed = m_frame;
    return found->second.half;
}

// `level` must be the last one known, as `nextLevel` ensures, since the copy goes at the end. Each
// level is halved from the one before: 256 pixels, then 128, then 64.
bool ScenePictureCache::addHalfLevel(std::size_t level)
{
    const auto& half = halfSizeImage(*m_source.levels[level].drawn);
    if (!half)
        return false;
    m_source.levels.push_back({ half, half.get(), half->visiblePixelBounds(), {} });
    return true;
}

void ScenePictureCache::readPixels(ScenePictureSource::Level& level)
{
    cairo_surface_t* surface = cairo::surface(*level.drawn);
    cairo_surface_flush(surface);
    // Cairo gives the stride in bytes; the compositor takes it in pixels of four bytes. The
    // pointer is borrowed from the image in `drawn`.
    level.pixels = { reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(surface)), level.drawn->pixelWidth(),
        level.drawn->pixelHeight(), cairo_image_surface_get_stride(surface) / 4, level.drawn->visiblePixelReach() };
}

std::shared_ptr<const Image> ScenePictureCache::tintedImage(const std::shared_ptr<const Image>& image, const Color& tint, double mix)
{
    // Values are clamped, then rounded: 0.5 and 0.504 both give 32 and share a copy, while 0.51
    // gives 33.
    auto step = [](double v) { return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * 64)); };
    SceneTintKey key { image.get(), step(tint.red), step(tint.green), step(tint.blue), step(mix) };
    for (auto& copy : m_tintedCopies) {
        if (copy.key == key) {
            copy.lastUsed = m_frame;
            return copy.tinted;
        }
    }
    // The texture's alpha keeps; its colour moves towards the tint: ATOP lays the tint over
    // exactly where the texture is.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, image->pixelWidth(), image->pixelHeight());
    cairo_t* cr = cairo_create(surface);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, cairo::surface(*image), 0, 0);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_ATOP);
    // Painted from the rounded key, not from `tint`, so the copy suits every tint that maps to it.
    // At a mix of 32, an opaque texel with red 0.2 under a tint with red 1 becomes 0.6.
    cairo_set_source_rgba(cr, key.red / 64.0, key.green / 64.0, key.blue / 64.0, key.mix / 64.0);
    cairo_paint(cr);
    cairo_destroy(cr);
    auto tinted = cairo::adopt(surface, image->scale());
    if (m_tintedCopies.size() >= TintedCopiesKept) {
        auto oldest = std::ranges::min_element(m_tintedCopies, {}, &SceneTintedCopy::lastUsed);
        m_tintedCopies.erase(oldest);
    }
    // The key compares addresses, so holding `image` here keeps another picture from taking its
    // address and matching this copy.
    m_tintedCopies.push_back({ key, image, tinted, m_frame });
    return tinted;
}

}
