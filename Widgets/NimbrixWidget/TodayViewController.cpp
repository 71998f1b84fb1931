/*
 * Builds and fills a Today widget: the current conditions and today's forecast on top, and a
 * minute-precipitation row below that can close. Each appearance first shows stored values, then
 * looks up the position and fetches new weather for it. m_currentLocation carries the found
 * location to the fetch and to the panel's address. The height constraint carries the row's state
 * to the layout pass, which sets the frames by hand and reports the widget's size. The configure
 * methods use the views directly, so loadView and viewDidLoad must have run before them.
 */
#include "Widgets/NimbrixWidget/TodayViewController.h"

#include "Locations/NBUserLocation.h"
#include "NBKit/Model/NBAlert.h"
#include "NBKit/Model/NBCurrentConditions.h"
#include "NBKit/Model/NBForecastSummary.h"
#include "NBKit/Model/NBPrecipioForecast.h"
#include "Platform/Foundation/Resources.h"
#include "Platform/Graphics/AttributedString.h"
#include "Platform/Graphics/Image.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/ExtensionContext.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/LayoutConstraint.h"
#include "Platform/UI/Screen.h"
#include "UIToolkit/NBFont.h"
#include "UIToolkit/NBFormatterFactory.h"
#include "UIToolkit/NBWeatherIconUtilities.h"
#include "Widgets/NBLocationManager.h"
#include "Widgets/NBPrecipioWidgetView.h"
#include "Widgets/NBWidgetAnalytics.h"
#include "Widgets/NBWidgetMain.h"

#include <algorithm>

namespace {

constexpr double Inset = 15;
constexpr double DayColumnWidth = 72;
constexpr double ChevronWidth = 9;
constexpr double ChevronHeight = 15;
constexpr double AlertSide = 16;
constexpr const char* Missing = "--";

// A temperature's number as the widget shows it ("21°"); none without a value.
std::optional<std::string> degrees(const NBMeasurement& measurement)
{
    // A measurement of 0 has a value and is formatted like the rest; only a missing value gives
    // none.
    if (!measurement.value())
        return std::nullopt;
    return NBFormatterFactory::temperatureStringWithNumber(*measurement.value()) + "°";
}

}

void TodayViewController::registerStoryboard()
{
    // The static's initializer runs once however often this is called, which keeps the
    // storyboard's name from being registered twice.
    static const bool registered = [] {
        nb_registerWidgetStoryboard(StoryboardName, "TodayViewController", [] { return std::make_shared<TodayViewController>(); });
        return true;
    }();
    (void)registered;
}

// The retrieval is made here and not in viewDidLoad, because serviceQueue and the destructor use
// it without a check, even if the view was never loaded.
TodayViewController::TodayViewController()
    : m_weatherRetrieval(NBWidgetWeatherRetrieval::create({ .currentConditions = true, .dailyForecastDays = DailyForecastDays }))
{
}

TodayViewController::~TodayViewController()
{
    m_weatherRetrieval->cancel();
    // Hits can wait up to 60 s for the next regular dispatch, and the widget may be gone sooner,
    // so the waiting ones are sent now.
    NBWidgetAnalytics::dispatch();
}

std::shared_ptr<NBServiceQueue> TodayViewController::serviceQueue() const
{
    return m_weatherRetrieval->serviceQueue();
}

