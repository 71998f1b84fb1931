/*
 * Moves an options panel up and down inside a clipping view with springs instead of set positions.
 * A drag swaps the resting spring for one that follows the finger; letting go turns speed and
 * position into a proposed snap point, the panel picks the actual one, and a new resting spring
 * pulls it there. A snap point is the distance of the panel's top above the pull-down's top, so it
 * equals minus panelTop: 0 is fully lowered and larger values are further up. The springs hold the
 * panel's middle, so their settings depend on its height.
 */
#include "ViewControllers/MapOverlay/NBMapOptionsPulldownView.h"

#include "ViewControllers/MapOverlay/NBMapOverlayOptionsView.h"

#include "Platform/UI/AttachmentBehavior.h"
#include "Platform/UI/DynamicAnimator.h"
#include "Platform/UI/DynamicItemBehavior.h"
#include "Platform/UI/PanGestureRecognizer.h"
#include "Platform/UI/PushBehavior.h"
#include "Platform/UI/TapGestureRecognizer.h"

#include <cmath>

std::shared_ptr<NBMapOptionsPulldownView> NBMapOptionsPulldownView::create(const plat::Rect& frame)
{
    // setup() needs shared_from_this(), which works only once a shared_ptr owns the object, so it
    // cannot run in the constructor.
    auto pulldown = std::make_shared<NBMapOptionsPulldownView>(frame);
    pulldown->setup();
    return pulldown;
}

NBMapOptionsPulldownView::NBMapOptionsPulldownView(const plat::Rect& frame)
    : plat::View(frame)
{
}

void NBMapOptionsPulldownView::setup()
{
    setClipsToBounds(true);
    auto self = std::static_pointer_cast<NBMapOptionsPulldownView>(shared_from_this());
    auto panel = NBMapOverlayOptionsView::create(self);
    if (!panel)
        return;
    addSubview(panel);
    m_optionsView = panel;

    auto grabbable = panel->grabbableAreaView();
    auto pan = plat::PanGestureRecognizer::create();
    pan->addTarget(std::weak_ptr(self), [](NBMapOptionsPulldownView& pulldown, plat::GestureRecognizer& recognizer) {
        if (auto* panRecognizer = dynamic_cast<plat::PanGestureRecognizer*>(&recognizer))
            pulldown.pulldownPanHandler(*panRecognizer);
    });
    grabbable->addGestureRecognizer(pan);
    auto tap = plat::TapGestureRecognizer::create();
    tap->addTarget(std::weak_ptr(self), &NBMapOptionsPulldownView::pulldownTapHandler);
    grabbable->addGestureRecognizer(tap);

    m_animator = plat::DynamicAnimator::create(self);
    m_itemBehavior = plat::DynamicItemBehavior::create({ panel });
    m_itemBehavior->setAllowsRotation(false);
    // The panel's own behaviour stays in the animator: each step it runs in is a step that moved
    // the panel.
    m_itemBehavior->setAction([weak = std::weak_ptr(self)] {
        // The pull-down holds the behaviour and the behaviour holds this action, so a strong
        // pointer here would form a cycle that keeps them alive.
        if (auto pulldown = weak.lock(); pulldown && pulldown->m_onPanelMove)
            pulldown->m_onPanelMove();
    });
    m_animator->addBehavior(m_itemBehavior);

    // Holds the panel's top at the pull-down's top; added only while a drag pulls it below.
    auto size = panel->plat::View::bounds().size;
    m_top = plat::AttachmentBehavior::create(panel, { size.width / 2, 0 });
    // The spring runs from the panel's middle to the pull-down's top edge: a panel 300 high hangs
    // with its middle 150 below that edge, which puts its top at 0.
    m_top->setLength(size.height / 2);
    m_top->setFrequency(15);
    m_top->setDamping(1);
}

double NBMapOptionsPulldownView::panelTop() const
{
    auto panel = m_optionsView.lock();
    return panel ? panel->frame().minY() : 0;
}

void NBMapOptionsPulldownView::layoutSubviews()
{
    plat::View::layoutSubviews();
    auto panel = m_optionsView.lock();
    if (!panel)
        return;
    // The panel spans the pull-down; its place up or down is the animator's.
    auto f = panel->frame();
    double middle = bounds().width() / 2;
    panel->setFrame({ 0, f.minY(), bounds().width(), f.height() });
    // The springs hold the panel's middle: when the pull-down's width changes (the tablet's map
    // panel takes its width after the screen was set up), they move with it, or they would pull
    // the panel back to where the old middle was.
    if (m_top)
        m_top->setAnchorPoint({ middle, 0 });
    if (m_snap)
        m_snap->setAnchorPoint({ middle, m_snap->anchorPoint().y });
    if (m_drag)
        m_drag->setAnchorPoint({ middle, m_drag->anchorPoint().y });
    // The animator keeps its own record of the panel's place and would go on from the old one
    // after a frame set by hand.
    if (m_animator)
        m_animator->updateItemUsingCurrentState(*panel);
    if (m_onPanelMove)
        m_onPanelMove();
}

std::shared_ptr<plat::View> NBMapOptionsPulldownView::hitTest(plat::Point point)
{
    if (isHidden() || !isUserInteractionEnabled())
        return nullptr;
    auto panel = m_optionsView.lock();
    if (!panel)
        return nullptr;
    // A touch outside both the panel and the handle's area gives null, never this view, so the
    // pull-down does not claim touches on its empty part.
    if (auto hit = panel->hitTest(panel->convertPointFrom(point, this)))
        return hit;
    // The handle takes touches a little below the panel, where the finger finds it.
    auto handle = panel->grabbableAreaView();
    auto local = handle->convertPointFrom(point, this);
    auto area = handle->bounds();
    if (local.x >= area.minX() && local.x < area.maxX() && local.y >= area.minY() && local.y < area.minY() + HandleTouchHeight)
        return handle;
    return nullptr;
}

