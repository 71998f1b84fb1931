#pragma once

#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/Geometry.h"
#include "Platform/Scene/SpriteNode.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace plat {

class Image;
class Scene;

/// What one composed frame cost: for tests and benchmarks.
struct SceneFrameStatistics {
    std::size_t spritesDrawn { 0 };
    /// Sprites skipped because they lie outside the frame.
    std::size_t spritesCulled { 0 };
    std::size_t blurPasses { 0 };
    /// Bytes of the distinct texture bitmaps the frame drew from.
    std::size_t textureBytes { 0 };
    /// Pixels per point the frame was composed at: the screen's, or half of it for a blurred
    /// frame.
    double compositionScale { 0 };
    /// The soft layers laid over the frame (one for each run of soft sprites in drawing order),
    /// those of them composed again for this frame, and their pixels per point.
    std::size_t softLayers { 0 };
    std::size_t softLayersComposed { 0 };
    double softLayerScale { 0 };
    /// The layer pixels those compositions drew: all of a layer composed whole, or only the parts
    /// where what it holds changed.
    std::size_t softPixelsComposed { 0 };
    /// The rectangles drawn again over the frame the bitmap held, and their pixels; none for a
    /// frame drawn whole.
    std::size_t rectanglesRedrawn { 0 };
    std::size_t pixelsRedrawn { 0 };
    /// The frame's pixels (composed at `compositionScale`), whether drawn whole or in part.
    std::size_t framePixels { 0 };
    /// Of the pixels drawn again, those copied from the kept drawing of what lies beneath the soft
    /// layers' tops (see `SceneRenderer`) rather than filled and laid over again.
    std::size_t pixelsFromUnderlay { 0 };
};

/// How coarse a scene's frame may be composed.
enum class SceneResolution {
    /// At the scale asked, or at half of it for a blurred sky (see `SceneRenderer`).
    HalvedWhenSoft,
    /// At the scale asked: one already below the screen's (a window's of points) is as coarse
    /// as a halved frame of the screen's, and halving it again would show softer.
    AsAsked,
};

