#pragma once

#include "Platform/Foundation/Error.h"
#include "Platform/Graphics/Geometry.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

namespace plat {

class BackdropCompositor;
class Image;
class LayerRenderer;
class View;

/// Draws the main screen: every visible window in window order, at the device's scale, after a
/// layout pass. Keeps its renderer between frames, so an unchanged screen costs next to nothing.
///
/// A screen shown at fewer pixels (a window of points) may be drawn at the scale it is shown at:
/// over a backdrop that changes at every frame (the weather scene behind everything), whatever
/// lies over it is drawn at the device's scale and shrunk, the backdrop at the shown scale (see
/// `BackdropCompositor`). Without such a backdrop, frames are drawn at the device's scale.
class ScreenRenderer {
public:
    ScreenRenderer();
    ~ScreenRenderer();

    /// The pixels per point the frames are shown at, when fewer than the device's and its scale
    /// is a whole multiple of them; none (the default) draws every frame at the device's scale.
    /// Frames answered may then be of either scale.
    void setShownScale(std::optional<double> scale);

    std::shared_ptr<const Image> render();
    /// Whether the last frame rendered had animations running: the next will differ by itself.
    bool wasAnimating() const;
    /// When the last frame was drawn over the frame of serial `over` (`Image::serial`) only in
    /// parts: those parts, whole-pixel rectangles of the frame. None when it was drawn whole or
    /// over another frame.
    std::optional<std::vector<Rect>> redrawnOver(std::uint64_t over) const;
    /// Lets go of the last frame; the next `render` draws anew.
    void releaseLastFrame();
    /// Renders and writes a PNG (atomically); false with `error` filled on failure.
    bool writePNG(const std::filesystem::path& file, Error* error = nullptr);

    /// What a screen capture shows: every window of the main screen in window order, each
    /// placed by its position, transform and anchor point, as drawn now (no layout pass first),
    /// in an opaque image of the screen's bounds at its scale (black where no window draws).
    static std::shared_ptr<const Image> opaqueScreenshot();
    /// One view and its subviews as drawn now, an image of its bounds at the device's scale.
    static std::shared_ptr<const Image> snapshot(const View& view);

private:
    std::unique_ptr<LayerRenderer> m_renderer;
    std::unique_ptr<BackdropCompositor> m_compositor;
    std::optional<double> m_shownScale;
    // Whether the last frame was composed over a backdrop.
    bool m_composedOverBackdrop { false };
};

}
