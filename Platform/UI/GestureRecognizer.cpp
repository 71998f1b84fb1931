/*
 * Runs the state machine behind touch gestures and settles which recognizer wins when several
 * follow the same touches. Delivered touches reach the subclass hooks, which call setState; that
 * decides whether a gesture may begin, must wait or fails, and applyState commits the result, runs
 * the actions and tells the recognizers waiting on this one. The list from active() lets
 * recognizers find their rivals wherever they are attached. deliverBegan checks nothing itself, so
 * accepts has to be asked first.
 */
#include "Platform/UI/GestureRecognizer.h"

#include "Platform/UI/Control.h"

#include "Platform/UI/Touch.h"
#include "Platform/UI/View.h"
#include "Platform/UI/Window.h"

#include <algorithm>

namespace plat {

namespace {

/// Recognizers that hold touches now: the ones a recognizing recognizer may exclude.
std::vector<std::weak_ptr<GestureRecognizer>>& active()
{
    // Never destroyed: recognizers may go while the static objects are torn down at exit.
    static auto* recognizers = new std::vector<std::weak_ptr<GestureRecognizer>>;
    return *recognizers;
}

bool shareTouches(const GestureRecognizer& a, const GestureRecognizer& b)
{
    for (auto& touch : a.touches()) {
        if (std::find(b.touches().begin(), b.touches().end(), touch) != b.touches().end())
            return true;
    }
    return false;
}

bool isFinished(GestureRecognizer::State state)
{
    return state == GestureRecognizer::State::Ended || state == GestureRecognizer::State::Cancelled
        || state == GestureRecognizer::State::Failed;
}

}

GestureRecognizer::~GestureRecognizer() = default;

void GestureRecognizer::setEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    if (enabled)
        return;
    if (m_state == State::Began || m_state == State::Changed)
        setState(State::Cancelled);
    else if (m_state == State::Possible && !m_touches.empty())
        setState(State::Failed);
    // The state changes above come first, because the Failed case is chosen by looking at the
    // touches; resetIfFinished comes after, because it does nothing while touches remain. Later
    // moves and lifts of these touches are then ignored.
    m_touches.clear();
    resetIfFinished();
}

Point GestureRecognizer::locationInView(const View* view) const
{
    // The last location is kept in window coordinates, so it is converted from the window. Without
    // a view or a window it comes back unconverted.
    if (m_touches.empty()) {
        auto window = this->view() ? this->view()->window() : nullptr;
        return view && window ? view->convertPointFrom(m_lastLocation, window.get()) : m_lastLocation;
    }
    Point sum;
    for (auto& touch : m_touches) {
        Point p = touch->locationInView(view);
        sum.x += p.x;
        sum.y += p.y;
    }
    // Touches at (10, 20) and (30, 40) give (20, 30). The early return above keeps the count from
    // being zero here.
    return { sum.x / double(m_touches.size()), sum.y / double(m_touches.size()) };
}

bool GestureRecognizer::accepts(const Touch& touch)
{
    if (!m_enabled || !view())
        return false;
    // resetIfFinished leaves a finished recognizer alone while a state is pending, so such a
    // leftover is cleared here before the new touch is judged.
    if (isFinished(m_state) && m_touches.empty()) {
        m_state = State::Possible;
        m_pendingState.reset();
        m_tookTouches = false;
        reset();
    }
    // Still finished means that fingers of the old gesture are down; no new touch joins until they
    // have lifted.
    if (isFinished(m_state))
        return false;
    if (auto delegate = m_delegate.lock(); delegate && !delegate->shouldReceiveTouch(*this, touch))
        return false;
    return true;
}

void GestureRecognizer::deliverBegan(const std::shared_ptr<Touch>& touch)
{
    // A hook or an action may drop the last outside reference to this recognizer, so it holds
    // itself until the call is over.
    auto keep = shared_from_this();
    m_touches.push_back(touch);
    m_lastLocation = touch->locationInWindow();
    auto& list = active();
    // Drops dead entries and this recognizer's own, so a second finger does not list it twice.
    list.erase(std::remove_if(list.begin(), list.end(), [&](auto& weak) {
        auto r = weak.lock();
        return !r || r.get() == this;
    }),
        list.end());
    list.push_back(weak_from_this());
    touchesBegan({ touch });
}

void GestureRecognizer::deliverMoved(const std::shared_ptr<Touch>& touch)
{
    if (std::find(m_touches.begin(), m_touches.end(), touch) == m_touches.end() || !m_enabled)
        return;
    auto keep = shared_from_this();
    m_lastLocation = touch->locationInWindow();
    if (!isFinished(m_state))
        touchesMoved({ touch });
}

void GestureRecognizer::deliverEnded(const std::shared_ptr<Touch>& touch, bool cancelled)
{
    if (std::find(m_touches.begin(), m_touches.end(), touch) == m_touches.end())
        return;
    auto keep = shared_from_this();
    m_lastLocation = touch->locationInWindow();
    if (m_enabled && !isFinished(m_state)) {
        if (cancelled)
            touchesCancelled({ touch });
        else
            touchesEnded({ touch });
    }
    // The touch leaves the list only after the hook has run, so a subclass still counts it in
    // numberOfTouches and locationInView.
    m_touches.erase(std::remove(m_touches.begin(), m_touches.end(), touch), m_touches.end());
    if (m_touches.empty() && !isFinished(m_state) && m_state != State::Possible) {
        // A continuous gesture whose fingers all lifted without the subclass saying so is over.
        setState(cancelled ? State::Cancelled : State::Ended);
    }
    // Failing here releases the recognizers that wait for this one. One that has itself recognized
    // but is waiting for another stays Possible.
    if (m_touches.empty() && m_state == State::Possible && !m_pendingState && !waitsForMoreTouches())
        setState(State::Failed);
    // When the hook finished the gesture, applyState could not reset because the lifting touch was
    // still listed.
    resetIfFinished();
}

