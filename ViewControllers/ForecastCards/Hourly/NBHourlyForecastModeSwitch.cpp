/*
 * Switches the hourly card between its graph part and its detailed view, and carries the chosen
 * hour across. `setViews` has to come before `viewDidLoad`, which creates the detailed view; the
 * switching code then uses that view without a null check. A switch first records the mode and
 * hands over the hour, then moves touches to the new part, and last fades the parts and recolours
 * the button circles. The card's views and the strip are held weakly and looked up at each use.
 */
#include "ViewControllers/ForecastCards/Hourly/NBHourlyForecastModeSwitch.h"

#include "UIToolkit/NBColor.h"
#include "ViewControllers/ForecastCards/Hourly/NBHourlyForecastDetailedView.h"
#include "ViewControllers/ForecastCards/Hourly/NBHourlyForecastHourStrip.h"
#include "ViewControllers/ForecastCards/Hourly/NBHourlyForecastHoursFeed.h"
#include "ViewControllers/ForecastCards/Hourly/NBHourlyForecastViewController.h"

#include "Platform/Graphics/Image.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Layer.h"

namespace {

// The layer names the buttons' circles go by.
constexpr const char* ModeButtonCircleLayerName = "colorLayer";
constexpr const char* ModeButtonIconLayerName = "iconLayer";

// Looks at direct sublayers only and returns the first match, or null when none has the name.
std::shared_ptr<plat::Layer> sublayerNamed(const plat::View& view, const std::string& name)
{
    for (const auto& layer : view.layer()->sublayers()) {
        if (layer->name() == name)
            return layer;
    }
    return nullptr;
}

void fillModeButtonCircle(const std::shared_ptr<plat::Button>& button, const plat::Color& color)
{
    if (!button)
        return;
    if (auto circle = sublayerNamed(*button, ModeButtonCircleLayerName))
        circle->setBackgroundColor(color);
}

// The circle of the mode that is off.
plat::Color modeButtonOffColor() { return plat::Color::fromWhite(1, 0.1); }

}

std::shared_ptr<NBHourlyForecastModeSwitch> NBHourlyForecastModeSwitch::create(std::shared_ptr<const NBHourlyForecastHoursFeed> feed,
    std::weak_ptr<NBHourlyForecastHourStrip> strip)
{
    return std::shared_ptr<NBHourlyForecastModeSwitch>(new NBHourlyForecastModeSwitch(std::move(feed), std::move(strip)));
}

NBHourlyForecastModeSwitch::NBHourlyForecastModeSwitch(std::shared_ptr<const NBHourlyForecastHoursFeed> feed,
    std::weak_ptr<NBHourlyForecastHourStrip> strip)
    : m_feed(std::move(feed))
    , m_strip(std::move(strip))
{
}

// With the anchor point at (0, 0), a layer's position is its top left corner, so half of the
// leftover space centres it: a 20 point wide icon in a 40 point wide frame sits at x = 10. The
// circle is added first so that the icon is drawn over it. If the image cannot be found, the icon
// layer stays empty and the button still works.
std::shared_ptr<plat::Button> NBHourlyForecastModeSwitch::makeButton(const plat::Rect& frame, const char* imageName)
{
    constexpr double circleSize = NBHourlyForecastViewController::ModeButtonCircleSize;
    auto button = plat::Button::create();
    button->setFrame(frame);
    auto circle = plat::Layer::create();
    circle->setName(ModeButtonCircleLayerName);
    circle->setAnchorPoint({ 0, 0 });
    circle->setBounds({ 0, 0, circleSize, circleSize });
    circle->setCornerRadius(circleSize / 2);
    circle->setPosition({ (frame.size.width - circleSize) / 2, (frame.size.height - circleSize) / 2 });
    button->layer()->addSublayer(circle);
    auto icon = plat::Layer::create();
    icon->setName(ModeButtonIconLayerName);
    icon->setAnchorPoint({ 0, 0 });
    if (auto image = plat::Image::named(imageName)) {
        auto size = image->size();
        icon->setContents(image);
        icon->setBounds({ 0, 0, size.width, size.height });
        icon->setPosition({ (frame.size.width - size.width) / 2, (frame.size.height - size.height) / 2 });
    }
    button->layer()->addSublayer(icon);
    return button;
}

