/*
 * Draws the shape that marks the selected item and keeps it in step with the tint colour. The
 * plain indicator paints its whole view, while the hourly one clears its view and moves the colour
 * to a circle sublayer built when attributes are first applied. Each answers a tint change on the
 * surface it paints.
 */
#include "ViewControllers/ForecastCards/SelectionIndicator/NBCollectionSelectionIndicatorView.h"

#include "Platform/UI/Layer.h"

std::shared_ptr<NBCollectionSelectionIndicatorView> NBCollectionSelectionIndicatorView::create()
{
    return std::make_shared<NBCollectionSelectionIndicatorView>();
}

NBCollectionSelectionIndicatorView::NBCollectionSelectionIndicatorView() { setBackgroundColor(tintColor()); }

void NBCollectionSelectionIndicatorView::applyLayoutAttributes(const plat::CollectionViewLayoutAttributes&)
{
    layer()->setCornerRadius(bounds().size.width / 2);
    layer()->setMasksToBounds(true);
}

void NBCollectionSelectionIndicatorView::tintColorDidChange() { setBackgroundColor(tintColor()); }

std::shared_ptr<NBCollectionSelectionHourlyIndicatorView> NBCollectionSelectionHourlyIndicatorView::create()
{
    return std::make_shared<NBCollectionSelectionHourlyIndicatorView>();
}

void NBCollectionSelectionHourlyIndicatorView::applyLayoutAttributes(const plat::CollectionViewLayoutAttributes& attributes)
{
    NBCollectionSelectionIndicatorView::applyLayoutAttributes(attributes);
    if (!m_circleLayer.expired())
        return;
    auto circle = plat::Layer::create();
    circle->setFrame(CircleFrame);
    circle->setCornerRadius(CircleFrame.width() / 2);
    circle->setBackgroundColor(tintColor());
    layer()->addSublayer(circle);
    m_circleLayer = circle;
    // The inherited constructor painted the view; without clearing it here, the tinted capsule
    // would show around the circle.
    setBackgroundColor(std::nullopt);
}

void NBCollectionSelectionHourlyIndicatorView::tintColorDidChange()
{
    // Only the circle follows the tint; the view itself stays clear.
    if (auto circle = m_circleLayer.lock())
        circle->setBackgroundColor(tintColor());
}
