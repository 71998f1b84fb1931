/*
 * Integrates the motion of items under their behaviours, one display-link frame at a time. Adding,
 * removing or changing a behaviour calls `wake`, which creates the link if there is none and
 * behaviours remain. Each frame then runs `step`: collect the items, apply impulses, check for
 * rest, integrate, write the centres, run the actions. Velocities live here between steps, keyed
 * by item address, while positions stay with the items. The link's existence is the running state:
 * `stop` drops it and the next `wake` makes a new one.
 */
#include "Platform/UI/DynamicAnimator.h"

#include "Platform/UI/CollectionViewLayout.h"
#include "Platform/UI/DisplayLink.h"
#include "Platform/UI/DynamicBehavior.h"
#include "Platform/UI/DynamicItem.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace plat {

// Defined here because the behaviour's header only forward-declares the animator. A behaviour in
// no animator, or whose animator is gone, does nothing.
void DynamicBehavior::wakeAnimator() const
{
    if (auto animator = m_animator.lock())
        animator->wake();
}

std::shared_ptr<DynamicAnimator> DynamicAnimator::create(const std::shared_ptr<View>& referenceView)
{
    auto animator = std::shared_ptr<DynamicAnimator>(new DynamicAnimator());
    animator->m_referenceView = referenceView;
    return animator;
}

std::shared_ptr<DynamicAnimator> DynamicAnimator::createWithCollectionViewLayout(const std::shared_ptr<CollectionViewLayout>& layout)
{
    auto animator = std::shared_ptr<DynamicAnimator>(new DynamicAnimator());
    animator->m_layout = layout;
    return animator;
}

DynamicAnimator::~DynamicAnimator()
{
    if (m_link)
        m_link->invalidate();
}

void DynamicAnimator::addBehavior(const std::shared_ptr<DynamicBehavior>& behavior)
{
    if (!behavior)
        return;
    // The old animator lets go first, because `removeBehavior` clears the behaviour's back
    // pointer; done later, it would wipe the one set below.
    if (auto other = behavior->dynamicAnimator(); other && other.get() != this)
        other->removeBehavior(behavior);
    if (std::find(m_behaviors.begin(), m_behaviors.end(), behavior) != m_behaviors.end())
        return;
    behavior->m_animator = weak_from_this();
    m_behaviors.push_back(behavior);
    wake();
}

void DynamicAnimator::removeBehavior(const std::shared_ptr<DynamicBehavior>& behavior)
{
    auto it = std::find(m_behaviors.begin(), m_behaviors.end(), behavior);
    if (it == m_behaviors.end())
        return;
    (*it)->m_animator.reset();
    m_behaviors.erase(it);
    // With the last behaviour gone this does nothing, but a running link still gets one more step,
    // which finds no items, counts as resting and stops.
    wake();
}

void DynamicAnimator::removeAllBehaviors()
{
    for (auto& behavior : m_behaviors)
        behavior->m_animator.reset();
    m_behaviors.clear();
    m_velocities.clear();
    stop();
}

std::vector<std::shared_ptr<DynamicItem>> DynamicAnimator::allItems() const
{
    std::vector<std::shared_ptr<DynamicItem>> items;
    std::set<const DynamicItem*> seen;
    for (auto& behavior : m_behaviors) {
        for (auto& item : behavior->items()) {
            // An item shared by two behaviours is listed once, so `step` integrates it once while
            // both accelerations still add up.
            if (item && seen.insert(item.get()).second)
                items.push_back(item);
        }
    }
    return items;
}

std::vector<std::shared_ptr<DynamicItem>> DynamicAnimator::itemsInRect(const Rect& rect) const
{
    auto items = allItems();
    std::erase_if(items, [&](auto& item) { return !item->frame().intersects(rect); });
    return items;
}

void DynamicAnimator::updateItemUsingCurrentState(const DynamicItem&)
{
    // Places are read from the items at every step; all that is needed is a step.
    wake();
}

void DynamicAnimator::wake()
{
    if (m_link || m_behaviors.empty())
        return;
    // The animator owns the link, so a strong capture here would tie the two in a cycle.
    std::weak_ptr<DynamicAnimator> weak = weak_from_this();
    m_link = DisplayLink::create([weak](DisplayLink&) {
        if (auto self = weak.lock())
            self->step();
    });
}

void DynamicAnimator::stop()
{
    if (!m_link)
        return;
    // Paused rather than invalidated: this runs inside the link's own callback, which
    // invalidating would destroy mid-call.
    m_link->setPaused(true);
    m_link.reset();
}

Point DynamicAnimator::accelerationOf(const DynamicItem& item, Point position, Point velocity) const
{
    Point total;
    for (auto& behavior : m_behaviors) {
        Point a = behavior->accelerationOf(item, position, velocity);
        total = total + a;
    }
    return total;
}

void DynamicAnimator::step()
{
    auto keep = shared_from_this();
    auto items = allItems();
    std::map<const DynamicItem*, Point> velocities;
    for (auto& item : items)
        velocities[item.get()] = m_velocities.contains(item.get()) ? m_velocities[item.get()] : Point {};
    // Pushes first: an item given speed is not at rest.
    for (auto& item : items) {
        for (auto& behavior : m_behaviors)
            behavior->applyImpulse(*item, velocities[item.get()]);
    }
    for (auto& behavior : m_behaviors)
        behavior->didApplyImpulses();

    // Nothing left to do: stop before moving anything, so a settled layout is not laid out again.
    bool resting = true;
    for (auto& item : items) {
        Point v = velocities[item.get()];
        Point a = accelerationOf(*item, item->center(), v);
        // Both tests are needed: a swinging item is still for a moment at its turning point, yet
        // strongly accelerated. A speed of exactly 0.5 counts as moving.
        if (std::hypot(v.x, v.y) >= restingSpeed || std::hypot(a.x, a.y) >= restingAcceleration) {
            resting = false;
            break;
        }
    }
    if (resting) {
        m_velocities.clear();
        stop();
        return;
    }

    // Stiff, damped springs (15 Hz at damping 1) are unstable in one explicit step of 1/60 s:
    // each frame is integrated in smaller steps.
    constexpr double substep = timeStep / substepsPerStep;
    for (auto& item : items) {
        Point& v = velocities[item.get()];
        Point position = item->center();
        for (int i = 0; i < substepsPerStep; ++i) {
            // The new speed moves the item. From rest under a steady 480 points/s², with no
            // constraint, each substep of 1/480 s adds 1 to the speed; after eight the speed is 8
            // and the item has moved (1 + 2 + ... + 8) / 480 = 0.075 points.
            Point a = accelerationOf(*item, position, v);
            v = { v.x + a.x * substep, v.y + a.y * substep };
            position = { position.x + v.x * substep, position.y + v.y * substep };
            for (auto& behavior : m_behaviors)
                behavior->constrain(*item, position, v);
        }
        item->setCenter(position);
    }
    m_velocities = std::move(velocities);
    if (auto layout = m_layout.lock())
        layout->invalidateLayout();
    // The actions may change the behaviours: run those that were in the animator for this step.
    auto stepped = m_behaviors;
    for (auto& behavior : stepped) {
        // An earlier action may have removed this behaviour or moved it to another animator; its
        // action is then skipped.
        if (behavior->m_action && behavior->dynamicAnimator().get() == this)
            behavior->m_action();
    }
}

}
