/*
 * Builds the tablet's button bar, keeps its temperature circle up to date and passes presses on. A
 * new location or a refresh request leads to fetchCurrentConditions, whose answer updates the held
 * temperature, then the title, and last the refresh coordinator. The held value is converted only
 * when it is shown, so a change of units can be drawn even when a fetch fails. Presses run from a
 * button's action through tell to the delegate. The bar's view owns the buttons and the outlets
 * are weak, so the view must be loaded before an outlet is of use.
 */
#include "ViewControllers/Tablet/NBNavigationButtonsViewController.h"

#include "Locations/NBUserLocation.h"
#include "NBKit/Model/NBCurrentConditions.h"
#include "NBKit/Services/NBCurrentConditionsService.h"
#include "UIToolkit/NBFont.h"
#include "UIToolkit/NBFormatterFactory.h"
#include "UIToolkit/NBSkyTextHalo.h"

#include "Platform/Graphics/Image.h"
#include "Platform/UI/Button.h"

#include <cmath>

namespace {

// The sums for a bar 1024 wide: the name runs from 20 to 300, and the eight circles with their
// seven gaps take 8 * 44 + 7 * 14 = 450, so they start at 554 and end at 1004.
constexpr double NavigationBarMargin = 20;
constexpr double NavigationNameWidth = 280;
constexpr double NavigationButtonGap = 14;

}

std::shared_ptr<NBNavigationButtonsViewController> NBNavigationButtonsViewController::create()
{
    return std::make_shared<NBNavigationButtonsViewController>(CreationKey {});
}

std::string NBNavigationButtonsViewController::temperatureTitle(std::optional<double> value)
{
    // NaN and infinity count as no value, so they are never handed to the formatter.
    if (!value || !std::isfinite(*value))
        return MissingTemperature;
    // Whole degrees, rounded as the now screen's circle rounds, so the two read alike side by side
    // in either unit (a converted °C value carries a fraction).
    return NBFormatterFactory::temperatureStringWithNumber(*value) + NBFormatterFactory::DegreeSign;
}

void NBNavigationButtonsViewController::loadView()
{
    auto bar = plat::View::create({ { 0, 0 }, { 1024, BarHeight } });
    bar->setAutoresizingMask(plat::AutoresizingFlexibleWidth);
    // The handlers are held by buttons inside the view this controller owns; a strong pointer in
    // them would form a cycle and keep the bar alive.
    std::weak_ptr weakSelf = std::static_pointer_cast<NBNavigationButtonsViewController>(shared_from_this());
    // Makes one button, wires its touch-up to a member function and fills its outlet. The bar
    // takes the button as a subview before the local pointer goes, which matters because the
    // outlet does not own it. Without an image the button is left for a title.
    auto add = [&](std::weak_ptr<plat::Button>& outlet, const char* image, const char* label, void (NBNavigationButtonsViewController::*action)()) {
        auto button = plat::Button::create();
        if (image)
            button->setImage(plat::Image::named(image));
        button->setAccessibilityLabel(label);
        button->addTarget([weakSelf, action](plat::Control&) {
            if (auto self = weakSelf.lock())
                ((*self).*action)();
        }, plat::ControlEventTouchUpInside);
        bar->addSubview(button);
        outlet = button;
        return button;
    };
    auto name = add(m_locationNameButton, nullptr, "Location Name Button", &NBNavigationButtonsViewController::locationButtonPressed);
    name->titleLabel()->setFont(NBFont::lightAppFontOfSize(28));
    name->setTitleColor(plat::Color::white());
    // The bar has no ground of its own: the name lies on the now screen's picture, or on the pale
    // map when the map panel is in.
    NBSkyTextHalo::apply(*name->titleLabel(), plat::Color::white());
    auto now = add(m_currentConditionsButton, nullptr, "Current Conditions", &NBNavigationButtonsViewController::currentConditionsButtonPressed);
    now->titleLabel()->setFont(NBFont::regularAppFontOfSize(17));
    now->setTitleColor(plat::Color::white());
    // The white figure lies on the circle's light grey: the dark halo round its strokes carries it.
    NBSkyTextHalo::apply(*now->titleLabel(), plat::Color::white());
    add(m_hourlyButton, "Tablet_HourlyButton", "Hourly", &NBNavigationButtonsViewController::hourlyButtonPressed);
    add(m_dailyButton, "Tablet_DailyButton", "Daily", &NBNavigationButtonsViewController::dailyButtonPressed);
    add(m_mapButton, "Tablet_MapButton", "Map", &NBNavigationButtonsViewController::mapButtonPressed);
    add(m_addButton, "Tablet_AddButton", "Add Location", &NBNavigationButtonsViewController::addLocationButtonPressed);
    add(m_eventButton, "Tablet_EventButton", "Event", &NBNavigationButtonsViewController::eventButtonPressed);
    add(m_shareButton, "Tablet_ShareButton", "Share", &NBNavigationButtonsViewController::shareButtonPressed);
    add(m_settingsButton, "Tablet_SettingsButton", "Settings", &NBNavigationButtonsViewController::settingsButtonPressed);
    // Must come before placeButtons, which reads the bounds of view() and finds the buttons
    // through the outlets filled above.
    setView(bar);
    placeButtons();
}

void NBNavigationButtonsViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    view()->setBackgroundColor(plat::Color::clear());
    // The circle has a title from the start, and keeps this one until a temperature arrives.
    if (auto now = currentConditionsButton())
        now->setTitle(std::string(MissingTemperature), plat::ControlStateNormal);
    for (auto& circle : circles()) {
        circle->setBackgroundColor(plat::Color::lightGray());
        circle->setClipsToBounds(true);
        // loadView has already placed the buttons, so the width is 44 here and the radius 22,
        // which makes a full circle.
        circle->layer()->setCornerRadius(circle->layer()->bounds().width() / 2);
    }
}

// Frames are worked out from the bar's current width on each pass, so the row stays at the
// trailing edge when the width changes.
void NBNavigationButtonsViewController::viewWillLayoutSubviews() { placeButtons(); }

void NBNavigationButtonsViewController::placeButtons()
{
    // The name at the leading edge, the circles in a row from the trailing edge.
    plat::Rect bounds = view()->bounds();
    double y = (bounds.height() - ButtonDiameter) / 2;
    if (auto name = locationNameButton())
        name->setFrame({ { NavigationBarMargin, y }, { NavigationNameWidth, ButtonDiameter } });
    auto row = circles();
    // Works back from the trailing edge: the margin, then the circles, then one gap fewer than
    // there are circles. The count is that of the buttons found, so the row always ends at the
    // margin.
    double x = bounds.width() - NavigationBarMargin - row.size() * ButtonDiameter - (row.size() - 1) * NavigationButtonGap;
    for (auto& circle : row) {
        circle->setFrame({ { x, y }, { ButtonDiameter, ButtonDiameter } });
        circle->layer()->setCornerRadius(ButtonDiameter / 2);
        x += ButtonDiameter + NavigationButtonGap;
    }
}

std::vector<std::shared_ptr<plat::Button>> NBNavigationButtonsViewController::circles() const
{
    std::vector<std::shared_ptr<plat::Button>> row;
    // This order is the order on screen, left to right. The name button is left out because it has
    // its own frame and no round ground.
    for (auto* outlet : { &m_currentConditionsButton, &m_hourlyButton, &m_dailyButton, &m_mapButton, &m_addButton, &m_eventButton,
             &m_shareButton, &m_settingsButton }) {
        // A button that no longer exists is passed over, and the others close up without a hole.
        if (auto button = outlet->lock())
            row.push_back(std::move(button));
    }
    return row;
}

void NBNavigationButtonsViewController::setUserLocation(std::shared_ptr<NBUserLocation> userLocation)
{
    // Compares the objects, not their keys: another object for the same place is taken as a new
    // location and fetched again.
    if (userLocation == m_userLocation)
        return;
    m_userLocation = std::move(userLocation);
    // Called for its effect: it loads the view if need be, as the outlets are empty until then and
    // the name would be lost.
    view();
    if (auto name = locationNameButton()) {
        const auto& location = m_userLocation ? m_userLocation->location() : std::nullopt;
        // With no location, or one without a preferred name, the button's title is cleared, so the
        // former place's name does not remain.
        name->setTitle(location ? location->preferredName() : std::nullopt, plat::ControlStateNormal);
    }
    // The held value belongs to the former location. Dropping it keeps showTemperature from
    // converting it and titling the circle with it for the new one.
    m_temperature.reset();
    // A refresh still waiting for the fetch just cancelled is answered by the next, or at once.
    if (!fetchCurrentConditions())
        m_refreshAnswer.answerNothingNew(*this);
}

