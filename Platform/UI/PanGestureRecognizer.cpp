/*
 * Follows a drag by keeping a start point and a short queue of timed locations, both in window
 * coordinates. Touch events add samples and drive the state, while translation and velocity are
 * worked out on request and converted to the asked view only then. Changing the translation moves
 * the start point, so later moves count on from it.
 */
#include "Platform/UI/PanGestureRecognizer.h"

#include "Platform/UI/Touch.h"
#include "Platform/UI/View.h"
#include "Platform/UI/Window.h"

#include <cmath>

namespace plat {

namespace {

/// A window-space vector in `view`'s coordinates (the linear part of the conversion only).
Point vectorInView(Point vector, const View* view, const std::shared_ptr<Window>& window)
{
    if (!view || !window)
        return vector;
    // Subtracting the converted origin cancels the view's offset and leaves only its scale and
    // rotation.
    Point origin = view->convertPointFrom({ 0, 0 }, window.get());
    Point end = view->convertPointFrom(vector, window.get());
    return { end.x - origin.x, end.y - origin.y };
}

}

std::shared_ptr<PanGestureRecognizer> PanGestureRecognizer::create(Action action)
{
    // Plain new, because make_shared can't reach the protected constructor.
    auto recognizer = std::shared_ptr<PanGestureRecognizer>(new PanGestureRecognizer());
    if (action)
        recognizer->addTarget(std::move(action));
    return recognizer;
}

Point PanGestureRecognizer::translationInView(const View* view) const
{
    Point now = locationInView(nullptr);
    auto window = this->view() ? this->view()->window() : nullptr;
    return vectorInView({ now.x - m_start.x, now.y - m_start.y }, view, window);
}

void PanGestureRecognizer::setTranslation(Point translation, const View* view)
{
    auto window = this->view() ? this->view()->window() : nullptr;
    // The inverse conversion: the window vector that shows as `translation` in `view`.
    Point unitX = vectorInView({ 1, 0 }, view, window);
    Point unitY = vectorInView({ 0, 1 }, view, window);
    // The two unit vectors form a 2 × 2 matrix, inverted here by Cramer's rule. If one window
    // point shows as 0.5 in the view, the determinant is 0.25 and a translation of (10, 0) becomes
    // 10 × 0.5 / 0.25 = 20 window points. A zero determinant has no inverse, so the translation is
    // then used as it stands.
    double determinant = unitX.x * unitY.y - unitY.x * unitX.y;
    Point inWindow = translation;
    if (determinant != 0) {
        inWindow = { (translation.x * unitY.y - translation.y * unitY.x) / determinant,
            (translation.y * unitX.x - translation.x * unitX.y) / determinant };
    }
    Point now = locationInView(nullptr);
    m_start = { now.x - inWindow.x, now.y - inWindow.y };
}

Point PanGestureRecognizer::velocityInView(const View* view) const
{
    if (m_samples.size() < 2)
        return {};
    const Sample& last = m_samples.back();
    const Sample* first = &m_samples.front();
    // Samples run from oldest to newest, so the first match is the oldest within the last 0.1 s.
    // The last sample always matches itself.
    for (auto& sample : m_samples) {
        if (last.time - sample.time <= 0.1) {
            first = &sample;
            break;
        }
    }
    if (first == &last) {
        // Only one recent sample: measure from the one before it.
        first = &m_samples[m_samples.size() - 2];
    }
    double dt = last.time - first->time;
    // Samples with equal timestamps give zero velocity instead of a division by zero.
    if (dt <= 0)
        return {};
    Point velocity { (last.location.x - first->location.x) / dt, (last.location.y - first->location.y) / dt };
    auto window = this->view() ? this->view()->window() : nullptr;
    return vectorInView(velocity, view, window);
}

void PanGestureRecognizer::addSample(TimeInterval time)
{
    m_samples.push_back({ time, locationInView(nullptr) });
    // Two samples stay however old they are, so there is still a pair to measure after a pause.
    while (m_samples.size() > 2 && time - m_samples.front().time > 0.25)
        m_samples.pop_front();
}

PanGestureRecognizer::Decision PanGestureRecognizer::decideWithTranslation(Point translation) const
{
    return std::hypot(translation.x, translation.y) >= hysteresis ? Decision::Begin : Decision::Wait;
}

void PanGestureRecognizer::touchesBegan(const std::vector<std::shared_ptr<Touch>>& touches)
{
    if (numberOfTouches() > m_maximumTouches) {
        // Too many fingers fail only a pan that has not begun; a running one carries on with its
        // start point unchanged.
        if (state() == State::Possible)
            setState(State::Failed);
        return;
    }
    m_start = locationInView(nullptr);
    m_samples.clear();
    addSample(touches.front()->timestamp());
}

void PanGestureRecognizer::touchesMoved(const std::vector<std::shared_ptr<Touch>>& touches)
{
    addSample(touches.front()->timestamp());
    if (state() == State::Possible) {
        if (numberOfTouches() < m_minimumTouches)
            return;
        Point now = locationInView(nullptr);
        switch (decideWithTranslation({ now.x - m_start.x, now.y - m_start.y })) {
        case Decision::Begin: setState(State::Began); break;
        case Decision::Fail: setState(State::Failed); break;
        case Decision::Wait: break;
        }
        return;
    }
    if (state() == State::Began || state() == State::Changed)
        setState(State::Changed);
}

void PanGestureRecognizer::touchesEnded(const std::vector<std::shared_ptr<Touch>>& touches)
{
    // Sampled before the state changes, so handlers of Ended read a velocity that includes the
    // lift.
    addSample(touches.front()->timestamp());
    // The lifting fingers are still counted, so a larger count means others stay down and the pan
    // goes on.
    if (numberOfTouches() > touches.size())
        return;
    if (state() == State::Began || state() == State::Changed)
        setState(State::Ended);
    else
        setState(State::Failed);
}

void PanGestureRecognizer::reset()
{
    m_samples.clear();
}

}
