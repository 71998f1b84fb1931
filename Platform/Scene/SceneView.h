#pragma once

#include "Platform/UI/View.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace plat {

class DisplayLink;
class Scene;
class SceneRenderer;
struct SceneFrameStatistics;
enum class SceneResolution;

/// A view that shows a scene: one layer, into which the scene is composed as one bitmap when the
/// view is drawn. Frames run on the display link, one in every `frameInterval` refreshes of 60 a
/// second (2 → 30 frames a second, 4 → 15); each frame runs the scene's update and actions and
/// asks for a redraw when it changed what the scene shows (a still scene costs no drawing).
/// Drawing happens only when the screen is drawn (headless runs: at screenshots), so a frame
/// without drawing costs only the actions.
///
/// Touches reach the scene's nodes in scene coordinates (y up): each touch sequence goes to the
/// topmost node that takes touches under its first point, or to the scene when its own user
/// interaction is enabled (`Node::touchesBegan`).
/// Main thread only.
class SceneView : public View {
public:
    static std::shared_ptr<SceneView> create(const Rect& frame = {});
    explicit SceneView(const Rect& frame);
    ~SceneView() override;

    void presentScene(std::shared_ptr<Scene> scene);
    const std::shared_ptr<Scene>& scene() const { return m_scene; }

    bool isPaused() const { return m_paused; }
    void setPaused(bool paused);
    int frameInterval() const { return m_frameInterval; }
    /// At least 1.
    void setFrameInterval(int interval);
    /// The order of equal z positions is free; ours is always tree order.
    bool ignoresSiblingOrder() const { return m_ignoresSiblingOrder; }
    void setIgnoresSiblingOrder(bool ignores) { m_ignoresSiblingOrder = ignores; }

    /// Frames the scene has run here.
    std::uint64_t framesRun() const { return m_framesRun; }
    /// Of those, the frames that changed what the scene shows: only they ask for a redraw.
    std::uint64_t framesChanged() const { return m_framesChanged; }
    /// The cost of the last drawn frame.
    const SceneFrameStatistics& lastFrameStatistics() const;

    /// Scene coordinates of a point in this view's coordinates, and back.
    Point convertPointToScene(Point) const;
    Point convertPointFromScene(Point) const;

    void drawRect(const Rect& rect, GraphicsContext& context) override;
    /// The frame as composed at `scale` (at the screen's, or at half of it for a blurred sky,
    /// drawn enlarged; never coarser than `scale` when it is below the screen's, as a window of
    /// points asks; soft sprites at half of the frame's resolution within it), shown as it stands
    /// with no copy.
    std::shared_ptr<const Image> contentImage(double scale) override;
    /// Where the scene's last frame differs from the one before: the parts its renderer drew again.
    std::optional<std::vector<Rect>> contentDamage(std::uint64_t previous) const override;
    /// A scene paints its background colour under everything: opaque when that colour is.
    bool drawsOpaqueContent() const override;
    void touchesBegan(const std::vector<std::shared_ptr<Touch>>&) override;
    void touchesMoved(const std::vector<std::shared_ptr<Touch>>&) override;
    void touchesEnded(const std::vector<std::shared_ptr<Touch>>&) override;
    void touchesCancelled(const std::vector<std::shared_ptr<Touch>>&) override;

private:
    void refresh();
    void updateLink();
    std::shared_ptr<const Image> composeFrame(double scale, SceneResolution);

    std::shared_ptr<Scene> m_scene;
    std::weak_ptr<Node> m_touchTarget;
    std::shared_ptr<DisplayLink> m_link;
    std::unique_ptr<SceneRenderer> m_renderer;
    std::uint64_t m_framesRun { 0 };
    std::uint64_t m_framesChanged { 0 };
    std::optional<std::uint64_t> m_shownSignature;
    // The scene frame the last composed frame showed.
    std::optional<std::uint64_t> m_composedAtFrame;
    // The serials of the last frame answered and of the one before it, with the last's scale.
    std::uint64_t m_handedSerial { 0 };
    std::uint64_t m_handedBeforeSerial { 0 };
    double m_handedScale { 0 };
    int m_frameInterval { 1 };
    bool m_paused { false };
    bool m_ignoresSiblingOrder { false };
};

}
