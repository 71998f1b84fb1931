#include "Platform/Scene/SceneRenderer.h"

#include "Platform/Graphics/Blur.h"
#include "Platform/Graphics/CairoBridge.h"
#include "Platform/Graphics/Image.h"
#include "Platform/Graphics/Resample.h"
#include "Platform/Scene/LayerEnlarging.h"
#include "Platform/Scene/Scene.h"
#include "Platform/Scene/SpriteCompositing.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <cstring>
#include <span>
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
    // Composed into a soft layer (see `SceneRenderer`), and the nearest node marked soft.
    bool soft;
    const Node* softNode;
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

// A soft layer is composed again after this much of the scene's time (15 frames a second), or
// sooner when one of its pictures faded by this step of alpha or tint, or moved a layer pixel.
constexpr double SoftLayerInterval = 1.0 / 15;
constexpr double SoftLayerFadeStep = 4.0 / 255;
// A picture in the frame is left where it was drawn only while it faded less than a step of its
// 8-bit channels.
constexpr double FrameFadeStep = 1.0 / 255;
// A node marked soft whose drawings brought their layer's composition forward at more than this
// share of the frames (of the last ten or so) gets a layer of its own, until that share falls
// below the second. Brought forward at every frame between compositions, it is about a half.
constexpr double SoftMotionFast = 0.4;
constexpr double SoftMotionSlow = 0.2;
constexpr double SoftMotionWeight = 0.1;
constexpr std::uint64_t SoftMotionForgottenFrames = 300;

// Whole pixels of a frame, from (x0, y0) up to (x1, y1).
struct ScenePixelBox {
    int x0 { 0 }, y0 { 0 }, x1 { 0 }, y1 { 0 };

    bool isEmpty() const { return x0 >= x1 || y0 >= y1; }
    std::int64_t area() const { return isEmpty() ? 0 : std::int64_t(x1 - x0) * (y1 - y0); }
    ScenePixelBox intersection(const ScenePixelBox& other) const
    {
        return { std::max(x0, other.x0), std::max(y0, other.y0), std::min(x1, other.x1), std::min(y1, other.y1) };
    }
    ScenePixelBox unionWith(const ScenePixelBox& other) const
    {
        if (isEmpty())
            return other;
        if (other.isEmpty())
            return *this;
        return { std::min(x0, other.x0), std::min(y0, other.y0), std::max(x1, other.x1), std::max(y1, other.y1) };
    }
};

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

// Sets every pixel of `boxes` (whole pixels of the frame) to `pixel`: what cairo's paint of a
// solid colour through a clip of them does, without the clip's region worked out at each frame.
void sceneFillBoxes(cairo_surface_t* surface, std::span<const ScenePixelBox> boxes, std::uint32_t pixel)
{
    unsigned char* data = cairo_image_surface_get_data(surface);
    const std::ptrdiff_t stride = cairo_image_surface_get_stride(surface);
    for (const auto& box : boxes) {
        for (int y = box.y0; y < box.y1; ++y)
            std::fill_n(reinterpret_cast<std::uint32_t*>(data + y * stride) + box.x0, box.x1 - box.x0, pixel);
    }
}

// Boxes as the rectangles of frame pixels they are.
std::vector<Rect> sceneRectsOf(const std::vector<ScenePixelBox>& boxes)
{
    std::vector<Rect> rectangles;
    rectangles.reserve(boxes.size());
    for (const auto& box : boxes)
        rectangles.push_back(Rect(box.x0, box.y0, box.x1 - box.x0, box.y1 - box.y0));
    return rectangles;
}

// The whole pixels of a `width` × `height` frame that an area of it reaches into.
ScenePixelBox scenePixelsReached(const Rect& area, int width, int height)
{
    Rect inside = area.intersection(Rect(0, 0, width, height));
    if (inside.isEmpty())
        return {};
    return { static_cast<int>(std::floor(inside.minX())), static_cast<int>(std::floor(inside.minY())),
        static_cast<int>(std::ceil(inside.maxX())), static_cast<int>(std::ceil(inside.maxY())) };
}

