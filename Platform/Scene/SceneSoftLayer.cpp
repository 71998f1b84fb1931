// The soft layers: runs of soft sprites found in the frame's drawing order, each composed into a
// layer of its own at half the frame's resolution (at its own rate, and only where what it holds
// changed), and laid over the frame.

#include "Platform/Scene/SceneSoftLayer.h"

#include "Platform/Scene/LayerEnlarging.h"
#include "Platform/Scene/Node.h"
#include "Platform/Scene/SceneRendererPrivate.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>

namespace plat {

namespace {

// A soft layer is composed again after this much of the scene's time (15 frames a second), or
// sooner when one of its pictures faded by this step of alpha or tint, or moved a layer pixel.
constexpr double SoftLayerInterval = 1.0 / 15;
constexpr double SoftLayerFadeStep = 4.0 / 255;
// A node marked soft whose drawings brought their layer's composition forward at more than this
// share of the frames (of the last ten or so) gets a layer of its own, until that share falls
// below the second. Brought forward at every frame between compositions, it is about a half.
constexpr double SoftMotionFast = 0.4;
constexpr double SoftMotionSlow = 0.2;
constexpr double SoftMotionWeight = 0.1;
constexpr std::uint64_t SoftMotionForgottenFrames = 300;

}

SceneSoftMotion& SceneRenderer::Private::softMotionOf(const Node* node)
{
    for (auto& motion : softMotion)
        if (motion.node == node) {
            motion.seen = frameNumber;
            return motion;
        }
    return softMotion.emplace_back(SceneSoftMotion { node, 0, false, frameNumber });
}

void SceneRenderer::Private::composeSoftLayers(SceneRenderer& renderer, SceneFrameStatistics& statistics, bool blurred, int width, int height,
    double scale, std::optional<double> now)
{
    softRuns.clear();
    std::erase_if(softMotion, [&](const SceneSoftMotion& motion) { return frameNumber - motion.seen > SoftMotionForgottenFrames; });
    std::vector<bool> fastRuns;
    if (!blurred) {
        const Node* lastNode = nullptr;
        bool lastFast = false;
        auto fast = [&](const Node* node) {
            if (node != lastNode) {
                lastNode = node;
                lastFast = softMotionOf(node).fast;
            }
            return lastFast;
        };
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (!entries[i].soft)
                continue;
            const Node* node = entries[i].softNode;
            const bool alone = fast(node);
            std::size_t end = i;
            while (end < entries.size() && entries[end].soft
                && (entries[end].softNode == node || (!alone && !fast(entries[end].softNode))))
                ++end;
            softRuns.emplace_back(i, end);
            fastRuns.push_back(alone);
            i = end - 1;
        }
    }
    if (softLayers.size() > softRuns.size())
        softLayers.resize(softRuns.size());
    while (softLayers.size() < softRuns.size())
        softLayers.push_back(std::make_unique<SceneSoftLayer>());
    for (std::size_t run = 0; run < softRuns.size(); ++run)
        softLayers[run]->fast = fastRuns[run];
    // Each layer is composed as a frame of its own: the frame's bitmap and list are taken up again
    // after them.
    SceneTarget* frameTarget = target;
    const auto frameRecord = record;
    for (std::size_t run = 0; run < softRuns.size(); ++run)
        composeSoftLayer(renderer, statistics, *softLayers[run], softRuns[run].first, softRuns[run].second, width, height, scale, now);
    target = frameTarget;
    record = frameRecord;
    statistics.softLayers = softRuns.size();
    if (!softRuns.empty())
        statistics.softLayerScale = scale / 2;
}

