#pragma once

#include "Platform/UI/GestureRecognizer.h"

namespace plat {

/// A quick stroke in one of the allowed `direction`s: recognized once the finger has travelled
/// 50 points that way within 0.5 s, staying within half that distance of the axis.
class SwipeGestureRecognizer : public GestureRecognizer {
public:
    enum Direction : unsigned { Right = 1, Left = 2, Up = 4, Down = 8 };

    static std::shared_ptr<SwipeGestureRecognizer> create(Action action = {});

    unsigned direction() const { return m_direction; }
    void setDirection(unsigned direction) { m_direction = direction; }

    void touchesBegan(const std::vector<std::shared_ptr<Touch>>&) override;
    void touchesMoved(const std::vector<std::shared_ptr<Touch>>&) override;
    void touchesEnded(const std::vector<std::shared_ptr<Touch>>&) override;

    static constexpr double minimumDistance = 50;
    static constexpr double maximumDuration = 0.5;

protected:
    SwipeGestureRecognizer() = default;

private:
    unsigned m_direction { Right };
    Point m_start;
    double m_startTime { 0 };
};

}
