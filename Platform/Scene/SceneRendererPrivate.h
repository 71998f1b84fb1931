#pragma once

// The scene renderer's state between and during frames, shared by the files its work is split
// into: the frame's pass (SceneRenderer.cpp) and the soft layers (SceneSoftLayer.cpp). Internal to
// the scene renderer.

#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/Geometry.h"
#include "Platform/Scene/SceneDamage.h"
#include "Platform/Scene/SceneFrameRecord.h"
#include "Platform/Scene/ScenePictureCache.h"
#include "Platform/Scene/SceneRenderer.h"
#include "Platform/Scene/SceneSoftLayer.h"
#include "Platform/Scene/SceneTarget.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <unordered_set>
#include <utility>
#include <vector>

namespace plat {

class Node;

struct SceneDrawEntry {
    const Node* node;
    AffineTransform toFrame;
    double alpha;
    double z;
    std::size_t order;
    // Composed into a soft layer (see `SceneRenderer`), and the nearest node marked soft.
    bool soft;
    const Node* softNode;
};

// How a frame's drawings are gone through: listed and painted at once (a frame drawn whole); listed
// only; or, once the changes are known, painted where they reach into them.
enum class ScenePass { ListingAndPainting, Listing, PaintingChanges };

// Where and how a picture is painted into the frame: from `drawn` (the picture, or a half-size copy
// of it), placed by `imageToFrame`, by the sprite compositor or else by cairo. `level` is the
// source's level it comes from (see `ScenePictureSource`), which keeps the copy.
struct ScenePicturePlacement {
    const Image* drawn { nullptr };
    std::size_t level { 0 };
    AffineTransform imageToFrame;
    bool composited { false };
};

struct SceneRenderer::Private {
    SceneTargetPair full;
    SceneTargetPair half;
    SceneTarget* target { nullptr };
    std::vector<SceneDrawEntry> entries;
    std::unordered_set<const Image*> texturesSeen;
    std::uint64_t frameNumber { 0 };
    ScenePictureCache pictures;

    // The frame being drawn, listed before it is painted; the frame answered last (none when it
    // can't be compared with another: blurred, or none drawn); a list kept for the next frame.
    std::shared_ptr<SceneFrameRecord> record;
    std::shared_ptr<SceneFrameRecord> answered;
    std::shared_ptr<SceneFrameRecord> spare;
    std::optional<std::vector<Rect>> damage;
    // Scratch for working out and drawing the parts that changed.
    std::vector<ScenePixelBox> differences;
    SceneDamageGrid grid;
    std::vector<ScenePixelBox> parts;
    std::vector<std::size_t> stamps;
    // The soft layers of the frame, in drawing order, with the entries each composes.
    std::vector<std::unique_ptr<SceneSoftLayer>> softLayers;
    std::vector<SceneSoftMotion> softMotion;
    // While a soft layer is listed: the node marked soft each of its drawings comes from, and
    // those whose drawings brought its composition forward.
    std::vector<const Node*> operationNodes;
    std::vector<const Node*> movedNodes;
    SceneSoftMotion& softMotionOf(const Node* node);
    std::vector<std::pair<std::size_t, std::size_t>> softRuns;
    std::uint64_t softSerial { 0 };

    // Every node with content under `node`, with its placement, alpha and depth, into `entries`.
    void collect(const Node& node, const AffineTransform& toFrame, double alpha, double z, const Node* softNode);

    // Parts the frame's entries into runs of soft sprites (none for a blurred frame) and composes
    // each run's layer, unless what it holds may stay for this frame.
    void composeSoftLayers(SceneRenderer& renderer, SceneFrameStatistics& statistics, bool blurred, int width, int height, double scale,
        std::optional<double> now);
    // Composes the soft layer of a run of entries, unless what it holds may stay for this frame.
    void composeSoftLayer(SceneRenderer& renderer, SceneFrameStatistics& statistics, SceneSoftLayer& layer, std::size_t first,
        std::size_t last, int width, int height, double scale, std::optional<double> now);
    // Lays the layer over the frame where this pass paints (listed at its place in the order).
    void drawSoftLayer(const SceneSoftLayer& layer);

