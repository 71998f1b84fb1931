/*
 * Turns a fetched minute forecast into a wheel, a line of text and an icon that agree with each
 * other. A fetch result goes through configureViewForPrecipioForecast, which stores it, reloads
 * the wheel, tells the delegate and shows minute 0; the wheel reads its minutes back through the
 * data source methods. A selection on the wheel returns through didSelectForecastAtIndex, which
 * updates text and icon before telling the delegate. The forecast may arrive before the views
 * exist, so the methods that touch them check first.
 */
#include "ViewControllers/ForecastCards/Precipio/NBPrecipioCircleViewController.h"

#include "Locations/NBUserLocation.h"
#include "NBKit/Model/NBPrecipioForecast.h"
#include "NBKit/Services/NBPrecipioForecastService.h"
#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/DateFormatter.h"
#include "Platform/Foundation/Resources.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Screen.h"
#include "UIToolkit/NBFont.h"
#include "UIToolkit/NBFormatterFactory.h"
#include "ViewControllers/ForecastCards/NBCardServices.h"
#include "ViewControllers/ForecastCards/Precipio/NBPrecipioForecastFromServices.h"
#include "ViewControllers/ForecastCards/Precipio/NBPrecipioIconView.h"

#include <algorithm>

namespace {

// The page's layout: the time line on top, the wheel under it, the minute-60 mark under the
// wheel's bottom (where minute 60 lies) and the list button under that, the two gaps equal.
constexpr double TopMargin = 6;
constexpr double TimeLabelHeight = 24;
constexpr double MinuteLabelHeight = 16;
constexpr double CircleButtonHeight = 34;
constexpr double CircleBottomMargin = 6;
constexpr double MinimumGap = 4;

}

std::shared_ptr<NBPrecipioCircleViewController> NBPrecipioCircleViewController::create(std::shared_ptr<NBUserLocation> userLocation,
    std::optional<std::string> refreshKey)
{
    auto page = createWithUserLocation<NBPrecipioCircleViewController>(std::move(userLocation));
    if (refreshKey)
        page->setRefreshKey(std::move(refreshKey));
    return page;
}

NBPrecipioCircleViewController::NBPrecipioCircleViewController(CreationKey key)
    : NBStripViewCellViewController(key)
{
}

NBPrecipioCircleViewController::~NBPrecipioCircleViewController() = default;

// Works before and after loading: the pointer is kept for viewDidLoad to hand to the wheel, and a
// wheel that already exists gets it at once.
void NBPrecipioCircleViewController::setAnalytics(std::weak_ptr<NBPrecipioAnalytics> analytics)
{
    m_analytics = analytics;
    if (m_wheelView)
        m_wheelView->setAnalytics(std::move(analytics));
}

void NBPrecipioCircleViewController::viewDidLoad()
{
    NBStripViewCellViewController::viewDidLoad();
    auto root = view();
    root->setBackgroundColor(plat::Color::clear());
    auto self = std::static_pointer_cast<NBPrecipioCircleViewController>(shared_from_this());

    m_timeLabel = plat::Label::create();
    m_timeLabel->setTextColor(plat::Color::white());
    m_timeLabel->setTextAlignment(plat::TextAlignment::Center);
    m_timeLabel->setFont(NBFont::regularAppFontOfSize(17));
    root->addSubview(m_timeLabel);

    double screenHeight = plat::Screen::mainBounds().size.height;
    // Both sides are fixed here from the screen, not from the view's own size. A height of exactly
    // 480 still gives the small pair, 180 and 75; anything taller gives 233 and 98.
    m_wheelSide = wheelSideForScreenHeight(screenHeight);
    m_iconSide = iconSideForScreenHeight(screenHeight);
    m_wheelView = NBPrecipioWheelView::create({ 0, 0, m_wheelSide, m_wheelSide });
    m_wheelView->setAnalytics(m_analytics);
    m_wheelView->setDelegate(self);
    root->addSubview(m_wheelView);
    m_iconView = NBPrecipioIconView::create({ 0, 0, m_iconSide, m_iconSide });
    root->addSubview(m_iconView);

    m_minuteLabel60 = plat::Label::create();
    m_minuteLabel60->setText("60");
    m_minuteLabel60->setTextColor(plat::Color::fromWhite(1, 0.6));
    m_minuteLabel60->setTextAlignment(plat::TextAlignment::Center);
    m_minuteLabel60->setFont(NBFont::lightAppFontOfSize(12));
    root->addSubview(m_minuteLabel60);

    m_listButton = plat::Button::create();
    m_listButton->setTitleColor(plat::Color::white());
    m_listButton->setTitle(plat::resources::localizedString("View Minute by Minute List"));
    m_listButton->addTarget(self, &NBPrecipioCircleViewController::viewMinuteByMinuteListPressed, plat::ControlEventTouchUpInside);
    root->addSubview(m_listButton);

    m_wheelView->setSetupAfterNextLayout();
    // The label and icon view must exist by now, because a selection reported by the wheel ends in
    // configureForPrecipioMinute, which writes to both.
    m_wheelView->setDataSource(self);
    // Shows a forecast that was stored before the view loaded, when the wheel, label and icon were
    // skipped. The delegate hears of it again here, even when it is null.
    configureViewForPrecipioForecast(m_precipioForecast);
}