void NBMapOptionsPulldownView::setupSnapBehaviourForVerticalSnapPoint(double snapPoint)
{
    auto panel = m_optionsView.lock();
    if (!panel || !m_animator)
        return;
    if (m_snap)
        m_animator->removeBehavior(m_snap);
    auto size = panel->plat::View::bounds().size;
    // With a panel 300 high and a snap point of 200 the anchor is at 150 - 200 = -50, which holds
    // the middle there and the top near -200.
    m_snap = plat::AttachmentBehavior::create(panel, { size.width / 2, size.height / 2 - snapPoint });
    m_snap->setLength(1);
    m_snap->setDamping(1);
    m_snap->setFrequency(4);
    m_animator->addBehavior(m_snap);
}

void NBMapOptionsPulldownView::updatePulldownForModifiedOptionsViewSize()
{
    auto panel = m_optionsView.lock();
    if (!panel || !m_animator)
        return;
    m_animator->updateItemUsingCurrentState(*panel);
    // Both springs depend on the height. If a panel with its top at -200 grows from 300 to 400,
    // the resting anchor moves from -50 to 0 and the top stays about where it was.
    m_top->setLength(panel->plat::View::bounds().height() / 2);
    setupSnapBehaviourForVerticalSnapPoint(-panelTop());
}

void NBMapOptionsPulldownView::pulldownPanHandler(plat::PanGestureRecognizer& pan)
{
    // Measured in the pull-down and not in the panel, which itself moves during the drag.
    dragStep(pan.state(), pan.locationInView(this).y, pan.velocityInView(this).y);
}

void NBMapOptionsPulldownView::dragStep(plat::GestureRecognizer::State state, double touchY, double velocityY)
{
    using State = plat::GestureRecognizer::State;
    auto panel = m_optionsView.lock();
    if (!panel || !m_animator)
        return;
    panel->setDragInProgress(state == State::Began || state == State::Changed);
    auto size = panel->plat::View::bounds().size;
    switch (state) {
    case State::Began: {
        m_animator->removeBehavior(m_top);
        if (m_snap)
            m_animator->removeBehavior(m_snap);
        m_snap = nullptr;
        m_drag = plat::AttachmentBehavior::create(panel, { 0, 0 }, { size.width / 2, touchY });
        // The middle is kept half a panel height from the finger, so a panel above the touch has
        // its lower edge at the finger.
        m_drag->setLength(size.height / 2);
        m_drag->setDamping(1);
        m_drag->setFrequency(10);
        std::weak_ptr<NBMapOptionsPulldownView> weak = std::static_pointer_cast<NBMapOptionsPulldownView>(shared_from_this());
        m_drag->setAction([weak] {
            auto self = weak.lock();
            if (!self)
                return;
            // Checked as the drag animates: the top spring joins when the panel is pulled below
            // the top and leaves when it is back. The membership test keeps it from being added
            // twice.
            bool topInAnimator = self->m_top->dynamicAnimator() != nullptr;
            double top = self->panelTop();
            if (top > 0 && !topInAnimator)
                self->m_animator->addBehavior(self->m_top);
            else if (top <= 0 && topInAnimator)
                self->m_animator->removeBehavior(self->m_top);
        });
        m_animator->addBehavior(m_drag);
        break;
    }
    case State::Changed:
        if (m_drag)
            m_drag->setAnchorPoint({ size.width / 2, touchY });
        break;
    case State::Ended:
    case State::Cancelled: {
        m_animator->removeBehavior(m_top);
        if (m_drag)
            m_animator->removeBehavior(m_drag);
        m_drag = nullptr;
        // Speed times its absolute value keeps the direction, while doubling the speed quadruples
        // the shift. A downward flick is positive and lowers the snap point; with no speed and the
        // top at -120 the proposal is just 120.
        double proposed = -velocityY * std::fabs(velocityY) / FlickDivisor - panelTop();
        double snap = panel->verticalSnapPointForProposedVerticalSnapPoint(proposed);
        setupSnapBehaviourForVerticalSnapPoint(snap);
        panel->setFullyClosed(snap == panel->verticalSnapPointForHandle());
        break;
    }
    default:
        break;
    }
}

void NBMapOptionsPulldownView::pulldownTapHandler(plat::GestureRecognizer& tap)
{
    if (tap.state() == plat::GestureRecognizer::Recognized)
        handleTapped();
}

void NBMapOptionsPulldownView::handleTapped()
{
    auto panel = m_optionsView.lock();
    if (!panel || !m_animator)
        return;
    // A tap closes an open panel but does not open a closed one. With the handle's snap point at
    // 250, a panel whose top is at -250 has a shift of 250 and counts as closed.
    double handle = panel->verticalSnapPointForHandle();
    double shift = -panelTop();
    // The resting spring is 1 point long and stops within a little of that: a panel resting at the
    // handle lies up to about 1 point short of it.
    if (handle <= shift + ClosedTolerance) {
        // Closed: a nudge down that the resting spring takes back, showing the panel is there.
        if (m_push)
            m_animator->removeBehavior(m_push);
        // The push of an earlier tap was taken out first, so spent pushes do not pile up in the
        // animator.
        m_push = plat::PushBehavior::create({ panel }, plat::PushBehavior::Mode::Instantaneous);
        m_push->setPushDirection({ 0, TapPush });
        m_push->setActive(true);
        m_animator->addBehavior(m_push);
        return;
    }
    if (m_snap)
        m_animator->removeBehavior(m_snap);
    setupSnapBehaviourForVerticalSnapPoint(handle);
    // Set at once, while the spring is still pulling the panel up.
    panel->setFullyClosed(true);
}
