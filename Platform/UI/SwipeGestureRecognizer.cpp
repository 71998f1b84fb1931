/*
 * Recognizes a fast, mostly straight stroke by comparing each move with the point and time of the
 * first touch. A move ends the gesture, fails it for lateness or leaves it open; lifting the
 * finger fails it if still open.
 */
#include "Platform/UI/SwipeGestureRecognizer.h"

#include "Platform/UI/Touch.h"

#include <cmath>

namespace plat {

std::shared_ptr<SwipeGestureRecognizer> SwipeGestureRecognizer::create(Action action)
{
    auto recognizer = std::shared_ptr<SwipeGestureRecognizer>(new SwipeGestureRecognizer());
    if (action)
        recognizer->addTarget(std::move(action));
    return recognizer;
}

void SwipeGestureRecognizer::touchesBegan(const std::vector<std::shared_ptr<Touch>>& touches)
{
    m_start = locationInView(nullptr);
    m_startTime = touches.front()->timestamp();
}

void SwipeGestureRecognizer::touchesMoved(const std::vector<std::shared_ptr<Touch>>& touches)
{
    // Time is checked before distance, so a long but late stroke fails.
    if (touches.front()->timestamp() - m_startTime > maximumDuration)
        return setState(State::Failed);
    Point now = locationInView(nullptr);
    double dx = now.x - m_start.x, dy = now.y - m_start.y;
    struct Way {
        Direction direction;
        double along, across;
    };
    // Splits the movement into travel along and across each direction. For dx = -60, dy = 20,
    // `Left` sees 60 along and 20 across, within the 30 allowed, and is recognized; dy = 40 would
    // not be.
    for (Way way : { Way { Right, dx, dy }, Way { Left, -dx, dy }, Way { Down, dy, dx }, Way { Up, -dy, dx } }) {
        if (!(m_direction & way.direction))
            continue;
        if (way.along >= minimumDistance && std::fabs(way.across) <= way.along / 2)
            return setState(State::Ended);
    }
}

void SwipeGestureRecognizer::touchesEnded(const std::vector<std::shared_ptr<Touch>>&)
{
    if (state() == State::Possible)
        setState(State::Failed);
}

}