// The storyboard's scene, as code: the conditions with the button over them, the hairline and
// the panel row below.
void TodayViewController::loadView()
{
    // Only a starting size: viewWillLayoutSubviews works from the view's actual bounds.
    const double width = plat::Screen::mainBounds().size.width;
    auto view = plat::View::create({ 0, 0, width, ConditionsHeight + PanelRowHeight });
    view->setBackgroundColor(plat::Color::clear());

    m_goToAppButton = plat::Button::create();
    m_goToAppButton->setAccessibilityIdentifier("Go To App Button");
    // Added first, so the labels and icons lie above it. They have user interaction turned off,
    // which lets a touch on them reach the button.
    view->addSubview(m_goToAppButton);
    m_chevronImageView = plat::ImageView::create(plat::Image::named("widget_chevron"));
    m_chevronImageView->setUserInteractionEnabled(false);
    m_goToAppButton->addSubview(m_chevronImageView);

    // Makes a label and adds it to the view at once, so the order of the calls below is also the
    // order of the subviews. Text too long for its frame is cut at the end.
    auto label = [&](plat::Font font, plat::Color color, plat::TextAlignment alignment = plat::TextAlignment::Left) {
        auto made = plat::Label::create();
        made->setFont(font);
        made->setTextColor(color);
        made->setTextAlignment(alignment);
        made->setLineBreakMode(plat::LineBreakMode::TruncateTail);
        made->setUserInteractionEnabled(false);
        view->addSubview(made);
        return made;
    };
    auto imageView = [&] {
        auto made = plat::ImageView::create();
        made->setContentMode(plat::ContentMode::ScaleAspectFit);
        made->setUserInteractionEnabled(false);
        view->addSubview(made);
        return made;
    };
    m_locationLabel = label(NBFont::mediumAppFontOfSize(17), plat::Color::white());
    m_alertIconImageView = imageView();
    m_alertIconImageView->setImage(plat::Image::named("widget_alert_flag"));
    // Stays hidden until configureForAlerts is given at least one alert.
    m_alertIconImageView->setHidden(true);
    m_currentTempLabel = label(NBFont::thinAppFontOfSize(46), plat::Color::white());
    m_weatherIconImageView = imageView();
    m_weatherTextLabel = label(NBFont::regularAppFontOfSize(14), plat::Color::white());
    m_thermaraTempLabel = label(NBFont::lightAppFontOfSize(12), plat::Color::fromWhite(1, 0.7));
    m_day1Label = label(NBFont::lightAppFontOfSize(12), plat::Color::fromWhite(1, 0.7), plat::TextAlignment::Center);
    m_day1WeatherIconImageView = imageView();
    m_day1HighsLows = label(NBFont::regularAppFontOfSize(14), plat::Color::white(), plat::TextAlignment::Center);

    m_precipioLine = plat::View::create();
    m_precipioLine->setBackgroundColor(plat::Color::white());
    // Starts visible, in step with the height constraint's first constant, so the row begins open.
    m_precipioLine->setAlpha(OpenLineAlpha);
    view->addSubview(m_precipioLine);
    m_precipioViewFrame = plat::View::create();
    // Clipping is what hides the panel: the panel keeps its full height while this frame shrinks
    // to 0.
    m_precipioViewFrame->setClipsToBounds(true);
    view->addSubview(m_precipioViewFrame);
    // Holds the row's current height: configureForPrecipioView writes the constant, and
    // viewWillLayoutSubviews reads it to work out the frames.
    m_precipioVerticalHeightConstraint = plat::LayoutConstraint::create({
        .firstItem = m_precipioViewFrame,
        .firstAttribute = plat::LayoutAttribute::Height,
        .constant = PanelRowHeight,
        .identifier = "precipioVerticalHeight",
    });
    setView(view);
}

void TodayViewController::viewDidLoad()
{
    plat::TrackedViewController::viewDidLoad();
    // Comes before the button is wired, because sendButtonEvent drops its event while there is no
    // default tracker.
    NBWidgetAnalytics::setUp();
    setScreenName(ScreenName);
    m_day1Label->setText(plat::resources::localizedString("Today_Abbr9"));

    // shared_from_this needs an owning shared_ptr, which does not exist yet in the constructor, so
    // the wiring is done here.
    auto self = std::static_pointer_cast<TodayViewController>(shared_from_this());
    // This controller owns the button and the panel, so both get weak references back to it;
    // strong ones would form a cycle that is never freed.
    m_goToAppButton->addTarget(std::weak_ptr(self), &TodayViewController::goToNBApp, plat::ControlEventTouchUpInside);
    m_precipioWidgetView = NBPrecipioWidgetView::loadFromNib(plat::InterfaceObject(self));
    m_precipioWidgetView->setDelegate(std::weak_ptr<NBPrecipioWidgetViewDelegate>(self));
    m_precipioViewFrame->addSubview(m_precipioWidgetView);
    // loadCachedData and the lookup use the manager without a null check, so it must exist before
    // the first appearance.
    m_locationManager = NBLocationManager::create();
}