// Mixes one more value into a drawing's fingerprint: each bit of the value reaches every bit of
// the result, so drawings that differ in any value have the same fingerprint once in 2^64.
std::uint64_t sceneFingerprintMix(std::uint64_t hash, std::uint64_t value)
{
    hash = (hash ^ value) * 0xbf58476d1ce4e5b9ull;
    hash ^= hash >> 31;
    hash *= 0x94d049bb133111ebull;
    return hash ^ (hash >> 29);
}

std::uint64_t sceneFingerprintMix(std::uint64_t hash, double value)
{
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return sceneFingerprintMix(hash, bits);
}

// One picture or fill a node drew into a frame, as kept with the frame: a fingerprint of what
// decides its pixels (with the frame's size, resolution and background: the picture's serial, its
// rectangle, placement, alpha, blend mode, tint or colour), and the pixels it may touch (none for
// one that paints nothing: outside the frame, wholly transparent, or flat).
struct SceneOperation {
    std::uint64_t fingerprint { 0 };
    ScenePixelBox bounds;
    // Whether any part of it may be painted alone, through a clip of that part, with the pixels it
    // has when painted whole. Cairo places a transformed picture, and cuts a turned rectangle, by
    // the area it paints: the pixels may differ by a step with the clip. Those are painted whole,
    // through their own bounds, whenever any of their pixels are painted again.
    bool divisible { false };
    // A picture's placement as painted, so one left where it was (see `holdMotionBelow`) is painted
    // again as it was, and the next frame knows where that was. A fill keeps its placement too (its
    // colour as the tint), for a soft layer to tell how far it moved or faded.
    bool picture { false };
    std::uint64_t imageSerial { 0 };
    SpriteBlendMode mode { SpriteBlendMode::Alpha };
    Rect rect;
    AffineTransform toFrame;
    double alpha { 0 };
    Color tint;
    double mix { 0 };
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

// What a frame's bitmap came to hold: its drawings in order, over its background.
struct SceneFrameRecord {
    int width { 0 };
    int height { 0 };
    double scale { 0 };
    Color background;
    std::vector<SceneOperation> operations;

    bool sameCanvas(const SceneFrameRecord& other) const
    {
        return width == other.width && height == other.height && scale == other.scale && background == other.background;
    }
};

// Where two frames on the same canvas may differ: compared in drawing order, a drawing that
// changed touches what both its versions cover, and one without a counterpart what it covers.
// A pixel outside all of that is painted by the same drawings in the same order in both.
void sceneDifferences(const SceneFrameRecord& before, const SceneFrameRecord& after, std::vector<ScenePixelBox>& damage)
{
    damage.clear();
    const auto& old = before.operations;
    const auto& now = after.operations;
    const std::size_t common = std::min(old.size(), now.size());
    for (std::size_t i = 0; i < common; ++i) {
        if (old[i].fingerprint == now[i].fingerprint)
            continue;
        for (const auto* op : { &old[i], &now[i] })
            if (!op->bounds.isEmpty())
                damage.push_back(op->bounds);
    }
    for (const auto* list : { &old, &now })
        for (std::size_t i = common; i < list->size(); ++i)
            if (!(*list)[i].bounds.isEmpty())
                damage.push_back((*list)[i].bounds);
}

// Damage is gathered in cells of this many pixels a side: each cell's damage becomes one
// rectangle around it, joined with its neighbours' where that adds few pixels. Stars spread over a
// sky cost a rectangle a cell at most, not one each, and the sky between them is left alone.
constexpr int SceneDamageCell = 32;
// The pixels a join of two rectangles may add: about what drawing one more rectangle costs.
constexpr std::int64_t SceneDamageJoinWaste = 1024;

// Turns damage into a few disjoint rectangles that cover it, and tells which one each cell went to.
struct SceneDamageGrid {
    int columns { 0 };
    int rows { 0 };
    std::vector<ScenePixelBox> cells; // the damage within each cell
    std::vector<int> owner; // the rectangle each cell went to, or −1
    std::vector<ScenePixelBox> rectangles;

