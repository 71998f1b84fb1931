#pragma once

// Internal to the scene: the progress of one action running on one node.

#include "Platform/Scene/Action.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace plat {

// What few steps keep besides the common fields: a texture animation's saved look, a path's
// lengths. Out of line, so the state every frame walks stays small.
struct ActionStateExtra {
    std::shared_ptr<Texture> savedTexture;
    Size savedSize;
    std::vector<double> lengths;
};

struct ActionState {
    double elapsed { 0 };
    double duration { 0 };
    std::size_t index { 0 };
    std::uint64_t iteration { 0 };
    bool started { false };
    /// A group's step that has finished.
    bool finished { false };
    /// Whether the node is a sprite, found once when a tinting step starts.
    bool sprite { false };
    Point start;
    double startA { 0 };
    double startB { 0 };
    double lastFraction { 0 };
    Color startColor;
    /// The nested steps' states, side by side; a sequence or a repeat keeps one and resets it
    /// for each step or pass.
    std::vector<ActionState> children;
    std::unique_ptr<ActionStateExtra> extra;

    ActionStateExtra& extras()
    {
        if (!extra)
            extra = std::make_unique<ActionStateExtra>();
        return *extra;
    }
    /// Back to a new state's values, keeping the nested states' storage for the next pass.
    void reset()
    {
        for (auto& child : children)
            child.reset();
        auto kept = std::move(children);
        *this = ActionState {};
        children = std::move(kept);
    }
};

struct ActionRun {
    // What a frame reads first, the key and completion after.
    std::shared_ptr<const Action> action;
    bool removed { false };
    ActionState state;
    std::optional<std::string> key;
    std::function<void()> completion;
};

struct ActionRunner {
    /// Advances `action` by `elapsed` on `node`. Answers the time left over when the action
    /// finished within it (≥ 0), or a negative number while it runs on.
    static double advance(const Action& action, ActionState& state, Node& node, double elapsed);
};

}
