#pragma once

#include "Platform/UI/View.h"

#include <memory>

namespace plat {
class GraphicsContext;
}

/// A soft dark pool under white type on the now screen: an ellipse filling the view's bounds,
/// darkest (`opacity`) at its centre and clear at its rim, so no edge shows where it ends. The
/// background picture behind the now screen is pale sky and snow-laden branches, on which white
/// type alone does not read. It takes no touches. Main thread only.
class NBNowScrimView final : public plat::View {
public:
    static constexpr double DefaultOpacity = 0.4;

    static std::shared_ptr<NBNowScrimView> create(const plat::Rect& frame = {}, double opacity = DefaultOpacity);
    NBNowScrimView(const plat::Rect& frame, double opacity);

    double opacity() const { return m_opacity; }

    void drawRect(const plat::Rect& rect, plat::GraphicsContext& context) override;

private:
    double m_opacity;
};