    void build(std::span<const ScenePixelBox> damage, int width, int height)
    {
        columns = (width + SceneDamageCell - 1) / SceneDamageCell;
        rows = (height + SceneDamageCell - 1) / SceneDamageCell;
        cells.assign(static_cast<std::size_t>(columns) * rows, {});
        owner.assign(cells.size(), -1);
        rectangles.clear();
        for (const auto& box : damage) {
            ScenePixelBox inside = box.intersection({ 0, 0, width, height });
            if (inside.isEmpty())
                continue;
            for (int row = inside.y0 / SceneDamageCell; row <= (inside.y1 - 1) / SceneDamageCell; ++row)
                for (int column = inside.x0 / SceneDamageCell; column <= (inside.x1 - 1) / SceneDamageCell; ++column) {
                    ScenePixelBox cell { column * SceneDamageCell, row * SceneDamageCell, (column + 1) * SceneDamageCell, (row + 1) * SceneDamageCell };
                    auto& held = cells[static_cast<std::size_t>(row) * columns + column];
                    held = held.unionWith(inside.intersection(cell));
                }
        }
        // Each row's damaged cells in runs; a run joins the rectangle of the run just above it over
        // the same columns when that adds few pixels. A rectangle stays within its cells, so the
        // rectangles never overlap.
        struct Run {
            int first, last, rectangle;
        };
        std::vector<Run> above, here;
        for (int row = 0; row < rows; ++row) {
            here.clear();
            const std::size_t start = static_cast<std::size_t>(row) * columns;
            for (int column = 0; column < columns; ++column) {
                const auto& cell = cells[start + column];
                if (cell.isEmpty())
                    continue;
                if (!here.empty() && here.back().last == column - 1) {
                    auto& box = rectangles[here.back().rectangle];
                    ScenePixelBox joined = box.unionWith(cell);
                    if (joined.area() - box.area() - cell.area() <= SceneDamageJoinWaste) {
                        box = joined;
                        here.back().last = column;
                        continue;
                    }
                }
                here.push_back({ column, column, static_cast<int>(rectangles.size()) });
                rectangles.push_back(cell);
            }
            for (auto& run : here) {
                auto match = std::ranges::find_if(above, [&](const Run& r) { return r.first == run.first && r.last == run.last; });
                if (match != above.end()) {
                    auto& box = rectangles[match->rectangle];
                    const auto& joining = rectangles[run.rectangle];
                    ScenePixelBox joined = box.unionWith(joining);
                    if (joined.area() - box.area() - joining.area() <= SceneDamageJoinWaste) {
                        box = joined;
                        rectangles[run.rectangle] = {};
                        run.rectangle = match->rectangle;
                    }
                }
                for (int column = run.first; column <= run.last; ++column)
                    owner[start + column] = run.rectangle;
            }
            std::swap(above, here);
        }
        // Rectangles joined into others are dropped, and the cells told their new numbers.
        std::vector<int> renumbered(rectangles.size(), -1);
        std::size_t kept = 0;
        for (std::size_t i = 0; i < rectangles.size(); ++i) {
            if (rectangles[i].isEmpty())
                continue;
            renumbered[i] = static_cast<int>(kept);
            rectangles[kept++] = rectangles[i];
        }
        rectangles.resize(kept);
        for (auto& cell : owner)
            if (cell >= 0)
                cell = renumbered[cell];
    }