void GestureRecognizer::resetIfFinished()
{
    if (!m_touches.empty() || !isFinished(m_state))
        return;
    if (m_pendingState)
        return;
    auto& list = active();
    list.erase(std::remove_if(list.begin(), list.end(), [&](auto& weak) {
        auto r = weak.lock();
        return !r || r.get() == this;
    }),
        list.end());
    // Written directly rather than through setState, so going back to Possible runs no actions and
    // no contest.
    m_state = State::Possible;
    m_tookTouches = false;
    reset();
}

bool GestureRecognizer::maySimultaneously(GestureRecognizer& other)
{
    auto mine = m_delegate.lock();
    auto theirs = other.m_delegate.lock();
    // One delegate's consent is enough; with no delegate on either side the two exclude each
    // other.
    return (mine && mine->shouldRecognizeSimultaneously(*this, other))
        || (theirs && theirs->shouldRecognizeSimultaneously(other, *this));
}

// Callers can't count on the new state: on return the recognizer may have taken it, may still be
// Possible with the state parked, or may have failed.
void GestureRecognizer::setState(State state)
{
    // Changed is let through again because a continuous gesture reports each movement with it.
    if (state == m_state && state != State::Changed)
        return;
    auto keep = shared_from_this();
    bool beginning = m_state == State::Possible && (state == State::Began || state == State::Ended);
    if (beginning) {
        if (!m_enabled)
            return;
        if (auto delegate = m_delegate.lock(); delegate && !delegate->gestureRecognizerShouldBegin(*this)) {
            applyState(State::Failed);
            return;
        }
        // A control tracking a drag of its own keeps its touches from the views around it.
        for (const auto& touch : m_touches) {
            // A recognizer attached to the control itself is exempt.
            auto control = std::dynamic_pointer_cast<Control>(touch->view());
            if (control && control != view() && control->isTracking() && control->keepsDragsWhileTracking()) {
                applyState(State::Failed);
                return;
            }
        }
        // Wait for the recognizers this one depends on.
        for (auto& weak : m_requiredToFail) {
            auto other = weak.lock();
            if (!other || other->m_touches.empty())
                continue;
            if (other->m_state == State::Possible) {
                // The state is parked and m_state stays Possible. If a tap asks for Ended here,
                // the other's failure calls otherFailed, which calls setState(Ended) again; the
                // list is walked from the start, so a second requirement can park it once more.
                m_pendingState = state;
                other->m_waitingOnMe.push_back(weak_from_this());
                return;
            }
            if (other->m_state != State::Failed) {
                applyState(State::Failed);
                return;
            }
        }
        // The first to recognize wins the touches it shares with others.
        for (auto& weak : std::vector(active())) {
            auto other = weak.lock();
            if (!other || other.get() == this || !shareTouches(*this, *other))
                continue;
            if (maySimultaneously(*other))
                continue;
            if (other->m_state == State::Possible) {
                // Cleared first, or otherFailed could later revive a recognizer that has already
                // lost.
                other->m_pendingState.reset();
                other->applyState(State::Failed);
            } else if (other->m_state == State::Began || other->m_state == State::Changed) {
                // Someone already holds these touches.
                applyState(State::Failed);
                return;
            }
        }
    }
    applyState(state);
}

void GestureRecognizer::applyState(State state)
{
    auto keep = shared_from_this();
    bool wasPossible = m_state == State::Possible;
    m_state = state;
    if (wasPossible && (state == State::Began || state == State::Ended) && m_cancelsTouchesInView && !m_tookTouches) {
        m_tookTouches = true;
        // The views under our touches lose them.
        for (auto& touch : std::vector(m_touches)) {
            if (touch->isTakenFromView())
                continue;
            // The mark sits on the touch itself, so another recognizer that wins it too does not
            // cancel the view twice.
            touch->markTakenFromView();
            if (auto hit = touch->view())
                hit->touchesCancelled({ touch });
        }
    }
    if (state == State::Began || state == State::Changed || state == State::Ended || state == State::Cancelled)
        fire();
    if (state == State::Failed) {
        // The list is emptied before the loop, because a woken recognizer may run code that adds
        // waiters to it.
        auto waiting = std::move(m_waitingOnMe);
        for (auto& weak : waiting) {
            if (auto other = weak.lock())
                other->otherFailed();
        }
    } else if (state == State::Began || state == State::Ended) {
        auto waiting = std::move(m_waitingOnMe);
        for (auto& weak : waiting) {
            if (auto other = weak.lock(); other && other->m_pendingState) {
                // resetIfFinished returns early while a state is pending, so this has to go before
                // it.
                other->m_pendingState.reset();
                other->applyState(State::Failed);
                other->resetIfFinished();
            }
        }
    }
    // A gesture that waited may be recognized after its fingers have lifted; no deliverEnded
    // follows to reset it.
    if (isFinished(state) && m_touches.empty())
        resetIfFinished();
}

void GestureRecognizer::otherFailed()
{
    if (!m_pendingState)
        return;
    State pending = *m_pendingState;
    m_pendingState.reset();
    // setState runs the whole contest only when it starts from Possible.
    m_state = State::Possible;
    setState(pending);
    resetIfFinished();
}

void GestureRecognizer::fire()
{
    // An action may add or remove targets while the loop runs.
    auto actions = m_actions;
    for (auto& action : actions)
        action(*this);
}

}
