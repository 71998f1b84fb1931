#pragma once

#include "Platform/UI/TargetAction.h"
#include "Platform/UI/View.h"

#include <cstddef>
#include <utility>
#include <functional>
#include <vector>

namespace plat {

/// Events a control sends to its targets.
enum ControlEvent : unsigned {
    ControlEventTouchDown = 1 << 0,
    ControlEventTouchDownRepeat = 1 << 1,
    ControlEventTouchDragInside = 1 << 2,
    ControlEventTouchDragOutside = 1 << 3,
    ControlEventTouchDragEnter = 1 << 4,
    ControlEventTouchDragExit = 1 << 5,
    ControlEventTouchUpInside = 1 << 6,
    ControlEventTouchUpOutside = 1 << 7,
    ControlEventTouchCancel = 1 << 8,
    ControlEventValueChanged = 1 << 12,
    ControlEventEditingDidBegin = 1 << 16,
    ControlEventEditingChanged = 1 << 17,
    ControlEventEditingDidEnd = 1 << 18,
    ControlEventEditingDidEndOnExit = 1 << 19,
    ControlEventAllEvents = 0xFFFFFFFFu,
};

/// A control's state, a bit set: normal is none of the others.
enum ControlState : unsigned {
    ControlStateNormal = 0,
    ControlStateHighlighted = 1 << 0,
    ControlStateDisabled = 1 << 1,
    ControlStateSelected = 1 << 2,
};

/// A view that tracks a finger and sends target-actions: touch-down when the finger lands,
/// touch-up-inside when it lifts within reach of the control (its bounds grown by 70 points),
/// touch-up-outside otherwise; highlighted while the finger is down and within reach.
class Control : public View {
public:
    using Action = std::function<void(Control&)>;
    using View::View;

    /// Adds an action for the events on behalf of `owner`; answers an id for `removeTarget`. The
    /// control keeps the owner weakly and runs the action only while the owner lives, so a screen
    /// that owns this control may name itself here without keeping itself alive. `action` is a
    /// member function of the owner, or a callable taking `(Owner&, Control&)` or `(Owner&)` that
    /// holds no strong reference of its own. Screens add their actions this way and no other.
    template<typename Owner, detail::OwnerAction<Owner, Control> Function>
    std::size_t addTarget(std::weak_ptr<Owner> owner, Function action, unsigned events)
    {
        return addTarget(detail::whileOwnerLives<Control>(std::move(owner), std::move(action)), events);
    }
    template<typename Owner, detail::OwnerAction<Owner, Control> Function>
    std::size_t addTarget(const std::shared_ptr<Owner>& owner, Function action, unsigned events)
    {
        return addTarget(std::weak_ptr<Owner>(owner), std::move(action), events);
    }
    /// Adds an action that belongs to no one (the control's own plumbing, tests); answers an id
    /// for `removeTarget`. Whatever the action captures lives as long as this control: an action
    /// that captures its control's owner keeps that owner alive.
    std::size_t addTarget(Action action, unsigned events);
    void removeTarget(std::size_t id);
    void removeAllTargets() { m_targets.clear(); }
    void sendActionsForControlEvents(unsigned events);

    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool);
    bool isSelected() const { return m_selected; }
    void setSelected(bool);
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool);
    unsigned state() const;
    /// Called after enabled, selected or highlighted changes.
    virtual void stateDidChange() { }

    bool isTracking() const { return m_tracking; }
    bool isTouchInside() const { return m_touchInside; }
    /// Whether a drag that starts on the control belongs to it: while it tracks, the gesture
    /// recognizers of the views around it do not begin on its touches (a slider in a paging
    /// view). Buttons leave drags to the views around them.
    virtual bool keepsDragsWhileTracking() const { return false; }

    void touchesBegan(const std::vector<std::shared_ptr<Touch>>&) override;
    void touchesMoved(const std::vector<std::shared_ptr<Touch>>&) override;
    void touchesEnded(const std::vector<std::shared_ptr<Touch>>&) override;
    void touchesCancelled(const std::vector<std::shared_ptr<Touch>>&) override;

    static constexpr double trackingReach = 70;

private:
    struct Target {
        std::size_t id;
        unsigned events;
        Action action;
    };
    bool withinReach(const Touch&) const;

    std::vector<Target> m_targets;
    std::size_t m_nextTargetId { 1 };
    bool m_enabled { true };
    bool m_selected { false };
    bool m_highlighted { false };
    bool m_tracking { false };
    bool m_touchInside { false };
};

}
