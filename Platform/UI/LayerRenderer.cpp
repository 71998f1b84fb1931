#include "Platform/UI/LayerRenderer.h"

#include "Platform/Graphics/BezierPath.h"
#include "Platform/Graphics/Blur.h"
#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/Graphics/Image.h"
#include "Platform/UI/GradientLayer.h"
#include "Platform/UI/Layer.h"
#include "Platform/UI/ShapeLayer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <typeinfo>
#include <utility>

namespace plat {

/// A layer's drawn content, kept between frames.
struct LayerRenderCache {
    std::shared_ptr<const Image> image;
    Rect extent;
    std::uint64_t version { 0 };
    double scale { 0 };
    // A grouped layer (shadow, mask, opacity over sublayers) composited with its whole subtree,
    // kept while nothing in the subtree changes.
    std::shared_ptr<const Image> group;
    Rect groupRect;
    std::uint64_t groupSignature { 0 };
    double groupScale { 0 };
    // The shadow a layer of content alone (a text with its halo) casts from its content bitmap,
    // cast again only when the content or the shadow's shape changes: the layer needs no group.
    std::optional<ShadowShade> shade;
    bool shadeCast { false };
    std::uint64_t shadeVersion { 0 };
    double shadeScale { 0 };
    Shadow shadeOf;
    // The subtree's signature as last worked out, kept while the subtree is unchanged: a page of
    // cards is not walked through at every frame that something elsewhere moves.
    std::optional<std::uint64_t> signature;
    std::uint64_t signatureOfVersion { 0 };
    bool signatureWithShadow { false };
    // The signature the group had when it was last drawn: a group whose subtree changes from
    // frame to frame is drawn without a kept bitmap where it can be.
    std::optional<std::uint64_t> lastDrawnSignature;
    // The caches the group was drawn from: they count as drawn whenever the group is.
    std::vector<std::weak_ptr<LayerRenderCache>> groupParts;
    // The renderer that drew with these bitmaps last (0: none that still lives) and the frame it
    // did so in: a renderer lets go of the bitmaps its last frame did not draw.
    std::uint64_t keeper { 0 };
    std::uint64_t usedInFrame { 0 };
    bool listed { false };
};

namespace {

bool fillsOnlyBackground(const Layer& layer);

// How deep below a layer the search for an opaque sublayer covering all that shows goes: deep
// enough to reach a full-screen view inside a few full-screen containers.
constexpr int CoverSearchDepth = 6;

struct MaskClip {
    BezierPath path;
    FillRule fillRule;
};
std::optional<MaskClip> clipOfMask(const Layer& mask);

/// Every render cache that holds bitmaps a renderer drew with, so each full frame can let go of
/// those it did not draw (off screen, hidden, out of the tree) wherever their layers are.
std::vector<std::weak_ptr<LayerRenderCache>>& keptCaches()
{
    // Never destroyed: a renderer held by a static may go after it.
    static auto* caches = new std::vector<std::weak_ptr<LayerRenderCache>>;
    return *caches;
}

std::uint64_t nextRendererSerial()
{
    static std::uint64_t serial = 0;
    return ++serial;
}

/// The frame a renderer is drawing, for the bitmaps it keeps.
struct Keeping {
    std::uint64_t renderer;
    std::uint64_t frame;
};

struct Painter {
    double scale;
    LayerRenderer::Stats* stats { nullptr };
    // Null for one-off drawings (snapshots, render-in-context): they keep nothing on their own.
    const Keeping* keeping { nullptr };
    // The parts of the group being drawn, while one is.
    std::vector<std::weak_ptr<LayerRenderCache>>* groupParts { nullptr };
    // While what lies over a backdrop is drawn: the model layers from a root down to the backdrop,
    // and whether the walk has gone past it. Until it has, only the layers on that path are
    // walked, and they draw nothing of their own: all that is painted before the backdrop lies
    // beneath it, hidden.
    std::vector<const Layer*> backdropPath;
    bool pastBackdrop { false };

    bool beneathBackdrop() const { return !backdropPath.empty() && !pastBackdrop; }
    bool onBackdropPath(const Layer& model) const { return std::find(backdropPath.begin(), backdropPath.end(), &model) != backdropPath.end(); }

    /// Marks the cache as drawn in this frame, with what its group was drawn from: a page shown
    /// through its group keeps its cards' bitmaps, so a change in it redraws only what changed.
    void keep(const std::shared_ptr<LayerRenderCache>& cache)
    {
        if (!keeping)
            return;
        if (groupParts)
            groupParts->push_back(cache);
        if (cache->keeper == keeping->renderer && cache->usedInFrame == keeping->frame)
            return;
        cache->keeper = keeping->renderer;
        cache->usedInFrame = keeping->frame;
        if (!cache->listed) {
            cache->listed = true;
            keptCaches().push_back(cache);
        }
        auto* outer = std::exchange(groupParts, nullptr);
        for (auto& part : cache->groupParts) {
            if (auto kept = part.lock())
                keep(kept);
        }
        groupParts = outer;
    }

