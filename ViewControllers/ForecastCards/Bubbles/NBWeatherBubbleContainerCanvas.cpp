#include "ViewControllers/ForecastCards/Bubbles/NBWeatherBubbleContainerCanvas.h"

#include "Platform/UI/Layer.h"
#include "Platform/UI/Transaction.h"

#include <algorithm>

std::shared_ptr<NBWeatherBubbleContainerCanvas> NBWeatherBubbleContainerCanvas::create(const plat::Rect& frame)
{
    auto canvas = std::make_shared<NBWeatherBubbleContainerCanvas>(frame);
    canvas->awakeFromNib();
    return canvas;
}

NBWeatherBubbleContainerCanvas::NBWeatherBubbleContainerCanvas(const plat::Rect& frame)
    : plat::View(frame)
{
}

plat::Color NBWeatherBubbleContainerCanvas::fillColor() const
{
    return m_fillColor.value_or(tintColor()).withAlpha(0.5);
}

void NBWeatherBubbleContainerCanvas::awakeFromNib()
{
    m_percentFilled = 0;
    m_fillLayer = plat::Layer::create();
    // Colourless, so nothing shows until a percentage is set.
    m_fillLayer->setFrame(bounds());
    layer()->addSublayer(m_fillLayer);
    layer()->setMasksToBounds(true);
    layer()->setCornerRadius(bounds().width() / 2);
}

void NBWeatherBubbleContainerCanvas::setPercentFilled(std::int32_t percent, bool animated)
{
    if (!m_fillLayer)
        return;
    m_percentFilled = percent;
    auto move = [&] {
        m_fillLayer->setBackgroundColor(fillColor());
        // The layer is only as tall as the view: past either end it would uncover the other
        // edge, so the fill stops at full and at empty.
        double top = (100.0 - std::clamp(percent, 0, 100)) / 100.0 * bounds().height();
        m_fillLayer->setPosition({ m_fillLayer->position().x, top + m_fillLayer->bounds().height() / 2 });
    };
    if (animated) {
        move();
        return;
    }
    plat::Transaction::begin();
    plat::Transaction::setDisableActions(true);
    move();
    plat::Transaction::commit();
}

void NBWeatherBubbleContainerCanvas::tintColorDidChange()
{
    plat::View::tintColorDidChange();
    setPercentFilled(m_percentFilled, false);
}