void NBPrecipioCircleViewController::viewDidLayoutSubviews()
{
    NBStripViewCellViewController::viewDidLayoutSubviews();
    plat::Rect b = view()->bounds();
    double fixed = TopMargin + TimeLabelHeight + m_wheelSide + MinuteLabelHeight + CircleButtonHeight + CircleBottomMargin;
    // The spare height is split evenly above the wheel and above the button. With the 233 wheel
    // the fixed parts take 319, so a height of 419 gives gaps of 50: wheel at 80, mark at 313,
    // button from 379 to 413, leaving the bottom margin of 6. Below a height of 327 the gap stays
    // at 4 and the content runs past that margin.
    double gap = std::max(MinimumGap, (b.size.height - fixed) / 2);
    double y = TopMargin;
    m_timeLabel->setFrame({ 10, y, b.size.width - 20, TimeLabelHeight });
    y += TimeLabelHeight + gap;
    double wheelX = (b.size.width - m_wheelSide) / 2;
    m_wheelView->setFrame({ wheelX, y, m_wheelSide, m_wheelSide });
    m_iconView->setFrame({ (b.size.width - m_iconSide) / 2, y + (m_wheelSide - m_iconSide) / 2, m_iconSide, m_iconSide });
    y += m_wheelSide;
    m_minuteLabel60->setFrame({ (b.size.width - 40) / 2, y, 40, MinuteLabelHeight });
    y += MinuteLabelHeight + gap;
    m_listButton->setFrame({ 20, y, b.size.width - 40, CircleButtonHeight });
}

NBServiceList NBPrecipioCircleViewController::dataRetrievalServices()
{
    return nb_precipioForecastServicesForUserLocation(userLocation());
}

void NBPrecipioCircleViewController::dataRetrievalDidCompleteWithServices(const NBServiceList& services, const std::optional<plat::Error>& error)
{
    // Two kinds of nothing differ here: an empty optional leaves the page as it is, while an
    // optional holding a null pointer goes through and empties the wheel.
    if (auto forecast = nb_precipioForecastFromServices(services, error, plat::Date::now()))
        configureViewForPrecipioForecast(*forecast);
}

// The forecast is stored before the reload because the data source methods answer from
// m_precipioForecast. Null is allowed and clears the line and the icon. Before the view loads,
// only the storing and the delegate call take effect.
void NBPrecipioCircleViewController::configureViewForPrecipioForecast(std::shared_ptr<const NBPrecipioForecast> forecast)
{
    m_precipioForecast = std::move(forecast);
    updateWheel();
    if (auto delegate = m_delegate.lock())
        delegate->didUpdatePrecipioForecast(*this, m_precipioForecast);
    configureForPrecipioMinute(minuteAt(0));
}