void TodayViewController::viewWillAppear(bool animated)
{
    plat::TrackedViewController::viewWillAppear(animated);
    // Goes before the lookup, so that stored values cannot overwrite what a quick answer has just
    // shown.
    loadCachedData();
    // A failed lookup leaves the stored data on screen.
    std::weak_ptr<TodayViewController> weak = std::static_pointer_cast<TodayViewController>(shared_from_this());
    // The handler may run after the controller is gone, hence the weak reference. It sets
    // m_currentLocation first, because startNBService fetches for that location.
    m_weatherRetrieval->lookUpCurrentLocation(*m_locationManager, [weak](const std::shared_ptr<NBUserLocation>& userLocation) {
        if (auto self = weak.lock()) {
            self->m_currentLocation = userLocation;
            self->configureForUserLocation(userLocation.get());
            self->startNBService();
        }
    });
}

void TodayViewController::viewWillLayoutSubviews()
{
    plat::TrackedViewController::viewWillLayoutSubviews();
    const double width = view()->bounds().size.width;
    // Measured from the right edge. At a width of 320 the day column starts at 320 - 15 - 9 - 6 -
    // 72 = 218, which leaves 218 - 6 - 15 = 197 for the left part.
    const double dayColumnX = width - Inset - ChevronWidth - 6 - DayColumnWidth;
    const double leftWidth = dayColumnX - 6 - Inset;

    // The place and its flag; the temperature and the icon; the text and the feels-like under
    // them; today's column on the right, before the chevron.
    double nameWidth = std::min(m_locationLabel->sizeThatFits({ leftWidth, 24 }).width, leftWidth - AlertSide - 6);
    // The width is capped to keep room for the flag: of 197 the name gets at most 197 - 16 - 6 =
    // 175, so the flag ends at 212, the left part's right edge. A shorter name draws the flag
    // closer.
    m_locationLabel->setFrame({ Inset, 10, nameWidth, 24 });
    m_alertIconImageView->setFrame({ Inset + nameWidth + 6, 14, AlertSide, AlertSide });

    // The 46 held back covers the icon's 40, the gap of 4 before it and 2 to spare. Of 197 the
    // number gets at most 151, and the icon then ends at 210.
    double temperatureWidth = std::min(m_currentTempLabel->sizeThatFits({ leftWidth, 54 }).width, leftWidth - 46);
    m_currentTempLabel->setFrame({ Inset - 2, 34, temperatureWidth, 54 });
    m_weatherIconImageView->setFrame({ Inset + temperatureWidth + 4, 40, 40, 40 });
    m_weatherTextLabel->setFrame({ Inset, 88, leftWidth, 18 });
    m_thermaraTempLabel->setFrame({ Inset, 106, leftWidth, 16 });

    m_day1Label->setFrame({ dayColumnX, 16, DayColumnWidth, 16 });
    // Centred in the column, with (72 - 40) / 2 = 16 on either side.
    m_day1WeatherIconImageView->setFrame({ dayColumnX + (DayColumnWidth - 40) / 2, 38, 40, 40 });
    // Reaches 8 past the column on both sides, which gives the pair more room and keeps it centred
    // under the icon.
    m_day1HighsLows->setFrame({ dayColumnX - 8, 84, DayColumnWidth + 16, 20 });

    m_goToAppButton->setFrame({ 0, 0, width, ConditionsHeight });
    m_chevronImageView->setFrame({ width - Inset - ChevronWidth, (ConditionsHeight - ChevronHeight) / 2, ChevronWidth, ChevronHeight });

    // Either PanelRowHeight or 0, as configureForPrecipioView left it.
    const double rowHeight = m_precipioVerticalHeightConstraint->constant();
    m_precipioLine->setFrame({ Inset, ConditionsHeight, width - Inset, 0.5 });
    m_precipioViewFrame->setFrame({ 0, ConditionsHeight, width, rowHeight });
    // A layout pass may come before viewDidLoad has loaded the panel.
    if (m_precipioWidgetView)
        m_precipioWidgetView->setFrame({ 0, 0, width, NBPrecipioWidgetView::NibHeight });
    // Asks the host for the height in use, so closing the row shrinks the widget to
    // ConditionsHeight.
    setPreferredContentSize({ width, ConditionsHeight + rowHeight });
}