    ScenePass pass { ScenePass::ListingAndPainting };
    // While a frame is listed: the frame answered before it, when drawings that moved less than
    // `holdBelow` frame pixels may stay where they were drawn in it.
    const SceneFrameRecord* previous { nullptr };
    double holdBelow { 0 };
    // And whose alpha and tint changed by less than this.
    double holdFadeBelow { 0 };
    double requestedHold { 0 };
    // The place in the list of the next drawing painted, when changes are painted.
    std::size_t nextOperation { 0 };
    std::size_t stamp { 0 };

    void paintBackground(std::span<const ScenePixelBox> boxes, const Color& background);
    // The pixel of a solid colour, kept for the few colours a scene fills with.
    std::vector<std::pair<Color, std::uint32_t>> solidPixels;
    std::uint32_t solidPixel(const Color& color);
    // Works out the rectangles to draw again over the frame held; false when there are none.
    bool findChanges(const SceneFrameRecord& held, SceneFrameStatistics&);
    // The same from `differences` already gathered.
    bool partsOfDifferences(SceneFrameStatistics&);

    // The drawings of the frame being listed in runs, each an entry drawn alone or a soft layer
    // laid over: the entry it starts at and its first drawing in the list; one more past the end.
    struct SceneUnit {
        std::size_t entry;
        std::size_t operation;
        // The soft layer's run, or −1.
        int run;
    };
    std::vector<SceneUnit> units;
    // Lists the frame's runs (and paints them, in that pass), from the start.
    void listUnits(SceneRenderer& renderer, ScenePass how);
    // Paints the changes where the runs from `first` up to `last` reach into them.
    void paintUnits(SceneRenderer& renderer, std::size_t first, std::size_t last);
    // The frame drawn up to a cut in its list, at the end of a run: its background and the soft
    // layers with what lies beneath them. Under particles that move at every frame, the parts drawn
    // again are copied from it and only what lies above is painted over them, instead of the
    // background filled and the layers enlarged again at every frame; it is brought up to date,
    // where what it holds changed, when a layer was composed again or a drawing beneath changed.
    SceneTarget underlay;
    // The drawings it holds: the frame's list up to the cut.
    std::shared_ptr<SceneFrameRecord> underlayHolds;
    // The run the list is cut at for this frame, when the underlay serves it: past the last soft
    // layer and before the first drawing of the frame's own resolution that changed.
    std::optional<std::size_t> underlayCut(const SceneFrameRecord& held) const;
    // Draws the underlay again where it differs from the frame's list up to the run `cut`.
    bool refreshUnderlay(SceneRenderer& renderer, std::size_t cut);
    void copyFromUnderlay(std::span<const ScenePixelBox> boxes);
    std::shared_ptr<SceneFrameRecord> underlaySpare;
    // How often, of late, what lies beneath the cut changed over half of what was drawn again.
    double beneathChanging { 0 };
    std::vector<char> beneathCells;
    // The pixels, in damage cells, the drawings before the run `cut` that changed since the frame
    // held reach.
    std::int64_t beneathChangedArea(const SceneFrameRecord& held, std::size_t cut);
    // The damage grid the underlay is drawn again by, beside the frame's.
    SceneDamageGrid underlayGrid;
    // The next drawing: listed, with what it may touch, or found in the list when changes are
    // painted. None when this pass paints none of it. Asked for at every drawing: inlined here.
    SceneOperation* nextListed()
    {
        if (pass != ScenePass::PaintingChanges)
            return &record->operations.emplace_back();
        // The same nodes draw the same drawings in the same order as when they were listed.
        return nextOperation < record->operations.size() ? &record->operations[nextOperation++] : nullptr;
    }
    std::span<const ScenePixelBox> partsToPaint(const SceneOperation&);
    void paintPicture(const ScenePicturePlacement&, double alpha, SpriteBlendMode, const Color& tint, double mix,
        std::span<const ScenePixelBox> boxes);
    void paintFill(const Rect& rect, const AffineTransform& toFrame, const Color& color, double alpha, SpriteBlendMode,
        std::span<const ScenePixelBox> boxes);
    std::optional<std::vector<Rect>> damageBetween(const SceneFrameRecord& before, const SceneFrameRecord& after);
    // Leaves a picture just listed where the frame before drew it, when it has barely moved since.
    void holdIfBarelyMoved(SceneOperation& op) const;
};

}
