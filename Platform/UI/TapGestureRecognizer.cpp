/*
 * Counts full presses and lifts of the fingers until enough taps have passed, or fails the
 * gesture. touchesBegan notes where the first tap started and raises the peak finger count,
 * touchesMoved checks drift from that point, and touchesEnded turns a complete lift into one
 * counted tap. One timer bounds both phases: failLater arms it for the press, then again for the
 * gap before the next tap.
 */
#include "Platform/UI/TapGestureRecognizer.h"

#include "Platform/UI/Touch.h"

#include <cmath>

namespace plat {

std::shared_ptr<TapGestureRecognizer> TapGestureRecognizer::create(Action action)
{
    auto recognizer = std::shared_ptr<TapGestureRecognizer>(new TapGestureRecognizer());
    if (action)
        recognizer->addTarget(std::move(action));
    return recognizer;
}

void TapGestureRecognizer::failLater(double delay)
{
    // Dropping the pending call first leaves one deadline at a time, so the 0.75 s limit of a
    // press cannot fire during the gap that follows it.
    m_timeout.cancelAll();
    std::weak_ptr<GestureRecognizer> weak = weak_from_this();
    m_timeout.perform(delay, [weak] {
        if (auto self = weak.lock(); self && self->state() == State::Possible)
            self->setState(State::Failed);
    });
}

void TapGestureRecognizer::touchesBegan(const std::vector<std::shared_ptr<Touch>>& touches)
{
    if (m_taps == 0 && numberOfTouches() == touches.size())
        m_start = locationInView(nullptr);
    else if (std::hypot(locationInView(nullptr).x - m_start.x, locationInView(nullptr).y - m_start.y) > allowableMovement * 4)
        return setState(State::Failed); // the next tap landed somewhere else
    m_peakTouches = std::max(m_peakTouches, numberOfTouches());
    if (m_peakTouches > std::size_t(m_touchesRequired))
        return setState(State::Failed);
    failLater(maximumPressDuration);
}

void TapGestureRecognizer::touchesMoved(const std::vector<std::shared_ptr<Touch>>& touches)
{
    for (auto& touch : touches) {
        Point start = m_start;
        Point now = touch->locationInWindow();
        if (std::hypot(now.x - start.x, now.y - start.y) > allowableMovement)
            return setState(State::Failed);
    }
}

void TapGestureRecognizer::touchesEnded(const std::vector<std::shared_ptr<Touch>>& touches)
{
    if (numberOfTouches() > touches.size())
        return; // more fingers still down
    if (m_peakTouches < std::size_t(m_touchesRequired))
        return setState(State::Failed);
    ++m_taps;
    // The peak starts over after a counted tap, so the next one must reach the required number of
    // fingers by itself.
    m_peakTouches = 0;
    if (m_taps >= m_tapsRequired) {
        m_timeout.cancelAll();
        setState(State::Ended);
        return;
    }
    failLater(maximumTapInterval);
}

void TapGestureRecognizer::reset()
{
    m_taps = 0;
    m_peakTouches = 0;
    m_timeout.cancelAll();
}

}
