#pragma once

#include "Platform/Graphics/Geometry.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace plat {

class GraphicsContext;
class Image;
class Layer;

/// Draws layer trees with cairo, as they look now (presentation values at the clock's media time).
///
/// Each layer's own content (background, contents image, shape, gradient, text, a view's drawing)
/// is drawn once into a bitmap kept with the layer, and redrawn only when it changes; a frame
/// composites those bitmaps with each layer's transform, opacity, clipping, mask and shadow. A
/// layer whose only content is a background colour keeps no bitmap: it is filled in place. When
/// all that changed since the last frame is content of layers marked as changed in parts (a
/// scene's twinkling stars), the last frame's bitmap is drawn again only there, through a clip. A
/// renderer keeps only the bitmaps its last frame drew with, directly or inside a group it drew (a
/// group keeps what it was made of, but not its mask, which serves only to make it, nor, for a page
/// held still behind a fade, its parts of a quarter MiB and more, cheap to draw again): what lies
/// outside the frame (a page beside the one in view), is hidden or left the tree gets no bitmap or
/// loses it, and is drawn again from its layer when it shows. A renderer also keeps its last frame
/// and answers it again when nothing in any tree changed and nothing animates. Main thread only.
class LayerRenderer {
public:
    /// Frames of `size` points at `scale` pixels per point.
    explicit LayerRenderer(Size size, double scale = 2);
    ~LayerRenderer();

    Size size() const { return m_size; }
    double scale() const { return m_scale; }

    /// A frame of the tree: the root is placed by its own position and transform, as a window
    /// is on the screen.
    std::shared_ptr<const Image> render(const Layer& root);
    /// A frame of several trees drawn in order (the screen's windows, lowest first).
    std::shared_ptr<const Image> render(const std::vector<const Layer*>& roots);
    /// A frame of what lies over `backdrop` in the trees: the layers painted after it, over clear
    /// pixels, with the backdrop and all that is painted before it left out. The caller vouches
    /// that the backdrop hides all that: it paints the whole frame opaque, and nothing on its way
    /// up to its root groups, masks, fades, clips or turns it (`BackdropCompositor::findBackdrop`).
    /// A change of the backdrop's content is no change of this frame.
    std::shared_ptr<const Image> renderOver(const std::vector<const Layer*>& roots, const Layer& backdrop);

    /// What the last `render` did, for benchmarks and tests.
    struct Stats {
        int layersComposited { 0 };
        /// Content bitmaps drawn (and kept for the frames after).
        int contentsDrawn { 0 };
        /// Layer shadows blurred: a layer whose shadow is kept with its group's bitmap (a text's
        /// halo) costs one until it, its shadow or its size changes.
        int shadowsDrawn { 0 };
        /// Layers whose only content is a background colour, filled straight into the frame:
        /// they keep no bitmap, as the fill costs less than composing one.
        int backgroundsFilled { 0 };
        /// Layers whose own content and lower sublayers were left undrawn, as a sublayer above
        /// them paints all that shows opaque.
        int layersCovered { 0 };
        /// Kept bitmaps let go of after the frame, as the frame did not draw them.
        int bitmapsReleased { 0 };
        bool reusedFrame { false };
        /// The parts of the frame drawn again over the last frame, as whole-pixel rectangles of
        /// it; none when the frame was drawn whole. Empty when the last frame was answered again.
        std::optional<std::vector<Rect>> redrawn;
        /// With `redrawn`: the serial of the frame it was drawn over.
        std::uint64_t redrawnOver { 0 };
        /// Something in the trees animates: the next frame will differ without any change.
        bool animating { false };
    };
    const Stats& lastStats() const { return m_stats; }
    /// The bytes of the bitmaps this renderer keeps for its next frames (layer contents, groups,
    /// and the bitmaps of content handed to it), its own frames left out.
    std::size_t keptBytes() const;
    /// Lets go of the last frame (a still screen shows it already); the next `render` draws anew.
    void releaseLastFrame()
    {
        m_lastFrame.reset();
        m_spareFrame.reset();
        m_stillSerial = 0;
    }
    /// After `renderOver`: lets go of the last frame and of the bitmaps kept to draw it, but
    /// remembers what it showed. While nothing it drew changes, `renderOver` answers none, with
    /// `lastStats().reusedFrame` set and `redrawnOver` the serial of the frame let go of (its
    /// caller keeps what it made of it); the first change draws a whole frame anew. A frame
    /// shown unchanged for long costs no bitmap at the screen's scale.
    void releaseStillFrame();

    /// Draws `layer` and its sublayers into `context` in the layer's own coordinates (its bounds
    /// origin at the context's origin), as the phone's render-in-context does.
    static void renderInContext(const Layer& layer, GraphicsContext& context);
    /// The layer and its sublayers as an image of its bounds.
    static std::shared_ptr<const Image> snapshot(const Layer& layer, double scale = 2);

private:
    std::shared_ptr<const Image> draw(const std::vector<const Layer*>& roots, const Layer* backdrop);
    void releaseUndrawn(std::uint64_t frame);

    Size m_size;
    double m_scale;
    std::uint64_t m_serial;
    std::uint64_t m_frames { 0 };
    std::shared_ptr<const Image> m_lastFrame;
    // The frame before the last, whose bitmap the next frame is drawn into once nothing else holds it.
    std::shared_ptr<const Image> m_spareFrame;
    std::uint64_t m_lastGeneration { 0 };
    std::uint64_t m_lastComposition { 0 };
    // Of the layers changed in parts, the serial of the content image the last frame showed:
    // their damage is asked relative to it.
    std::vector<std::pair<std::weak_ptr<const Layer>, std::uint64_t>> m_shownContent;
    std::vector<const Layer*> m_lastRoots;
    const Layer* m_lastBackdrop { nullptr };
    // The serial and pixel size of the last frame when it was let go of by `releaseStillFrame`.
    std::uint64_t m_stillSerial { 0 };
    Size m_stillPixels;
    Stats m_stats;
};

}