/// Composes a scene into one bitmap: every node with content, by summed z position (ties in tree
/// order), each texture's decoded bitmap drawn by transform with its alpha, tint and blend mode,
/// then the scene's blur once over the whole frame. Nothing is rasterised again per frame but the
/// frame itself (a tinted texture is a copy kept while it is drawn). The bitmap is kept between
/// frames.
///
/// Each frame is first listed: every picture and fill the nodes draw, with the pixels each may
/// touch and a fingerprint of everything that decides its colours. Compared with the list of the
/// frame a kept bitmap holds, it tells what changed; only those parts are drawn again, each with
/// everything that reaches into it, clipped to it. A pixel outside them is painted by the same
/// drawings in the same order as before. The sprite compositor's pixels, and cairo's upright
/// fills', don't depend on the clip; what else cairo paints may, by a step, so such a drawing
/// reaching into a part is painted whole, the part grown to hold it. The frame is the same, to the
/// byte, as one drawn whole.
///
/// A blurred frame is composed at half resolution and answered as an image of half the scale,
/// which the view draws enlarged: the same look, at a quarter of the work.
///
/// Soft sprites (those of a node marked `Node::isSoft`, laid over with the alpha blend) are not
/// painted into the frame itself: each run of them in drawing order is composed into a layer of its
/// own at half the frame's resolution, transparent where they leave it, and laid over the frame at
/// its place in that order, enlarged with bilinear filtering. What lies above a cloud stays above
/// it; particles, discs and text keep the frame's resolution. A soft sky covers the frame many
/// times over, which at half resolution is a quarter of the work. A layer is composed again once
/// a fifteenth of a second of the scene's time has passed since it was (or at once when its
/// sprites changed, moved a pixel of the layer or faded by a visible step: those sprites alone);
/// between those frames it is laid over as it was, as drifting clouds move less than half a pixel
/// in that time. A layer is composed again only where what it holds changed, as a frame is drawn
/// again in part; with `holdMotionBelow`, a sprite in it that moved less than that distance and
/// faded less than a visible step is left as the layer holds it, as in the frame. A scene that has
/// run no frame composes its layers whenever they change at all. The sprites of a node marked
/// soft whose drawings lately move or fade a visible step at most frames (a bank of fast clouds)
/// go into a layer of their own, composed at every frame while the others keep their rate.
/// Blurred frames draw soft sprites straight into the frame, which is as coarse already.
///
/// Particles over a soft sky change most of the frame at every frame while what lies beneath
/// them changes at the layers' rate. So the frame drawn up to the first drawing of its own
/// resolution that changed (or the first layer of fast sprites), when that lies past a soft layer
/// (its background, the layers and what lies still beneath them), is kept in a bitmap of its own, drawn again only where what it
/// holds changed, as the frame is; the parts of the frame drawn again are copied from it, and only
/// what lies above is painted over them. Where what lies beneath has lately changed over most of
/// what is drawn again at most frames, the copy would only add to the work, and the frame is drawn
/// as before. The frame is the same, to the byte, as one drawn whole.
///
/// Main thread only.
class SceneRenderer {
public:
    SceneRenderer();
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    /// Draws `scene` stretched over `size` points at `scale` pixels per point (or half of it; see
    /// above); answers the frame, whose size is `size`. A frame still held when the next is drawn
    /// stays as it is. None when the size has no pixels.
    std::shared_ptr<const Image> render(const Scene& scene, Size size, double scale, SceneResolution = SceneResolution::HalvedWhenSoft);
    const SceneFrameStatistics& lastFrame() const { return m_statistics; }
    /// The parts of the frame `render` last answered that may differ from the frame it answered
    /// before, as whole-pixel rectangles of that frame (its pixels, not points), few and
    /// disjoint or not; none (std::nullopt) when all of it may (the first frame, another size,
    /// scale or resolution, a blurred frame, a target that could not be drawn into again).
    /// An empty list: the frame is the same as the one before.
    const std::optional<std::vector<Rect>>& lastDamage() const;
    /// For the next `render` only: a picture that moved less than `points` (every corner of it,
    /// in the scene's points on the screen), whose alpha and tint changed by less than a step of
    /// the frame's 8-bit colours, since the frame answered last is left where that frame drew it,
    /// and costs nothing to draw. For frames shown one after another at the display's rate, where
    /// such a drawing moves less than a pixel of the screen: it is drawn again once it has moved
    /// one. Every drawing of the frame is then painted as listed, so the frame is whole and exact
    /// for the placements it holds.
    void holdMotionBelow(double points);
    /// Everything `render` would draw from: the nodes that show, in tree order, each with its
    /// placement, opacity, depth and content signature, and the scene's colour and blur. Equal
    /// signatures draw equal frames.
    static std::uint64_t frameSignature(const Scene& scene);

    // For nodes' drawContent: `toFrame` maps node coordinates (y up) to frame pixels.
    /// Draws `image` filling `rect` (node coordinates; the image upright with y up).
    void drawImage(const Image& image, const Rect& rect, const AffineTransform& toFrame, double alpha, SpriteBlendMode,
        std::optional<Color> tint = std::nullopt, double tintFactor = 0);
    void fillRect(const Rect& rect, const AffineTransform& toFrame, const Color& color, double alpha, SpriteBlendMode);
    /// Holds the place of a drawing that paints nothing in this frame, so that a node whose
    /// drawings come and go (an emitter's particles) keeps the others where they were in the
    /// frame's list: each is compared with its own drawing of the frame before, and only what
    /// came or went is drawn again.
    void drawNothing();

private:
    struct Private;
    std::unique_ptr<Private> m_private;
    SceneFrameStatistics m_statistics;
};

}
