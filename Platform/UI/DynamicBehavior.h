#pragma once

#include "Platform/Graphics/Geometry.h"

#include <functional>
#include <memory>
#include <vector>

namespace plat {

class DynamicAnimator;
class DynamicItem;

/// Something that acts on dynamic items while it is added to an animator: it says how it
/// accelerates an item, and may correct an item's place and speed after each step (a rigid link).
/// A behaviour is in at most one animator; changing a parameter wakes that animator.
class DynamicBehavior : public std::enable_shared_from_this<DynamicBehavior> {
public:
    virtual ~DynamicBehavior() = default;

    virtual std::vector<std::shared_ptr<DynamicItem>> items() const = 0;
    std::shared_ptr<DynamicAnimator> dynamicAnimator() const { return m_animator.lock(); }

    /// Called after every step of the animator while the behaviour is in it. It may add and
    /// remove behaviours (this one included); those changes take effect from the next step.
    const std::function<void()>& action() const { return m_action; }
    void setAction(std::function<void()> action) { m_action = std::move(action); }

protected:
    friend class DynamicAnimator;
    /// The acceleration (points per second squared) this behaviour gives `item`, which is at
    /// `position` moving at `velocity` (points per second). Zero for items it does not act on.
    virtual Point accelerationOf(const DynamicItem& item, Point position, Point velocity) const = 0;
    /// After a step: hold `item` to a constraint, changing its place and speed.
    virtual void constrain(const DynamicItem& item, Point& position, Point& velocity) const
    {
        (void)item;
        (void)position;
        (void)velocity;
    }
    /// Before a step: a sudden change of `item`'s speed (a push), given once.
    virtual void applyImpulse(const DynamicItem& item, Point& velocity)
    {
        (void)item;
        (void)velocity;
    }
    /// After the impulses of a step were given to every item.
    virtual void didApplyImpulses() { }
    /// The behaviour's parameters changed: its animator starts stepping again.
    void wakeAnimator() const;

private:
    std::weak_ptr<DynamicAnimator> m_animator;
    std::function<void()> m_action;
};

}
