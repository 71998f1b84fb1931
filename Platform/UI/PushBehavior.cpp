/*
 * Pushes a set of items, either as a steady acceleration or as a single change of speed, depending
 * on the mode. Both paths first ask `acts`, then take their amount from `pushOn`. The setters
 * store their value before waking the animator.
 */
#include "Platform/UI/PushBehavior.h"

#include "Platform/UI/DynamicItem.h"

#include <algorithm>

namespace plat {

std::shared_ptr<PushBehavior> PushBehavior::create(std::vector<std::shared_ptr<DynamicItem>> items, Mode mode)
{
    return std::shared_ptr<PushBehavior>(new PushBehavior(std::move(items), mode));
}

PushBehavior::PushBehavior(std::vector<std::shared_ptr<DynamicItem>> items, Mode mode)
    : m_items(std::move(items))
    , m_mode(mode)
{
}

void PushBehavior::setPushDirection(Point direction)
{
    m_direction = direction;
    wakeAnimator();
}

void PushBehavior::setActive(bool active)
{
    m_active = active;
    wakeAnimator();
}

bool PushBehavior::acts(const DynamicItem& item) const
{
    return m_active && std::any_of(m_items.begin(), m_items.end(), [&](auto& each) { return each.get() == &item; });
}

Point PushBehavior::pushOn(const DynamicItem& item) const
{
    // Mass 1 for 100 × 100 points; an item without area weighs as one of a point square.
    Rect bounds = item.bounds();
    double mass = std::max(bounds.width() * bounds.height(), 1.0) / (100.0 * 100.0);
    // A 200 × 100 item has mass 2, so direction (1, 0) yields (50, 0).
    return { m_direction.x * accelerationPerMagnitude / mass, m_direction.y * accelerationPerMagnitude / mass };
}

Point PushBehavior::accelerationOf(const DynamicItem& item, Point, Point) const
{
    if (m_mode != Mode::Continuous || !acts(item))
        return {};
    return pushOn(item);
}

void PushBehavior::applyImpulse(const DynamicItem& item, Point& velocity)
{
    if (m_mode != Mode::Instantaneous || !acts(item))
        return;
    velocity = velocity + pushOn(item);
}

// The flag falls here rather than in `applyImpulse`, which handles one item: clearing it there
// would leave the items after the first without their push.
void PushBehavior::didApplyImpulses()
{
    if (m_mode == Mode::Instantaneous)
        m_active = false;
}

}
