/*
 * Keeps a stack of open transactions whose top supplies the settings for layer changes. Getters
 * read the top or fall back to defaults, while setters open an implicit transaction if the stack
 * is empty and post its commit to the run loop. Closing a transaction pops its frame and seals its
 * completion group.
 */
#include "Platform/UI/Transaction.h"

#include "Platform/Foundation/RunLoop.h"
#include "Platform/UI/CompletionGroup.h"

#include <vector>

namespace plat {

namespace {

struct Frame {
    TimeInterval duration { 0.25 };
    std::optional<TimingFunction> timing;
    bool disableActions { false };
    bool isImplicit { false };
    std::shared_ptr<std::function<void()>> completion = std::make_shared<std::function<void()>>();
    std::shared_ptr<CompletionGroup> group;
};

std::vector<Frame>& stack()
{
    // Never destroyed: layers may change while the static objects are torn down at exit.
    static auto* frames = new std::vector<Frame>;
    return *frames;
}

Frame makeFrame(bool implicit)
{
    Frame frame;
    frame.isImplicit = implicit;
    if (!stack().empty()) {
        // Nested transactions inherit the settings around them.
        frame.duration = stack().back().duration;
        frame.timing = stack().back().timing;
        frame.disableActions = stack().back().disableActions;
    }
    // The group's callback shares the holder of the block, not the frame, which is moved about and
    // gone after commit. A block set later through setCompletionBlock is therefore still found.
    // Nested frames get their own block and group.
    auto completion = frame.completion;
    frame.group = CompletionGroup::create([completion](bool) {
        if (*completion)
            (*completion)();
    });
    return frame;
}

void finish(Frame& frame) { frame.group->seal(); }

void commitImplicitFrames()
{
    auto& frames = stack();
    while (!frames.empty() && frames.back().isImplicit) {
        // The frame leaves the stack before its group is sealed, so it is no longer the current
        // transaction by then.
        Frame frame = std::move(frames.back());
        frames.pop_back();
        finish(frame);
    }
}

// The reference points into the vector, so use it at once: a later begin() may move the frames.
Frame& current()
{
    auto& frames = stack();
    if (frames.empty()) {
        frames.push_back(makeFrame(true));
        RunLoop::main().post(commitImplicitFrames);
    }
    return frames.back();
}

}

void Transaction::begin() { stack().push_back(makeFrame(false)); }

void Transaction::commit()
{
    auto& frames = stack();
    // Implicit frames only open on an empty stack, so the top is the matching `begin` unless the
    // calls are unbalanced; an unmatched commit is ignored.
    if (frames.empty() || frames.back().isImplicit)
        return;
    Frame frame = std::move(frames.back());
    frames.pop_back();
    finish(frame);
}

TimeInterval Transaction::animationDuration() { return stack().empty() ? 0.25 : stack().back().duration; }
void Transaction::setAnimationDuration(TimeInterval duration) { current().duration = duration; }
std::optional<TimingFunction> Transaction::animationTimingFunction() { return stack().empty() ? std::nullopt : stack().back().timing; }
void Transaction::setAnimationTimingFunction(std::optional<TimingFunction> timing) { current().timing = timing; }
bool Transaction::disableActions() { return !stack().empty() && stack().back().disableActions; }
void Transaction::setDisableActions(bool disable) { current().disableActions = disable; }
void Transaction::setCompletionBlock(std::function<void()> block) { *current().completion = std::move(block); }

// Unlike the setters, asking for the group does not open an implicit transaction.
std::shared_ptr<CompletionGroup> Transaction::currentGroup()
{
    return stack().empty() ? nullptr : stack().back().group;
}

}
