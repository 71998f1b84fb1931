// The scene renderer's frame, step by step: the nodes listed in drawing order, the soft layers
// composed (SceneSoftLayer.cpp), the frame's drawings listed and compared with the frame its bitmap
// holds (SceneDamage.cpp), and what changed painted again, over the kept drawing beneath the soft
// layers where that serves. Each drawing is listed, held where it barely moved, and painted here.

#include "Platform/Scene/SceneRenderer.h"

#include "Platform/Graphics/CairoBridge.h"
#include "Platform/Graphics/Image.h"
#include "Platform/Scene/Scene.h"
#include "Platform/Scene/SceneRendererPrivate.h"
#include "Platform/Scene/SpriteCompositing.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <cstring>
#include <span>
#include <vector>

namespace plat {

namespace {

// A picture in the frame is left where it was drawn only while it faded less than a step of its
// 8-bit channels.
constexpr double FrameFadeStep = 1.0 / 255;

}

SceneRenderer::SceneRenderer()
    : m_private(std::make_unique<Private>())
{
}

SceneRenderer::~SceneRenderer() = default;

std::shared_ptr<const Image> SceneRenderer::render(const Scene& scene, Size size, double scale, SceneResolution resolution)
{
    auto& p = *m_private;
    int w = static_cast<int>(std::lround(size.width * scale));
    int h = static_cast<int>(std::lround(size.height * scale));
    m_statistics = {};
    ++p.frameNumber;
    p.pictures.beginFrame(p.frameNumber);
    p.damage.reset();
    auto answered = std::exchange(p.answered, nullptr);
    if (w <= 0 || h <= 0)
        return nullptr;

    // Scene coordinates (y up, 0…size) → frame pixels (y down).
    Size sceneSize = scene.size();
    double sx = sceneSize.width > 0 ? w / sceneSize.width : scale;
    double sy = sceneSize.height > 0 ? h / sceneSize.height : scale;
    AffineTransform root { sx, 0, 0, -sy, 0, static_cast<double>(h) };
    p.entries.clear();
    p.texturesSeen.clear();
    p.collect(scene, root, 1.0, 0.0, scene.isSoft() ? &scene : nullptr);

    bool blurred = scene.filter() && scene.shouldEnableEffects() && scene.filter()->radius() > 0;
    double sigma = blurred ? scene.filter()->radius() * sx : 0; // the radius is in scene points
    bool half = resolution == SceneResolution::HalvedWhenSoft && blurred && sigma >= HalfResolutionBlurSigma;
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
    m_statistics.framePixels = static_cast<std::size_t>(w) * h;

    // The frame is listed first: what each node draws, and where.
    auto record = std::exchange(p.spare, nullptr);
    if (!record)
        record = std::make_shared<SceneFrameRecord>();
    record->width = w;
    record->height = h;
    record->scale = scale * factor;
    record->background = scene.backgroundColor();
    record->operations.clear();
    p.record = record;
    std::ranges::stable_sort(p.entries, [](const SceneDrawEntry& a, const SceneDrawEntry& b) { return a.z < b.z; });

    // Each run of soft sprites in drawing order goes into a layer of its own (a blurred frame is
    // as coarse as one already). So do the sprites of a node marked soft whose drawings move a
    // visible step at most frames (a bank of fast clouds): composed again at every frame, their
    // layer leaves the slower clouds' as it was. The layers are composed first; the frame lists
    // each at its place.
    p.composeSoftLayers(*this, m_statistics, blurred, w, h, scale, scene.lastFrameTime());

    // The bitmap still holding a frame drawn on the same canvas needs only what changed since:
    // the frame is listed first, then what reaches into the changes is painted.
    auto held = std::exchange(p.target->holds, nullptr);
    const bool inPart = held && !blurred && held->sameCanvas(*record);
    // Only against the frame answered last: a drawing is never shown further back than it was.
    const double holdPoints = std::exchange(p.requestedHold, 0.0);
    p.previous = inPart && holdPoints > 0 && answered && answered->sameCanvas(*record) ? answered.get() : nullptr;
    p.holdBelow = holdPoints * scale * factor;
    p.holdFadeBelow = FrameFadeStep;
    if (p.softRuns.empty()) {
        p.underlay.release();
        p.underlayHolds.reset();
    }
    if (inPart) {
        p.listUnits(*this, ScenePass::Listing);
        if (p.findChanges(*held, m_statistics)) {
            // Beneath a cut the underlay holds: copied from it, brought up to date first.
            std::optional<std::size_t> cut = p.underlayCut(*held);
            // Where what lies beneath changes over most of what is drawn again at most frames (the
            // layers composed anew at every frame), the copy would only add to drawing it again.
            if (cut) {
                const bool beneathChanged = p.beneathChangedArea(*held, *cut) * 2 >= std::int64_t(m_statistics.pixelsRedrawn);
                p.beneathChanging = 0.9 * p.beneathChanging + (beneathChanged ? 0.1 : 0.0);
                if (p.beneathChanging > 0.7)
                    cut.reset();
            }
            if (cut) {
                std::swap(p.grid, p.underlayGrid);
                if (!p.refreshUnderlay(*this, *cut))
                    cut.reset();
                std::swap(p.grid, p.underlayGrid);
                p.stamps.assign(p.grid.rectangles.size(), 0);
            }
            if (cut)
                p.copyFromUnderlay(p.grid.rectangles);
            else
                p.paintBackground(p.grid.rectangles, record->background);
            // The sprite compositor writes the frame's pixels straight, between cairo's drawing:
            // cairo is told once around the whole frame, not once a sprite.
            cairo_surface_flush(p.target->surface);
            p.paintUnits(*this, cut.value_or(0), p.units.size() - 1);
            cairo_surface_mark_dirty(p.target->surface);
            if (cut)
                m_statistics.pixelsFromUnderlay = m_statistics.pixelsRedrawn;
        }
    } else {
        const ScenePixelBox frame { 0, 0, w, h };
        p.paintBackground({ &frame, 1 }, record->background);
        cairo_surface_flush(p.target->surface);
        p.listUnits(*this, ScenePass::ListingAndPainting);
        cairo_surface_mark_dirty(p.target->surface);
    }
    p.record = nullptr;
    p.previous = nullptr;

    if (blurred) {
        p.target->blur(sigma * factor);
        ++m_statistics.blurPasses;
    } else {
        p.target->holds = record;
        p.answered = record;
    }
    // What changed since the frame answered before: worked out already when this bitmap held that
    // frame. A frame drawn whole, or blurred, may differ anywhere (no damage was worked out).
    if (inPart && answered != held)
        p.damage = answered && answered->sameCanvas(*record) ? p.damageBetween(*answered, *record) : std::nullopt;
    // A list no bitmap holds any longer is kept for the next frame's.
    if (answered == held)
        answered.reset();
    for (auto* old : { &held, &answered })
        if (*old && old->use_count() == 1)
            p.spare = std::move(*old);
    cairo_surface_flush(p.target->surface);
    return p.target->image;
}

void SceneRenderer::Private::collect(const Node& node, const AffineTransform& toFrame, double alpha, double z, const Node* softNode)
{
    for (auto& child : node.children()) {
        if (child->isHidden())
            continue;
        double childAlpha = alpha * child->alpha();
        if (childAlpha <= 0)
            continue;
        AffineTransform childToFrame = child->transformToParent().concat(toFrame);
        double childZ = z + child->zPosition();
        const Node* childSoftNode = child->isSoft() ? child.get() : softNode;
        if (child->hasContent()) {
            // Only what is laid over with the alpha blend looks the same laid over from a
            // transparent layer: other blends mix with what is below, in the frame itself.
            const auto* sprite = dynamic_cast<const SpriteNode*>(child.get());
            const bool layered = childSoftNode && sprite && sprite->blendMode() == SpriteBlendMode::Alpha;
            entries.push_back({ child.get(), childToFrame, childAlpha, childZ, entries.size(), layered, layered ? childSoftNode : nullptr });
        }
        if (!child->children().empty())
            collect(*child, childToFrame, childAlpha, childZ, childSoftNode);
    }
}

void SceneRenderer::Private::listUnits(SceneRenderer& renderer, ScenePass how)
{
    pass = how;
    nextOperation = 0;
    units.clear();
    std::size_t run = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (run < softRuns.size() && softRuns[run].first == i) {
            units.push_back({ i, record->operations.size(), static_cast<int>(run) });
            drawSoftLayer(*softLayers[run]);
            i = softRuns[run].second - 1;
            ++run;
            continue;
        }
        units.push_back({ i, record->operations.size(), -1 });
        entries[i].node->drawContent(renderer, entries[i].toFrame, entries[i].alpha);
    }
    units.push_back({ entries.size(), record->operations.size(), -1 });
}