    // The parts of the rectangles that `box` reaches into, each once.
    void reached(const ScenePixelBox& box, std::vector<ScenePixelBox>& parts, std::vector<std::size_t>& stamps, std::size_t stamp) const
    {
        parts.clear();
        if (box.isEmpty() || rectangles.empty())
            return;
        const int firstRow = box.y0 / SceneDamageCell, lastRow = std::min(rows - 1, (box.y1 - 1) / SceneDamageCell);
        const int firstColumn = box.x0 / SceneDamageCell, lastColumn = std::min(columns - 1, (box.x1 - 1) / SceneDamageCell);
        for (int row = firstRow; row <= lastRow; ++row)
            for (int column = firstColumn; column <= lastColumn; ++column) {
                int id = owner[static_cast<std::size_t>(row) * columns + column];
                if (id < 0 || stamps[id] == stamp)
                    continue;
                stamps[id] = stamp;
                ScenePixelBox part = box.intersection(rectangles[id]);
                if (!part.isEmpty())
                    parts.push_back(part);
            }
    }
};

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
    void release()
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
    bool prepare(int w, int h, double scale)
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

// The frame pixels that layer pixels reach: those they cover, and one more on each side (the filter).
ScenePixelBox sceneSoftReach(const ScenePixelBox& layerPixels, int width, int height)
{
    if (layerPixels.isEmpty())
        return {};
    return ScenePixelBox { 2 * layerPixels.x0 - 1, 2 * layerPixels.y0 - 1, 2 * layerPixels.x1 + 1, 2 * layerPixels.y1 + 1 }.intersection(
        { 0, 0, width, height });
}

// The picture sprites drew from last, with what each of them would look up again otherwise: the
// pictures drawn from (it, then its half-size copies, as sprites drawn smaller ask for them), their
// visible pixels and bitmaps. Sprites drawn one after another mostly share a picture (an emitter's
// particles, the clouds of a bank), so this is worked out once for a run of them. Kept for one
// frame: the half-size copies it holds are asked for once in each, so unused ones can be let go of.
struct ScenePictureSource {
    struct Level {
        // The copy, kept while it is drawn from (none for the picture itself).
        std::shared_ptr<const Image> copy;
        const Image* drawn { nullptr };
        Rect visible;
        // The bitmap as the sprite compositor reads it; none until first painted.
        SpritePixels pixels;
    };
    const Image* image { nullptr };
    std::uint64_t serial { 0 };
    std::uint64_t frame { 0 };
    std::vector<Level> levels;
};

// A run of soft sprites composed at half the frame's resolution, kept between frames.
struct SceneSoftLayer {
    SceneTarget target;
    // What the layer holds, in layer pixels; none before it is first composed.
    std::shared_ptr<SceneFrameRecord> holds;
    // A list kept for the next frame's listing, which then needs no memory of its own.
    std::shared_ptr<SceneFrameRecord> spare;
    std::optional<double> composedAt;
    // Tells one composition from another in the frame's list.
    std::uint64_t serial { 0 };
    // The frame pixels the layer reaches, and which of the frame's damage cells it reaches into.
    ScenePixelBox bounds;
    int columns { 0 };
    std::vector<char> cells;
    // Holds the drawings of a node marked soft that move a visible step at most frames.
    bool fast { false };
};

// How often lately the drawings of a node marked soft moved or faded a visible step between two
// of its layer's compositions, bringing the next one forward.
struct SceneSoftMotion {
    const Node* node;
    double share { 0 };
    bool fast { false };
    std::uint64_t seen { 0 };
};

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
    ScenePictureSource source;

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
    SceneSoftMotion& softMotionOf(const Node* node)
    {
        for (auto& motion : softMotion)
            if (motion.node == node) {
                motion.seen = frameNumber;
                return motion;
            }
        return softMotion.emplace_back(SceneSoftMotion { node, 0, false, frameNumber });
    }
    std::vector<std::pair<std::size_t, std::size_t>> softRuns;
    std::uint64_t softSerial { 0 };

    void collect(const Node& node, const AffineTransform& toFrame, double alpha, double z, const Node* softNode)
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

    // Composes the soft layer of a run of entries, unless what it holds may stay for this frame.
    void composeSoftLayer(SceneRenderer& renderer, SceneFrameStatistics& statistics, SceneSoftLayer& layer, std::size_t first,
        std::size_t last, int width, int height, double scale, std::optional<double> now);
    // Lays the layer over the frame where this pass paints (listed at its place in the order).
    void drawSoftLayer(const SceneSoftLayer& layer);

    // Copies of pictures that have gone, or that no sprite drew from for a while, are let go of.
    void forgetUnusedHalfSizeCopies()
    {
        std::erase_if(halfSizeCopies, [this](auto& entry) {
            return entry.second.source.expired() || frameNumber - entry.second.lastUsed > HalfSizeCopiesUnusedFrames;
        });
    }