// The pointer is borrowed from the current forecast and dies with it, so don't keep it across a
// call that may replace m_precipioForecast. With 60 minutes, indexes 0 to 59 give a minute; 60, -1
// or a missing forecast give null.
const NBPrecipioMinute* NBPrecipioCircleViewController::minuteAt(int index) const
{
    if (!m_precipioForecast || index < 0 || static_cast<std::size_t>(index) >= m_precipioForecast->intervals().size())
        return nullptr;
    return &m_precipioForecast->intervals()[static_cast<std::size_t>(index)];
}

void NBPrecipioCircleViewController::configureForPrecipioMinute(const NBPrecipioMinute* minute)
{
    // The label stands for the whole view: viewDidLoad makes the icon view too, so the unchecked
    // use of m_iconView below relies on this test.
    if (!m_timeLabel)
        return;
    if (!minute) {
        m_timeLabel->setText({});
    } else {
        std::string time;
        if (minute->dateTime()) {
            auto location = userLocation();
            // Stays empty unless the location, its inner location and that one's time zone are all
            // present; the formatter is then asked without a zone.
            std::optional<plat::TimeZone> zone;
            if (location && location->location() && location->location()->timeZone())
                zone = location->location()->timeZone()->nb_makeNSTimeZone();
            time = NBFormatterFactory::sharedHourMinuteFormatterForTimeZone(zone).format(*minute->dateTime());
        }
        m_timeLabel->setText(minute->shortPhrase().value_or(std::string()) + " " + time);
    }
    m_iconView->configureForPrecipioMinute(minute);
}

void NBPrecipioCircleViewController::setSelectedPrecipioMinute(const NBPrecipioMinute& minute, bool animated)
{
    if (!m_precipioForecast || !m_wheelView)
        return;
    const auto& intervals = m_precipioForecast->intervals();
    // Matches by value, not by address, so a minute taken from another page's copy of the forecast
    // is found too. The first equal minute counts, and one this forecast lacks changes nothing.
    auto found = std::find(intervals.begin(), intervals.end(), minute);
    if (found == intervals.end())
        return;
    int index = static_cast<int>(found - intervals.begin());
    if (index != m_wheelView->selectedForecastIndex())
        m_wheelView->setSelectedForecastIndex(index, animated);
}

// Takes effect only once the button exists; viewDidLoad sets the standard title, so call this
// after loading.
void NBPrecipioCircleViewController::setMinuteByMinuteListButtonTitle(const std::string& title)
{
    if (m_listButton)
        m_listButton->setTitle(title);
}

void NBPrecipioCircleViewController::updateWheel()
{
    if (m_wheelView)
        m_wheelView->reloadData();
}

void NBPrecipioCircleViewController::viewMinuteByMinuteListPressed()
{
    auto delegate = m_delegate.lock();
    if (delegate && m_listButton)
        delegate->viewMinuteByMinuteListButtonPressed(*this, *m_listButton);
}

int NBPrecipioCircleViewController::numberOfForecastsForPrecipioWheel(NBPrecipioWheelView&)
{
    return m_precipioForecast ? static_cast<int>(m_precipioForecast->intervals().size()) : 0;
}

int NBPrecipioCircleViewController::precipitationTypeForForecastAtIndex(NBPrecipioWheelView&, int index)
{
    const auto* minute = minuteAt(index);
    // An index without a minute reads as type 0, the value the icon view treats as having no
    // precipitation image.
    return minute ? minute->precipitationType() : 0;
}

std::optional<plat::Color> NBPrecipioCircleViewController::precipitationColorForForecastAtIndex(NBPrecipioWheelView&, int index)
{
    const auto* minute = minuteAt(index);
    return minute ? minute->simplifiedColor() : std::nullopt;
}

void NBPrecipioCircleViewController::didSelectForecastAtIndex(NBPrecipioWheelView&, int index)
{
    // The wheel reports minute 0 even with no minutes; only a minute of the forecast counts.
    const auto* minute = minuteAt(index);
    if (!minute)
        return;
    configureForPrecipioMinute(minute);
    // minute points into this forecast. The delegate may cause a new one to be configured during
    // the call, and this extra reference keeps the minute valid until it returns.
    auto protector = m_precipioForecast;
    if (auto delegate = m_delegate.lock())
        delegate->didSelectPrecipioMinute(*this, *minute);
}
