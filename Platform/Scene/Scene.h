#pragma once

#include "Platform/Graphics/Color.h"
#include "Platform/Scene/Node.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace plat {

class PhysicsWorld;
class SceneView;
class Touch;

/// The filter a scene applies to its whole frame: a Gaussian blur whose "inputRadius" (points) is
/// its one value.
class SceneFilter {
public:
    static SceneFilter gaussianBlur(double radius = 10) { SceneFilter f; f.setValue("inputRadius", radius); return f; }
    void setValue(const std::string& key, double value) { m_values[key] = value; }
    std::optional<double> value(const std::string& key) const
    {
        auto it = m_values.find(key);
        return it == m_values.end() ? std::nullopt : std::optional(it->second);
    }
    double radius() const { return value("inputRadius").value_or(0); }

private:
    std::map<std::string, double> m_values;
};

/// The root of a sprite tree, shown by a `SceneView`. Its coordinates run from the lower left
/// corner (0, 0) to `size`, y up, stretched over the view.
///
/// Each frame, in this order: `update(currentTime)`, the actions of the tree advance by the time
/// since the last frame, `didEvaluateActions()`; then the view draws. A paused view or scene runs
/// no frames, and the pause is not counted as elapsed time.
///
/// Main thread only.
class Scene : public Node {
public:
    static std::shared_ptr<Scene> create(Size size);
    ~Scene() override;

    const char* kindName() const override { return "Scene"; }

    Size size() const { return m_size; }
    void setSize(Size size) { m_size = size; }
    Rect frame() const override { return { Point {}, m_size }; }
    const Color& backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(Color color) { m_backgroundColor = color; }

    const std::optional<SceneFilter>& filter() const { return m_filter; }
    void setFilter(std::optional<SceneFilter> filter) { m_filter = std::move(filter); }
    /// Whether the filter applies.
    bool shouldEnableEffects() const { return m_shouldEnableEffects; }
    void setShouldEnableEffects(bool enable) { m_shouldEnableEffects = enable; }
    bool shouldCenterFilter() const { return m_shouldCenterFilter; }
    void setShouldCenterFilter(bool center) { m_shouldCenterFilter = center; }

    /// The scene's physics: gravity, joints, the contact delegate. Made on first use.
    PhysicsWorld& physicsWorld();

    /// The view showing the scene, if any.
    SceneView* view() const { return m_view; }

    /// Runs one frame at `currentTime` (the run-loop clock's media time): update, actions (and
    /// particles), `didEvaluateActions`, then physics when any body exists. The view calls it;
    /// tests may too.
    void runFrame(TimeInterval currentTime);
    /// Forget the last frame's time, so the next frame advances nothing (after a pause).
    void resetFrameTime() { m_lastFrameTime.reset(); }
    /// The time of the last frame run, none before the first (or after `resetFrameTime`).
    const std::optional<TimeInterval>& lastFrameTime() const { return m_lastFrameTime; }

    // Hooks for subclasses.
    virtual void update(TimeInterval currentTime) { (void)currentTime; }
    virtual void didEvaluateActions() { }
    virtual void didMoveToView(SceneView&) { }
    virtual void willMoveFromView(SceneView&) { }

protected:
    explicit Scene(Size size);

private:
    friend class SceneView;

    Size m_size;
    Color m_backgroundColor { 0.15, 0.15, 0.15, 1 };
    std::optional<SceneFilter> m_filter;
    bool m_shouldEnableEffects { false };
    bool m_shouldCenterFilter { true };
    std::optional<TimeInterval> m_lastFrameTime;
    SceneView* m_view { nullptr };
    std::unique_ptr<PhysicsWorld> m_physicsWorld;
};

}
