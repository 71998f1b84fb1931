#include "Platform/Scene/Node.h"

#include "Platform/Foundation/Assert.h"
#include "Platform/Scene/ActionRun.h"
#include "Platform/Scene/PhysicsBody.h"
#include "Platform/Scene/Scene.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace plat {

std::shared_ptr<Node> Node::create()
{
    return std::shared_ptr<Node>(new Node());
}

Node::Node() = default;

// A walk over a node's children under way: the children a frame advances are those the node had
// when the walk began. Until the list changes the walk reads it in place; the first change during
// the walk copies it here first, and the walk goes on over the copy, which also keeps a child a
// step removes alive until the walk is done with it.
struct Node::ChildWalk {
    ChildWalk* outer;
    std::vector<std::shared_ptr<Node>> children;
    bool copied { false };
};

Node::~Node()
{
    for (auto& child : m_children)
        if (child->m_parentNode == this)
            child->m_parentNode = nullptr;
    if (m_physicsBody && m_physicsBody->m_node == this)
        m_physicsBody->m_node = nullptr;
}

void Node::setPhysicsBody(std::shared_ptr<PhysicsBody> body)
{
    if (body == m_physicsBody)
        return;
    if (m_physicsBody)
        m_physicsBody->m_node = nullptr;
    if (body && body->m_node && body->m_node != this)
        body->m_node->m_physicsBody.reset();
    m_physicsBody = std::move(body);
    if (m_physicsBody)
        m_physicsBody->m_node = this;
}

void Node::addChild(std::shared_ptr<Node> child)
{
    attach(std::move(child), m_children.size());
}

void Node::insertChild(std::shared_ptr<Node> child, std::size_t index)
{
    attach(std::move(child), index);
}

void Node::attach(std::shared_ptr<Node> child, std::size_t index)
{
    if (!child || child.get() == this || isDescendantOf(*child))
        return;
    if (auto old = child->parent()) {
        if (old.get() == this) {
            auto at = std::ranges::find(m_children, child) - m_children.begin();
            if (static_cast<std::size_t>(at) < index)
                --index;
        }
        old->childrenWillChange();
        std::erase(old->m_children, child);
    }
    index = std::min(index, m_children.size());
    child->m_parent = weak_from_this();
    child->m_parentNode = this;
    childrenWillChange();
    m_children.insert(m_children.begin() + static_cast<std::ptrdiff_t>(index), child);
    child->didMoveToParent();
}

void Node::removeFromParent()
{
    auto parent = m_parent.lock();
    if (!parent)
        return;
    auto protector = shared_from_this();
    m_parent.reset();
    m_parentNode = nullptr;
    parent->childrenWillChange();
    std::erase(parent->m_children, protector);
    didMoveToParent();
}

void Node::removeAllChildren()
{
    childrenWillChange();
    auto children = std::move(m_children);
    m_children.clear();
    for (auto& child : children) {
        child->m_parent.reset();
        child->m_parentNode = nullptr;
        child->didMoveToParent();
    }
}

std::shared_ptr<Node> Node::childNodeWithName(std::string_view name) const
{
    for (auto& child : m_children)
        if (child->m_name == name)
            return child;
    return nullptr;
}

Scene* Node::scene() const
{
    const Node* node = this;
    while (auto parent = node->m_parent.lock())
        node = parent.get();
    return dynamic_cast<Scene*>(const_cast<Node*>(node));
}

bool Node::isDescendantOf(const Node& ancestor) const
{
    for (auto node = m_parent.lock(); node; node = node->m_parent.lock())
        if (node.get() == &ancestor)
            return true;
    return false;
}

AffineTransform Node::transformToParent() const
{
    double c = std::cos(m_zRotation), s = std::sin(m_zRotation);
    // Scale, then turn, then move: x' = R·S·x + p.
    return { c * m_xScale, s * m_xScale, -s * m_yScale, c * m_yScale, m_position.x, m_position.y };
}

Rect Node::frame() const
{
    return { m_position, Size {} };
}

Rect Node::calculateAccumulatedFrame() const
{
    Rect result = frame();
    AffineTransform toParent = transformToParent();
    for (auto& child : m_children) {
        Rect childFrame = child->calculateAccumulatedFrame();
        if (childFrame.isNull())
            continue;
        result = result.unionWith(toParent.apply(childFrame));
    }
    return result;
}

