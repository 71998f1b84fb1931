#pragma once

#include "Platform/UI/View.h"

#include <memory>

namespace plat {
class GraphicsContext;
}

/// The soft dark shade that the now screen lays over the background picture behind its white
/// type. The picture is pale sky, paler toward the bottom, with snow-laden branches, on which
/// white alone does not read; the screen's type stands in two columns along its left and right
/// edges (the bubbles, the high and low temperatures), the circle in the middle on a frosted
/// piece of its own. So the shade dims the whole picture a little and its sides more, as a
/// photograph's vignette does: fully for `EdgeReach` points in from each side, then easing over
/// `Fade` points to `CentreShare` of that in the middle, with no edge or pool anywhere; and it
/// deepens from `TopOpacity` at the top, where the picture is a darker blue, to `BottomOpacity` at
/// the bottom. Where the sides' fades meet (a narrow screen standing) the deeper one holds. It
/// takes no touches. Main thread only.
class NBNowScrimView final : public plat::View {
public:
    static constexpr double EdgeReach = 220;
    static constexpr double Fade = 300;
    static constexpr double CentreShare = 0.6;
    static constexpr double TopOpacity = 0.25;
    static constexpr double BottomOpacity = 0.5;

    static std::shared_ptr<NBNowScrimView> create(const plat::Rect& frame = {});
    explicit NBNowScrimView(const plat::Rect& frame);

    /// How dark the shade is at `point` of its bounds (0 clear, 1 black).
    double opacityAt(plat::Point point) const;

    void drawRect(const plat::Rect& rect, plat::GraphicsContext& context) override;

private:
    /// The share of the full shade at `x` (1 within the reach of a side, `CentreShare` past both
    /// fades).
    double sideShareAt(double x) const;
};