void SceneRenderer::Private::paintUnits(SceneRenderer& renderer, std::size_t first, std::size_t last)
{
    pass = ScenePass::PaintingChanges;
    nextOperation = units[first].operation;
    for (std::size_t u = first; u < last; ++u) {
        const auto& unit = units[u];
        if (unit.run >= 0) {
            drawSoftLayer(*softLayers[static_cast<std::size_t>(unit.run)]);
            continue;
        }
        const auto& entry = entries[unit.entry];
        entry.node->drawContent(renderer, entry.toFrame, entry.alpha);
    }
}

bool SceneRenderer::Private::findChanges(const SceneFrameRecord& held, SceneFrameStatistics& statistics)
{
    sceneDifferences(held, *record, differences);
    return partsOfDifferences(statistics);
}

bool SceneRenderer::Private::partsOfDifferences(SceneFrameStatistics& statistics)
{
    // A drawing painted only whole that reaches into the parts to draw again makes all of it one
    // of them; which may reach into another such drawing.
    for (bool grown = true; grown;) {
        grid.build(differences, target->width, target->height);
        // What the frame answered last may differ in, when that is the one held: the differences
        // alone.
        if (!damage)
            damage = sceneRectsOf(grid.rectangles);
        stamps.assign(grid.rectangles.size(), 0);
        grown = false;
        for (const auto& op : record->operations) {
            if (op.divisible || op.bounds.isEmpty())
                continue;
            grid.reached(op.bounds, parts, stamps, ++stamp);
            std::int64_t reached = 0;
            for (const auto& part : parts)
                reached += part.area();
            if (reached > 0 && reached < op.bounds.area()) {
                differences.push_back(op.bounds);
                grown = true;
            }
        }
    }
    for (const auto& box : grid.rectangles)
        statistics.pixelsRedrawn += static_cast<std::size_t>(box.area());
    statistics.rectanglesRedrawn = grid.rectangles.size();
    return !grid.rectangles.empty();
}

