#include "Platform/Scene/SceneRenderer.h"

#include "Platform/Graphics/Blur.h"
#include "Platform/Graphics/CairoBridge.h"
#include "Platform/Graphics/Image.h"
#include "Platform/Graphics/Resample.h"
#include "Platform/Scene/Scene.h"
#include "Platform/Scene/SpriteCompositing.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace plat {

namespace {

struct SceneDrawEntry {
    const Node* node;
    AffineTransform toFrame;
    double alpha;
    double z;
    std::size_t order;
};

cairo_matrix_t sceneCairoMatrix(const AffineTransform& t)
{
    cairo_matrix_t m;
    cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
    return m;
}

// Blurs wider than this many pixels run at half resolution: the result looks the same and costs
// a quarter.
constexpr double HalfResolutionBlurSigma = 6;

// Frames whose sprites would paint more than this many times the frame's pixels are composed at
// half resolution and drawn enlarged: soft clouds look the same, at a quarter of the work.
constexpr double HalfResolutionWork = 12;

// What a pixel costs the painters, next to one painted over by the sprite compositor: cairo's
// upright painting (other blend modes), and its turned painting, which reads the picture pixel
// by pixel (the sun's rays). A frame whose last frame's painting cost more than the work above
// is composed at half resolution too: a node may draw more than its own rectangle.
constexpr double CairoUprightCost = 3;
constexpr double CairoTurnedCost = 10;

// A bitmap the frame is composed into, kept between frames.
struct SceneTarget {
    cairo_surface_t* surface { nullptr };
    cairo_t* cr { nullptr };
    std::shared_ptr<const Image> image;
    int width { 0 };
    int height { 0 };

    ~SceneTarget() { release(); }
    void release()
    {
        if (cr)
            cairo_destroy(cr);
        if (surface)
            cairo_surface_destroy(surface);
        cr = nullptr;
        surface = nullptr;
        image.reset();
        width = height = 0;
    }
    bool prepare(int w, int h, double scale)
    {
        if (surface && w == width && h == height && image && image->scale() == scale) {
            // The bitmap is drawn anew: a new image for it, as an image's pixels never change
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
    void blur(double sigma)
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
        cairo_scale(down, 0.5, 0.5);
        cairo_set_source_surface(down, surface, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(down), CAIRO_FILTER_BILINEAR);
        cairo_pattern_set_extend(cairo_get_source(down), CAIRO_EXTEND_PAD);
        cairo_set_operator(down, CAIRO_OPERATOR_SOURCE);
        cairo_paint(down);
        cairo_destroy(down);
        cairo_surface_flush(small);
        boxBlurPixels(reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(small)), hw, hh,
            cairo_image_surface_get_stride(small) / 4, sigma / 2, BlurEdges::Extend);
        cairo_surface_mark_dirty(small);
        cairo_save(cr);
        cairo_identity_matrix(cr);
        cairo_reset_clip(cr);
        cairo_scale(cr, 2, 2);
        cairo_set_source_surface(cr, small, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
        cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_paint(cr);
        cairo_restore(cr);
        cairo_surface_destroy(small);
    }
};

// The bitmaps frames of one resolution are composed into. A frame answered may be kept as it stands
// (a view's layer shows it with no copy) until the next one replaces it: while it is held, the next
// frame goes into the other bitmap, so neither is made anew at every frame.
struct SceneTargetPair {
    SceneTarget targets[2];

    SceneTarget& unheld()
    {
        for (auto& target : targets) {
            if (!target.image || target.image.use_count() == 1)
                return target;
        }
        // Both held: the holders keep their frames; this bitmap is made anew.
        targets[0].release();
        return targets[0];
    }

