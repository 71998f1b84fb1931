#pragma once

#include "Platform/Foundation/Date.h"
#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/Geometry.h"

#include <functional>
#include <limits>
#include <memory>
#include <vector>

namespace plat {

class Node;
class Texture;

/// What a node does over time: move, fade, scale, turn, tint, wait, or a tree of such steps run
/// one after another (`sequence`), together (`group`) or again and again (`repeat`). An action is
/// an immutable description: one action may run on many nodes at once, and each run keeps its own
/// progress. Values drawn at random (`waitForDuration` with a range) are drawn when a run reaches
/// the step.
///
/// Time: runs advance when their scene renders a frame, by the run-loop clock's elapsed time, so a
/// manual clock drives them exactly. Steps are linear in time. A duration of zero or less finishes
/// at once with the step's end value; an infinite duration never finishes and stays at the
/// step's start value (a stopped cloud), while the steps before it take effect. Absolute steps
/// (`moveTo`, `fadeAlphaTo`, `colorize`) start from what the node shows when the step begins;
/// relative ones (`moveBy`, `rotateBy`) add their change, so two at once add up.
///
/// The node under a run is held strongly by its scene, not by the action. Main thread only.
class Action {
public:
    enum class Kind {
        MoveTo,
        MoveBy,
        FadeAlphaTo,
        ScaleBy,
        ScaleTo,
        RotateBy,
        Colorize,
        Wait,
        Sequence,
        Group,
        Repeat,
        RepeatForever,
        RunBlock,
        RemoveFromParent,
        AnimateTextures,
        FollowPath,
    };
    static constexpr TimeInterval Infinite = std::numeric_limits<double>::infinity();

    static std::shared_ptr<const Action> moveTo(Point, TimeInterval duration);
    static std::shared_ptr<const Action> moveBy(Size delta, TimeInterval duration);
    static std::shared_ptr<const Action> fadeAlphaTo(double alpha, TimeInterval duration);
    /// Multiplies both scales by `factor` over the duration.
    static std::shared_ptr<const Action> scaleBy(double factor, TimeInterval duration);
    static std::shared_ptr<const Action> scaleXBy(double x, double y, TimeInterval duration);
    static std::shared_ptr<const Action> scaleTo(double scale, TimeInterval duration);
    static std::shared_ptr<const Action> rotateByAngle(double radians, TimeInterval duration);
    /// A sprite's colour and colour-blend factor animated to `color` and `blendFactor`.
    static std::shared_ptr<const Action> colorize(Color color, double blendFactor, TimeInterval duration);
    static std::shared_ptr<const Action> waitForDuration(TimeInterval duration);
    /// Waits a duration drawn evenly from `duration` ± `range`/2 (never below 0) each time a run
    /// reaches it.
    static std::shared_ptr<const Action> waitForDuration(TimeInterval duration, TimeInterval range);
    static std::shared_ptr<const Action> sequence(std::vector<std::shared_ptr<const Action>>);
    static std::shared_ptr<const Action> group(std::vector<std::shared_ptr<const Action>>);
    static std::shared_ptr<const Action> repeat(std::shared_ptr<const Action>, unsigned count);
    static std::shared_ptr<const Action> repeatForever(std::shared_ptr<const Action>);
    static std::shared_ptr<const Action> runBlock(std::function<void()>);
    static std::shared_ptr<const Action> removeFromParent();
    /// Shows the textures in turn, `timePerFrame` each; `resize` sizes the sprite to each texture,
    /// `restore` puts the texture back that the sprite showed before.
    static std::shared_ptr<const Action> animateWithTextures(std::vector<std::shared_ptr<Texture>>, TimeInterval timePerFrame,
        bool resize = false, bool restore = false);
    /// Moves along a polyline (points in the parent's coordinates, or added to the node's position
    /// at the step's start when `asOffset`), at even speed; `orientToPath` turns the node along it.
    static std::shared_ptr<const Action> followPath(std::vector<Point> path, bool asOffset, bool orientToPath, TimeInterval duration);
    /// The points of an arc, for `followPath` (angles in radians, anticlockwise with y up).
    static std::vector<Point> arcPath(Point center, double radius, double startAngle, double endAngle, bool clockwise);

    /// The action that undoes this one: relative steps turn back, sequences run backwards; an
    /// absolute step or a wait answers itself.
    std::shared_ptr<const Action> reversedAction() const;

    Kind kind() const { return m_kind; }
    /// The whole run's length: a sequence's sum, a group's longest, infinite for `repeatForever`.
    /// A wait with a range answers its middle duration.
    TimeInterval duration() const;
    const std::vector<std::shared_ptr<const Action>>& actions() const { return m_children; }
    /// MoveTo: the target; MoveBy: the change (x, y); ScaleBy: the factors (x, y); ScaleTo: the
    /// scale twice.
    Point point() const { return m_point; }
    /// FadeAlphaTo: the alpha; RotateBy: the angle; Colorize: the blend factor.
    double value() const { return m_value; }
    const Color& color() const { return m_color; }
    TimeInterval range() const { return m_range; }
    unsigned count() const { return m_count; }
    TimeInterval timePerFrame() const { return m_duration; }
    const std::vector<std::shared_ptr<Texture>>& textures() const { return m_textures; }
    const std::vector<Point>& path() const { return m_path; }
    bool isOffset() const { return m_flagA; }
    bool orientsToPath() const { return m_flagB; }
    const std::function<void()>& block() const { return m_block; }

private:
    friend struct ActionRunner;
    explicit Action(Kind kind) : m_kind(kind) { }

    // A run copies what its frames read of each step when it starts (see `ActionStep`); the rest
    // is read when a step starts, or by the rarer steps.
    Kind m_kind;
    unsigned m_count { 0 };
    TimeInterval m_duration { 0 };
    std::vector<std::shared_ptr<const Action>> m_children;
    double m_value { 0 };
    Point m_point;
    Color m_color;
    TimeInterval m_range { 0 };
    bool m_flagA { false };
    bool m_flagB { false };
    std::vector<std::shared_ptr<Texture>> m_textures;
    std::vector<Point> m_path;
    std::function<void()> m_block;
};

}
