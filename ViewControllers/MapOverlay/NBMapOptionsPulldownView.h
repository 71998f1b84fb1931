#pragma once

#include "Platform/UI/GestureRecognizer.h"
#include "Platform/UI/NibAwakable.h"
#include "Platform/UI/View.h"

#include <functional>

class NBMapOverlayOptionsView;
namespace plat {
class AttachmentBehavior;
class DynamicAnimator;
class DynamicItemBehavior;
class PanGestureRecognizer;
class PushBehavior;
}

/// The container over the top of the overlay screen's map that moves the options panel with a
/// dynamic animator: at rest a spring holds the panel at a section's snap point (its shift up out
/// of the container); a drag of the handle pulls the panel by a spring to the finger, held back
/// by a stiff spring at the container's top while the panel is pulled below it; a flick rests at
/// the section the panel picks for the flick; a tap on the handle closes an open panel or bounces
/// a closed one. Touches that miss the panel (and the strip of 40 points of the handle) reach
/// the map below. Main thread only.
class NBMapOptionsPulldownView : public plat::View
    , public plat::NibAwakable {
public:
    static constexpr double HandleTouchHeight = 40;
    static constexpr double FlickDivisor = 6000;
    static constexpr double TapPush = 200;
    static constexpr double ClosedTolerance = 1.5;

    static std::shared_ptr<NBMapOptionsPulldownView> create(const plat::Rect& frame);
    explicit NBMapOptionsPulldownView(const plat::Rect& frame = {});

    std::shared_ptr<NBMapOverlayOptionsView> optionsView() const { return m_optionsView.lock(); }
    const std::shared_ptr<plat::DynamicAnimator>& pulldownAnimator() const { return m_animator; }
    const std::shared_ptr<plat::AttachmentBehavior>& dragAttachmentBehavior() const { return m_drag; }
    const std::shared_ptr<plat::AttachmentBehavior>& topOfPulldownAttachmentBehavior() const { return m_top; }
    const std::shared_ptr<plat::AttachmentBehavior>& snapPointAttachmentBehavior() const { return m_snap; }
    const std::shared_ptr<plat::PushBehavior>& pushBehavior() const { return m_push; }

    /// Called whenever the panel may have moved: after each step of the animator and each layout.
    void setOnPanelMove(std::function<void()> handler) { m_onPanelMove = std::move(handler); }

    /// After the owner sized and placed the panel: the panel rests where it is.
    void updatePulldownForModifiedOptionsViewSize();
    /// Rests the panel shifted up by `snapPoint`.
    void setupSnapBehaviourForVerticalSnapPoint(double snapPoint);

    void pulldownPanHandler(plat::PanGestureRecognizer& pan);
    void pulldownTapHandler(plat::GestureRecognizer& tap);
    /// One step of a drag: the finger's y in this view and its vertical speed (points per second,
    /// positive downward).
    void dragStep(plat::GestureRecognizer::State state, double touchY, double velocityY);
    /// The handle was tapped.
    void handleTapped();

    void awakeFromNib() override { setup(); }
    void layoutSubviews() override;
    std::shared_ptr<plat::View> hitTest(plat::Point point) override;

private:
    void setup();
    double panelTop() const;

    std::weak_ptr<NBMapOverlayOptionsView> m_optionsView;
    // The panel is the pull-down's subview (owned as such); the animator holds it too.
    std::shared_ptr<plat::DynamicAnimator> m_animator;
    std::shared_ptr<plat::DynamicItemBehavior> m_itemBehavior;
    std::shared_ptr<plat::AttachmentBehavior> m_drag;
    std::shared_ptr<plat::AttachmentBehavior> m_top;
    std::shared_ptr<plat::AttachmentBehavior> m_snap;
    std::shared_ptr<plat::PushBehavior> m_push;
    std::function<void()> m_onPanelMove;
};