std::span<const ScenePixelBox> SceneRenderer::Private::partsToPaint(const SceneOperation& op)
{
    if (op.bounds.isEmpty() || pass == ScenePass::Listing)
        return {};
    if (pass != ScenePass::PaintingChanges)
        return { &op.bounds, 1 };
    // The rectangles never overlap, so each drawing in turn over all of them paints each pixel with
    // the same drawings in the same order as one rectangle after another would.
    grid.reached(op.bounds, parts, stamps, ++stamp);
    if (parts.empty())
        return {};
    return op.divisible ? std::span<const ScenePixelBox>(parts) : std::span<const ScenePixelBox>(&op.bounds, 1);
}

std::optional<std::size_t> SceneRenderer::Private::underlayCut(const SceneFrameRecord& held) const
{
    // Every run up to the first of the frame's own resolution that changed since the frame held:
    // particles and what lies above them are painted over the copy at every frame, the layers and
    // what lies still beneath them only when they change.
    bool layered = false;
    std::size_t u = 0;
    for (; u + 1 < units.size(); ++u) {
        if (units[u].run >= 0) {
            // A layer composed again at most frames changes as particles do.
            if (softLayers[static_cast<std::size_t>(units[u].run)]->fast)
                break;
            layered = true;
            continue;
        }
        bool changed = false;
        for (std::size_t i = units[u].operation; i < units[u + 1].operation && !changed; ++i)
            changed = i >= held.operations.size() || held.operations[i].fingerprint != record->operations[i].fingerprint;
        if (changed)
            break;
    }
    // With nothing changed above the layers, the frame is drawn where it changed as the underlay
    // would be: a copy would only add to it.
    if (!layered || u + 1 >= units.size())
        return std::nullopt;
    return u;
}

