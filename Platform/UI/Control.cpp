/*
 * Turns touch callbacks into control events and a set of state bits. The touch handlers update
 * tracking and highlight first and send their events last, so actions see the new state. Moves,
 * ends and cancels count only after a touch-down has started tracking, and the position comes from
 * the first touch of the list.
 */
#include "Platform/UI/Control.h"

#include "Platform/UI/Touch.h"

#include <algorithm>

namespace plat {

std::size_t Control::addTarget(Action action, unsigned events)
{
    std::size_t id = m_nextTargetId++;
    m_targets.push_back({ id, events, std::move(action) });
    return id;
}

void Control::removeTarget(std::size_t id)
{
    m_targets.erase(std::remove_if(m_targets.begin(), m_targets.end(), [&](auto& t) { return t.id == id; }), m_targets.end());
}

void Control::sendActionsForControlEvents(unsigned events)
{
    // Keeps the control alive if an action lets go of its last owner; the control must be held by
    // a shared_ptr.
    auto keep = shared_from_this();
    // The copy lets actions add or remove targets during the loop; one removed meanwhile still
    // runs in this round.
    auto targets = m_targets;
    for (auto& target : targets) {
        if ((target.events & events) && target.action)
            target.action(*this);
    }
}

void Control::setEnabled(bool enabled)
{
    if (std::exchange(m_enabled, enabled) == enabled)
        return;
    // Cleared directly rather than through setHighlighted, so disabling makes a single
    // stateDidChange call.
    if (!enabled)
        m_highlighted = false;
    stateDidChange();
}

void Control::setSelected(bool selected)
{
    if (std::exchange(m_selected, selected) != selected)
        stateDidChange();
}

void Control::setHighlighted(bool highlighted)
{
    if (std::exchange(m_highlighted, highlighted) != highlighted)
        stateDidChange();
}

unsigned Control::state() const
{
    unsigned state = ControlStateNormal;
    if (m_highlighted)
        state |= ControlStateHighlighted;
    if (!m_enabled)
        state |= ControlStateDisabled;
    if (m_selected)
        state |= ControlStateSelected;
    return state;
}

bool Control::withinReach(const Touch& touch) const
{
    // Negative insets grow the bounds: a 100 by 40 control at the origin reaches from -70 to 170
    // across and -70 to 110 down.
    return bounds().insetBy(-trackingReach, -trackingReach).contains(touch.locationInView(this));
}

void Control::touchesBegan(const std::vector<std::shared_ptr<Touch>>& touches)
{
    if (!m_enabled || touches.empty())
        return;
    m_tracking = true;
    m_touchInside = true;
    setHighlighted(true);
    // Both bits go in one call, so a target registered for both runs once.
    sendActionsForControlEvents(touches.front()->tapCount() > 1 ? ControlEventTouchDown | ControlEventTouchDownRepeat : ControlEventTouchDown);
}

void Control::touchesMoved(const std::vector<std::shared_ptr<Touch>>& touches)
{
    if (!m_tracking || touches.empty())
        return;
    bool inside = withinReach(*touches.front());
    unsigned events = inside ? ControlEventTouchDragInside : ControlEventTouchDragOutside;
    // Crossing the edge adds to the drag event: leaving sends outside and exit together (8 | 32).
    if (inside != m_touchInside)
        events |= inside ? ControlEventTouchDragEnter : ControlEventTouchDragExit;
    m_touchInside = inside;
    setHighlighted(inside);
    sendActionsForControlEvents(events);
}

void Control::touchesEnded(const std::vector<std::shared_ptr<Touch>>& touches)
{
    if (!m_tracking || touches.empty())
        return;
    bool inside = withinReach(*touches.front());
    m_tracking = false;
    m_touchInside = false;
    setHighlighted(false);
    sendActionsForControlEvents(inside ? ControlEventTouchUpInside : ControlEventTouchUpOutside);
}

void Control::touchesCancelled(const std::vector<std::shared_ptr<Touch>>&)
{
    if (!m_tracking)
        return;
    m_tracking = false;
    m_touchInside = false;
    setHighlighted(false);
    sendActionsForControlEvents(ControlEventTouchCancel);
}

}
