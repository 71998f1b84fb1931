#pragma once

namespace plat {

/// The pace of an animation: a cubic Bézier from (0, 0) to (1, 1) through two control points,
/// mapping the fraction of time elapsed to the fraction of the change applied.
class TimingFunction {
public:
    static TimingFunction linear() { return { 0, 0, 1, 1 }; }
    static TimingFunction easeIn() { return { 0.42, 0, 1, 1 }; }
    static TimingFunction easeOut() { return { 0, 0, 0.58, 1 }; }
    static TimingFunction easeInEaseOut() { return { 0.42, 0, 0.58, 1 }; }
    /// The layer default for implicit animations: a gentle ease.
    static TimingFunction defaultTiming() { return { 0.25, 0.1, 0.25, 1 }; }

    constexpr TimingFunction(double x1, double y1, double x2, double y2)
        : m_x1(x1)
        , m_y1(y1)
        , m_x2(x2)
        , m_y2(y2)
    {
    }

    /// The fraction of the change at `timeFraction` (clamped to 0...1).
    double evaluate(double timeFraction) const;

    bool operator==(const TimingFunction&) const = default;

private:
    double m_x1, m_y1, m_x2, m_y2;
};

}