    void drawPlaced(const Layer& model, GraphicsContext& context, double alpha);
    void drawOwnSpace(const Layer& model, const Layer& shown, GraphicsContext& context, double alpha, bool inTransition = false);
    void drawTree(const Layer& model, const Layer& shown, GraphicsContext& context, double alpha);
    void paintGroup(const Layer& model, const Layer& shown, GraphicsContext& context, double alpha, bool hasShadow, const Shadow& shadow);
    /// Draws a layer masked by a fade that is opaque through `opaque`: the subtree straight there,
    /// the rest through the mask.
    void drawThroughFade(const Layer& model, const Layer& shown, GraphicsContext& context, double alpha, const Rect& opaque);
    // A layer of content alone (no sublayers, no border drawn over it) casts its shadow from its
    // kept content bitmap.
    static bool castsShadowFromContentAlone(const Layer& model, const Layer& shown, const GraphicsContext& context);
    void drawContentOverItsShadow(const Layer& model, const Layer& shown, GraphicsContext& context, const Shadow& shadow);
    const LayerRenderCache* content(const Layer& model, const Layer& shown);
    std::shared_ptr<const Image> maskImage(const Layer& mask, const Rect& bounds);
};

/// How far a layer's shadow may paint beyond what the layer paints, in points.
double shadowReach(const Layer& layer)
{
    if (!(layer.shadowOpacity() > 0))
        return 0;
    return layer.shadowRadius() * 3 + layer.shadowSpread() + std::hypot(layer.shadowOffset().width, layer.shadowOffset().height);
}

/// What a layer and its sublayers may paint, in its own coordinates (model values; running
/// animations of sublayers widen it to the whole plane).
Rect subtreeExtent(const Layer& layer)
{
    Rect extent = layer.contentExtent().unionWith(layer.bounds());
    if (layer.masksToBounds())
        return layer.bounds();
    for (auto& sublayer : layer.sublayers()) {
        if (sublayer->isHidden())
            continue;
        if (sublayer->hasAnimations())
            return Rect::null();
        Rect inner = subtreeExtent(*sublayer);
        if (inner.isNull())
            return inner;
        double spread = shadowReach(*sublayer);
        extent = extent.unionWith(sublayer->drawnTransformToSuperlayer().apply(inner.insetBy(-spread - sublayer->borderWidth(), -spread - sublayer->borderWidth())));
    }
    return extent;
}

/// What a layer and its sublayers paint in this frame, in its own coordinates: `subtreeExtent`
/// over the presentation values, so a running animation counts where it stands now.
Rect drawnExtent(const Layer& layer)
{
    auto shown = layer.presentationLayer();
    if (shown->masksToBounds())
        return shown->bounds();
    Rect extent = shown->contentExtent().unionWith(shown->bounds());
    for (auto& sublayer : layer.sublayers()) {
        auto sublayerShown = sublayer->presentationLayer();
        if (sublayerShown->isHidden())
            continue;
        const Layer& s = *sublayerShown;
        double spread = shadowReach(s);
        extent = extent.unionWith(s.drawnTransformToSuperlayer().apply(drawnExtent(*sublayer).insetBy(-spread - s.borderWidth(), -spread - s.borderWidth())));
    }
    return extent;
}

struct Hasher {
    std::uint64_t value { 1469598103934665603ull };
    void add(std::uint64_t bits) { value = (value ^ (bits + 0x9e3779b97f4a7c15ull + (value << 6) + (value >> 2))) * 1099511628211ull; }
    void add(double number)
    {
        std::uint64_t bits;
        std::memcpy(&bits, &number, sizeof bits);
        add(bits);
    }
    void add(const Rect& r) { add(r.origin.x), add(r.origin.y), add(r.size.width), add(r.size.height); }
    void add(const Color& c) { add(c.red), add(c.green), add(c.blue), add(c.alpha); }
    void add(const AffineTransform& t) { add(t.a), add(t.b), add(t.c), add(t.d), add(t.tx), add(t.ty); }
};

/// Everything that decides how a subtree looks in its own coordinates (its own placement and
/// opacity left out); none while anything in it animates.
std::optional<std::uint64_t> subtreeSignature(const Layer& layer, bool top, Hasher& hash)
{
    if (layer.hasAnimations())
        return std::nullopt;
    hash.add(std::uint64_t(layer.contentVersion()));
    hash.add(layer.bounds());
    if (!top) {
        hash.add(layer.drawnTransformToSuperlayer());
        hash.add(layer.opacity());
        hash.add(layer.zPosition());
    }
    hash.add(std::uint64_t(layer.isHidden()) | std::uint64_t(layer.masksToBounds()) << 1);
    hash.add(layer.cornerRadius());
    hash.add(layer.borderWidth());
    hash.add(layer.borderColor());
    hash.add(layer.shadowOpacity());
    hash.add(layer.shadowRadius());
    hash.add(layer.shadowSpread());
    hash.add(layer.shadowOffset().width);
    hash.add(layer.shadowOffset().height);
    hash.add(layer.shadowColor());
    if (layer.shadowPath())
        hash.add(layer.shadowPath()->bounds()), hash.add(std::uint64_t(layer.shadowPath()->elements().size()));
    if (layer.mask()) {
        hash.add(std::uint64_t(0xA5));
        if (!subtreeSignature(*layer.mask(), false, hash))
            return std::nullopt;
    }
    hash.add(std::uint64_t(layer.sublayers().size()));
    for (auto& sublayer : layer.sublayers()) {
        if (!subtreeSignature(*sublayer, false, hash))
            return std::nullopt;
    }
    return hash.value;
}

/// The bitmap a layer's delegate composes its whole content into (a scene's frame), when that is
/// all the layer shows and it covers the bounds: kept as the layer's content as it stands, with no
/// copy, and drawn scaled when its own scale is another (a soft sky composed at half resolution).
std::shared_ptr<const Image> handedContent(const Layer& layer, double scale)
{
    if ((layer.backgroundColor() && layer.backgroundColor()->alpha > 0) || layer.contents())
        return nullptr;
    auto delegate = layer.delegate().lock();
    if (!delegate || !delegate->drawsLayerContent())
        return nullptr;
    auto image = delegate->layerContentImage(layer, scale);
    if (!image || image->size() != layer.bounds().size)
        return nullptr;
    return image;
}

/// Whether the layer's own content paints every point of its bounds opaque.
bool paintsBoundsOpaque(const Layer& layer)
{
    if (layer.cornerRadius() > 0)
        return false;
    if (layer.backgroundColor() && layer.backgroundColor()->alpha >= 1 && typeid(layer) == typeid(Layer))
        return true;
    auto delegate = layer.delegate().lock();
    return delegate && delegate->drawsLayerContent() && delegate->drawsOpaqueContent();
}

/// Keeps in `largest` the larger of it and `area`.
void keepLarger(std::optional<Rect>& largest, const Rect& area)
{
    if (!area.isNull() && (!largest || area.width() * area.height() > largest->width() * largest->height()))
        largest = area;
}

/// A rectangle of the superlayer that the layer, drawn at full opacity, paints opaque all over, by
/// its own content or a sublayer's down to `depth` levels; none when it has none of at least
/// `minimumArea`. Whatever lies beneath it there need not be drawn. Only plain placements (moves
/// and positive scales) and layers drawn straight, with no mask, transition or animation, are
/// judged; and layers too small to hold such a rectangle are not looked into, which keeps the walk
/// to the few large layers.
std::optional<Rect> opaqueArea(const Layer& layer, double minimumArea, int depth)
{
    if (layer.isHidden() || layer.opacity() < 1 || layer.mask() || layer.hasAnimations() || layer.transitionFraction())
        return std::nullopt;
    AffineTransform placement = layer.drawnTransformToSuperlayer();
    if (placement.b != 0 || placement.c != 0 || placement.a <= 0 || placement.d <= 0)
        return std::nullopt;
    Rect bounds = layer.bounds();
    double scaleOfArea = placement.a * placement.d;
    if (bounds.width() * bounds.height() * scaleOfArea < minimumArea)
        return std::nullopt;
    if (paintsBoundsOpaque(layer))
        return placement.apply(bounds);
    if (depth == 0)
        return std::nullopt;
    std::optional<Rect> largest;
    for (auto& sublayer : layer.sublayers()) {
        if (sublayer->zPosition() != 0)
            return std::nullopt;
        auto area = opaqueArea(*sublayer, minimumArea / scaleOfArea, depth - 1);
        if (!area)
            continue;
        // What a sublayer paints beyond a clipping layer's bounds does not show.
        keepLarger(largest, layer.masksToBounds() ? area->intersection(bounds) : *area);
    }
    if (!largest)
        return std::nullopt;
    return placement.apply(*largest);
}

/// `area` less `cut`: up to four bands, above, below, left and right of it.
std::vector<Rect> areaOutside(const Rect& area, const Rect& cut)
{
    Rect inner = area.intersection(cut);
    if (inner.isNull() || inner.isEmpty())
        return { area };
    std::vector<Rect> bands;
    auto add = [&](Rect band) {
        if (band.width() > 0 && band.height() > 0)
            bands.push_back(band);
    };
    add({ area.minX(), area.minY(), area.width(), inner.minY() - area.minY() });
    add({ area.minX(), inner.maxY(), area.width(), area.maxY() - inner.maxY() });
    add({ area.minX(), inner.minY(), inner.minX() - area.minX(), inner.height() });
    add({ inner.maxX(), inner.minY(), area.maxX() - inner.maxX(), inner.height() });
    return bands;
}

/// Where a mask lets everything through: the band of an axial gradient lying exactly over the
/// masked bounds, running straight down or across, between two stops that are both opaque (a fade
/// at the edges). None for any other mask, or when that band is thin.
std::optional<Rect> opaqueBandOfMask(const Layer& mask, const Rect& bounds)
{
    auto shown = mask.presentationLayer();
    auto* gradient = dynamic_cast<const GradientLayer*>(shown.get());
    if (!gradient || gradient->type() != GradientLayer::Type::Axial || !mask.sublayers().empty() || shown->mask() || shown->isHidden()
        || shown->opacity() < 1 || shown->contents() || (shown->backgroundColor() && shown->backgroundColor()->alpha > 0)
        || shown->borderWidth() > 0 || shown->shadowOpacity() > 0 || shown->bounds() != bounds
        || !shown->drawnTransformToSuperlayer().isIdentity())
        return std::nullopt;
    auto& colors = gradient->colors();
    auto& locations = gradient->locations();
    if (colors.size() < 2 || (!locations.empty() && locations.size() != colors.size()))
        return std::nullopt;
    Point start = gradient->startPoint(), end = gradient->endPoint();
    bool down = start.x == end.x && start.y < end.y;
    bool across = start.y == end.y && start.x < end.x;
    if (!down && !across)
        return std::nullopt;
    auto location = [&](std::size_t i) { return locations.empty() ? double(i) / double(colors.size() - 1) : locations[i]; };
    // The widest run of consecutive opaque stops.
    std::optional<std::pair<double, double>> widest;
    for (std::size_t i = 0; i + 1 < colors.size(); ++i) {
        if (colors[i].alpha < 1 || colors[i + 1].alpha < 1 || !(location(i + 1) >= location(i)))
            continue;
        std::size_t j = i + 1;
        while (j + 1 < colors.size() && colors[j + 1].alpha >= 1 && location(j + 1) >= location(j))
            ++j;
        if (!widest || location(j) - location(i) > widest->second - widest->first)
            widest = std::pair { location(i), location(j) };
        i = j - 1;
    }
    if (!widest)
        return std::nullopt;
    double from = std::clamp(widest->first, 0.0, 1.0), to = std::clamp(widest->second, 0.0, 1.0);
    double a = down ? start.y : start.x, b = down ? end.y : end.x;
    // Unit points of the bounds along the gradient's line; past its ends the end colours go on.
    double lo = a + from * (b - a), hi = a + to * (b - a);
    if (from <= 0)
        lo = 0;
    if (to >= 1)
        hi = 1;
    Rect band = down ? Rect { bounds.minX(), bounds.minY() + lo * bounds.height(), bounds.width(), (hi - lo) * bounds.height() }
                     : Rect { bounds.minX() + lo * bounds.width(), bounds.minY(), (hi - lo) * bounds.width(), bounds.height() };
    band = band.intersection(bounds);
    if (band.isNull() || band.width() * band.height() < bounds.width() * bounds.height() / 2)
        return std::nullopt;
    return band;
}

/// `subtreeSignature` of a group, worked out again only when something in the subtree changed.
std::optional<std::uint64_t> groupSignatureOf(const Layer& model, bool hasShadow)
{
    auto& cache = model.renderCache();
    if (cache && cache->signatureOfVersion == model.subtreeVersion() && cache->signatureWithShadow == hasShadow && model.subtreeVersion() != 0)
        return cache->signature;
    Hasher hash;
    hash.add(double(hasShadow));
    auto signature = subtreeSignature(model, true, hash);
    if (!cache)
        cache = std::make_shared<LayerRenderCache>();
    cache->signature = signature;
    cache->signatureOfVersion = model.subtreeVersion();
    cache->signatureWithShadow = hasShadow;
    return signature;
}

/// A kept part of a page held still whose bitmaps are this large is let go of once the page's
/// group holds it: a quarter of a MiB, some 256 × 256 pixels.
constexpr std::size_t LargePartBytes = 256 * 1024;

std::size_t bitmapBytes(const std::shared_ptr<const Image>& image)
{
    return image ? std::size_t(image->pixelWidth()) * std::size_t(image->pixelHeight()) * 4 : 0;
}

/// What a render cache's bitmaps hold.
std::size_t bitmapBytes(const LayerRenderCache& cache) { return bitmapBytes(cache.image) + bitmapBytes(cache.group); }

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
    if (cache && cache->version == shown.contentVersion() && cache->scale == scale) {
        keep(cache);
        return cache.get();
    }
    if (!cache)
        cache = std::make_shared<LayerRenderCache>();
    // The content drawn before is let go of first: a delegate that composes into bitmaps of its
    // own (a scene) then finds the one it handed last free to compose into again, instead of
    // keeping a second full-screen frame beside it.
    cache->image.reset();
    if (auto image = handedContent(shown, scale)) {
        cache->image = std::move(image);
        cache->extent = shown.bounds();
        cache->version = shown.contentVersion();
        cache->scale = scale;
        keep(cache);
        return cache.get();
    }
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
    // A view that turned out not to draw anything (its drawRect is the plain one) keeps no bitmap.
    cache->image = shown.hasContent() ? drawing->takeImage() : nullptr;
    cache->extent = covered;
    cache->version = shown.contentVersion();
    cache->scale = scale;
    keep(cache);
    if (stats)
        ++stats->contentsDrawn;
    return cache.get();
}

std::shared_ptr<const Image> Painter::maskImage(const Layer& mask, const Rect& bounds)
{
    if (bounds.size.isEmpty())
        return nullptr;
    // A mask that is one plain layer lying exactly over the masked bounds (the fade of a view,
    // a gradient as large as the view) is its kept content as it stands: drawing it into a
    // bitmap of its own would copy it pixel for pixel.
    // A mask serves only to make its group: its bitmaps are not kept with the group's (a page's
    // fade is a full-screen gradient), they stay only while frames keep drawing the group anew.
    auto* parts = std::exchange(groupParts, nullptr);
    auto image = [&]() -> std::shared_ptr<const Image> {
        auto shown = mask.presentationLayer();
        if (mask.sublayers().empty() && !shown->mask() && !shown->isHidden() && shown->opacity() >= 1 && shown->borderWidth() <= 0
            && shown->shadowOpacity() <= 0 && shown->bounds() == bounds && shown->drawnTransformToSuperlayer().isIdentity()
            && !fillsOnlyBackground(*shown)) {
            if (auto* cached = content(mask, *shown); cached && cached->image && cached->extent == bounds)
                return cached->image;
        }
        auto drawing = GraphicsContext::create(bounds.size, scale);
        drawing->translate(-bounds.origin.x, -bounds.origin.y);
        drawPlaced(mask, *drawing, 1);
        return drawing->takeImage();
    }();
    groupParts = parts;
    return image;
}

void Painter::drawPlaced(const Layer& model, GraphicsContext& context, double alpha)
{
    if (beneathBackdrop()) {
        if (&model == backdropPath.back())
            pastBackdrop = true;
        if (!onBackdropPath(model) || pastBackdrop)
            return;
    }
    auto shown = model.presentationLayer();
    if (shown->isHidden() || shown->opacity() <= 0 || alpha <= 0)
        return;
    AffineTransform placement = shown->drawnTransformToSuperlayer();
    if (!placement.isInvertible())
        return;
    // Skip what lies wholly outside the clip: leaves and clipping layers have a known extent.
    if (model.sublayers().empty() || shown->masksToBounds()) {
        Rect extent = shown->masksToBounds() ? shown->bounds() : shown->contentExtent().unionWith(shown->bounds());
        double spread = shadowReach(*shown);
        spread += shown->borderWidth();
        Rect onParent = placement.apply(extent.insetBy(-spread, -spread));
        if (!onParent.intersects(context.clipBoundingBox()))
            return;
    }
    GraphicsContext::StateSaver saver(context);
    context.concat(placement);
    drawOwnSpace(model, *shown, context, alpha * std::clamp(shown->opacity(), 0.0, 1.0));
}

void Painter::drawOwnSpace(const Layer& model, const Layer& shown, GraphicsContext& context, double alpha, bool inTransition)
{
    auto fraction = inTransition ? std::nullopt : shown.transitionFraction();
    if (fraction && shown.transitionSnapshot()) {
        // old × (1 − f) + new × f: the new look is added onto the faded old one, so an opaque
        // layer stays opaque throughout the dissolve.
        GraphicsContext::StateSaver saver(context);
        context.setAlpha(1);
        context.beginTransparencyLayer(shown.bounds().insetBy(-1, -1).unionWith(subtreeExtent(model).isNull() ? shown.bounds() : subtreeExtent(model)));
        context.drawImage(*shown.transitionSnapshot(), shown.bounds(), 1 - *fraction);
        context.beginTransparencyLayer();
        drawOwnSpace(model, shown, context, 1, true);
        context.endTransparencyLayer(*fraction, BlendMode::PlusLighter);
        context.endTransparencyLayer(alpha);
        return;
    }
    if (stats)
        ++stats->layersComposited;
    bool hasShadow = shown.shadowOpacity() > 0 && shown.shadowColor().alpha > 0;
    Shadow shadow { shown.shadowOffset(), shown.shadowRadius(), shown.shadowColor().withAlpha(shown.shadowColor().alpha * std::clamp(shown.shadowOpacity(), 0.0, 1.0)),
        shown.shadowSpread() };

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

    if (shown.mask() && !hasShadow) {
        if (auto clip = clipOfMask(*shown.mask())) {
            // Masked by a plain filled shape (a reveal, a rounded cut): the subtree is drawn
            // straight through the shape's outline, with no group or mask bitmap of the masked
            // layer's size at every frame the outline moves.
            GraphicsContext::StateSaver saver(context);
            context.clip(clip->path, clip->fillRule);
            if (alpha < 1 && (!model.sublayers().empty() || shown.borderWidth() > 0)) {
                context.setAlpha(1);
                context.beginTransparencyLayer(clip->path.bounds().insetBy(-1, -1));
                drawTree(model, shown, context, 1);
                context.endTransparencyLayer(alpha);
            } else {
                drawTree(model, shown, context, alpha);
            }
            return;
        }
    }
    if (hasShadow && !shown.mask() && alpha >= 1 && castsShadowFromContentAlone(model, shown, context)) {
        drawContentOverItsShadow(model, shown, context, shadow);
        return;
    }
    bool group = shown.mask() || hasShadow || (alpha < 1 && (!model.sublayers().empty() || shown.borderWidth() > 0));
    if (!group) {
        drawTree(model, shown, context, alpha);
        return;
    }
    auto signature = groupSignatureOf(model, hasShadow);
    Rect extent = subtreeExtent(model);
    // A group kept because its subtree holds still (a page) keeps only its smaller parts' bitmaps.
    bool heldStill = false;
    if (shown.mask() && !hasShadow) {
        if (auto band = opaqueBandOfMask(*shown.mask(), shown.bounds())) {
            // A fade that is opaque but for its edges (a page fading out under the bars). While
            // the subtree changes from frame to frame (a strip scrolling, a card animating), the
            // opaque middle is drawn straight and only the edges go through groups of their own
            // size and the mask; once it holds still, it is kept whole as one group bitmap below.
            auto& cache = model.renderCache();
            bool still = signature && cache->lastDrawnSignature == signature;
            cache->lastDrawnSignature = signature;
            if (!still) {
                if (shown.bounds().intersects(context.clipBoundingBox()))
                    drawThroughFade(model, shown, context, alpha, *band);
                return;
            }
            heldStill = true;
        }
    }
    if (!signature || extent.isNull()) {
        // Something in it animates, so no bitmap is kept; what it paints now is still known, and
        // a group wholly outside the clip (a banner waiting beside the screen, a page beside the
        // one in view) costs no group bitmap, mask or blur.
        Rect drawn = drawnExtent(model).unionWith(shown.bounds());
        if (hasShadow)
            drawn = drawn.unionWith(drawn.offsetBy(shadow.offset.width, shadow.offset.height).insetBy(-shadow.blur * 2 - shadow.spread - 2, -shadow.blur * 2 - shadow.spread - 2));
        if (!drawn.insetBy(-1, -1).intersects(context.clipBoundingBox()))
            return;
        paintGroup(model, shown, context, alpha, hasShadow, shadow);
        return;
    }
    // Composite the subtree once into a bitmap and keep it until something in it changes: a
    // shadowed card costs one image draw per frame while it stays the same.
    AffineTransform current = context.currentTransform();
    double zoom = std::sqrt(std::fabs(current.a * current.d - current.b * current.c));
    double groupScale = scale * std::clamp(zoom, 0.25, 4.0);
    Rect painted = extent.unionWith(shown.bounds());
    Rect rect = painted.insetBy(-1, -1);
    if (hasShadow) {
        double spread = shadow.blur * 2 + shadow.spread + 2;
        rect = rect.unionWith(rect.offsetBy(shadow.offset.width, shadow.offset.height).insetBy(-spread, -spread));
    }
    rect = Rect { std::floor(rect.minX()), std::floor(rect.minY()), 0, 0 }.unionWith({ std::ceil(rect.maxX()), std::ceil(rect.maxY()), 0, 0 });
    // Nothing of it shows: no bitmap to make or keep. Without a shadow, the margin of `rect` is
    // only room for the edges' antialiasing.
    if (!(hasShadow ? rect : painted).intersects(context.clipBoundingBox()))
        return;
    if (rect.width() * groupScale > 8192 || rect.height() * groupScale > 8192) {
        paintGroup(model, shown, context, alpha, hasShadow, shadow);
        return;
    }
    auto& cache = model.renderCache();
    if (!cache)
        cache = std::make_shared<LayerRenderCache>();
    if (!cache->group || cache->groupSignature != *signature || cache->groupScale != groupScale || cache->groupRect != rect) {
        auto offscreen = GraphicsContext::create(rect.size, groupScale);
        offscreen->translate(-rect.origin.x, -rect.origin.y);
        std::vector<std::weak_ptr<LayerRenderCache>> parts;
        auto* outer = std::exchange(groupParts, &parts);
        if (shown.mask()) {
            paintGroup(model, shown, *offscreen, 1, hasShadow, shadow);
        } else {
            // The bitmap is the group: the subtree goes straight in, its shadow beneath it.
            drawTree(model, shown, *offscreen, 1);
            if (hasShadow) {
                offscreen->drawShadowBeneath(shadow);
                if (stats)
                    ++stats->shadowsDrawn;
            }
        }
        groupParts = outer;
        // A part of a quarter MiB and more (the ring round the landing card, the circle drawn
        // about it) is mostly empty space that costs little to draw again: the page holds it
        // composed, and it is let go of rather than kept twice. Text, small and costly to lay
        // out again, stays.
        std::erase_if(parts, [&](auto& weakPart) {
            auto part = weakPart.lock();
            return part == cache || (heldStill && part && !part->group && bitmapBytes(*part) >= LargePartBytes);
        });
        cache->groupParts = std::move(parts);
        cache->group = offscreen->takeImage();
        cache->groupRect = rect;
        cache->groupSignature = *signature;
        cache->groupScale = groupScale;
    }
    keep(cache);
    GraphicsContext::StateSaver saver(context);
    context.setAlpha(alpha);
    context.drawImage(*cache->group, cache->groupRect);
}

bool Painter::castsShadowFromContentAlone(const Layer& model, const Layer& shown, const GraphicsContext& context)
{
    // Drawn larger or smaller, a group draws the content again at the size it shows; the kept
    // content bitmap would only be scaled.
    const AffineTransform current = context.currentTransform();
    const double zoom = std::sqrt(std::fabs(current.a * current.d - current.b * current.c));
    return std::fabs(zoom - 1) < 1e-6 && model.sublayers().empty() && shown.hasContent() && !fillsOnlyBackground(shown)
        && !(shown.borderWidth() > 0 && shown.borderColor().alpha > 0);
}

void Painter::drawContentOverItsShadow(const Layer& model, const Layer& shown, GraphicsContext& context, const Shadow& shadow)
{
    // Opaque, the layer's look is its content over its shadow, the very group a bitmap would
    // hold: the kept content and a kept shade make it with two draws and no bitmap of their own.
    // What lies wholly outside the clip, shadow included, was passed over before it got here.
    if (const auto* cached = content(model, shown); !cached || !cached->image)
        return;
    auto& cache = *model.renderCache();
    const bool sameShape = cache.shadeOf.offset == shadow.offset && cache.shadeOf.blur == shadow.blur && cache.shadeOf.spread == shadow.spread;
    if (!cache.shadeCast || cache.shadeVersion != cache.version || cache.shadeScale != cache.scale || !sameShape) {
        cache.shade = castShadowShade(*cache.image, shadow, cache.scale);
        cache.shadeCast = true;
        cache.shadeVersion = cache.version;
        cache.shadeScale = cache.scale;
        cache.shadeOf = shadow;
        if (stats)
            ++stats->shadowsDrawn;
    }
    GraphicsContext::StateSaver saver(context);
    context.setAlpha(1);
    if (cache.shade)
        context.drawShadowShade(*cache.shade, shadow.color, cache.extent, { double(cache.image->pixelWidth()), double(cache.image->pixelHeight()) });
    drawTree(model, shown, context, 1);
}

void Painter::drawThroughFade(const Layer& model, const Layer& shown, GraphicsContext& context, double alpha, const Rect& opaque)
{
    {
        GraphicsContext::StateSaver saver(context);
        context.clip(BezierPath::rect(opaque));
        if (alpha < 1 && (!model.sublayers().empty() || shown.borderWidth() > 0)) {
            context.setAlpha(1);
            context.beginTransparencyLayer(opaque.insetBy(-1, -1));
            drawTree(model, shown, context, 1);
            context.endTransparencyLayer(alpha);
        } else {
            drawTree(model, shown, context, alpha);
        }
    }
    for (const Rect& edge : areaOutside(shown.bounds(), opaque)) {
        if (!edge.intersects(context.clipBoundingBox()))
            continue;
        GraphicsContext::StateSaver saver(context);
        context.clip(BezierPath::rect(edge));
        paintGroup(model, shown, context, alpha, false, {});
    }
}

void Painter::paintGroup(const Layer& model, const Layer& shown, GraphicsContext& context, double alpha, bool hasShadow, const Shadow& shadow)
{
    GraphicsContext::StateSaver saver(context);
    if (hasShadow) {
        context.setShadow(shadow);
        if (stats)
            ++stats->shadowsDrawn;
    }
    context.setAlpha(1);
    // A group as small as what the subtree paints in this frame, running animations where they
    // stand now: groups are whole bitmaps, and one as large as the clip (the whole screen, for a
    // shadowed badge sliding in) costs a fresh full-screen bitmap and a scan of it for the shadow.
    context.beginTransparencyLayer(drawnExtent(model).unionWith(shown.bounds()).insetBy(-1, -1));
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

// The outline a mask cuts, in the masked layer's space, when the mask is one shape layer filled
// opaque and nothing else: masking by it is clipping to that outline. None for any other mask.
std::optional<MaskClip> clipOfMask(const Layer& mask)
{
    auto shown = mask.presentationLayer();
    auto* shape = dynamic_cast<const ShapeLayer*>(shown.get());
    if (!shape || !mask.sublayers().empty() || shown->mask() || shown->isHidden() || shown->opacity() < 1 || shown->contents()
        || shown->borderWidth() > 0 || shown->shadowOpacity() > 0 || (shown->backgroundColor() && shown->backgroundColor()->alpha > 0)
        || !shape->path() || !shape->fillColor() || shape->fillColor()->alpha < 1
        || (shape->strokeColor() && shape->strokeColor()->alpha > 0 && shape->lineWidth() > 0))
        return std::nullopt;
    AffineTransform placement = shown->drawnTransformToSuperlayer();
    if (!placement.isInvertible())
        return std::nullopt;
    return MaskClip { shape->path()->transformed(placement), shape->fillRule() };
}

// A plain layer whose only content is its background colour: filling it costs less than keeping
// a bitmap of it and composing that.
bool fillsOnlyBackground(const Layer& layer)
{
    if (typeid(layer) != typeid(Layer) || layer.contents() || !layer.backgroundColor() || layer.backgroundColor()->alpha <= 0)
        return false;
    auto delegate = layer.delegate().lock();
    return !delegate || !delegate->drawsLayerContent();
}

void Painter::drawTree(const Layer& model, const Layer& shown, GraphicsContext& context, double alpha)
{
    context.setAlpha(alpha);
    // A copy, as drawing code may change the tree; sorted only when the z positions ask for it
    // (a stable sort takes a buffer of its own).
    auto sublayers = model.sublayers();
    auto byZ = [](auto& a, auto& b) { return a->zPosition() < b->zPosition(); };
    if (!std::is_sorted(sublayers.begin(), sublayers.end(), byZ))
        std::stable_sort(sublayers.begin(), sublayers.end(), byZ);
    // Beneath a sublayer that paints all that shows opaque (a scene behind everything) the own
    // content and the sublayers under it would only be painted over: they are left undrawn, and a
    // background fill is left out where such a sublayer covers part of it.
    auto firstDrawn = sublayers.begin();
    // A layer on the way down to a backdrop, before the walk reaches it: its own content lies
    // beneath the backdrop, and so do its sublayers drawn before the one the way goes through.
    const bool beneath = beneathBackdrop();
    bool covered = false;
    std::optional<Rect> coveredArea;
    Rect shows = context.clipBoundingBox();
    if (alpha >= 1 && !sublayers.empty() && !beneath) {
        double minimumArea = shows.width() * shows.height() / 4;
        for (auto it = sublayers.end(); it != sublayers.begin();) {
            --it;
            auto area = opaqueArea(**it, minimumArea, CoverSearchDepth);
            if (!area)
                continue;
            if (area->contains(shows)) {
                firstDrawn = it;
                covered = true;
                if (stats && (firstDrawn != sublayers.begin() || shown.hasContent()))
                    ++stats->layersCovered;
                break;
            }
            keepLarger(coveredArea, *area);
        }
    }

    if (covered || beneath) {
        // Painted over.
    } else if (fillsOnlyBackground(shown)) {
        if (auto& cache = model.renderCache(); cache && cache->image)
            cache->image.reset();
        context.setFillColor(*shown.backgroundColor());
        if (shown.cornerRadius() > 0)
            context.fill(BezierPath::roundedRect(shown.bounds(), shown.cornerRadius()));
        else if (Rect filled = shown.bounds().intersection(shows); coveredArea && !filled.isNull())
            for (auto& band : areaOutside(filled, *coveredArea))
                context.fillRect(band);
        else
            context.fillRect(shown.bounds());
        if (stats)
            ++stats->backgroundsFilled;
    } else if (shown.hasContent() && shown.contentExtent().intersects(shows)) {
        // Content wholly outside the clip gets no bitmap: a page beside the one in view is not
        // drawn until it slides in.
        if (auto* cached = content(model, shown); cached && cached->image) {
            // Opaque content replaces what is beneath: a straight copy of its pixels, with no
            // blending (under an alpha, copying an opaque image blends as drawing over it does).
            bool opaque = cached->extent == shown.bounds() && paintsBoundsOpaque(shown);
            context.drawImage(*cached->image, cached->extent, 1, opaque ? BlendMode::Copy : BlendMode::Normal);
        }
    }

    if (!sublayers.empty()) {
        GraphicsContext::StateSaver saver(context);
        if (shown.masksToBounds())
            context.clip(outline(shown));
        for (auto it = firstDrawn; it != sublayers.end(); ++it) {
            drawPlaced(**it, context, alpha);
            // Past the sublayer the way to the backdrop goes through, the walk is past the backdrop,
            // whether the sublayer was drawn or lay outside the clip.
            if (beneathBackdrop() && onBackdropPath(**it))
                pastBackdrop = true;
        }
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

/// A frame redrawn in more than this share of its pixels is drawn whole: a clip that large saves
/// little, and the walk under it costs the same.
constexpr double MostRedrawnInParts = 0.6;

using ShownContent = std::vector<std::pair<std::weak_ptr<const Layer>, std::uint64_t>>;

/// The entry of `shown` for `layer`; null when the frame showed nothing of it.
const ShownContent::value_type* shownEntry(const ShownContent& shown, const std::shared_ptr<const Layer>& layer)
{
    auto entry = std::find_if(shown.begin(), shown.end(), [&](auto& listed) { return listed.first.lock() == layer; });
    return entry == shown.end() ? nullptr : &*entry;
}

/// The layer's placement in the frame (its bounds coordinates to the frame's points), when it is
/// drawn under one of `roots`; none when it is not drawn there. `spreads` is set when something
/// on the way spreads a change of its content beyond where it lies (a shadow cast from it) or
/// the layer is a mask, whose change reaches the layer it masks as a whole.
std::optional<AffineTransform> placementInFrame(const Layer& layer, const std::vector<const Layer*>& roots, bool& spreads)
{
    AffineTransform toFrame;
    std::shared_ptr<const Layer> holder;
    for (const Layer* level = &layer; level;) {
        if (level->isMask()) {
            spreads = true;
            return std::nullopt;
        }
        auto shown = level->presentationLayer();
        if (shown->isHidden() || shown->opacity() <= 0)
            return std::nullopt;
        if (shown->shadowOpacity() > 0 && shown->shadowColor().alpha > 0) {
            spreads = true;
            return std::nullopt;
        }
        toFrame = toFrame.concat(shown->drawnTransformToSuperlayer());
        if (std::find(roots.begin(), roots.end(), level) != roots.end())
            return toFrame;
        holder = level->superlayer();
        level = holder.get();
    }
    return std::nullopt;
}

/// Where a frame must be drawn again over the last one, in its pixels, when all that changed since
/// generation `since` is content of layers marked as changed in parts: each such layer drawn here
/// fetches its new content now and names where it differs from what the last frame showed (in
/// `shown`). None when that cannot be said, or when it is most of the frame.
std::optional<std::vector<Rect>> partsToRedraw(const std::vector<const Layer*>& roots, std::uint64_t since, Painter& painter,
    const ShownContent& shown, Size pixels, const Layer* backdrop)
{
    std::vector<Rect> parts;
    double area = 0;
    for (auto& [layer, generation] : Layer::layersChangedInParts()) {
        // A backdrop left out of the frame changes nothing in it.
        if (generation <= since || layer.get() == backdrop)
            continue;
        bool spreads = false;
        auto toFrame = placementInFrame(*layer, roots, spreads);
        if (spreads)
            return std::nullopt;
        if (!toFrame)
            continue;
        auto* before = shownEntry(shown, layer);
        if (!before)
            return std::nullopt;
        auto presented = layer->presentationLayer();
        auto delegate = presented->delegate().lock();
        if (!delegate || !painter.content(*layer, *presented))
            return std::nullopt;
        auto damage = delegate->layerContentDamage(*presented, before->second);
        if (!damage)
            return std::nullopt;
        for (const Rect& changed : *damage) {
            // A pixel more all round: the content is drawn filtered wherever it does not land on
            // whole pixels.
            Rect placed = toFrame->apply(changed);
            Rect inPixels { std::floor(placed.minX() * painter.scale) - 1, std::floor(placed.minY() * painter.scale) - 1, 0, 0 };
            inPixels.size = { std::ceil(placed.maxX() * painter.scale) + 1 - inPixels.origin.x,
                std::ceil(placed.maxY() * painter.scale) + 1 - inPixels.origin.y };
            inPixels = inPixels.intersection({ { 0, 0 }, pixels });
            if (inPixels.isNull() || inPixels.size.isEmpty())
                continue;
            area += inPixels.width() * inPixels.height();
            parts.push_back(inPixels);
        }
    }
    if (area > pixels.width * pixels.height * MostRedrawnInParts)
        return std::nullopt;
    return parts;
}

}

LayerRenderer::LayerRenderer(Size size, double scale)
    : m_size(size)
    , m_scale(scale)
    , m_serial(nextRendererSerial())
{
    Layer::setSnapshotter(snapshotForTransition);
}

LayerRenderer::~LayerRenderer()
{
    // What this renderer kept is anyone's to let go of now.
    for (auto& entry : keptCaches()) {
        if (auto cache = entry.lock(); cache && cache->keeper == m_serial)
            cache->keeper = 0;
    }
}

void LayerRenderer::releaseUndrawn(std::uint64_t frame)
{
    auto& caches = keptCaches();
    std::erase_if(caches, [&](const std::weak_ptr<LayerRenderCache>& entry) {
        auto cache = entry.lock();
        if (!cache)
            return true;
        if ((cache->keeper != m_serial && cache->keeper != 0) || cache->usedInFrame == frame)
            return false;
        // Drawn again from the layer when it shows again: the same pixels, at the cost of one draw.
        cache->image.reset();
        cache->scale = 0;
        cache->group.reset();
        cache->groupParts.clear();
        cache->keeper = 0;
        cache->listed = false;
        ++m_stats.bitmapsReleased;
        return true;
    });
}

void LayerRenderer::releaseStillFrame()
{
    if (!m_lastFrame || !m_lastBackdrop)
        return;
    m_stillSerial = m_lastFrame->serial();
    m_stillPixels = { double(m_lastFrame->pixelWidth()), double(m_lastFrame->pixelHeight()) };
    m_lastFrame.reset();
    m_spareFrame.reset();
    // No frame drawn has this number: every bitmap this renderer keeps goes.
    releaseUndrawn(0);
}

std::size_t LayerRenderer::keptBytes() const
{
    std::size_t bytes = 0;
    for (auto& entry : keptCaches()) {
        if (auto cache = entry.lock(); cache && cache->keeper == m_serial)
            bytes += bitmapBytes(*cache);
    }
    return bytes;
}

std::shared_ptr<const Image> LayerRenderer::render(const Layer& root) { return render(std::vector<const Layer*> { &root }); }

std::shared_ptr<const Image> LayerRenderer::render(const std::vector<const Layer*>& roots) { return draw(roots, nullptr); }

std::shared_ptr<const Image> LayerRenderer::renderOver(const std::vector<const Layer*>& roots, const Layer& backdrop)
{
    return draw(roots, &backdrop);
}

std::shared_ptr<const Image> LayerRenderer::draw(const std::vector<const Layer*>& roots, const Layer* backdrop)
{
    m_stats = {};
    bool animating = std::any_of(roots.begin(), roots.end(), [](auto* root) { return root->hasRunningAnimationsInTree(); });
    m_stats.animating = animating;
    // A still frame let go of stands for the last frame as long as nothing it drew changes.
    const bool still = !m_lastFrame && m_stillSerial;
    const std::uint64_t lastSerial = still ? m_stillSerial : m_lastFrame ? m_lastFrame->serial() : 0;
    bool sameComposition = (m_lastFrame || still) && roots == m_lastRoots && backdrop == m_lastBackdrop && !animating
        && m_lastComposition == Layer::compositionGeneration();
    if (sameComposition && m_lastGeneration == Layer::treeGeneration()) {
        m_stats.reusedFrame = true;
        m_stats.redrawn.emplace();
        m_stats.redrawnOver = lastSerial;
        return m_lastFrame;
    }
    std::uint64_t since = std::exchange(m_lastGeneration, Layer::treeGeneration());
    m_lastComposition = Layer::compositionGeneration();
    m_lastRoots = roots;
    m_lastBackdrop = backdrop;
    Keeping keeping { m_serial, ++m_frames };
    Painter painter { m_scale, &m_stats, &keeping };
    if (backdrop) {
        for (const Layer* level = backdrop; level; level = level->superlayer().get()) {
            painter.backdropPath.insert(painter.backdropPath.begin(), level);
            if (std::find(roots.begin(), roots.end(), level) != roots.end())
                break;
        }
    }
    // Only content changed in parts: the last frame, if nothing else holds it, is drawn again there.
    std::optional<std::vector<Rect>> parts;
    if (sameComposition && (still || m_lastFrame.use_count() == 1)) {
        const Size pixels = still ? m_stillPixels : Size { double(m_lastFrame->pixelWidth()), double(m_lastFrame->pixelHeight()) };
        parts = partsToRedraw(roots, since, painter, m_shownContent, pixels, backdrop);
    }
    if (parts && parts->empty()) {
        // Nothing it draws changed: the last frame stands as it is.
        m_stats.reusedFrame = true;
        m_stats.redrawnOver = lastSerial;
        m_stats.redrawn = std::move(parts);
    } else if (parts && !still) {
        m_stats.redrawnOver = m_lastFrame->serial();
        m_spareFrame.reset();
        auto context = GraphicsContext::createReusing(std::exchange(m_lastFrame, nullptr), m_size, m_scale, true);
        BezierPath redrawn;
        for (const Rect& part : *parts)
            redrawn.append(BezierPath::rect({ part.minX() / m_scale, part.minY() / m_scale, part.width() / m_scale, part.height() / m_scale }));
        context->clip(redrawn);
        // Over a backdrop left out, nothing beneath paints the parts anew.
        if (backdrop)
            context->clearRect(context->clipBoundingBox());
        for (auto* root : roots)
            painter.drawPlaced(*root, *context, 1);
        m_lastFrame = context->takeImage();
        m_stats.redrawn = std::move(parts);
        // Most of the trees lay outside the clip and went undrawn, unchanged: what they keep stays.
    } else {
        // A last frame that nothing else holds any more (its presenter copied it to the window)
        // takes this one, and no second bitmap is kept; one still held leaves it to the frame
        // before it, shown and let go of by now.
        std::shared_ptr<const Image> reused;
        if (m_lastFrame && m_lastFrame.use_count() == 1) {
            reused = std::exchange(m_lastFrame, nullptr);
            m_spareFrame.reset();
        } else {
            reused = std::exchange(m_spareFrame, nullptr);
        }
        m_stillSerial = 0;
        auto context = GraphicsContext::createReusing(std::move(reused), m_size, m_scale);
        for (auto* root : roots)
            painter.drawPlaced(*root, *context, 1);
        m_spareFrame = std::exchange(m_lastFrame, context->takeImage());
        releaseUndrawn(keeping.frame);
    }
    // What the frame shows of the layers changed in parts, for the next frame's damage: what it
    // drew of them, or, drawn in parts, what the frame before showed of those it left as they were.
    ShownContent shown;
    for (auto& [layer, generation] : Layer::layersChangedInParts()) {
        auto& cache = layer->renderCache();
        if (cache && cache->image && cache->keeper == m_serial && cache->usedInFrame == keeping.frame && cache->version == layer->contentVersion()) {
            shown.emplace_back(layer, cache->image->serial());
        } else if (m_stats.redrawn && generation <= since) {
            if (auto* before = shownEntry(m_shownContent, layer))
                shown.push_back(*before);
        }
    }
    m_shownContent = std::move(shown);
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
