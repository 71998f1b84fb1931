#pragma once

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace plat::detail {

/// Whether `Function` can be an owner's action for a `Sender`: a member function of the owner, or
/// a callable taking `(Owner&, Sender&)` or `(Owner&)`.
template<typename Function, typename Owner, typename Sender>
concept OwnerAction = std::is_invocable_v<Function&, Owner&, Sender&> || std::is_invocable_v<Function&, Owner&>;

/// The action of a control or gesture recognizer on behalf of `owner`: it keeps the owner weakly,
/// does nothing once the owner is gone, and otherwise holds the owner for the length of the call
/// so that the action may drop the last other reference to it.
template<typename Sender, typename Owner, OwnerAction<Owner, Sender> Function>
std::function<void(Sender&)> whileOwnerLives(std::weak_ptr<Owner> owner, Function action)
{
    return [owner = std::move(owner), action = std::move(action)](Sender& sender) mutable {
        auto self = owner.lock();
        if (!self)
            return;
        if constexpr (std::is_invocable_v<Function&, Owner&, Sender&>)
            std::invoke(action, *self, sender);
        else
            std::invoke(action, *self);
    };
}

}