// Replaces whatever fetch was running. True means the answer comes through the completion handler;
// on false nothing was started, and the caller must answer a waiting refresh itself, as both
// callers do.
bool NBNavigationButtonsViewController::fetchCurrentConditions()
{
    if (m_currentConditionsService)
        m_currentConditionsService->cancel();
    // Cleared before the key is looked at, so a location without a key leaves no old service
    // behind to pass for the current one.
    m_currentConditionsService.reset();
    auto key = m_userLocation ? m_userLocation->key() : std::nullopt;
    if (!key)
        return false;
    auto service = NBCurrentConditionsService::serviceWithLocationKey(*key, false);
    // The now screen asks for the same URL a moment earlier: its failure answers the bar too.
    service->setReusesRecentFailure(true);
    // Stored before the request starts, because the handler accepts an answer only from the
    // service held here; an answer that came at once would otherwise be dropped.
    m_currentConditionsService = service;
    // The bar stays alive until its answer is in; a cancelled fetch answers nothing.
    auto self = std::static_pointer_cast<NBNavigationButtonsViewController>(shared_from_this());
    // A handler that owned its own service would keep it alive in a cycle, so it holds the service
    // weakly and checks that it still exists.
    std::weak_ptr weakService = service;
    service->retrieveCurrentConditionsWithCompletionHandler([self, weakService](const NBEntity&, const std::optional<plat::Error>& error) {
        auto service = weakService.lock();
        // An answer from a service that has since been replaced is ignored, so it can neither
        // change the title nor answer the refresh that belongs to its successor.
        if (!service || service != self->m_currentConditionsService)
            return;
        auto conditions = error ? nullptr : service->currentConditions();
        // An error, a missing list and an empty list all leave the held temperature as it was.
        if (conditions && !conditions->empty())
            self->m_temperature = conditions->front().temperature();
        // Without an answer the title keeps its temperature, in the units of the moment.
        self->showTemperature();
        // Comes after the title is set, so the bar already shows its result when the coordinator
        // hears of it. Failures are reported as well, with their error.
        self->m_refreshAnswer.answer(*self, { service }, error);
    });
    return true;
}

void NBNavigationButtonsViewController::showTemperature()
{
    // Nothing held means nothing to convert, and the title is left alone.
    if (!m_temperature)
        return;
    if (auto button = currentConditionsButton())
        button->setTitle(temperatureTitle(m_temperature->nb_measurementForCurrentUnitPreference().value()), plat::ControlStateNormal);
}

void NBNavigationButtonsViewController::refreshImmediately()
{
    // Noted before the fetch starts, so that even an answer that comes at once finds the request
    // waiting. Without a key no fetch will answer, so the reply is given here.
    m_refreshAnswer.expect();
    if (!fetchCurrentConditions())
        m_refreshAnswer.answerNothingNew(*this);
}

std::optional<std::string> NBNavigationButtonsViewController::refreshKey() const
{
    // The same key the fetch uses; there is none while no location is set.
    return m_userLocation ? m_userLocation->key() : std::nullopt;
}

// The one way out for all presses: `press` selects the delegate's method and `button` is the
// outlet passed along with it. If the delegate or the button is gone, the press is dropped.
void NBNavigationButtonsViewController::tell(Press press, const std::weak_ptr<plat::Button>& button)
{
    auto delegate = m_delegate.lock();
    auto pressed = button.lock();
    if (!delegate || !pressed)
        return;
    // The delegate may let go of this controller while it handles the press; this pointer, like
    // the locked delegate and button, lasts until the call returns.
    auto keep = shared_from_this();
    ((*delegate).*press)(*this, *pressed);
}

// Each action pairs a delegate method with the outlet of the same button. The pair must match,
// since the delegate receives that button as the one pressed.
void NBNavigationButtonsViewController::locationButtonPressed() { tell(&NBNavigationButtonsViewControllerDelegate::didPressLocationButton, m_locationNameButton); }
void NBNavigationButtonsViewController::hourlyButtonPressed() { tell(&NBNavigationButtonsViewControllerDelegate::didPressHourlyButton, m_hourlyButton); }
void NBNavigationButtonsViewController::currentConditionsButtonPressed()
{
    tell(&NBNavigationButtonsViewControllerDelegate::didPressCurrentConditionsButton, m_currentConditionsButton);
}
void NBNavigationButtonsViewController::dailyButtonPressed() { tell(&NBNavigationButtonsViewControllerDelegate::didPressDailyButton, m_dailyButton); }
void NBNavigationButtonsViewController::shareButtonPressed() { tell(&NBNavigationButtonsViewControllerDelegate::didPressShareButton, m_shareButton); }
void NBNavigationButtonsViewController::settingsButtonPressed() { tell(&NBNavigationButtonsViewControllerDelegate::didPressSettingsButton, m_settingsButton); }
void NBNavigationButtonsViewController::addLocationButtonPressed() { tell(&NBNavigationButtonsViewControllerDelegate::didPressAddLocationButton, m_addButton); }
void NBNavigationButtonsViewController::mapButtonPressed() { tell(&NBNavigationButtonsViewControllerDelegate::didPressMapButton, m_mapButton); }
void NBNavigationButtonsViewController::eventButtonPressed() { tell(&NBNavigationButtonsViewControllerDelegate::didPressEventButton, m_eventButton); }
