#pragma once

#include "Platform/Graphics/BezierPath.h"
#include "Platform/UI/View.h"

#include <cstdint>
#include <memory>

namespace plat {
class ShapeLayer;
}

/// The tip overlay's progress: one segment per tip along the top edge, the first `tipNumber` of
/// them white, the rest white at 0.6. A segment is the bar's width over the number of tips,
/// truncated to whole points, less a 3-point gap. Main thread only.
class NBProgressBar : public plat::View {
public:
    static constexpr double SegmentGap = 3;

    static std::shared_ptr<NBProgressBar> create(const plat::Rect& frame);

    std::int32_t tipNumber() const { return m_tipNumber; }
    std::int32_t totalTips() const { return m_totalTips; }
    const std::shared_ptr<plat::ShapeLayer>& completedProgressBarLayer() const { return m_completedProgressBarLayer; }
    const std::shared_ptr<plat::ShapeLayer>& incompleteProgressBarLayer() const { return m_incompleteProgressBarLayer; }

    /// Stores both numbers and draws the two layers anew.
    void setTipNumber(std::int32_t tipNumber, std::int32_t totalTips);
    /// The first `count` segments as lines along y = 0; no segment for a count or a total of 0
    /// or less.
    plat::BezierPath path(std::int32_t count) const;

    explicit NBProgressBar(const plat::Rect& frame);

private:
    std::int32_t m_tipNumber { 0 };
    std::int32_t m_totalTips { 0 };
    std::shared_ptr<plat::ShapeLayer> m_completedProgressBarLayer;
    std::shared_ptr<plat::ShapeLayer> m_incompleteProgressBarLayer;
};