namespace {

// Node coordinates → the root's.
AffineTransform sceneNodeToRoot(const Node& node)
{
    AffineTransform transform = node.transformToParent();
    for (auto parent = node.parent(); parent; parent = parent->parent())
        transform = transform.concat(parent->transformToParent());
    return transform;
}

}

Point Node::convertPointFromNode(Point point, const Node& node) const
{
    // The root's own transform appears on both sides and cancels.
    return sceneNodeToRoot(*this).inverted().apply(sceneNodeToRoot(node).apply(point));
}

Point Node::convertPointToNode(Point point, const Node& node) const
{
    return node.convertPointFromNode(point, *this);
}

void Node::runAction(std::shared_ptr<const Action> action, std::optional<std::string> key, std::function<void()> completion)
{
    if (!action)
        return;
    if (key)
        removeActionForKey(*key);
    auto run = std::make_shared<ActionRun>();
    run->action = std::move(action);
    run->steps = ActionRunner::layOut(*run->action);
    run->key = std::move(key);
    run->completion = std::move(completion);
    m_runs.push_back(std::move(run));
}

std::shared_ptr<const Action> Node::actionForKey(std::string_view key) const
{
    for (auto& run : m_runs)
        if (!run->removed && run->key && *run->key == key)
            return run->action;
    return nullptr;
}

bool Node::hasActions() const
{
    return std::ranges::any_of(m_runs, [](const std::shared_ptr<ActionRun>& run) { return !run->removed; });
}

void Node::removeActionForKey(std::string_view key)
{
    for (auto& run : m_runs) {
        if (!run->removed && run->key && *run->key == key) {
            run->removed = true;
            m_runsMarkedRemoved = true;
        }
    }
    dropRemovedRuns();
}

void Node::removeAllActions()
{
    for (auto& run : m_runs)
        run->removed = true;
    m_runsMarkedRemoved = !m_runs.empty();
    dropRemovedRuns();
}

void Node::dropRemovedRuns()
{
    if (m_runWalks > 0 || !m_runsMarkedRemoved)
        return;
    m_runsMarkedRemoved = false;
    std::erase_if(m_runs, [](const std::shared_ptr<ActionRun>& run) { return run->removed; });
}

void Node::childrenWillChange()
{
    for (ChildWalk* walk = m_childWalk; walk; walk = walk->outer) {
        if (!walk->copied) {
            walk->children = m_children;
            walk->copied = true;
        }
    }
}

void Node::advanceActions(TimeInterval elapsed)
{
    if (m_paused)
        return;
    // Below here each node is held by its parent's list, or by the copy a walk over that list
    // makes before the list changes; this node, where the walk starts, by the walk itself.
    auto protector = shared_from_this();
    advanceTree(elapsed);
}

void Node::advanceRuns(TimeInterval elapsed)
{
    // A step may add or remove runs (its own included). The runs walked are those there were at
    // the start: removals during the walk only mark the run (it stays in place, alive, and is
    // skipped), additions go after them, and the removed ones are dropped when the walk ends.
    struct Walking {
        Node& node;
        explicit Walking(Node& node) : node(node) { ++node.m_runWalks; }
        ~Walking()
        {
            --node.m_runWalks;
            node.dropRemovedRuns();
        }
    } walking(*this);
    const std::size_t count = m_runs.size();
    for (std::size_t i = 0; i < count; ++i) {
        ActionRun& run = *m_runs[i];
        if (run.removed)
            continue;
        double left = ActionRunner::advance(run.steps.data(), 0, *this, elapsed);
        if (left >= 0 && !run.removed) {
            run.removed = true;
            m_runsMarkedRemoved = true;
            if (run.completion)
                run.completion();
        }
    }
}

namespace {

template<int Write>
void scenePrefetch(const void* memory, std::size_t bytes)
{
    const char* bytesAt = static_cast<const char*>(memory);
    for (std::size_t offset = 0; offset < bytes; offset += 64)
        __builtin_prefetch(bytesAt + offset, Write);
    // A function that only prefetches counts for the optimizer as one without effect, and the
    // calls to it, once inlined, are dropped whole; this empty statement is an effect it keeps.
    asm volatile("" : : "r"(bytesAt));
}

}

