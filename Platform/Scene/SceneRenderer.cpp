#include "Platform/Scene/SceneRenderer.h"

#include "Platform/Graphics/Blur.h"
#include "Platform/Graphics/CairoBridge.h"
#include "Platform/Graphics/Image.h"
#include "Platform/Scene/Scene.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>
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

}

struct SceneRenderer::Private {
    cairo_surface_t* frame { nullptr };
    cairo_t* cr { nullptr };
    cairo_surface_t* half { nullptr };
    std::shared_ptr<const Image> frameImage;
    int width { 0 };
    int height { 0 };
    std::vector<SceneDrawEntry> entries;
    std::unordered_set<const Image*> texturesSeen;

    ~Private() { release(); }
    void release()
    {
        if (cr)
            cairo_destroy(cr);
        if (frame)
            cairo_surface_destroy(frame);
        if (half)
            cairo_surface_destroy(half);
        cr = nullptr;
        frame = half = nullptr;
        frameImage.reset();
    }

    bool prepare(int w, int h, double scale)
    {
        if (frame && w == width && h == height)
            return true;
        release();
        frame = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
        if (cairo_surface_status(frame) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(frame);
            frame = nullptr;
            return false;
        }
        cr = cairo_create(frame);
        frameImage = cairo::adopt(cairo_surface_reference(frame), scale);
        width = w;
        height = h;
        return true;
    }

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

    void blur(double sigma)
    {
        cairo_surface_flush(frame);
        if (sigma < HalfResolutionBlurSigma) {
            boxBlurPixels(reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(frame)), width, height,
                cairo_image_surface_get_stride(frame) / 4, sigma, BlurEdges::Extend);
            cairo_surface_mark_dirty(frame);
            return;
        }
        int hw = (width + 1) / 2, hh = (height + 1) / 2;
        if (!half)
            half = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, hw, hh);
        cairo_t* down = cairo_create(half);
        cairo_scale(down, 0.5, 0.5);
        cairo_set_source_surface(down, frame, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(down), CAIRO_FILTER_BILINEAR);
        cairo_pattern_set_extend(cairo_get_source(down), CAIRO_EXTEND_PAD);
        cairo_set_operator(down, CAIRO_OPERATOR_SOURCE);
        cairo_paint(down);
        cairo_destroy(down);
        cairo_surface_flush(half);
        boxBlurPixels(reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(half)), hw, hh,
            cairo_image_surface_get_stride(half) / 4, sigma / 2, BlurEdges::Extend);
        cairo_surface_mark_dirty(half);
        cairo_save(cr);
        cairo_identity_matrix(cr);
        cairo_reset_clip(cr);
        cairo_scale(cr, 2, 2);
        cairo_set_source_surface(cr, half, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
        cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_paint(cr);
        cairo_restore(cr);
    }
};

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
    if (w <= 0 || h <= 0 || !p.prepare(w, h, scale))
        return nullptr;

    cairo_identity_matrix(p.cr);
    cairo_set_operator(p.cr, CAIRO_OPERATOR_SOURCE);
    const Color& background = scene.backgroundColor();
    cairo_set_source_rgba(p.cr, background.red, background.green, background.blue, background.alpha);
    cairo_paint(p.cr);

    // Scene coordinates (y up, 0…size) → frame pixels (y down).
    Size sceneSize = scene.size();
    double sx = sceneSize.width > 0 ? w / sceneSize.width : scale;
    double sy = sceneSize.height > 0 ? h / sceneSize.height : scale;
    AffineTransform root { sx, 0, 0, -sy, 0, static_cast<double>(h) };

    p.entries.clear();
    p.texturesSeen.clear();
    p.collect(scene, root, 1.0, 0.0);
    std::ranges::stable_sort(p.entries, [](const SceneDrawEntry& a, const SceneDrawEntry& b) { return a.z < b.z; });
    for (auto& entry : p.entries)
        entry.node->drawContent(*this, entry.toFrame, entry.alpha);

    if (scene.filter() && scene.shouldEnableEffects()) {
        // The radius is in scene points.
        double sigma = scene.filter()->radius() * sx;
        if (sigma > 0) {
            p.blur(sigma);
            ++m_statistics.blurPasses;
        }
    }
    cairo_surface_flush(p.frame);
    return p.frameImage;
}

namespace {

bool sceneRectVisible(const Rect& device, int width, int height)
{
    return device.maxX() > 0 && device.maxY() > 0 && device.minX() < width && device.minY() < height;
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
    if (!p.cr || rect.isEmpty() || alpha <= 0 || image.pixelWidth() <= 0 || image.pixelHeight() <= 0)
        return;
    Rect device = toFrame.apply(rect);
    if (!sceneRectVisible(device, p.width, p.height)) {
        ++m_statistics.spritesCulled;
        return;
    }
    // Image pixels (y down) → node coordinates (y up) → frame pixels.
    AffineTransform imageToNode { rect.width() / image.pixelWidth(), 0, 0, -rect.height() / image.pixelHeight(), rect.x(), rect.maxY() };
    AffineTransform imageToFrame = imageToNode.concat(toFrame);
    if (!imageToFrame.isInvertible())
        return;
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(cairo::surface(image));
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_BILINEAR);
    cairo_matrix_t inverse = sceneCairoMatrix(imageToFrame.inverted());
    cairo_pattern_set_matrix(pattern, &inverse);

    double mix = tint ? std::clamp(tintFactor * tint->alpha, 0.0, 1.0) : 0.0;
    cairo_t* cr = p.cr;
    bool subtract = mode == SpriteBlendMode::Subtract;
    if (subtract) {
        cairo_save(cr);
        Rect area = device.intersection(Rect(0, 0, p.width, p.height)).integral();
        cairo_rectangle(cr, area.x(), area.y(), area.width(), area.height());
        cairo_clip(cr);
        sceneInvertArea(cr);
    }
    sceneSetOperator(cr, mode);
    // The tint is laid over the texture, masked by it: exact for opaque texels, and close enough
    // at the soft edges, for one extra pass instead of a tinted copy per colour.
    if (mix < 1) {
        cairo_set_source(cr, pattern);
        cairo_paint_with_alpha(cr, alpha);
    }
    if (mix > 0) {
        cairo_set_source_rgba(cr, tint->red, tint->green, tint->blue, alpha * mix);
        cairo_mask(cr, pattern);
    }
    if (subtract) {
        sceneInvertArea(cr);
        cairo_restore(cr);
    }
    cairo_pattern_destroy(pattern);

    ++m_statistics.spritesDrawn;
    if (p.texturesSeen.insert(&image).second)
        m_statistics.textureBytes += static_cast<std::size_t>(image.pixelWidth()) * image.pixelHeight() * 4;
}

void SceneRenderer::fillRect(const Rect& rect, const AffineTransform& toFrame, const Color& color, double alpha, SpriteBlendMode mode)
{
    auto& p = *m_private;
    if (!p.cr || rect.isEmpty() || alpha <= 0)
        return;
    Rect device = toFrame.apply(rect);
    if (!sceneRectVisible(device, p.width, p.height)) {
        ++m_statistics.spritesCulled;
        return;
    }
    cairo_t* cr = p.cr;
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
