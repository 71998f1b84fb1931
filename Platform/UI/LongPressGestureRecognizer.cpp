/*
 * Runs the hold as a race between a delayed call, started by the first finger, and the moves or
 * lifts that cancel it and fail the gesture.
 */
#include "Platform/UI/LongPressGestureRecognizer.h"

#include "Platform/UI/Touch.h"

#include <cmath>

namespace plat {

std::shared_ptr<LongPressGestureRecognizer> LongPressGestureRecognizer::create(Action action)
{
    auto recognizer = std::shared_ptr<LongPressGestureRecognizer>(new LongPressGestureRecognizer());
    if (action)
        recognizer->addTarget(std::move(action));
    return recognizer;
}

void LongPressGestureRecognizer::touchesBegan(const std::vector<std::shared_ptr<Touch>>&)
{
    // A further finger neither moves the start point nor starts a second timer.
    if (numberOfTouches() > 1)
        return;
    m_start = locationInView(nullptr);
    std::weak_ptr<GestureRecognizer> weak = weak_from_this();
    // The call holds the recognizer weakly and checks the state again, so it does nothing once the
    // gesture has failed or the recognizer is gone.
    m_timer.perform(m_minimumPressDuration, [weak] {
        if (auto self = weak.lock(); self && self->state() == State::Possible && self->numberOfTouches() > 0)
            self->setState(State::Began);
    });
}

void LongPressGestureRecognizer::touchesMoved(const std::vector<std::shared_ptr<Touch>>&)
{
    if (state() == State::Possible) {
        Point now = locationInView(nullptr);
        // Straight distance from the start: with 10 allowed, a move of 6 and 8 gives exactly 10
        // and still passes.
        if (std::hypot(now.x - m_start.x, now.y - m_start.y) > m_allowableMovement) {
            m_timer.cancelAll();
            setState(State::Failed);
        }
        return;
    }
    if (state() == State::Began || state() == State::Changed)
        setState(State::Changed);
}

void LongPressGestureRecognizer::touchesEnded(const std::vector<std::shared_ptr<Touch>>& touches)
{
    if (numberOfTouches() > touches.size())
        return;
    m_timer.cancelAll();
    if (state() == State::Began || state() == State::Changed)
        setState(State::Ended);
    else
        setState(State::Failed);
}

}
