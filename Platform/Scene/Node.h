#pragma once

#include "Platform/Foundation/Date.h"
#include "Platform/Graphics/Geometry.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

/// Folds `value` into the running signature `hash` (frame signatures; not for storage).
inline std::uint64_t sceneSignatureMix(std::uint64_t hash, std::uint64_t value)
{
    return (hash ^ (value + 0x9e3779b97f4a7c15ull + (hash << 6) + (hash >> 2))) * 1099511628211ull;
}
inline std::uint64_t sceneSignatureMix(std::uint64_t hash, double value)
{
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return sceneSignatureMix(hash, bits);
}

class Action;
class PhysicsBody;
class Scene;
class SceneRenderer;
class Touch;
struct ActionRun;

/// A touch as the scene sees it: where it is and was, in scene coordinates.
struct SceneTouch {
    Point location;
    Point previousLocation;
    std::shared_ptr<Touch> touch;
};

/// A node of a sprite scene: a place (position, scale, turn), a look (alpha, hidden, z position)
/// and children, plus the actions running on it.
///
/// Coordinates: y grows upwards. A node's position is in its parent's coordinates; its children
/// are placed in its own, scaled and turned by it. `zPosition` adds up down the tree: the scene
/// draws every node by that sum, ties in tree order (parents before children, siblings in order).
///
/// Ownership: a parent owns its children; the parent link is weak. Adding a node that has a
/// parent moves it. Actions run only while the node is in a presented scene and neither it nor an
/// ancestor is paused.
///
/// Main thread only.
class Node : public std::enable_shared_from_this<Node> {
public:
    static std::shared_ptr<Node> create();
    virtual ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    virtual const char* kindName() const { return "Node"; }

    // Tree.
    const std::vector<std::shared_ptr<Node>>& children() const { return m_children; }
    std::shared_ptr<Node> parent() const { return m_parent.lock(); }
    void addChild(std::shared_ptr<Node>);
    void insertChild(std::shared_ptr<Node>, std::size_t index);
    void removeFromParent();
    void removeAllChildren();
    const std::string& name() const { return m_name; }
    void setName(std::string name) { m_name = std::move(name); }
    /// The first child with the name (children only, in order).
    std::shared_ptr<Node> childNodeWithName(std::string_view name) const;
    /// The scene at the root of this node's tree, if the root is one.
    Scene* scene() const;
    bool isDescendantOf(const Node& ancestor) const;

    // Place and look.
    Point position() const { return m_position; }
    void setPosition(Point position) { m_position = position; }
    double zPosition() const { return m_zPosition; }
    void setZPosition(double z) { m_zPosition = z; }
    double alpha() const { return m_alpha; }
    void setAlpha(double alpha) { m_alpha = alpha; }
    double xScale() const { return m_xScale; }
    void setXScale(double scale) { m_xScale = scale; }
    double yScale() const { return m_yScale; }
    void setYScale(double scale) { m_yScale = scale; }
    void setScale(double scale) { m_xScale = m_yScale = scale; }
    /// Radians, anticlockwise.
    double zRotation() const { return m_zRotation; }
    void setZRotation(double radians) { m_zRotation = radians; }
    bool isHidden() const { return m_hidden; }
    void setHidden(bool hidden) { m_hidden = hidden; }
    /// Stops this node's actions and its descendants' where they are.
    bool isPaused() const { return m_paused; }
    void setPaused(bool paused) { m_paused = paused; }
    bool isUserInteractionEnabled() const { return m_userInteractionEnabled; }
    void setUserInteractionEnabled(bool enabled) { m_userInteractionEnabled = enabled; }
    /// Soft, translucent content (clouds, fog): this node's and its descendants' sprites laid over
    /// what is below them are composed into a layer at half the frame's resolution, drawn again at
    /// a slower rate, and laid over the frame enlarged with smooth filtering (see
    /// `SceneRenderer`). Soft sprites lose nothing to it that shows; sharp ones (particles, text)
    /// would.
    bool isSoft() const { return m_soft; }
    void setSoft(bool soft) { m_soft = soft; }

    /// Touches, in scene coordinates. The scene view hands a touch sequence to the topmost shown
    /// node with user interaction enabled whose frame holds the touch where it began (the scene
    /// itself when no node below it takes it and its own interaction is on); the node keeps the
    /// sequence to its end.
    virtual void touchesBegan(const std::vector<SceneTouch>&) { }
    virtual void touchesMoved(const std::vector<SceneTouch>&) { }
    virtual void touchesEnded(const std::vector<SceneTouch>&) { }

