/*
 * Turns the distance between the first two fingers into a scale. The second finger's landing fixes
 * the start distance, and each later move multiplies the base scale by the current distance over
 * it.
 */
#include "Platform/UI/PinchGestureRecognizer.h"

#include "Platform/UI/Touch.h"

#include <cmath>

namespace plat {

std::shared_ptr<PinchGestureRecognizer> PinchGestureRecognizer::create(Action action)
{
    auto recognizer = std::shared_ptr<PinchGestureRecognizer>(new PinchGestureRecognizer());
    if (action)
        recognizer->addTarget(std::move(action));
    return recognizer;
}

double PinchGestureRecognizer::fingerDistance() const
{
    const auto& fingers = touches();
    if (fingers.size() < 2)
        return 0;
    Point a = fingers[0]->locationInWindow(), b = fingers[1]->locationInWindow();
    return std::hypot(a.x - b.x, a.y - b.y);
}

void PinchGestureRecognizer::setScale(double scale)
{
    // Written as a negation so that NaN is refused too.
    if (!(scale > 0))
        return;
    m_baseScale = scale;
    m_scale = scale;
    // Measuring restarts here: with the scale set to 1 at 200 points apart, 300 points gives 1.5.
    m_startDistance = fingerDistance();
}

void PinchGestureRecognizer::touchesBegan(const std::vector<std::shared_ptr<Touch>>&)
{
    if (numberOfTouches() == 2 && state() == State::Possible)
        m_startDistance = fingerDistance();
}

void PinchGestureRecognizer::touchesMoved(const std::vector<std::shared_ptr<Touch>>&)
{
    // A start distance of zero would make the division below meaningless.
    if (numberOfTouches() < 2 || !(m_startDistance > 0))
        return;
    double distance = fingerDistance();
    if (state() == State::Possible) {
        // Small changes either way only wait: from 100 points, the pinch begins at 104 or 96, with
        // scale 1.04 or 0.96.
        if (std::abs(distance - m_startDistance) < hysteresis)
            return;
        m_scale = m_baseScale * distance / m_startDistance;
        setState(State::Began);
        return;
    }
    m_scale = m_baseScale * distance / m_startDistance;
    setState(State::Changed);
}

void PinchGestureRecognizer::touchesEnded(const std::vector<std::shared_ptr<Touch>>&)
{
    // The lifting finger is still counted here.
    if (numberOfTouches() <= 2 && (state() == State::Began || state() == State::Changed))
        setState(State::Ended);
}

void PinchGestureRecognizer::reset()
{
    m_startDistance = 0;
    m_scale = 1;
    m_baseScale = 1;
}

}
