/*
 * Turns one vertical pan on an overlay into a pull to refresh when the finger is below its start,
 * or into a slide that may dismiss the overlay when it is at or above it. The finger can cross the
 * start in mid-gesture, so three flags remember whether the gesture is ignored, has slid the view
 * or is pulling; they last for one gesture. At the end of a slide the view either flies out and
 * the presenter is told, or springs back. Target, delegate and refresh handler are held weakly.
 */
#include "AppShell/Presentation/NBOverlayPanGestureMediator.h"

#include "UIToolkit/NBPresentationController.h"
#include "AppShell/Refresh/NBPullToRefreshGestureHandler.h"
#include "Platform/UI/CollectionView.h"
#include "Platform/UI/PanGestureRecognizer.h"
#include "Platform/UI/ScrollView.h"
#include "Platform/UI/TableView.h"
#include "Platform/UI/View.h"
#include "Platform/UI/ViewController.h"
#include "UIToolkit/NBScrollViewAdditions.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

using State = plat::GestureRecognizer::State;

std::shared_ptr<NBOverlayPanGestureMediator> NBOverlayPanGestureMediator::create(const std::shared_ptr<plat::ViewController>& targetViewController,
    std::weak_ptr<NBOverlayPanGestureMediatorDelegate> delegate, std::weak_ptr<NBPullToRefreshGestureHandler> pullToRefreshGestureHandler)
{
    auto mediator = std::shared_ptr<NBOverlayPanGestureMediator>(
        new NBOverlayPanGestureMediator(targetViewController, std::move(delegate), std::move(pullToRefreshGestureHandler)));
    // The recognizer is connected here and not in the constructor, because a weak reference to the
    // mediator needs its shared_ptr to exist first.
    mediator->m_pan->addTarget(std::weak_ptr(mediator), &NBOverlayPanGestureMediator::panGestureRecognized);
    mediator->m_pan->setDelegate(mediator);
    if (targetViewController)
        targetViewController->view()->addGestureRecognizer(mediator->m_pan);
    return mediator;
}

NBOverlayPanGestureMediator::NBOverlayPanGestureMediator(const std::shared_ptr<plat::ViewController>& target,
    std::weak_ptr<NBOverlayPanGestureMediatorDelegate> delegate, std::weak_ptr<NBPullToRefreshGestureHandler> handler)
    : m_target(target)
    , m_delegate(std::move(delegate))
    , m_handler(std::move(handler))
    , m_pan(plat::PanGestureRecognizer::create())
{
}

NBOverlayPanGestureMediator::~NBOverlayPanGestureMediator()
{
    // The view may hold the recognizer longer than the mediator lives, so it is taken off here.
    if (auto view = m_pan->view())
        view->removeGestureRecognizer(*m_pan);
}

bool NBOverlayPanGestureMediator::dismissesAt(double minY, double velocity)
{
    // Up is negative for both values, and either test is enough. A view exactly DismissDistance up
    // does not pass the first test, while a speed of exactly FlickVelocity passes the second.
    return minY < -DismissDistance || velocity <= -FlickVelocity;
}

double NBOverlayPanGestureMediator::flyOutSpringVelocity(double remainingDistance, double velocity)
{
    // Written as a negated comparison so that a NaN distance is turned away along with zero and
    // negative ones, before the division.
    if (!(remainingDistance > 0) || !std::isfinite(velocity))
        return 0;
    // The spring takes its speed as a share of the distance per second: 900 points per second with
    // 450 left gives 2, unless the maximum is lower.
    return std::clamp(std::abs(velocity) / remainingDistance, 0.0, MaximumFlyOutSpringVelocity);
}

void NBOverlayPanGestureMediator::panGestureRecognized(plat::GestureRecognizer& recognizer)
{
    auto* pan = dynamic_cast<plat::PanGestureRecognizer*>(&recognizer);
    auto target = m_target.lock();
    if (!pan || !target)
        return;
    // Dismissing the overlay can release the mediator's owner, and the flags are still written
    // after that, so this reference keeps the mediator alive until the method returns.
    auto keep = shared_from_this();
    auto handler = m_handler.lock();
    const State state = recognizer.state();
    const bool ends = state == State::Ended || state == State::Cancelled;
    if (state == State::Began) {
        // A gesture that begins while a refresh shows is not for the overlay; one that began
        // earlier runs to its end.
        m_ignored = handler && handler->isUpdating();
        m_slid = false;
        m_pulling = false;
    }
    // An ignored gesture is still followed to its end, so that the flags are cleared for the next
    // one.
    if (m_ignored) {
        if (ends)
            endGesture();
        return;
    }

    auto& view = *target->view();
    const double t = pan->translationInView(nullptr).y;
    if (t > 0) {
        // Below its start: a pull to refresh, which may not start while a refresh shows. The
        // overlay stays where a slide left it until the gesture ends.
        if (!m_pulling && handler && !handler->isUpdating())
            m_pulling = true;
        if (m_pulling && handler) {
            if (ends)
                handler->pullToRefreshEnded(*pan, true);
            else
                handler->pullToRefreshMoved(*pan, true);
        }
        if (ends) {
            // A slide that came back below its start without becoming a pull, as when a refresh is
            // showing, is finished as a slide. If it did become a pull, the handler has been told
            // of the end above, and what remains here is to restore the alpha that the slide
            // changed.
            if (m_slid && !m_pulling)
                finishSlide(view, pan->velocityInView(nullptr).y);
            else if (m_slid)
                plat::View::animate(SpringBackDuration, [&view] { view.setAlpha(1); });
            endGesture();
        }
        return;
    }

    const double velocity = pan->velocityInView(nullptr).y;
    switch (state) {
    case State::Began:
    case State::Changed: {
        if (m_pulling && handler) {
            // Back above its start: the pull lets go of the page before the slide takes over.
            handler->pullMovedBy(0, true);
            m_pulling = false;
        }
        // The frame is set in the superview's coordinates, so the translation is read in them too.
        auto superview = view.superview();
        slide(view, pan->translationInView(superview.get()).y, velocity);
        break;
    }
    case State::Ended:
    case State::Cancelled:
        // The finger can lift at or above its start with no move event in between, so a pull may
        // still be open here and has to be closed before the slide is settled.
        if (m_pulling && handler)
            handler->pullToRefreshEnded(*pan, true);
        finishSlide(view, velocity);
        endGesture();
        break;
    default:
        break;
    }
}