    /// This node's content in its parent's coordinates (a plain node has none: a zero rect at its
    /// position).
    virtual Rect frame() const;
    /// The frame together with every descendant's, in the parent's coordinates.
    Rect calculateAccumulatedFrame() const;
    /// Own coordinates → parent's: scale, then turn, then move.
    AffineTransform transformToParent() const;
    /// A point of `node`'s coordinates in this node's; both in one tree.
    Point convertPointFromNode(Point, const Node& node) const;
    Point convertPointToNode(Point, const Node& node) const;

    /// The node's body in its scene's physics world, if any. A body moves to the node it is set
    /// on last.
    const std::shared_ptr<PhysicsBody>& physicsBody() const { return m_physicsBody; }
    void setPhysicsBody(std::shared_ptr<PhysicsBody>);

    // Actions.
    /// Runs `action` on this node; a run under the same key replaces the old one (which stops
    /// where it is). `completion` runs once when the action finishes (never for a removed run).
    void runAction(std::shared_ptr<const Action> action, std::optional<std::string> key = std::nullopt,
        std::function<void()> completion = {});
    std::shared_ptr<const Action> actionForKey(std::string_view key) const;
    void removeActionForKey(std::string_view key);
    void removeAllActions();
    bool hasActions() const;

    /// Advances the actions of this node and its descendants by `elapsed` seconds (a frame's
    /// step). For the scene; skips paused subtrees.
    void advanceActions(TimeInterval elapsed);
    /// What a node animates by itself besides its actions (an emitter's particles), advanced with
    /// them.
    virtual void advanceContent(TimeInterval elapsed) { (void)elapsed; }

    /// Draws this node's own content (not its children) with `toFrame` mapping its coordinates to
    /// the frame's pixels and `alpha` the product of the alphas down the tree. Nodes that show
    /// something override it.
    virtual void drawContent(SceneRenderer&, const AffineTransform& toFrame, double alpha) const;
    /// Whether `drawContent` draws anything (containers are skipped).
    virtual bool hasContent() const { return false; }
    /// The rectangle `drawContent` paints, in this node's coordinates (empty for none).
    virtual Rect contentRect() const { return {}; }
    /// A value that changes whenever `drawContent` would paint differently, its placement and
    /// opacity aside: a frame in which every node keeps its signature and placement looks the
    /// same as the last, and is not drawn again.
    virtual std::uint64_t contentSignature() const { return 0; }

protected:
    Node();
    /// Called when this node joins or leaves a parent.
    virtual void didMoveToParent() { }

private:
    struct ChildWalk;

    void attach(std::shared_ptr<Node> child, std::size_t index);
    void advanceTree(TimeInterval elapsed);
    void advanceRuns(TimeInterval elapsed);
    /// Asks the cache for one stage of what `advanceTree` reads of `node` (0: the node, 1: its
    /// list of runs, 2: the runs, 3: their first steps, 4: the steps under way), each stage
    /// reading what the one before asked for.
    template<int Stage>
    static void prefetchWalk(const Node& node);
    /// Before `m_children` changes: the walks over it under way keep the list as it was.
    void childrenWillChange();
    void dropRemovedRuns();

    // What a frame's walk reads of every node comes first, in two cache lines: whether it is
    // paused, its parent, its children and runs, and what its actions set.
    /// `m_parent` as a plain pointer, null whenever `m_parent` is: which node a child belongs to,
    /// asked once a frame for every node, without touching the parent's count.
    Node* m_parentNode { nullptr };
    bool m_paused { false };
    bool m_hidden { false };
    bool m_userInteractionEnabled { false };
    bool m_soft { false };
    bool m_runsMarkedRemoved { false };
    unsigned m_runWalks { 0 };
    std::vector<std::shared_ptr<Node>> m_children;
    /// The runs in order. While a frame walks them (`m_runWalks`), removed runs are only marked
    /// and stay in place until the walk ends, so the walk needs no copy of the list.
    std::vector<std::shared_ptr<ActionRun>> m_runs;
    Point m_position;
    double m_alpha { 1 };
    double m_xScale { 1 };
    double m_yScale { 1 };
    double m_zRotation { 0 };
    double m_zPosition { 0 };
    /// The walks over `m_children` under way on this node, innermost first.
    ChildWalk* m_childWalk { nullptr };
    std::weak_ptr<Node> m_parent;
    std::shared_ptr<PhysicsBody> m_physicsBody;
    std::string m_name;
};

}
