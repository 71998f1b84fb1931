/*
 * Draws the progress as two shape layers built from the same path method: a dimmer one with a
 * segment for every tip, and a white one on top with the completed segments. Both are rebuilt from
 * the current bounds on each setTipNumber call, and a later change of size does not redraw them.
 */
#include "ViewControllers/Onboarding/NBProgressBar.h"

#include "Platform/UI/Layer.h"
#include "Platform/UI/ShapeLayer.h"

#include <cmath>

std::shared_ptr<NBProgressBar> NBProgressBar::create(const plat::Rect& frame)
{
    return std::make_shared<NBProgressBar>(frame);
}

NBProgressBar::NBProgressBar(const plat::Rect& frame)
    : plat::View(frame)
{
}

void NBProgressBar::setTipNumber(std::int32_t tipNumber, std::int32_t totalTips)
{
    // Both numbers are stored before the layers are made, because path divides the width by
    // m_totalTips.
    m_tipNumber = tipNumber;
    m_totalTips = totalTips;
    // Drawn anew, so a second call shows the new numbers only.
    for (auto* old : { &m_incompleteProgressBarLayer, &m_completedProgressBarLayer }) {
        if (*old)
            (*old)->removeFromSuperlayer();
    }
    auto makeLayer = [&](plat::Color color, std::int32_t count) {
        auto shape = plat::ShapeLayer::create();
        shape->setFrame(bounds());
        shape->setStrokeColor(color);
        shape->setFillColor(color);
        shape->setLineWidth(1);
        shape->setPath(path(count));
        return shape;
    };
    m_completedProgressBarLayer = makeLayer(plat::Color::white(), tipNumber);
    m_incompleteProgressBarLayer = makeLayer(plat::Color::fromWhite(0.6, 1), totalTips);
    // The white layer has to go in second, as it covers the first segments of the dimmer one.
    layer()->addSublayer(m_incompleteProgressBarLayer);
    layer()->addSublayer(m_completedProgressBarLayer);
}

plat::BezierPath NBProgressBar::path(std::int32_t count) const
{
    plat::BezierPath path;
    if (m_totalTips <= 0 || count <= 0)
        return path;
    // A 280-point bar with 3 tips gives trunc(93.33) - 3 = 90, so the segments run 0 to 90, 93 to
    // 183 and 186 to 276.
    const double segment = std::trunc(bounds().width() / m_totalTips) - SegmentGap;
    double x = 0;
    path.moveTo({ 0, 0 });
    for (std::int32_t i = 0; i < count; ++i) {
        path.moveTo({ x, 0 });
        path.lineTo({ x + segment, 0 });
        x += segment + SegmentGap;
    }
    return path;
}
