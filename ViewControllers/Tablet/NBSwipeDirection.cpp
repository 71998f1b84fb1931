/*
 * Reduces a pan's velocity to one of four directions by comparing the two axes after dropping
 * their fractions.
 */
#include "ViewControllers/Tablet/NBSwipeDirection.h"

#include "Platform/UI/PanGestureRecognizer.h"
#include "Platform/UI/View.h"

#include <cmath>

std::int32_t nb_swipeDirectionForVelocity(plat::Point velocity)
{
    const double horizontal = std::trunc(velocity.x);
    const double vertical = std::trunc(velocity.y);
    // Equal whole parts go to the vertical axis: (5.9, 5.1) compares 5 with 5 and gives down.
    if (std::abs(horizontal) > std::abs(vertical))
        return velocity.x < 0 ? NBSwipeDirectionLeft : NBSwipeDirectionRight;
    return velocity.y < 0 ? NBSwipeDirectionUp : NBSwipeDirectionDown;
}

std::int32_t nb_swipeDirection(const plat::PanGestureRecognizer& recognizer)
{
    auto view = recognizer.view();
    return nb_swipeDirectionForVelocity(recognizer.velocityInView(view.get()));
}