    // Frames went to the other resolution: its bitmaps are given back as soon as nobody holds them.
    void releaseUnheld()
    {
        for (auto& target : targets) {
            if (target.image && target.image.use_count() == 1)
                target.release();
        }
    }
};

// A texture tinted towards a colour, kept while it is drawn. Tints that animate are rounded to
// steps of 1/64, so a cycling tint reuses a few dozen copies instead of making one a frame.
struct SceneTintKey {
    const Image* image;
    int red, green, blue, mix;
    bool operator==(const SceneTintKey&) const = default;
};

struct SceneTintedCopy {
    SceneTintKey key;
    std::shared_ptr<const Image> source; // keeps `key.image` alive
    std::shared_ptr<const Image> tinted;
    std::uint64_t lastUsed { 0 };
};

constexpr std::size_t TintedCopiesKept = 64;

// A picture at half its size, each pixel the average of four, kept while sprites are drawn
// shrunk from it.
struct SceneHalfSizeCopy {
    std::weak_ptr<const Image> source;
    std::shared_ptr<const Image> half;
    std::uint64_t lastUsed { 0 };
};

constexpr std::size_t HalfSizeCopiesKept = 128;
constexpr std::uint64_t HalfSizeCopiesUnusedFrames = 300;

std::shared_ptr<const Image> sceneHalveImage(const Image& image)
{
    const int w = image.pixelWidth(), h = image.pixelHeight();
    const int hw = (w + 1) / 2, hh = (h + 1) / 2;
    cairo_surface_t* source = cairo::surface(image);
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
    return cairo::adopt(surface, image.scale() / 2);
}

}

struct SceneRenderer::Private {
    SceneTargetPair full;
    SceneTargetPair half;
    SceneTarget* target { nullptr };
    std::vector<SceneDrawEntry> entries;
    std::unordered_set<const Image*> texturesSeen;
    std::vector<SceneTintedCopy> tintedCopies;
    std::unordered_map<const Image*, SceneHalfSizeCopy> halfSizeCopies;
    std::uint64_t frameNumber { 0 };
    // Whether the frame is composed at half resolution, and what its painting costs, in pixels of
    // the sprite compositor at full resolution: both weigh in on the next frame's resolution.
    bool halfResolution { false };
    double paintedWork { 0 };

    void collect(const Node& node, const AffineTransform& toFrame, double alpha, double z)
    {
        for (auto& child : node.children()) {
            if (child->isHidden())
                continue;
            double childAlpha = alpha * child->alpha();
            if (childAlpha <= 0)
                continue;
            AffineTransform childToFrame = child->transformToParent().concat(toFrame);
            double childZ = z + child->zPosition();
            if (child->hasContent())
                entries.push_back({ child.get(), childToFrame, childAlpha, childZ, entries.size() });
            if (!child->children().empty())
                collect(*child, childToFrame, childAlpha, childZ);
        }
    }

    // The pixels the sprites would paint at full resolution, on the frame.
    double estimatedWork(int width, int height) const
    {
        double total = 0;
        Rect frame(0, 0, width, height);
        for (auto& entry : entries) {
            Rect local = entry.node->contentRect();
            if (local.isEmpty())
                continue;
            Rect device = entry.toFrame.apply(local).intersection(frame);
            if (!device.isNull())
                total += device.width() * device.height();
        }
        return total;
    }

    // Copies of pictures that have gone, or that no sprite drew from for a while, are let go of.
    void forgetUnusedHalfSizeCopies()
    {
        std::erase_if(halfSizeCopies, [this](auto& entry) {
            return entry.second.source.expired() || frameNumber - entry.second.lastUsed > HalfSizeCopiesUnusedFrames;
        });
    }

    const Image& halfSizeImage(const Image& image)
    {
        auto found = halfSizeCopies.find(&image);
        // A copy whose picture has gone belongs to another picture that has the same address now.
        if (found != halfSizeCopies.end() && found->second.source.expired())
            found = (halfSizeCopies.erase(found), halfSizeCopies.end());
        if (found == halfSizeCopies.end()) {
            if (halfSizeCopies.size() >= HalfSizeCopiesKept)
                halfSizeCopies.erase(std::ranges::min_element(halfSizeCopies, {}, [](auto& entry) { return entry.second.lastUsed; }));
            found = halfSizeCopies.emplace(&image, SceneHalfSizeCopy { image.weak_from_this(), sceneHalveImage(image) }).first;
        }
        found->second.lastUsed = frameNumber;
        return found->second.half ? *found->second.half : image;
    }