std::int64_t SceneRenderer::Private::beneathChangedArea(const SceneFrameRecord& held, std::size_t cut)
{
    const int columns = (target->width + SceneDamageCell - 1) / SceneDamageCell;
    const int rows = (target->height + SceneDamageCell - 1) / SceneDamageCell;
    beneathCells.assign(static_cast<std::size_t>(columns) * rows, 0);
    std::int64_t area = 0;
    for (std::size_t i = 0; i < units[cut].operation; ++i) {
        const auto& op = record->operations[i];
        if (op.bounds.isEmpty() || (i < held.operations.size() && held.operations[i].fingerprint == op.fingerprint))
            continue;
        const ScenePixelBox inside = op.bounds.intersection({ 0, 0, target->width, target->height });
        if (inside.isEmpty())
            continue;
        for (int row = inside.y0 / SceneDamageCell; row <= (inside.y1 - 1) / SceneDamageCell; ++row)
            for (int column = inside.x0 / SceneDamageCell; column <= (inside.x1 - 1) / SceneDamageCell; ++column) {
                auto& cell = beneathCells[static_cast<std::size_t>(row) * columns + column];
                if (!cell) {
                    cell = 1;
                    area += std::int64_t(SceneDamageCell) * SceneDamageCell;
                }
            }
    }
    return area;
}

bool SceneRenderer::Private::refreshUnderlay(SceneRenderer& renderer, std::size_t cut)
{
    SceneTarget* frameTarget = target;
    const auto frameRecord = record;
    const int w = frameTarget->width, h = frameTarget->height;
    if (!underlay.surface || underlay.width != w || underlay.height != h) {
        underlayHolds.reset();
        if (!underlay.prepare(w, h, frameRecord->scale))
            return false;
    }
    auto prefix = std::exchange(underlaySpare, nullptr);
    if (!prefix)
        prefix = std::make_shared<SceneFrameRecord>();
    prefix->width = w;
    prefix->height = h;
    prefix->scale = frameRecord->scale;
    prefix->background = frameRecord->background;
    const auto& operations = frameRecord->operations;
    prefix->operations.assign(operations.begin(), operations.begin() + static_cast<std::ptrdiff_t>(units[cut].operation));
    if (underlayHolds && underlayHolds->sameCanvas(*prefix))
        sceneDifferences(*underlayHolds, *prefix, differences);
    else
        differences.assign(1, ScenePixelBox { 0, 0, w, h });
    // Drawn again where it changed, as the frame is, into its own bitmap: the frame's damage is
    // the frame's own.
    target = &underlay;
    record = prefix;
    auto frameDamage = std::exchange(damage, std::vector<Rect> {});
    SceneFrameStatistics scratch;
    const bool changed = partsOfDifferences(scratch);
    damage = std::move(frameDamage);
    if (changed) {
        paintBackground(grid.rectangles, prefix->background);
        paintUnits(renderer, 0, cut);
        cairo_surface_mark_dirty(underlay.surface);
    }
    if (underlayHolds && underlayHolds.use_count() == 1)
        underlaySpare = std::move(underlayHolds);
    underlayHolds = std::move(prefix);
    target = frameTarget;
    record = frameRecord;
    return true;
}

void SceneRenderer::Private::copyFromUnderlay(std::span<const ScenePixelBox> boxes)
{
    cairo_surface_flush(target->surface);
    const auto* from = cairo_image_surface_get_data(underlay.surface);
    const std::ptrdiff_t fromStride = cairo_image_surface_get_stride(underlay.surface);
    auto* to = cairo_image_surface_get_data(target->surface);
    const std::ptrdiff_t toStride = cairo_image_surface_get_stride(target->surface);
    for (const auto& box : boxes) {
        const std::size_t bytes = static_cast<std::size_t>(box.x1 - box.x0) * 4;
        for (int y = box.y0; y < box.y1; ++y)
            std::memcpy(to + y * toStride + box.x0 * 4, from + y * fromStride + box.x0 * 4, bytes);
    }
}