// Answers at once and fetches nothing, since it is an appearance that starts a retrieval. An empty
// completion is allowed.
void TodayViewController::widgetPerformUpdate(UpdateCompletion completion)
{
    if (completion)
        completion(plat::WidgetUpdateResult::NewData);
}

void TodayViewController::loadCachedData()
{
    auto stored = m_locationManager->cachedUserLocation();
    configureForUserLocation(stored.get());
    // Without a stored location the parts come back null. They are passed on all the same, so that
    // the labels fall back to "--".
    auto weather = m_weatherRetrieval->storedWeather(stored.get());
    configureForCurrentConditions(weather.currentConditions.get());
    configureForDailyForecast(weather.forecastSummary.get());
    configureForAlerts(weather.alerts.get());
    // The row, its line and the panel's address stay as they are.
    m_precipioWidgetView->configureForPrecipioForecast(weather.precipioForecast.get());
}

void TodayViewController::startNBService()
{
    std::weak_ptr<TodayViewController> weak = std::static_pointer_cast<TodayViewController>(shared_from_this());
    // Replaces a retrieval still running from an earlier appearance. The handler holds the
    // controller weakly, because the controller owns the retrieval whose queue keeps the handler.
    m_weatherRetrieval->retrieve(m_currentLocation, [weak](const NBWidgetWeatherRetrieval::Weather& weather) {
        if (auto self = weak.lock())
            self->configureForRetrievedWeather(weather);
    });
}

void TodayViewController::configureForRetrievedWeather(const NBWidgetWeatherRetrieval::Weather& weather)
{
    // Goes first because it may change the row's height; configureForCurrentConditions then asks
    // for the layout pass that applies it.
    configureForPrecipioView(weather.precipioForecast.get());
    configureForCurrentConditions(weather.currentConditions.get());
    configureForDailyForecast(weather.forecastSummary.get());
    configureForAlerts(weather.alerts.get());
}

void TodayViewController::configureForUserLocation(const NBUserLocation* userLocation)
{
    std::optional<std::string> name;
    if (userLocation && userLocation->location())
        name = userLocation->location()->preferredName();
    m_locationLabel->setText(name && !name->empty() ? *name : Missing);
    // The flag sits right after the name, so a new name needs a new layout pass.
    if (isViewLoaded())
        view()->setNeedsLayout();
}

void TodayViewController::configureForCurrentConditions(const NBCurrentConditions* currentConditions)
{
    std::optional<NBMeasurement> temperature;
    std::optional<NBMeasurement> thermara;
    if (currentConditions) {
        // Converted to the preferred unit here, so that the number and the unit label below come
        // from the same measurement.
        temperature = currentConditions->temperature().nb_measurementForCurrentUnitPreference();
        thermara = currentConditions->thermaraTemperature().nb_measurementForCurrentUnitPreference();
    }
    auto current = temperature ? degrees(*temperature) : std::nullopt;
    plat::AttributedString text(current.value_or(Missing));
    // The unit only ever follows a temperature: "--" stands alone.
    if (current) {
        // current has a value only when temperature has one, so the dereference holds.
        std::string unit = temperature->nb_localizedUnit();
        if (!unit.empty()) {
            plat::TextAttributes small;
            // Small and raised by 18, which puts the unit near the top of the 46-point number and
            // not at its foot.
            small.font = plat::Font::named("HelveticaNeue", 10);
            small.baselineOffset = 18;
            text.append(unit, small);
        }
    }
    m_currentTempLabel->setAttributedText(std::move(text));

    auto feelsLike = thermara ? degrees(*thermara) : std::nullopt;
    m_thermaraTempLabel->setText("Thermara®: " + feelsLike.value_or(Missing));

    if (currentConditions && currentConditions->weatherIcon() != 0)
        m_weatherIconImageView->setImage(NBWeatherIconUtilities::imageForWeatherIcon(currentConditions->weatherIcon()));
    std::optional<std::string> weatherText = currentConditions ? currentConditions->weatherText() : std::nullopt;
    m_weatherTextLabel->setText(weatherText && !weatherText->empty() ? *weatherText : Missing);
    // The icon is placed by the width of the temperature text, which may just have changed.
    if (isViewLoaded())
        view()->setNeedsLayout();
}

