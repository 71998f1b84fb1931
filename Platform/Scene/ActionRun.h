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

/// How far one step of a run has got.
struct ActionState {
    double elapsed { 0 };
    double duration { 0 };
    /// A sequence: the place of its nested step under way among the run's steps (0 before the
    /// first). A repeat: the passes done.
    std::uint64_t index { 0 };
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
    std::unique_ptr<ActionStateExtra> extra;

    ActionStateExtra& extras()
    {
        if (!extra)
            extra = std::make_unique<ActionStateExtra>();
        return *extra;
    }
};

/// One step of a run: an action of the run's tree, with what a frame reads of it copied out and
/// its progress beside it. A run lays its tree out depth first in one block when it starts, a
/// step's nested steps right after it, so that a frame reads the block rather than following
/// pointers from one action to the next, each likely out of the cache.
struct ActionStep {
    Action::Kind kind;
    /// The place just past this step's nested steps.
    std::uint32_t end;
    unsigned count;
    TimeInterval duration;
    double value;
    Point point;
    Color color;
    /// The action itself, for what only the rarer steps read (kept alive by the run).
    const Action* action;
    ActionState state;
};

struct ActionRun {
    // What a frame reads first, the action, key and completion after.
    bool removed { false };
    std::vector<ActionStep> steps;
    std::shared_ptr<const Action> action;
    std::optional<std::string> key;
    std::function<void()> completion;
};

struct ActionRunner {
    /// `action`'s tree laid out as a run's steps, each at its start.
    static std::vector<ActionStep> layOut(const Action& action);
    /// Advances the step at `at` of `steps` (and its nested steps) by `elapsed` on `node`.
    /// Answers the time left over when the step finished within it (≥ 0), or a negative number
    /// while it runs on.
    static double advance(ActionStep* steps, std::uint32_t at, Node& node, double elapsed);
};

}