namespace {

cairo_matrix_t sceneCairoMatrix(const AffineTransform& t)
{
    cairo_matrix_t m;
    cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
    return m;
}

// The pixel cairo paints for `color` where it covers a pixel whole: premultiplied and rounded as
// cairo rounds, found by letting it paint one.
std::uint32_t sceneSolidPixel(const Color& color)
{
    alignas(4) unsigned char pixel[4] {};
    cairo_surface_t* surface = cairo_image_surface_create_for_data(pixel, CAIRO_FORMAT_ARGB32, 1, 1, 4);
    cairo_t* cr = cairo_create(surface);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cr, color.red, color.green, color.blue, color.alpha);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    cairo_surface_destroy(surface);
    std::uint32_t value;
    std::memcpy(&value, pixel, sizeof value);
    return value;
}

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

void sceneClipTo(cairo_t* cr, std::span<const ScenePixelBox> boxes)
{
    for (const auto& box : boxes)
        cairo_rectangle(cr, box.x0, box.y0, box.x1 - box.x0, box.y1 - box.y0);
    cairo_clip(cr);
}

}

void SceneRenderer::drawImage(const Image& image, const Rect& rect, const AffineTransform& toFrameNow, double alpha,
    SpriteBlendMode mode, std::optional<Color> tint, double tintFactor)
{
    auto& p = *m_private;
    SceneTarget* target = p.target;
    if (!target || !target->cr || !p.record)
        return;
    // Listed whether it paints or not, so the drawings after it keep their places in the list.
    SceneOperation* op = p.nextListed();
    if (!op)
        return;
    const bool listing = p.pass != ScenePass::PaintingChanges;
    double mix = tint ? std::clamp(tintFactor * tint->alpha, 0.0, 1.0) : 0.0;
    Color tintColor = mix > 0 ? tint->withAlpha(1) : Color {};
    AffineTransform toFrame = toFrameNow;
    if (listing) {
        op->picture = true;
        op->imageSerial = image.serial();
        op->mode = mode;
        op->rect = rect;
        op->toFrame = toFrame;
        op->alpha = alpha;
        op->tint = tintColor;
        op->mix = mix;
        p.holdIfBarelyMoved(*op);
    }
    // A drawing is painted as it was listed: where it was left, when it was.
    toFrame = op->toFrame;
    alpha = op->alpha;
    tintColor = op->tint;
    mix = op->mix;
    std::span<const ScenePixelBox> boxes;
    if (listing) {
        std::uint64_t hash = sceneFingerprintMix(std::uint64_t(1), image.serial());
        for (double v : { rect.x(), rect.y(), rect.width(), rect.height(), toFrame.a, toFrame.b, toFrame.c, toFrame.d, toFrame.tx, toFrame.ty,
                 alpha, tintColor.red, tintColor.green, tintColor.blue, mix })
            hash = sceneFingerprintMix(hash, v);
        op->fingerprint = sceneFingerprintMix(hash, std::uint64_t(mode));
    } else {
        boxes = p.partsToPaint(*op);
        if (boxes.empty())
            return;
    }
    if (rect.isEmpty() || alpha <= 0 || image.pixelWidth() <= 0 || image.pixelHeight() <= 0)
        return;
    Rect device = toFrame.apply(rect);
    auto& source = p.pictures.pictureSource(image);
    // A picture with nothing visible paints nothing, in any blend mode.
    Rect visible = source.levels.front().visible;
    if (visible.isEmpty() || !sceneRectVisible(device, target->width, target->height)) {
        m_statistics.spritesCulled += listing;
        return;
    }
    // Image pixels (y down) → node coordinates (y up) → frame pixels.
    AffineTransform imageToNode { rect.width() / image.pixelWidth(), 0, 0, -rect.height() / image.pixelHeight(), rect.x(), rect.maxY() };
    ScenePicturePlacement place;
    place.imageToFrame = imageToNode.concat(toFrame);
    if (!place.imageToFrame.isInvertible())
        return;
    place.drawn = &image;
    bool upright = place.imageToFrame.b == 0 && place.imageToFrame.c == 0;
    // Sprites laid over or added are painted by the sprite compositor, the rest by cairo.
    place.composited = mode == SpriteBlendMode::Alpha || mode == SpriteBlendMode::Add;
    if (place.composited && upright) {
        // A picture drawn at less than two thirds of its size is drawn from a copy of half its
        // size, or of a quarter, and so on: every pixel read then counts (the filter would
        // otherwise skip some), and there are fewer to read.
        while (std::abs(place.imageToFrame.a) <= 2.0 / 3 && std::abs(place.imageToFrame.d) <= 2.0 / 3 && place.drawn->pixelWidth() > 8
            && place.drawn->pixelHeight() > 8) {
            if (!p.pictures.nextLevel(place.level))
                break;
            const auto& half = source.levels[++place.level];
            place.drawn = half.drawn;
            place.imageToFrame = AffineTransform::makeScale(2, 2).concat(place.imageToFrame);
            visible = half.visible;
        }
    }
    if (!listing) {
        p.paintPicture(place, alpha, mode, tintColor, mix, boxes);
        return;
    }
    // An upright sprite paints only around its visible pixels (a tint keeps the alpha).
    if (upright)
        device = device.intersection(place.imageToFrame.apply(sceneReachOfVisiblePixels(visible, *place.drawn)));
    if (device.isEmpty()) {
        ++m_statistics.spritesCulled;
        return;
    }
    // The pixels it may touch. Upright, and subtracted, it is painted through a whole-pixel clip of
    // its rectangle; turned, its picture with each edge pixel filtered outward by one pixel, as far
    // as the frame pixels that sample it, and by the compositor only around its centre, as far as
    // its visible pixels reach (a round glow's rectangle reaches farther when turned).
    if (upright || mode == SpriteBlendMode::Subtract) {
        op->bounds = scenePixelsReached(device, target->width, target->height);
    } else {
        const int w = place.drawn->pixelWidth(), h = place.drawn->pixelHeight();
        Rect reached = place.imageToFrame.apply(Rect(-1, -1, w + 2, h + 2));
        if (place.composited)
            reached = reached.intersection(turnedPictureExtent(w, h, place.drawn->visiblePixelReach(), place.imageToFrame));
        op->bounds = scenePixelsReached(reached, target->width, target->height);
    }
    op->divisible = place.composited;
    if (op->bounds.isEmpty()) {
        ++m_statistics.spritesCulled;
        return;
    }
    ++m_statistics.spritesDrawn;
    if (p.texturesSeen.insert(&image).second)
        m_statistics.textureBytes += static_cast<std::size_t>(image.pixelWidth()) * image.pixelHeight() * 4;
    boxes = p.partsToPaint(*op);
    if (!boxes.empty())
        p.paintPicture(place, alpha, mode, tintColor, mix, boxes);
}

