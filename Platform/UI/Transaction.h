#pragma once

#include "Platform/Foundation/Date.h"
#include "Platform/UI/TimingFunction.h"

#include <functional>
#include <memory>
#include <optional>

namespace plat {

class CompletionGroup;

/// Groups layer changes: the duration and timing of their implicit animations, whether changes
/// animate at all (`setDisableActions`), and one completion for every animation added inside.
///
/// Transactions nest; settings made outside `begin`/`commit` apply to an implicit transaction that
/// ends with the current run-loop pass. The completion block runs once every animation added in
/// the transaction has stopped (on the next pass when none was added). Main thread only.
class Transaction {
public:
    static void begin();
    static void commit();

    static TimeInterval animationDuration();
    static void setAnimationDuration(TimeInterval);
    static std::optional<TimingFunction> animationTimingFunction();
    static void setAnimationTimingFunction(std::optional<TimingFunction>);
    static bool disableActions();
    static void setDisableActions(bool);
    static void setCompletionBlock(std::function<void()>);

    /// The completion group of the innermost transaction, none outside any; animations join it.
    static std::shared_ptr<CompletionGroup> currentGroup();
};

}
