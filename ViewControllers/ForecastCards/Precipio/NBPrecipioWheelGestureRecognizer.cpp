/*
 * Turns raw touches on the wheel into a direction and a gesture state. A touch that begins the
 * gesture or moves stores its angle first and sets the state after it; an end sets the state and
 * reports to the analytics, keeping the angle of the last begin or move.
 */
#include "ViewControllers/ForecastCards/Precipio/NBPrecipioWheelGestureRecognizer.h"

#include "Platform/UI/View.h"
#include "ViewControllers/ForecastCards/Precipio/NBPrecipioAnalytics.h"

#include <cmath>
#include <numbers>

std::shared_ptr<NBPrecipioWheelGestureRecognizer> NBPrecipioWheelGestureRecognizer::create(std::weak_ptr<NBPrecipioAnalytics> analytics)
{
    // Plain `new`, because `make_shared` could not reach the private constructor.
    return std::shared_ptr<NBPrecipioWheelGestureRecognizer>(new NBPrecipioWheelGestureRecognizer(std::move(analytics)));
}

NBPrecipioWheelGestureRecognizer::NBPrecipioWheelGestureRecognizer(std::weak_ptr<NBPrecipioAnalytics> analytics)
    : m_analytics(std::move(analytics))
{
}

double NBPrecipioWheelGestureRecognizer::angleOfOffset(double dx, double dy)
{
    // `atan2` gives -π to π, and with y downwards a growing angle turns clockwise. Straight up,
    // (0, -1), gives -π/2 and so 3π/2.
    double angle = std::atan2(dy, dx);
    return angle < 0 ? angle + 2 * std::numbers::pi : angle;
}

void NBPrecipioWheelGestureRecognizer::calculateAngleFromTouch()
{
    auto view = this->view();
    if (!view)
        return;
    plat::Point p = locationInView(view.get());
    plat::Rect b = view->bounds();
    m_angle = angleOfOffset(p.x - (b.origin.x + b.size.width / 2), p.y - (b.origin.y + b.size.height / 2));
}

void NBPrecipioWheelGestureRecognizer::touchesBegan(const std::vector<std::shared_ptr<plat::Touch>>&)
{
    m_panGestureRecognized = false;
    if (state() == State::Possible) {
        calculateAngleFromTouch();
        setState(State::Began);
    }
}

void NBPrecipioWheelGestureRecognizer::touchesMoved(const std::vector<std::shared_ptr<plat::Touch>>&)
{
    calculateAngleFromTouch();
    // Set before the state, so whoever acts on the change already sees a drag.
    m_panGestureRecognized = true;
    setState(State::Changed);
}

void NBPrecipioWheelGestureRecognizer::touchesEnded(const std::vector<std::shared_ptr<plat::Touch>>&)
{
    // The analytics may be gone with the overlay; hold what we need first.
    auto analytics = m_analytics.lock();
    setState(State::Ended);
    if (analytics)
        analytics->precipioCircleTapped();
}