void SceneRenderer::drawNothing()
{
    auto& p = *m_private;
    if (!p.target || !p.target->cr || !p.record)
        return;
    SceneOperation* op = p.nextListed();
    if (op && p.pass != ScenePass::PaintingChanges)
        op->fingerprint = sceneFingerprintMix(std::uint64_t(4), std::uint64_t(0));
}

void SceneRenderer::fillRect(const Rect& rect, const AffineTransform& toFrame, const Color& color, double alpha, SpriteBlendMode mode)
{
    auto& p = *m_private;
    SceneTarget* target = p.target;
    if (!target || !target->cr || !p.record)
        return;
    SceneOperation* op = p.nextListed();
    if (!op)
        return;
    if (p.pass == ScenePass::PaintingChanges) {
        auto boxes = p.partsToPaint(*op);
        if (!boxes.empty())
            p.paintFill(rect, toFrame, color, alpha, mode, boxes);
        return;
    }
    std::uint64_t hash = sceneFingerprintMix(std::uint64_t(2), std::uint64_t(mode));
    for (double v : { rect.x(), rect.y(), rect.width(), rect.height(), toFrame.a, toFrame.b, toFrame.c, toFrame.d, toFrame.tx, toFrame.ty, alpha,
             color.red, color.green, color.blue, color.alpha })
        hash = sceneFingerprintMix(hash, v);
    op->fingerprint = hash;
    // What a soft layer compares to tell a visible step (the colour in place of a tint).
    op->mode = mode;
    op->rect = rect;
    op->toFrame = toFrame;
    op->alpha = alpha;
    op->tint = color;
    if (rect.isEmpty() || alpha <= 0)
        return;
    Rect device = toFrame.apply(rect);
    if (!sceneRectVisible(device, target->width, target->height)) {
        ++m_statistics.spritesCulled;
        return;
    }
    // Its edges may cover part of a pixel, never a pixel outside its bounding box.
    op->bounds = scenePixelsReached(device, target->width, target->height);
    op->divisible = toFrame.b == 0 && toFrame.c == 0;
    ++m_statistics.spritesDrawn;
    auto boxes = p.partsToPaint(*op);
    if (!boxes.empty())
        p.paintFill(rect, toFrame, color, alpha, mode, boxes);
}