    const Image& tintedImage(const std::shared_ptr<const Image>& image, const Color& tint, double mix)
    {
        auto step = [](double v) { return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * 64)); };
        SceneTintKey key { image.get(), step(tint.red), step(tint.green), step(tint.blue), step(mix) };
        for (auto& copy : tintedCopies) {
            if (copy.key == key) {
                copy.lastUsed = frameNumber;
                return *copy.tinted;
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
        cairo_set_source_rgba(cr, key.red / 64.0, key.green / 64.0, key.blue / 64.0, key.mix / 64.0);
        cairo_paint(cr);
        cairo_destroy(cr);
        auto tinted = cairo::adopt(surface, image->scale());
        if (tintedCopies.size() >= TintedCopiesKept) {
            auto oldest = std::ranges::min_element(tintedCopies, {}, &SceneTintedCopy::lastUsed);
            tintedCopies.erase(oldest);
        }
        tintedCopies.push_back({ key, image, tinted, frameNumber });
        return *tintedCopies.back().tinted;
    }
};

namespace {

std::uint64_t sceneSubtreeSignature(const Node& node, std::uint64_t hash)
{
    for (auto& child : node.children()) {
        if (child->isHidden() || child->alpha() <= 0)
            continue;
        hash = sceneSignatureMix(hash, std::uint64_t(reinterpret_cast<std::uintptr_t>(child.get())));
        AffineTransform t = child->transformToParent();
        for (double v : { t.a, t.b, t.c, t.d, t.tx, t.ty, child->alpha(), child->zPosition() })
            hash = sceneSignatureMix(hash, v);
        if (child->hasContent())
            hash = sceneSignatureMix(hash, child->contentSignature());
        hash = sceneSignatureMix(hash, std::uint64_t(child->children().size()));
        hash = sceneSubtreeSignature(*child, hash);
    }
    return hash;
}

}

std::uint64_t SceneRenderer::frameSignature(const Scene& scene)
{
    std::uint64_t hash = 1469598103934665603ull;
    const Color& background = scene.backgroundColor();
    for (double v : { scene.size().width, scene.size().height, background.red, background.green, background.blue, background.alpha })
        hash = sceneSignatureMix(hash, v);
    bool blurred = scene.filter() && scene.shouldEnableEffects();
    hash = sceneSignatureMix(hash, blurred ? scene.filter()->radius() : -1.0);
    return sceneSubtreeSignature(scene, hash);
}

SceneRenderer::SceneRenderer()
    : m_private(std::make_unique<Private>())
{
}

SceneRenderer::~SceneRenderer() = default;

std::shared_ptr<const Image> SceneRenderer::render(const Scene& scene, Size size, double scale)
{
    auto& p = *m_private;
    int w = static_cast<int>(std::lround(size.width * scale));
    int h = static_cast<int>(std::lround(size.height * scale));
    m_statistics = {};
    ++p.frameNumber;
    p.forgetUnusedHalfSizeCopies();
    if (w <= 0 || h <= 0)
        return nullptr;

    // Scene coordinates (y up, 0…size) → frame pixels (y down).
    Size sceneSize = scene.size();
    double sx = sceneSize.width > 0 ? w / sceneSize.width : scale;
    double sy = sceneSize.height > 0 ? h / sceneSize.height : scale;
    AffineTransform root { sx, 0, 0, -sy, 0, static_cast<double>(h) };
    p.entries.clear();
    p.texturesSeen.clear();
    p.collect(scene, root, 1.0, 0.0);

    bool blurred = scene.filter() && scene.shouldEnableEffects() && scene.filter()->radius() > 0;
    double sigma = blurred ? scene.filter()->radius() * sx : 0; // the radius is in scene points
    // Once at half resolution, a frame stays there until its work is well below the bound, so a
    // sky on the edge doesn't flip between sharp and soft.
    const double work = std::max(p.estimatedWork(w, h), p.paintedWork);
    const double bound = HalfResolutionWork * w * h * (p.halfResolution ? 0.8 : 1.0);
    bool half = (blurred && sigma >= HalfResolutionBlurSigma) || work > bound;
    p.halfResolution = half;
    p.paintedWork = 0;
    double factor = half ? 0.5 : 1.0;
    p.target = half ? &p.half.unheld() : &p.full.unheld();
    (half ? p.full : p.half).releaseUnheld();
    if (half) {
        w = (w + 1) / 2;
        h = (h + 1) / 2;
        for (auto& entry : p.entries)
            entry.toFrame = entry.toFrame.concat(AffineTransform::makeScale(0.5, 0.5));
    }
    if (!p.target->prepare(w, h, scale * factor))
        return nullptr;
    m_statistics.compositionScale = scale * factor;

    cairo_t* cr = p.target->cr;
    cairo_identity_matrix(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    const Color& background = scene.backgroundColor();
    cairo_set_source_rgba(cr, background.red, background.green, background.blue, background.alpha);
    cairo_paint(cr);

    std::ranges::stable_sort(p.entries, [](const SceneDrawEntry& a, const SceneDrawEntry& b) { return a.z < b.z; });
    // The sprite compositor writes the frame's pixels straight, between cairo's drawing: cairo is
    // told once around the whole frame, not once a sprite.
    cairo_surface_flush(p.target->surface);
    for (auto& entry : p.entries)
        entry.node->drawContent(*this, entry.toFrame, entry.alpha);
    cairo_surface_mark_dirty(p.target->surface);

    if (blurred) {
        p.target->blur(sigma * factor);
        ++m_statistics.blurPasses;
    }
    cairo_surface_flush(p.target->surface);
    return p.target->image;
}

namespace {

bool sceneRectVisible(const Rect& device, int width, int height)
{
    return device.maxX() > 0 && device.maxY() > 0 && device.minX() < width && device.minY() < height;
}

// Soft pictures (clouds, glows) are mostly transparent margin. A frame pixel samples the texels
// within one texel of where it falls, so beyond one texel around the visible pixels a sprite
// paints nothing: painting only that area gives the same pixels. A side where the visible pixels
// reach the picture's edge stays open, as the edge is repeated outward there.
Rect sceneReachOfVisiblePixels(const Rect& visible, const Image& image)
{
    constexpr double Open = 1e9;
    double minX = visible.minX() > 0 ? visible.minX() - 1 : -Open;
    double minY = visible.minY() > 0 ? visible.minY() - 1 : -Open;
    double maxX = visible.maxX() < image.pixelWidth() ? visible.maxX() + 1 : Open;
    double maxY = visible.maxY() < image.pixelHeight() ? visible.maxY() + 1 : Open;
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

void sceneSetOperator(cairo_t* cr, SpriteBlendMode mode)
{
    switch (mode) {
    case SpriteBlendMode::Alpha: cairo_set_operator(cr, CAIRO_OPERATOR_OVER); break;
    case SpriteBlendMode::Add: cairo_set_operator(cr, CAIRO_OPERATOR_ADD); break;
    case SpriteBlendMode::Screen: cairo_set_operator(cr, CAIRO_OPERATOR_SCREEN); break;
    case SpriteBlendMode::Subtract: cairo_set_operator(cr, CAIRO_OPERATOR_ADD); break;
    }
}

// Subtraction has no cairo operator: below − sprite = 1 − ((1 − below) + sprite), so the area is
// inverted, the sprite added, and the area inverted back. The frame is opaque, so the inversions
// are exact.
void sceneInvertArea(cairo_t* cr)
{
    cairo_set_operator(cr, CAIRO_OPERATOR_DIFFERENCE);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
}

}

void SceneRenderer::drawImage(const Image& image, const Rect& rect, const AffineTransform& toFrame, double alpha,
    SpriteBlendMode mode, std::optional<Color> tint, double tintFactor)
{
    auto& p = *m_private;
    SceneTarget* target = p.target;
    if (!target || !target->cr || rect.isEmpty() || alpha <= 0 || image.pixelWidth() <= 0 || image.pixelHeight() <= 0)
        return;
    Rect device = toFrame.apply(rect);
    // A picture with nothing visible paints nothing, in any blend mode.
    Rect visible = image.visiblePixelBounds();
    if (visible.isEmpty() || !sceneRectVisible(device, target->width, target->height)) {
        ++m_statistics.spritesCulled;
        return;
    }
    // Image pixels (y down) → node coordinates (y up) → frame pixels.
    AffineTransform imageToNode { rect.width() / image.pixelWidth(), 0, 0, -rect.height() / image.pixelHeight(), rect.x(), rect.maxY() };
    AffineTransform imageToFrame = imageToNode.concat(toFrame);
    if (!imageToFrame.isInvertible())
        return;
    double mix = tint ? std::clamp(tintFactor * tint->alpha, 0.0, 1.0) : 0.0;
    const Image* drawn = &image;
    bool upright = imageToFrame.b == 0 && imageToFrame.c == 0;
    // Upright sprites laid over or added are painted by the sprite compositor, the rest by cairo.
    bool composited = upright && (mode == SpriteBlendMode::Alpha || mode == SpriteBlendMode::Add);
    if (composited) {
        // A picture drawn at less than two thirds of its size is drawn from a copy of half its
        // size, or of a quarter, and so on: every pixel read then counts (the filter would
        // otherwise skip some), and there are fewer to read.
        while (std::abs(imageToFrame.a) <= 2.0 / 3 && std::abs(imageToFrame.d) <= 2.0 / 3 && drawn->pixelWidth() > 8 && drawn->pixelHeight() > 8) {
            const Image& half = p.halfSizeImage(*drawn);
            if (&half == drawn)
                break;
            drawn = &half;
            imageToFrame = AffineTransform::makeScale(2, 2).concat(imageToFrame);
            visible = half.visiblePixelBounds();
        }
    }
    // An upright sprite paints only around its visible pixels (a tint keeps the alpha).
    if (upright)
        device = device.intersection(imageToFrame.apply(sceneReachOfVisiblePixels(visible, *drawn)));
    if (device.isEmpty()) {
        ++m_statistics.spritesCulled;
        return;
    }
    {
        Rect painted = device.intersection(Rect(0, 0, target->width, target->height));
        const double cost = composited ? 1 : upright ? CairoUprightCost : CairoTurnedCost;
        if (!painted.isNull())
            p.paintedWork += painted.width() * painted.height() * (p.halfResolution ? 4 : 1) * cost;
    }
    if (composited) {
        // The compositor tints as it paints: no tinted copy to make and keep.
        std::optional<SpriteTint> painted;
        if (mix > 0)
            painted = SpriteTint { tint->red, tint->green, tint->blue, mix };
        drawUpright(*drawn, imageToFrame, device, alpha, mode == SpriteBlendMode::Add ? SpriteCompositing::Add : SpriteCompositing::Over,
            painted ? &*painted : nullptr);
    } else {
        if (mix > 0)
            drawn = &p.tintedImage(drawn->shared_from_this(), *tint, mix);
        drawWithCairo(*drawn, imageToFrame, device, alpha, mode);
    }
    ++m_statistics.spritesDrawn;
    if (p.texturesSeen.insert(&image).second)
        m_statistics.textureBytes += static_cast<std::size_t>(image.pixelWidth()) * image.pixelHeight() * 4;
}

void SceneRenderer::drawWithCairo(const Image& image, const AffineTransform& imageToFrame, const Rect& device, double alpha, SpriteBlendMode mode)
{
    SceneTarget& target = *m_private->target;
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(cairo::surface(image));
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_BILINEAR);
    cairo_matrix_t inverse = sceneCairoMatrix(imageToFrame.inverted());
    cairo_pattern_set_matrix(pattern, &inverse);

    cairo_t* cr = target.cr;
    bool subtract = mode == SpriteBlendMode::Subtract;
    // An upright sprite is painted through a whole-pixel clip of its rectangle with its edge
    // pixels repeated outside: the same picture (images fade out at their edges), and pixman's
    // fast path for a source that covers every pixel it paints.
    bool upright = imageToFrame.b == 0 && imageToFrame.c == 0;
    bool clipped = upright || subtract;
    if (clipped) {
        cairo_save(cr);
        Rect area = device.intersection(Rect(0, 0, target.width, target.height));
        double x0 = std::floor(area.minX()), y0 = std::floor(area.minY());
        cairo_rectangle(cr, x0, y0, std::ceil(area.maxX()) - x0, std::ceil(area.maxY()) - y0);
        cairo_clip(cr);
        if (upright)
            cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    }
    if (subtract)
        sceneInvertArea(cr);
    sceneSetOperator(cr, mode);
    cairo_set_source(cr, pattern);
    cairo_paint_with_alpha(cr, alpha);
    if (subtract)
        sceneInvertArea(cr);
    if (clipped)
        cairo_restore(cr);
    cairo_pattern_destroy(pattern);
}

void SceneRenderer::drawUpright(const Image& image, const AffineTransform& imageToFrame, const Rect& area, double alpha, SpriteCompositing compositing,
    const SpriteTint* tint)
{
    SceneTarget& target = *m_private->target;
    Rect pixels = area.intersection(Rect(0, 0, target.width, target.height));
    if (pixels.isEmpty())
        return;
    int x0 = static_cast<int>(std::floor(pixels.minX())), y0 = static_cast<int>(std::floor(pixels.minY()));
    int x1 = static_cast<int>(std::ceil(pixels.maxX())), y1 = static_cast<int>(std::ceil(pixels.maxY()));
    cairo_surface_t* source = cairo::surface(image);
    cairo_surface_flush(source);
    SpritePixels picture { reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(source)), image.pixelWidth(), image.pixelHeight(),
        cairo_image_surface_get_stride(source) / 4 };
    SpritePixels frame { reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(target.surface)), target.width, target.height,
        cairo_image_surface_get_stride(target.surface) / 4 };
    AffineTransform frameToImage = imageToFrame.inverted();
    compositeUpright(picture, { frameToImage.a, frameToImage.tx, frameToImage.d, frameToImage.ty }, frame, x0, y0, x1, y1, alpha, compositing, tint);
}

void SceneRenderer::fillRect(const Rect& rect, const AffineTransform& toFrame, const Color& color, double alpha, SpriteBlendMode mode)
{
    auto& p = *m_private;
    SceneTarget* target = p.target;
    if (!target || !target->cr || rect.isEmpty() || alpha <= 0)
        return;
    Rect device = toFrame.apply(rect);
    if (!sceneRectVisible(device, target->width, target->height)) {
        ++m_statistics.spritesCulled;
        return;
    }
    cairo_t* cr = target->cr;
    cairo_save(cr);
    cairo_matrix_t m = sceneCairoMatrix(toFrame);
    cairo_set_matrix(cr, &m);
    cairo_rectangle(cr, rect.x(), rect.y(), rect.width(), rect.height());
    cairo_clip(cr);
    cairo_identity_matrix(cr);
    if (mode == SpriteBlendMode::Subtract)
        sceneInvertArea(cr);
    sceneSetOperator(cr, mode);
    cairo_set_source_rgba(cr, color.red, color.green, color.blue, color.alpha * alpha);
    cairo_paint(cr);
    if (mode == SpriteBlendMode::Subtract)
        sceneInvertArea(cr);
    cairo_restore(cr);
    ++m_statistics.spritesDrawn;
}

}
