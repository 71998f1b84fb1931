/*
 * Turns elapsed time into progress along a cubic curve by first finding the curve parameter whose
 * x is the given time, with Newton's method and then bisection if needed, and returning y there.
 */
#include "Platform/UI/TimingFunction.h"

#include <algorithm>
#include <cmath>

namespace plat {

double TimingFunction::evaluate(double timeFraction) const
{
    double x = std::clamp(timeFraction, 0.0, 1.0);
    // Control points on the diagonal make the curve the line y = x, so nothing needs solving.
    if (m_x1 == m_y1 && m_x2 == m_y2)
        return x;
    // Bézier with P0 = (0,0), P3 = (1,1): solve bx(s) = x for s, answer by(s).
    auto bezier = [](double s, double p1, double p2) {
        double inverse = 1 - s;
        return 3 * inverse * inverse * s * p1 + 3 * inverse * s * s * p2 + s * s * s;
    };
    auto slope = [](double s, double p1, double p2) {
        double inverse = 1 - s;
        return 3 * inverse * inverse * p1 + 6 * inverse * s * (p2 - p1) + 3 * s * s * (1 - p2);
    };
    double s = x;
    for (int i = 0; i < 8; ++i) {
        double error = bezier(s, m_x1, m_x2) - x;
        if (std::fabs(error) < 1e-7)
            return bezier(s, m_y1, m_y2);
        double d = slope(s, m_x1, m_x2);
        if (std::fabs(d) < 1e-6)
            break;
        // For easeIn at 0.5, the first guess 0.5 gives x = 0.6575 and slope 1.185, so s moves to
        // about 0.367.
        s -= error / d;
    }
    // Newton stalled: bisection always converges on a monotonic x(s).
    double low = 0, high = 1;
    s = x;
    for (int i = 0; i < 60; ++i) {
        double value = bezier(s, m_x1, m_x2);
        if (std::fabs(value - x) < 1e-7)
            break;
        if (value < x)
            low = s;
        else
            high = s;
        s = (low + high) / 2;
    }
    return bezier(s, m_y1, m_y2);
}

}