template<int Stage>
void Node::prefetchWalk(const Node& node)
{
    constexpr std::size_t RunsAhead = 2;
    if constexpr (Stage == 0) {
        // A node's fields the walk reads and writes: up to its place and look (a sprite's tint
        // lies beyond, but is only written, which does not wait).
        const auto nodeBytes = static_cast<std::size_t>(reinterpret_cast<const char*>(&node.m_zPosition + 1) - reinterpret_cast<const char*>(&node));
        scenePrefetch<1>(&node, nodeBytes);
    } else if constexpr (Stage == 1) {
        if (!node.m_runs.empty())
            scenePrefetch<0>(node.m_runs.data(), std::min(node.m_runs.size(), RunsAhead) * sizeof(node.m_runs[0]));
    } else if constexpr (Stage == 2) {
        for (std::size_t i = 0; i < std::min(node.m_runs.size(), RunsAhead); ++i)
            scenePrefetch<0>(node.m_runs[i].get(), sizeof(ActionRun));
    } else if constexpr (Stage == 3) {
        for (std::size_t i = 0; i < std::min(node.m_runs.size(), RunsAhead); ++i)
            if (!node.m_runs[i]->steps.empty())
                scenePrefetch<1>(node.m_runs[i]->steps.data(), sizeof(ActionStep));
    } else {
        // A run's steps from the one its root sequence is at (a cloud's first leg, done with, is
        // skipped), as far as a cloud's tree reaches.
        constexpr std::size_t StepsBytes = 2048;
        for (std::size_t i = 0; i < std::min(node.m_runs.size(), RunsAhead); ++i) {
            const auto& steps = node.m_runs[i]->steps;
            if (steps.empty())
                continue;
            const ActionStep& root = steps.front();
            const std::size_t from = root.kind == Action::Kind::Sequence && root.state.index < steps.size() ? root.state.index : 0;
            scenePrefetch<1>(steps.data() + from, std::min((steps.size() - from) * sizeof(ActionStep), StepsBytes));
        }
    }
}

void Node::advanceTree(TimeInterval elapsed)
{
    if (m_paused)
        return;
    if (!m_runs.empty())
        advanceRuns(elapsed);
    advanceContent(elapsed);
    if (m_children.empty())
        return;
    struct Walking {
        Node& node;
        ChildWalk walk;
        explicit Walking(Node& node) : node(node), walk { node.m_childWalk, {} } { node.m_childWalk = &walk; }
        ~Walking() { node.m_childWalk = walk.outer; }
    } walking(*this);
    const ChildWalk& walk = walking.walk;
    const auto count = static_cast<std::ptrdiff_t>(m_children.size());
    // Between two frames the renderer streams far more than the caches hold through them, so
    // what the walk reads of each child is mostly in memory, and each read leads to the next
    // (the node, its runs, a run, its steps). Asked for a few siblings ahead, one stage of that
    // chain a few siblings after the stage before, the loads of many children overlap instead of
    // waiting one after another.
    constexpr std::ptrdiff_t Spacing = 3;
    for (std::ptrdiff_t i = -5 * Spacing; i < count; ++i) {
        const auto& children = walk.copied ? walk.children : m_children;
        auto sibling = [&](std::ptrdiff_t ahead) { return ahead >= 0 && ahead < count ? children[static_cast<std::size_t>(ahead)].get() : nullptr; };
        if (auto* ahead = sibling(i + 5 * Spacing))
            prefetchWalk<0>(*ahead);
        if (auto* ahead = sibling(i + 4 * Spacing))
            prefetchWalk<1>(*ahead);
        if (auto* ahead = sibling(i + 3 * Spacing))
            prefetchWalk<2>(*ahead);
        if (auto* ahead = sibling(i + 2 * Spacing))
            prefetchWalk<3>(*ahead);
        if (auto* ahead = sibling(i + Spacing))
            prefetchWalk<4>(*ahead);
        if (i < 0)
            continue;
        Node& child = *children[static_cast<std::size_t>(i)];
        if (child.m_parentNode == this)
            child.advanceTree(elapsed);
    }
}

void Node::drawContent(SceneRenderer&, const AffineTransform&, double) const
{
}

}