void NBOverlayPanGestureMediator::slide(plat::View& view, double translation, double velocity)
{
    m_slid = true;
    auto frame = view.frame();
    // The translation counts from the start of the gesture, so it replaces the position and is not
    // added to it: -30 followed by -50 puts the view at -50, not -80.
    frame.origin.y = translation;
    view.setFrame(frame);
    // The alpha moves by one step per event, whatever the distance covered. A velocity of zero
    // counts as upward and fades the view.
    const double step = velocity <= 0 ? -AlphaStep : AlphaStep;
    view.setAlpha(std::clamp(view.alpha() + step, 0.0, 1.0));
}

void NBOverlayPanGestureMediator::finishSlide(plat::View& view, double velocity)
{
    // When flyOut finds no presenter or no presented overlay it returns false, and the view
    // springs back and is not left halfway.
    if (dismissesAt(view.frame().minY(), velocity) && flyOut(view, velocity))
        return;
    springBack(view);
}

void NBOverlayPanGestureMediator::springBack(plat::View& view)
{
    // An offset of -60 gives a rest position of 60; zero or a positive offset gives 0.
    auto handler = m_handler.lock();
    // Where the handler keeps the overlays: at the top, or below the control while it shows.
    const double restY = handler ? std::max(0.0, -handler->refreshControlYOffset()) : 0.0;
    std::weak_ptr<plat::View> weakView = view.shared_from_this();
    plat::View::animate(SpringBackDuration, [weakView, restY] {
        auto view = weakView.lock();
        if (!view)
            return;
        view->setAlpha(1);
        auto frame = view->frame();
        frame.origin.y = restY;
        view->setFrame(frame);
    });
    if (handler)
        handler->pullEndedWithVelocity(0, true);
}

bool NBOverlayPanGestureMediator::flyOut(plat::View& view, double velocity)
{
    auto delegate = m_delegate.lock();
    auto presenter = delegate ? delegate->presentationControllerForFlickToDismiss() : nullptr;
    if (!presenter || presenter->presentedStack().empty())
        return false;
    // The overlay is picked before the presenter is told to dismiss, since the top of the stack
    // may be another one afterwards.
    std::weak_ptr<plat::ViewController> overlay = presenter->presentedStack().back();

    auto frame = view.frame();
    // A view 600 high that has already slid to -150 has 450 left to travel.
    const double remaining = frame.height() + frame.minY();
    // The bottom edge goes to the top of the superview.
    frame.origin.y = -frame.height();
    std::weak_ptr<plat::View> weakView = view.shared_from_this();
    plat::View::animateWithSpring(
        FlyOutDuration, 0, 1.0, flyOutSpringVelocity(remaining, velocity), { .curve = plat::AnimationCurve::EaseIn },
        [weakView, frame] {
            if (auto view = weakView.lock())
                view->setFrame(frame);
        },
        [overlay](bool) {
            if (auto top = overlay.lock()) {
                top->removeFromParentViewController();
                if (top->isViewLoaded())
                    top->view()->removeFromSuperview();
            }
        });
    // The presenter leaves the cleanup to the caller, and the completion above does it, so the
    // overlay stays in the view hierarchy while it flies out.
    presenter->dismissViewControllerWithManualCleanup();
    return true;
}

void NBOverlayPanGestureMediator::endGesture()
{
    m_ignored = false;
    m_slid = false;
    m_pulling = false;
}

bool NBOverlayPanGestureMediator::shouldRecognizeSimultaneously(plat::GestureRecognizer& recognizer, plat::GestureRecognizer& other)
{
    // Sharing is granted for this mediator's own pan alone, and refused when the other recognizer
    // has no view to judge by.
    if (&recognizer != m_pan.get())
        return false;
    auto view = other.view();
    if (!view)
        return false;
    // Exactly these kinds: a subclass (a card strip, a page strip) has its own say.
    const auto& kind = typeid(*view);
    if (kind != typeid(plat::ScrollView) && kind != typeid(plat::TableView) && kind != typeid(plat::CollectionView))
        return false;
    // The cast relies on the exact type check above.
    const auto& scrollView = static_cast<const plat::ScrollView&>(*view);
    if (nb_scrollDirection(scrollView) == 1)
        return false;
    return !nb_consumedPanGestureRecognizer(scrollView, *m_pan);
}