    // The copy, or none when it could not be made (the picture itself is drawn then).
    const std::shared_ptr<const Image>& halfSizeImage(const Image& image)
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
        return found->second.half;
    }

    // What sprites drawing `image` in this frame share (see `ScenePictureSource`).
    ScenePictureSource& pictureSource(const Image& image)
    {
        if (source.image != &image || source.serial != image.serial() || source.frame != frameNumber) {
            source.image = &image;
            source.serial = image.serial();
            source.frame = frameNumber;
            source.levels.clear();
            source.levels.push_back({ nullptr, &image, image.visiblePixelBounds(), {} });
        }
        return source;
    }

    // Whether the picture's copy at half the size of level `level` is known, or made now; false
    // when it could not be made.
    bool nextLevel(std::size_t level)
    {
        if (level + 1 < source.levels.size())
            return true;
        const auto& half = halfSizeImage(*source.levels[level].drawn);
        if (!half)
            return false;
        source.levels.push_back({ half, half.get(), half->visiblePixelBounds(), {} });
        return true;
    }

    // A level's bitmap as the compositor reads it, with the reach of its visible pixels.
    const SpritePixels& levelPixels(ScenePictureSource::Level& level)
    {
        if (!level.pixels.pixels) {
            cairo_surface_t* surface = cairo::surface(*level.drawn);
            cairo_surface_flush(surface);
            level.pixels = { reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(surface)), level.drawn->pixelWidth(),
                level.drawn->pixelHeight(), cairo_image_surface_get_stride(surface) / 4, level.drawn->visiblePixelReach() };
        }
        return level.pixels;
    }

    std::shared_ptr<const Image> tintedImage(const std::shared_ptr<const Image>& image, const Color& tint, double mix)
    {
        auto step = [](double v) { return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * 64)); };
        SceneTintKey key { image.get(), step(tint.red), step(tint.green), step(tint.blue), step(mix) };
        for (auto& copy : tintedCopies) {
            if (copy.key == key) {
                copy.lastUsed = frameNumber;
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
        cairo_set_source_rgba(cr, key.red / 64.0, key.green / 64.0, key.blue / 64.0, key.mix / 64.0);
        cairo_paint(cr);
        cairo_destroy(cr);
        auto tinted = cairo::adopt(surface, image->scale());
        if (tintedCopies.size() >= TintedCopiesKept) {
            auto oldest = std::ranges::min_element(tintedCopies, {}, &SceneTintedCopy::lastUsed);
            tintedCopies.erase(oldest);
        }
        tintedCopies.push_back({ key, image, tinted, frameNumber });
        return tinted;
    }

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
    std::uint32_t solidPixel(const Color& color)
    {
        for (const auto& [known, pixel] : solidPixels) {
            if (known == color)
                return pixel;
        }
        if (solidPixels.size() >= 8)
            solidPixels.erase(solidPixels.begin());
        return solidPixels.emplace_back(color, sceneSolidPixel(color)).second;
    }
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
    // painted. None when this pass paints none of it.
    SceneOperation* nextListed();
    std::span<const ScenePixelBox> partsToPaint(const SceneOperation&);
    void paintPicture(const ScenePicturePlacement&, double alpha, SpriteBlendMode, const Color& tint, double mix,
        std::span<const ScenePixelBox> boxes);
    void paintFill(const Rect& rect, const AffineTransform& toFrame, const Color& color, double alpha, SpriteBlendMode,
        std::span<const ScenePixelBox> boxes);
    std::optional<std::vector<Rect>> damageBetween(const SceneFrameRecord& before, const SceneFrameRecord& after);
    // Leaves a picture just listed where the frame before drew it, when it has barely moved since.
    void holdIfBarelyMoved(SceneOperation& op) const;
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

std::shared_ptr<const Image> SceneRenderer::render(const Scene& scene, Size size, double scale, SceneResolution resolution)
{
    auto& p = *m_private;
    int w = static_cast<int>(std::lround(size.width * scale));
    int h = static_cast<int>(std::lround(size.height * scale));
    m_statistics = {};
    ++p.frameNumber;
    p.forgetUnusedHalfSizeCopies();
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
    p.softRuns.clear();
    std::erase_if(p.softMotion, [&](const SceneSoftMotion& motion) { return p.frameNumber - motion.seen > SoftMotionForgottenFrames; });
    std::vector<bool> fastRuns;
    if (!blurred) {
        const Node* lastNode = nullptr;
        bool lastFast = false;
        auto fast = [&](const Node* node) {
            if (node != lastNode) {
                lastNode = node;
                lastFast = p.softMotionOf(node).fast;
            }
            return lastFast;
        };
        for (std::size_t i = 0; i < p.entries.size(); ++i) {
            if (!p.entries[i].soft)
                continue;
            const Node* node = p.entries[i].softNode;
            const bool alone = fast(node);
            std::size_t end = i;
            while (end < p.entries.size() && p.entries[end].soft
                && (p.entries[end].softNode == node || (!alone && !fast(p.entries[end].softNode))))
                ++end;
            p.softRuns.emplace_back(i, end);
            fastRuns.push_back(alone);
            i = end - 1;
        }
    }
    if (p.softLayers.size() > p.softRuns.size())
        p.softLayers.resize(p.softRuns.size());
    while (p.softLayers.size() < p.softRuns.size())
        p.softLayers.push_back(std::make_unique<SceneSoftLayer>());
    for (std::size_t run = 0; run < p.softRuns.size(); ++run)
        p.softLayers[run]->fast = fastRuns[run];
    SceneTarget* frameTarget = p.target;
    for (std::size_t run = 0; run < p.softRuns.size(); ++run)
        p.composeSoftLayer(*this, m_statistics, *p.softLayers[run], p.softRuns[run].first, p.softRuns[run].second, w, h, scale,
            scene.lastFrameTime());
    p.target = frameTarget;
    p.record = record;
    m_statistics.softLayers = p.softRuns.size();
    if (!p.softRuns.empty())
        m_statistics.softLayerScale = scale / 2;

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

const std::optional<std::vector<Rect>>& SceneRenderer::lastDamage() const
{
    return m_private->damage;
}

void SceneRenderer::holdMotionBelow(double points)
{
    m_private->requestedHold = std::max(0.0, points);
}

void SceneRenderer::Private::paintBackground(std::span<const ScenePixelBox> boxes, const Color& background)
{
    cairo_surface_flush(target->surface);
    sceneFillBoxes(target->surface, boxes, solidPixel(background));
    // Cairo takes a surface it made and never drew on for clear, and paints over it as onto
    // nothing: told it has changed, it lays what it paints over the background.
    cairo_surface_mark_dirty(target->surface);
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

std::optional<std::vector<Rect>> SceneRenderer::Private::damageBetween(const SceneFrameRecord& before, const SceneFrameRecord& after)
{
    sceneDifferences(before, after, differences);
    SceneDamageGrid merged;
    merged.build(differences, after.width, after.height);
    return sceneRectsOf(merged.rectangles);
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

void sceneClipTo(cairo_t* cr, std::span<const ScenePixelBox> boxes)
{
    for (const auto& box : boxes)
        cairo_rectangle(cr, box.x0, box.y0, box.x1 - box.x0, box.y1 - box.y0);
    cairo_clip(cr);
}

}

SceneOperation* SceneRenderer::Private::nextListed()
{
    if (pass != ScenePass::PaintingChanges)
        return &record->operations.emplace_back();
    // The same nodes draw the same drawings in the same order as when they were listed.
    return nextOperation < record->operations.size() ? &record->operations[nextOperation++] : nullptr;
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
    auto& source = p.pictureSource(image);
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
            if (!p.nextLevel(place.level))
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
            tintedCopy = tintedImage(place.drawn->shared_from_this(), tint, mix);
            cairo_surface_t* copy = cairo::surface(*tintedCopy);
            cairo_surface_flush(copy);
            // A tinted copy keeps the picture's alpha, and so its reach.
            picture = { reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(copy)), tintedCopy->pixelWidth(), tintedCopy->pixelHeight(),
                cairo_image_surface_get_stride(copy) / 4, place.drawn->visiblePixelReach() };
        } else {
            picture = levelPixels(source.levels[place.level]);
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
        tintedCopy = tintedImage(drawn->shared_from_this(), tint, mix);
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

}