void SceneRenderer::Private::holdIfBarelyMoved(SceneOperation& op) const
{
    if (!previous || holdBelow <= 0)
        return;
    // The same place in the list holds the same node's drawing, unless the nodes changed; then the
    // picture, its rectangle and its look must agree too, and what is left is close to what it
    // stands for anyway.
    const std::size_t index = static_cast<std::size_t>(&op - record->operations.data());
    if (index >= previous->operations.size())
        return;
    const SceneOperation& before = previous->operations[index];
    // Less than a step in alpha and tint: of the frame's 8-bit channels, or the step a soft layer
    // shows.
    const double Step = holdFadeBelow;
    if (!before.picture || before.imageSerial != op.imageSerial || before.mode != op.mode || before.rect != op.rect
        || std::abs(before.tint.red - op.tint.red) >= Step || std::abs(before.tint.green - op.tint.green) >= Step
        || std::abs(before.tint.blue - op.tint.blue) >= Step || std::abs(before.mix - op.mix) >= Step
        || std::abs(before.alpha - op.alpha) >= Step || before.alpha <= 0)
        return;
    // Every corner of the picture within the distance, so a turn or a change of size counts too.
    const Rect& r = op.rect;
    for (Point corner : { Point { r.minX(), r.minY() }, Point { r.maxX(), r.minY() }, Point { r.minX(), r.maxY() }, Point { r.maxX(), r.maxY() } }) {
        Point now = op.toFrame.apply(corner), then = before.toFrame.apply(corner);
        if (std::abs(now.x - then.x) >= holdBelow || std::abs(now.y - then.y) >= holdBelow)
            return;
    }
    op.toFrame = before.toFrame;
    op.alpha = before.alpha;
    op.tint = before.tint;
    op.mix = before.mix;
}

void SceneRenderer::Private::paintBackground(std::span<const ScenePixelBox> boxes, const Color& background)
{
    cairo_surface_flush(target->surface);
    sceneFillBoxes(target->surface, boxes, solidPixel(background));
    // Cairo takes a surface it made and never drew on for clear, and paints over it as onto
    // nothing: told it has changed, it lays what it paints over the background.
    cairo_surface_mark_dirty(target->surface);
}

std::uint32_t SceneRenderer::Private::solidPixel(const Color& color)
{
    for (const auto& [known, pixel] : solidPixels) {
        if (known == color)
            return pixel;
    }
    if (solidPixels.size() >= 8)
        solidPixels.erase(solidPixels.begin());
    return solidPixels.emplace_back(color, sceneSolidPixel(color)).second;
}

void SceneRenderer::Private::paintFill(const Rect& rect, const AffineTransform& toFrame, const Color& color, double alpha, SpriteBlendMode mode,
    std::span<const ScenePixelBox> boxes)
{
    // An opaque colour laid over whole pixels leaves nothing of what was below: the sky's field,
    // under every part drawn again.
    if (mode == SpriteBlendMode::Alpha && color.alpha * alpha >= 1 && toFrame.b == 0 && toFrame.c == 0) {
        const Rect device = toFrame.apply(rect);
        const bool covered = std::ranges::all_of(boxes, [&](const ScenePixelBox& box) {
            return device.minX() <= box.x0 && device.minY() <= box.y0 && device.maxX() >= box.x1 && device.maxY() >= box.y1;
        });
        if (covered) {
            sceneFillBoxes(target->surface, boxes, solidPixel(color.withAlpha(1)));
            return;
        }
    }
    cairo_t* cr = target->cr;
    cairo_save(cr);
    sceneClipTo(cr, boxes);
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
}

