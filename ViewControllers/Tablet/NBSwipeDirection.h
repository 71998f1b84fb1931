#pragma once

#include "Platform/Graphics/Geometry.h"

#include <cstdint>

namespace plat {
class PanGestureRecognizer;
}

/// The direction a finger moves in, shared by the tablet's navigation map, its swipe and its
/// animator.
enum NBSwipeDirection : std::int32_t {
    NBSwipeDirectionDown = 0,
    NBSwipeDirectionUp = 1,
    NBSwipeDirectionRight = 2,
    NBSwipeDirectionLeft = 3,
};

/// The direction of `velocity` (points per second): horizontal only when its whole-number part is
/// strictly larger than the vertical one's, so a standstill reads as downward. The signs come from
/// the velocity as given, not from the whole-number parts.
std::int32_t nb_swipeDirectionForVelocity(plat::Point velocity);
/// The direction of the recognizer's velocity in its own view.
std::int32_t nb_swipeDirection(const plat::PanGestureRecognizer& recognizer);
