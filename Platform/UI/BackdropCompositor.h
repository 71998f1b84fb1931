#pragma once

#include "Platform/Foundation/Forward.h"
#include "Platform/Graphics/Geometry.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace plat {

class Image;
class Layer;
class LayerRenderer;

/// Composes the frames of a screen shown at fewer pixels than its own (a window of points showing
/// a screen of scale 2) over a backdrop: one layer beneath everything that paints the whole screen
/// opaque and changes in parts at every frame (the weather scene behind the pages).
///
/// What lies over the backdrop is drawn by the layer renderer at the screen's scale and shrunk to
/// the shown scale as the window would shrink it; both are kept while it changes, the shrunk one
/// alone once it has held still a while (see `OverStillBeforeLettingGo`). The backdrop is asked
/// for its content at the shown scale. A frame lays the one over the other, pixel for pixel, only
/// where the backdrop changed: the backdrop draws a quarter of the pixels it would at the screen's
/// scale, and the screen's frame is never composed to be shrunk again.
///
/// The frames are the window's, at the shown scale: what lies over the backdrop looks as it did
/// (the same pixels where it is opaque); the backdrop shows its own pixels at the shown scale
/// where it showed the mean of the screen's. Main thread only.
class BackdropCompositor {
public:
    BackdropCompositor();
    ~BackdropCompositor();
    BackdropCompositor(const BackdropCompositor&) = delete;
    BackdropCompositor& operator=(const BackdropCompositor&) = delete;

    /// The layer of the trees that can be the backdrop of a screen of `size` points: one that
    /// changes in parts (`Layer::setNeedsDisplayInChangedParts`), hands its content as a bitmap
    /// that paints all of its bounds opaque, has no sublayers, border or corners, and lies exactly
    /// over the screen with nothing on its way up to its root that hides, fades, groups, masks,
    /// clips, turns, scales or animates it. None when no layer is such.
    static const Layer* findBackdrop(const std::vector<const Layer*>& roots, Size size);

    /// A frame of the trees at `shownScale`, which must divide `renderer`'s scale a whole number of
    /// times, over `backdrop` (as `findBackdrop` found it); none when the backdrop hands no content
    /// of the screen's size.
    std::shared_ptr<const Image> compose(LayerRenderer& renderer, const std::vector<const Layer*>& roots, const Layer& backdrop, double shownScale);

    /// The parts of the last frame composed over the frame of serial `redrawnOver` only there,
    /// as whole-pixel rectangles of it; none when it was composed whole.
    const std::optional<std::vector<Rect>>& redrawn() const { return m_redrawn; }
    std::uint64_t redrawnOver() const { return m_redrawnOver; }
    /// Lets go of the frames and of what lay over the backdrop; the next frame is composed whole.
    void releaseFrames();

    /// How long what lies over the backdrop holds still before the frame of it at the screen's
    /// scale is let go of (`LayerRenderer::releaseStillFrame`), its shrunk copy kept: a change in
    /// part of it is then drawn whole, at the screen's scale, once.
    static constexpr TimeInterval OverStillBeforeLettingGo = 1.0;

private:
    // What lies over the backdrop at the screen's scale (its serial), and shrunk to the shown one.
    std::uint64_t m_overSerial { 0 };
    std::shared_ptr<const Image> m_shrunkOver;
    // When it last changed (media time), and whether the renderer let go of its frame since.
    TimeInterval m_overChangedAt { 0 };
    bool m_overLetGo { false };
    // The backdrop content the last frame showed: the image handed, and the layer's version.
    std::uint64_t m_backdropSerial { 0 };
    std::uint64_t m_backdropVersion { 0 };
    const Layer* m_backdrop { nullptr };
    std::shared_ptr<const Image> m_lastFrame;
    std::optional<std::vector<Rect>> m_redrawn;
    std::uint64_t m_redrawnOver { 0 };
};

}