void SceneRenderer::Private::paintPicture(const ScenePicturePlacement& place, double alpha, SpriteBlendMode mode, const Color& tint, double mix,
    std::span<const ScenePixelBox> boxes)
{
    if (place.composited) {
        // The compositor tints upright pictures as it paints: no tinted copy to make and keep.
        // A turned one is painted from a tinted copy, as cairo paints it.
        const bool turned = place.imageToFrame.b != 0 || place.imageToFrame.c != 0;
        std::shared_ptr<const Image> tintedCopy;
        SpritePixels picture;
        if (turned && mix > 0) {
            tintedCopy = pictures.tintedImage(place.drawn->shared_from_this(), tint, mix);
            cairo_surface_t* copy = cairo::surface(*tintedCopy);
            cairo_surface_flush(copy);
            // A tinted copy keeps the picture's alpha, and so its reach.
            picture = { reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(copy)), tintedCopy->pixelWidth(), tintedCopy->pixelHeight(),
                cairo_image_surface_get_stride(copy) / 4, place.drawn->visiblePixelReach() };
        } else {
            picture = pictures.levelPixels(place.level);
        }
        SpritePixels frame { reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(target->surface)), target->width, target->height,
            cairo_image_surface_get_stride(target->surface) / 4 };
        AffineTransform frameToImage = place.imageToFrame.inverted();
        const SpriteCompositing compositing = mode == SpriteBlendMode::Add ? SpriteCompositing::Add : SpriteCompositing::Over;
        if (turned) {
            for (const auto& box : boxes)
                compositeTurned(picture, frameToImage, frame, box.x0, box.y0, box.x1, box.y1, alpha, compositing);
            return;
        }
        std::optional<SpriteTint> tinted;
        if (mix > 0)
            tinted = SpriteTint { tint.red, tint.green, tint.blue, mix };
        for (const auto& box : boxes)
            compositeUpright(picture, { frameToImage.a, frameToImage.tx, frameToImage.d, frameToImage.ty }, frame, box.x0, box.y0, box.x1, box.y1,
                alpha, compositing, tinted ? &*tinted : nullptr);
        return;
    }
    std::shared_ptr<const Image> tintedCopy;
    const Image* drawn = place.drawn;
    if (mix > 0) {
        tintedCopy = pictures.tintedImage(drawn->shared_from_this(), tint, mix);
        drawn = tintedCopy.get();
    }
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(cairo::surface(*drawn));
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_BILINEAR);
    cairo_matrix_t inverse = sceneCairoMatrix(place.imageToFrame.inverted());
    cairo_pattern_set_matrix(pattern, &inverse);
    // An upright sprite is painted with its edge pixels repeated outside its rectangle, through
    // the clip: the same picture (images fade out at their edges), and pixman's fast path for a
    // source that covers every pixel it paints.
    if (place.imageToFrame.b == 0 && place.imageToFrame.c == 0)
        cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_t* cr = target->cr;
    cairo_save(cr);
    sceneClipTo(cr, boxes);
    const bool subtract = mode == SpriteBlendMode::Subtract;
    if (subtract)
        sceneInvertArea(cr);
    sceneSetOperator(cr, mode);
    cairo_set_source(cr, pattern);
    cairo_paint_with_alpha(cr, alpha);
    if (subtract)
        sceneInvertArea(cr);
    cairo_restore(cr);
    cairo_pattern_destroy(pattern);
}

std::optional<std::vector<Rect>> SceneRenderer::Private::damageBetween(const SceneFrameRecord& before, const SceneFrameRecord& after)
{
    sceneDifferences(before, after, differences);
    SceneDamageGrid merged;
    merged.build(differences, after.width, after.height);
    return sceneRectsOf(merged.rectangles);
}

const std::optional<std::vector<Rect>>& SceneRenderer::lastDamage() const
{
    return m_private->damage;
}

void SceneRenderer::holdMotionBelow(double points)
{
    m_private->requestedHold = std::max(0.0, points);
}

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

}
