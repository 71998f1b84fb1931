#pragma once

// Internal to the scene: the progress of one action running on one node.

#include "Platform/Scene/Action.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace plat {

struct ActionState {
    bool started { false };
    double elapsed { 0 };
    double duration { 0 };
    std::size_t index { 0 };
    std::uint64_t iteration { 0 };
    std::vector<std::unique_ptr<ActionState>> children;
    std::vector<bool> finished;
    Point start;
    double startA { 0 };
    double startB { 0 };
    Color startColor;
    double lastFraction { 0 };
    std::shared_ptr<Texture> savedTexture;
    Size savedSize;
    std::vector<double> lengths;
};

struct ActionRun {
    std::shared_ptr<const Action> action;
    std::optional<std::string> key;
    std::function<void()> completion;
    ActionState state;
    bool removed { false };
};

struct ActionRunner {
    /// Advances `action` by `elapsed` on `node`. Answers the time left over when the action
    /// finished within it (≥ 0), or a negative number while it runs on.
    static double advance(const Action& action, ActionState& state, Node& node, double elapsed);
};

}