void SceneRenderer::Private::composeSoftLayer(SceneRenderer& renderer, SceneFrameStatistics& statistics, SceneSoftLayer& layer,
    std::size_t first, std::size_t last, int width, int height, double scale, std::optional<double> now)
{
    // Two by two frame pixels to a layer pixel; an odd frame's last column or row half covered.
    const int layerWidth = (width + 1) / 2, layerHeight = (height + 1) / 2;
    if (!layer.target.prepare(layerWidth, layerHeight, scale / 2)) {
        layer.holds.reset();
        layer.bounds = {};
        layer.cells.clear();
        return;
    }
    target = &layer.target;
    const AffineTransform toLayer = AffineTransform::makeScale(0.5, 0.5);
    auto listed = std::exchange(layer.spare, nullptr);
    if (!listed)
        listed = std::make_shared<SceneFrameRecord>();
    listed->operations.clear();
    listed->width = layerWidth;
    listed->height = layerHeight;
    listed->scale = scale / 2;
    listed->background = Color::clear();
    record = listed;
    // What it holds may stay where it is drawn: a cloud that moved less than a pixel of the screen,
    // faded and changed colour by less than a visible step (as between compositions), is left as
    // the layer holds it until it has (as a sharp picture is left in the frame), so a composition
    // draws again only around the clouds that changed. A slow fade redraws a cloud a few times a
    // second, not at every composition.
    const bool comparable = layer.holds && layer.holds->sameCanvas(*listed);
    previous = comparable ? layer.holds.get() : nullptr;
    holdBelow = requestedHold * scale / 2;
    holdFadeBelow = SoftLayerFadeStep;
    auto drawRun = [&](ScenePass how) {
        pass = how;
        nextOperation = 0;
        for (std::size_t i = first; i < last; ++i) {
            entries[i].node->drawContent(renderer, entries[i].toFrame.concat(toLayer), entries[i].alpha);
            if (how == ScenePass::Listing)
                operationNodes.resize(listed->operations.size(), entries[i].softNode);
        }
    };
    operationNodes.clear();
    // Listed first, without counting: what the layer would hold now, against what it holds.
    const SceneFrameStatistics counted = statistics;
    const auto seen = texturesSeen;
    drawRun(ScenePass::Listing);
    const SceneFrameStatistics listedCounts = statistics;
    auto listedSeen = texturesSeen;
    statistics = counted;
    texturesSeen = seen;
    previous = nullptr;
    bool whole = !comparable || layer.holds->operations.size() != listed->operations.size();
    movedNodes.clear();
    bool due = whole;
    const bool timed = !now || !layer.composedAt || *now < *layer.composedAt || *now - *layer.composedAt >= SoftLayerInterval - 1e-3;
    if (!due && timed) {
        // Time to compose again, if anything changed at all (without a clock, whenever it does).
        for (std::size_t i = 0; i < listed->operations.size() && !due; ++i)
            due = listed->operations[i].fingerprint != layer.holds->operations[i].fingerprint;
    } else if (!due) {
        // Between compositions: only a change that shows brings the next one forward, for the
        // drawings it changed; the others wait, left as the layer holds them.
        for (std::size_t i = 0; i < listed->operations.size(); ++i) {
            const auto& was = layer.holds->operations[i];
            auto& is = listed->operations[i];
            if (was.fingerprint == is.fingerprint)
                continue;
            bool shows = was.picture != is.picture || was.imageSerial != is.imageSerial || was.mode != is.mode || was.rect != is.rect
                || std::abs(was.tint.alpha - is.tint.alpha) >= SoftLayerFadeStep
                || std::abs(was.alpha - is.alpha) >= SoftLayerFadeStep || std::abs(was.mix - is.mix) >= SoftLayerFadeStep
                || std::abs(was.tint.red - is.tint.red) >= SoftLayerFadeStep || std::abs(was.tint.green - is.tint.green) >= SoftLayerFadeStep
                || std::abs(was.tint.blue - is.tint.blue) >= SoftLayerFadeStep;
            const Rect& r = is.rect;
            for (Point corner : { Point { r.minX(), r.minY() }, Point { r.maxX(), r.minY() }, Point { r.minX(), r.maxY() }, Point { r.maxX(), r.maxY() } }) {
                Point then = was.toFrame.apply(corner), nowAt = is.toFrame.apply(corner);
                if (std::abs(nowAt.x - then.x) >= 1 || std::abs(nowAt.y - then.y) >= 1)
                    shows = true;
            }
            // A picture is painted as it was listed: the one held is painted again as it was. A
            // fill is painted where it stands, should the layer be composed around it anyway.
            if (shows) {
                due = true;
                if (movedNodes.empty() || movedNodes.back() != operationNodes[i])
                    movedNodes.push_back(operationNodes[i]);
            } else if (is.picture) {
                is = was;
            }
        }
    }
    // How often each node marked soft in the layer brings it forward, of the frames it is compared.
    if (!whole) {
        const Node* counted = nullptr;
        for (std::size_t i = first; i < last; ++i) {
            if (entries[i].softNode == counted)
                continue;
            counted = entries[i].softNode;
            auto& motion = softMotionOf(counted);
            const bool moved = !timed && std::ranges::find(movedNodes, counted) != movedNodes.end();
            motion.share = (1 - SoftMotionWeight) * motion.share + (moved ? SoftMotionWeight : 0.0);
            motion.fast = motion.share > (motion.fast ? SoftMotionSlow : SoftMotionFast);
        }
    }
    if (!due) {
        layer.spare = std::move(listed);
        return;
    }

    cairo_surface_flush(layer.target.surface);
    if (!whole) {
        // Only where what it holds changed, as a frame is drawn again in part: over transparency,
        // with everything that reaches there.
        auto frameDamage = std::exchange(damage, std::vector<Rect> {});
        SceneFrameStatistics scratch;
        const bool changed = findChanges(*layer.holds, scratch);
        damage = std::move(frameDamage);
        const std::int64_t area = std::int64_t(layerWidth) * layerHeight;
        whole = changed && std::int64_t(scratch.pixelsRedrawn) * 4 > area * 3;
        if (changed && !whole) {
            sceneFillBoxes(layer.target.surface, grid.rectangles, 0);
            drawRun(ScenePass::PaintingChanges);
            // Its sprites counted as listed, as a layer composed whole counts them.
            statistics = listedCounts;
            texturesSeen = std::move(listedSeen);
            statistics.softPixelsComposed += scratch.pixelsRedrawn;
        }
    }
    if (whole) {
        // Composed whole, over transparency.
        listed->operations.clear();
        const ScenePixelBox all { 0, 0, layerWidth, layerHeight };
        statistics.softPixelsComposed += static_cast<std::size_t>(all.area());
        sceneFillBoxes(layer.target.surface, { &all, 1 }, 0);
        drawRun(ScenePass::ListingAndPainting);
    }
    cairo_surface_mark_dirty(layer.target.surface);
    cairo_surface_flush(layer.target.surface);
    if (layer.holds && layer.holds.use_count() == 1)
        layer.spare = std::move(layer.holds);
    layer.holds = listed;
    // Drawings composed ahead of time, alone, leave the others their time.
    if (timed || whole)
        layer.composedAt = now;
    layer.serial = ++softSerial;
    ++statistics.softLayersComposed;

    layer.columns = (width + SceneDamageCell - 1) / SceneDamageCell;
    const int rows = (height + SceneDamageCell - 1) / SceneDamageCell;
    layer.cells.assign(static_cast<std::size_t>(layer.columns) * rows, 0);
    layer.bounds = {};
    for (const auto& op : listed->operations) {
        const ScenePixelBox reach = sceneSoftReach(op.bounds, width, height);
        if (reach.isEmpty())
            continue;
        layer.bounds = layer.bounds.unionWith(reach);
        for (int row = reach.y0 / SceneDamageCell; row <= (reach.y1 - 1) / SceneDamageCell; ++row)
            for (int column = reach.x0 / SceneDamageCell; column <= (reach.x1 - 1) / SceneDamageCell; ++column)
                layer.cells[static_cast<std::size_t>(row) * layer.columns + column] = 1;
    }
}

