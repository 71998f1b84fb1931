#pragma once

#include "Platform/UI/View.h"

#include <memory>
#include <optional>
#include <vector>

namespace plat {
class GradientLayer;
}

/// A view whose content fades out towards its top and bottom edges through a gradient mask
/// (clear, opaque, opaque, clear). Stops are distances in points: the top pair from the top edge
/// (hidden above the first, fully shown from the second), the bottom pair from the bottom edge
/// (fully shown down to the first, hidden past the second). Defaults: top (0, 5), bottom (5, 0).
class NBGradientView : public plat::View {
public:
    static std::shared_ptr<NBGradientView> create(const plat::Rect& frame = {});
    explicit NBGradientView(const plat::Rect& frame = {});

    using Stops = std::optional<std::vector<double>>;
    const Stops& topStops() const { return m_topStops; }
    const Stops& bottomStops() const { return m_bottomStops; }
    /// Stores both and asks for layout; the locations change only when both are set.
    void setGradientStopsAtTop(Stops top, Stops bottom);
    const std::shared_ptr<plat::GradientLayer>& gradientLayer() const { return m_gradientLayer; }

    void layoutSubviews() override;

private:
    Stops m_topStops;
    Stops m_bottomStops;
    std::shared_ptr<plat::GradientLayer> m_gradientLayer;
};
