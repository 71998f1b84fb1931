#include "Platform/UI/LayerRenderer.h"

#include "Platform/Graphics/BezierPath.h"
#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/Graphics/Image.h"
#include "Platform/UI/Layer.h"

#include <algorithm>
#include <cmath>

namespace plat {

/// A layer's drawn content, kept between frames.
struct LayerRenderCache {
    std::shared_ptr<const Image> image;
    Rect extent;
    std::uint64_t version { 0 };
    double scale { 0 };
};

namespace {

struct Painter {
    double scale;
    LayerRenderer::Stats* stats { nullptr };

    void drawPlaced(const Layer& model, GraphicsContext& context, double alpha);
    void drawOwnSpace(const Layer& model, const Layer& shown, GraphicsContext& context, double alpha);
    void drawTree(const Layer& model, const Layer& shown, GraphicsContext& context, double alpha);
    const LayerRenderCache* content(const Layer& model, const Layer& shown);
    std::shared_ptr<const Image> maskImage(const Layer& mask, const Rect& bounds);
};

BezierPath outline(const Layer& layer)
{
    if (layer.cornerRadius() > 0)
        return BezierPath::roundedRect(layer.bounds(), layer.cornerRadius());
    return BezierPath::rect(layer.bounds());
}

const LayerRenderCache* Painter::content(const Layer& model, const Layer& shown)
{
    if (!shown.hasContent())
        return nullptr;
    auto& cache = model.renderCache();
    if (cache && cache->version == shown.contentVersion() && cache->scale == scale)
        return cache.get();
    Rect extent = shown.contentExtent();
    // Whole pixels, so the cached bitmap lands on the pixel grid when untransformed.
    Rect pixels { std::floor(extent.minX() * scale), std::floor(extent.minY() * scale),
        0, 0 };
    pixels.size = { std::ceil(extent.maxX() * scale) - pixels.origin.x, std::ceil(extent.maxY() * scale) - pixels.origin.y };
    if (pixels.size.width <= 0 || pixels.size.height <= 0 || pixels.size.width > 16384 || pixels.size.height > 16384)
        return nullptr;
    Rect covered { pixels.origin.x / scale, pixels.origin.y / scale, pixels.size.width / scale, pixels.size.height / scale };
    auto drawing = GraphicsContext::create(covered.size, scale);
    drawing->translate(-covered.origin.x, -covered.origin.y);
    shown.drawContent(*drawing);
    if (!cache)
        cache = std::make_shared<LayerRenderCache>();
    cache->image = drawing->takeImage();
    cache->extent = covered;
    cache->version = shown.contentVersion();
    cache->scale = scale;
    if (stats)
        ++stats->contentsDrawn;
    return cache.get();
}

std::shared_ptr<const Image> Painter::maskImage(const Layer& mask, const Rect& bounds)
{
    if (bounds.size.isEmpty())
        return nullptr;
    auto drawing = GraphicsContext::create(bounds.size, scale);
    drawing->translate(-bounds.origin.x, -bounds.origin.y);
    drawPlaced(mask, *drawing, 1);
    return drawing->takeImage();
}

void Painter::drawPlaced(const Layer& model, GraphicsContext& context, double alpha)
{
    auto shown = model.presentationLayer();
    if (shown->isHidden() || shown->opacity() <= 0 || alpha <= 0)
        return;
    AffineTransform placement = shown->transformToSuperlayer();
    if (!placement.isInvertible())
        return;
    // Skip what lies wholly outside the clip: leaves and clipping layers have a known extent.
    if (model.sublayers().empty() || shown->masksToBounds()) {
        Rect extent = shown->masksToBounds() ? shown->bounds() : shown->contentExtent().unionWith(shown->bounds());
        double spread = shown->shadowOpacity() > 0 ? shown->shadowRadius() * 3 + std::hypot(shown->shadowOffset().width, shown->shadowOffset().height) : 0;
        spread += shown->borderWidth();
        Rect onParent = placement.apply(extent.insetBy(-spread, -spread));
        if (!onParent.intersects(context.clipBoundingBox()))
            return;
    }
    GraphicsContext::StateSaver saver(context);
    context.concat(placement);
    drawOwnSpace(model, *shown, context, alpha * std::clamp(shown->opacity(), 0.0, 1.0));
}

void Painter::drawOwnSpace(const Layer& model, const Layer& shown, GraphicsContext& context, double alpha)
{
    if (stats)
        ++stats->layersComposited;
    bool hasShadow = shown.shadowOpacity() > 0 && shown.shadowColor().alpha > 0;
    Shadow shadow { shown.shadowOffset(), shown.shadowRadius(), shown.shadowColor().withAlpha(shown.shadowColor().alpha * std::clamp(shown.shadowOpacity(), 0.0, 1.0)) };

    if (hasShadow && shown.shadowPath()) {
        // The shadow of the given outline, drawn under the layer; the outline itself is clipped
        // away so a translucent layer does not show a solid shape.
        GraphicsContext::StateSaver saver(context);
        BezierPath outside = BezierPath::rect(context.clipBoundingBox().unionWith(shown.shadowPath()->bounds()).insetBy(-1000, -1000));
        outside.append(*shown.shadowPath());
        context.clip(outside, FillRule::EvenOdd);
        context.setAlpha(alpha);
        context.setShadow(shadow);
        context.setFillColor(shown.shadowColor());
        context.fill(*shown.shadowPath());
        hasShadow = false;
    }

    auto fraction = shown.transitionFraction();
    if (fraction && shown.transitionSnapshot()) {
        context.setAlpha(alpha * (1 - *fraction));
        context.drawImage(*shown.transitionSnapshot(), shown.bounds());
        alpha *= *fraction;
    }

    bool group = shown.mask() || hasShadow || (alpha < 1 && (!model.sublayers().empty() || shown.borderWidth() > 0));
    if (!group) {
        drawTree(model, shown, context, alpha);
        return;
    }
    GraphicsContext::StateSaver saver(context);
    if (hasShadow)
        context.setShadow(shadow);
    context.setAlpha(1);
    context.beginTransparencyLayer();
    context.clearShadow();
    drawTree(model, shown, context, 1);
    if (shown.mask()) {
        if (auto mask = maskImage(*shown.mask(), shown.bounds())) {
            context.endTransparencyLayer(*mask, shown.bounds(), alpha);
            return;
        }
    }
    context.endTransparencyLayer(alpha);
}

void Painter::drawTree(const Layer& model, const Layer& shown, GraphicsContext& context, double alpha)
{
    context.setAlpha(alpha);
    if (auto* cached = content(model, shown); cached && cached->image)
        context.drawImage(*cached->image, cached->extent);

    if (!model.sublayers().empty()) {
        GraphicsContext::StateSaver saver(context);
        if (shown.masksToBounds())
            context.clip(outline(shown));
        auto sublayers = model.sublayers();
        std::stable_sort(sublayers.begin(), sublayers.end(), [](auto& a, auto& b) { return a->zPosition() < b->zPosition(); });
        for (auto& sublayer : sublayers)
            drawPlaced(*sublayer, context, alpha);
    }

    if (shown.borderWidth() > 0 && shown.borderColor().alpha > 0) {
        GraphicsContext::StateSaver saver(context);
        double width = shown.borderWidth();
        Rect inner = shown.bounds().insetBy(width / 2, width / 2);
        if (!inner.isNull()) {
            context.setAlpha(alpha);
            context.setStrokeColor(shown.borderColor());
            context.setLineWidth(width);
            double radius = std::max(0.0, shown.cornerRadius() - width / 2);
            context.stroke(radius > 0 ? BezierPath::roundedRect(inner, radius) : BezierPath::rect(inner));
        }
    }
}

std::shared_ptr<const Image> snapshotForTransition(const Layer& layer) { return LayerRenderer::snapshot(layer); }

}

LayerRenderer::LayerRenderer(Size size, double scale)
    : m_size(size)
    , m_scale(scale)
{
    Layer::setSnapshotter(snapshotForTransition);
}

LayerRenderer::~LayerRenderer() = default;

std::shared_ptr<const Image> LayerRenderer::render(const Layer& root) { return render(std::vector<const Layer*> { &root }); }

std::shared_ptr<const Image> LayerRenderer::render(const std::vector<const Layer*>& roots)
{
    m_stats = {};
    bool animating = std::any_of(roots.begin(), roots.end(), [](auto* root) { return root->hasRunningAnimationsInTree(); });
    if (m_lastFrame && m_lastGeneration == Layer::treeGeneration() && roots == m_lastRoots && !animating) {
        m_stats.reusedFrame = true;
        return m_lastFrame;
    }
    m_lastGeneration = Layer::treeGeneration();
    m_lastRoots = roots;
    auto context = GraphicsContext::create(m_size, m_scale);
    Painter painter { m_scale, &m_stats };
    for (auto* root : roots)
        painter.drawPlaced(*root, *context, 1);
    m_lastFrame = context->takeImage();
    return m_lastFrame;
}

void LayerRenderer::renderInContext(const Layer& layer, GraphicsContext& context)
{
    auto shown = layer.presentationLayer();
    if (shown->isHidden())
        return;
    GraphicsContext::StateSaver saver(context);
    Painter painter { context.scale() };
    painter.drawOwnSpace(layer, *shown, context, std::clamp(shown->opacity(), 0.0, 1.0));
}

std::shared_ptr<const Image> LayerRenderer::snapshot(const Layer& layer, double scale)
{
    Rect bounds = layer.bounds();
    if (bounds.size.isEmpty())
        return Image::solidColor(Color::clear(), { 1, 1 }, scale);
    auto context = GraphicsContext::create(bounds.size, scale);
    context->translate(-bounds.origin.x, -bounds.origin.y);
    renderInContext(layer, *context);
    return context->takeImage();
}

}
