#pragma once

#include "Platform/Graphics/Color.h"
#include "Platform/UI/NibAwakable.h"
#include "Platform/UI/View.h"

namespace plat {
class BezierPath;
class ShapeLayer;
}

/// The pull-down's chevron: a round-capped stroke of three points through the middle of the view,
/// flat (direction 0), pointing up (1) or down (2 and any other value). A change of direction
/// bends the stroke over 0.25 s at the next layout. Backed by a shape layer; white unless a colour
/// is set. Also the tab of the tablet's map panel. Main thread only.
class NBPulldownHandleView : public plat::View
    , public plat::NibAwakable {
public:
    enum Direction : long { Flat = 0, Up = 1, Down = 2 };
    static constexpr double LineWidth = 7;
    static constexpr double HalfWidth = 14.5;
    static constexpr double AnimationDuration = 0.25;

    static std::shared_ptr<NBPulldownHandleView> create(const plat::Rect& frame = {});
    explicit NBPulldownHandleView(const plat::Rect& frame = {});

    long direction() const { return m_direction; }
    void setDirection(long direction);
    const plat::Color& color() const { return m_color; }
    void setColor(const plat::Color& color);
    bool nextLayoutNeedsAnimation() const { return m_nextLayoutNeedsAnimation; }

    /// The stroke for `direction` in `bounds`: (mx − 14.5, my − u), (mx, my + u), (mx + 14.5, my − u)
    /// with u = 0 flat, −2 up and 2 down.
    static plat::BezierPath pathForDirection(long direction, const plat::Rect& bounds);

    plat::ShapeLayer& shapeLayer() const;

    void awakeFromNib() override { }
    void layoutSubviews() override;

private:
    long m_direction { Flat };
    plat::Color m_color { plat::Color::white() };
    bool m_nextLayoutNeedsAnimation { false };
};