void NBHourlyForecastModeSwitch::viewDidLoad(std::weak_ptr<NBHourlyForecastDetailViewDelegate> delegate)
{
    // Created even when the container is gone, because the other methods use `m_detailedView`
    // unchecked.
    m_detailedView = NBHourlyForecastDetailedView::create();
    auto container = m_views.detailsContainer.lock();
    if (container) {
        m_detailedView->setFrame(container->bounds());
        m_detailedView->setAutoresizingMask(plat::AutoresizingFlexibleWidth | plat::AutoresizingFlexibleHeight);
        container->addSubview(m_detailedView);
    }
    m_detailedView->setAlpha(0);
    // The container lies over the graph part, so it must let touches through while the details are
    // hidden.
    if (container)
        container->setUserInteractionEnabled(false);
    m_detailedView->setDelegate(std::move(delegate));

    fillModeButtonCircle(m_views.graphButton.lock(), NBColor::appTintColor());
    fillModeButtonCircle(m_views.detailsButton.lock(), modeButtonOffColor());
}

std::optional<std::int64_t> NBHourlyForecastModeSwitch::shownHour() const
{
    if (m_onDetailsView)
        return m_detailedView->currentlySelectedHour();
    auto strip = m_strip.lock();
    auto hour = strip ? strip->selectedHour() : std::nullopt;
    return hour ? std::optional<std::int64_t>(static_cast<std::int64_t>(*hour)) : std::nullopt;
}

void NBHourlyForecastModeSwitch::openDetailsAtStripHour()
{
    auto strip = m_strip.lock();
    auto hour = strip ? strip->selectedHour() : std::nullopt;
    // Without a selected hour in the strip, the details stay at the hour they had.
    if (hour)
        m_detailedView->setCurrentlySelectedHour(static_cast<std::int64_t>(*hour));
}

void NBHourlyForecastModeSwitch::centreDetailsHourInStrip()
{
    auto strip = m_strip.lock();
    auto hour = m_detailedView->currentlySelectedHour();
    // The index is checked before the cast below, since a negative value such as -1 would turn
    // into a huge unsigned index.
    if (!strip || hour < 0 || hour == NBHourlyForecastDetailedView::NotFound)
        return;
    if (auto path = m_feed->hours().indexPathForFlatIndex(static_cast<std::size_t>(hour)))
        strip->scrollToCenterItemAtIndexPath(*path, false);
}

void NBHourlyForecastModeSwitch::setOnDetailsView(bool onDetailsView, double duration, std::function<void()> didSwitch)
{
    // The mode and the hour change even when the card's view is gone. In that case the method
    // stops early, and neither the fade nor `didSwitch` happens.
    m_onDetailsView = onDetailsView;
    if (onDetailsView)
        openDetailsAtStripHour();
    else
        centreDetailsHourInStrip();
    auto card = m_views.card.lock();
    if (!card)
        return;
    // The two parts lie over each other: only the one shown takes touches.
    if (auto container = m_views.detailsContainer.lock())
        container->setUserInteractionEnabled(onDetailsView);
    auto graphPart = m_views.graphPart.lock();
    if (graphPart)
        graphPart->setUserInteractionEnabled(!onDetailsView);
    auto graphButton = m_views.graphButton.lock();
    auto detailsButton = m_views.detailsButton.lock();
    // A local copy lets the animation block hold the detailed view itself instead of reaching
    // through this object.
    auto detailed = m_detailedView;
    const auto tint = card->tintColor();
    // Touches have already moved to the new part, so a tap during the fade reaches the part that
    // is coming in.
    plat::View::animate(duration,
        [=] {
            fillModeButtonCircle(graphButton, onDetailsView ? modeButtonOffColor() : tint);
            fillModeButtonCircle(detailsButton, onDetailsView ? tint : modeButtonOffColor());
            if (graphPart)
                graphPart->setAlpha(onDetailsView ? 0 : 1);
            detailed->setAlpha(onDetailsView ? 1 : 0);
        },
        [didSwitch = std::move(didSwitch)](bool) {
            if (didSwitch)
                didSwitch();
        });
}