void SceneRenderer::Private::drawSoftLayer(const SceneSoftLayer& layer)
{
    // Listed as the layer laid over, which changes nothing by itself, then one mark a drawing the
    // layer holds, painting nothing, which changes where that drawing does: a few clouds drifting
    // are drawn again around themselves, not across all the sky between them.
    SceneOperation* op = nextListed();
    if (!op)
        return;
    const bool listing = pass != ScenePass::PaintingChanges;
    if (listing) {
        op->fingerprint = sceneFingerprintMix(std::uint64_t(3), layer.holds ? std::uint64_t(1) : std::uint64_t(0));
        op->bounds = layer.holds ? layer.bounds : ScenePixelBox {};
        op->divisible = true;
    }
    // Listing the marks may move the list.
    const std::size_t index = static_cast<std::size_t>(op - record->operations.data());
    if (layer.holds) {
        for (const auto& held : layer.holds->operations) {
            SceneOperation* mark = nextListed();
            if (!mark)
                break;
            if (listing) {
                mark->fingerprint = sceneFingerprintMix(std::uint64_t(4), held.fingerprint);
                mark->bounds = sceneSoftReach(held.bounds, target->width, target->height);
                mark->divisible = true;
            }
        }
    }
    auto boxes = partsToPaint(record->operations[index]);
    if (boxes.empty() || !layer.target.surface)
        return;
    const SpritePixels pixels { reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(layer.target.surface)), layer.target.width,
        layer.target.height, cairo_image_surface_get_stride(layer.target.surface) / 4 };
    const SpritePixels frame { reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(target->surface)), target->width, target->height,
        cairo_image_surface_get_stride(target->surface) / 4 };
    // Only the cells the layer reaches into, a row's neighbouring cells in one go: a sky of a few
    // clouds is mostly left alone.
    for (const auto& box : boxes) {
        const int lastColumn = (box.x1 - 1) / SceneDamageCell;
        for (int row = box.y0 / SceneDamageCell; row <= (box.y1 - 1) / SceneDamageCell; ++row) {
            const char* reached = layer.cells.data() + static_cast<std::size_t>(row) * layer.columns;
            for (int column = box.x0 / SceneDamageCell; column <= lastColumn; ++column) {
                if (!reached[column])
                    continue;
                int end = column + 1;
                while (end <= lastColumn && reached[end])
                    ++end;
                const ScenePixelBox part = box.intersection({ column * SceneDamageCell, row * SceneDamageCell, end * SceneDamageCell,
                    (row + 1) * SceneDamageCell });
                enlargeLayerOver(pixels, frame, part.x0, part.y0, part.x1, part.y1);
                column = end;
            }
        }
    }
}

}