void TodayViewController::configureForDailyForecast(const NBForecastSummary* forecastSummary)
{
    // The first entry is taken as today; a null summary and one without days are treated alike.
    const NBDailyForecast* today = forecastSummary && !forecastSummary->dailyForecasts().empty() ? &forecastSummary->dailyForecasts().front() : nullptr;
    int icon = today ? today->day().weatherIcon() : 0;
    // An icon number of 0 counts as no icon, and the image is cleared so that no earlier day's
    // icon stays.
    m_day1WeatherIconImageView->setImage(icon != 0 ? NBWeatherIconUtilities::imageForWeatherIcon(icon) : nullptr);

    std::optional<std::string> high, low;
    if (today) {
        high = degrees(today->temperature().maximum().nb_measurementForCurrentUnitPreference());
        low = degrees(today->temperature().minimum().nb_measurementForCurrentUnitPreference());
    }
    // Each missing side reads "--" in its own place: "21°/--", "--/12°", "--/--".
    plat::AttributedString text(high.value_or(Missing));
    // Applies to the slash and the low only, which dims them beside the high; the high keeps the
    // label's own white.
    plat::TextAttributes lowAttributes;
    lowAttributes.foregroundColor = plat::Color::fromWhite(1, 0.7);
    text.append("/" + low.value_or(Missing), lowAttributes);
    m_day1HighsLows->setAttributedText(std::move(text));
}

void TodayViewController::configureForAlerts(const std::vector<NBAlert>* alerts)
{
    // A null list and an empty one both hide the flag.
    m_alertIconImageView->setHidden(!alerts || alerts->empty());
}

void TodayViewController::configureForPrecipioView(const NBPrecipioForecast* forecast)
{
    // Closes the row when there is no forecast or no precipitation in it. The panel keeps its
    // former content, which the frame of height 0 clips away.
    if (!forecast || forecast->isAllDry()) {
        m_precipioVerticalHeightConstraint->setConstant(0);
        // The animation captures the line itself and not the controller, so it does not depend on
        // the controller's lifetime.
        plat::View::animate(LineFadeDuration, [line = m_precipioLine] { line->setAlpha(0); });
        return;
    }
    m_precipioVerticalHeightConstraint->setConstant(PanelRowHeight);
    // The address is set here, from the location the forecast was fetched for, because
    // loadCachedData does not touch it.
    m_precipioWidgetView->configureForUserLocation(m_currentLocation.get());
    m_precipioWidgetView->configureForPrecipioForecast(forecast);
    plat::View::animate(LineFadeDuration, [line = m_precipioLine] { line->setAlpha(OpenLineAlpha); });
}

void TodayViewController::goToNBApp()
{
    // Recorded first, so the press counts even when there is no extension context to open the
    // address with.
    NBWidgetAnalytics::sendButtonEvent(ButtonEventLabel);
    if (auto context = extensionContext())
        context->openURL(CurrentLocationURL);
}

void TodayViewController::precipioWidgetViewWasPressed(NBPrecipioWidgetView&)
{
    // The app is opened through the host's context; without one the touch has no effect.
    if (auto context = extensionContext())
        context->openURL(PrecipioURL);
}
