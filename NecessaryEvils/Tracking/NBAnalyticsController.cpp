/*
 * Turns screens and button presses into hits for the platform's analytics tracker. Screen views
 * run through captureScreenViewsForViewControllers, which looks up a name by class and lets
 * adjustScreenName refine it from the screen's state; button methods end in send, which builds an
 * event with a fixed category and action. Custom dimensions are set on the tracker itself, so
 * setupDefaults has to run before the hits that are meant to carry them. The tracker is held
 * weakly, and each of these paths does nothing once it is gone.
 */
#include "NecessaryEvils/Tracking/NBAnalyticsController.h"

#include "AppShell/Launch/NBClientSettings.h"
#include "AppShell/Navigation/NBLocationManagementController.h"
#include "AppShell/Presentation/NBGenericPagingViewController.h"
#include "Locations/NBUserLocationsController.h"
#include "Locations/Preferences/NBUserPreferences.h"
#include "Locations/Search/NBPinpointSearchController.h"
#include "Locations/Search/NBSearchViewController.h"
#include "Platform/Foundation/DateFormatter.h"
#include "Platform/Foundation/Locale.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Location/LocationManager.h"
#include "Platform/Services/Analytics.h"
#include "Platform/UI/Device.h"
#include "UIToolkit/NBApplicationAdditions.h"
#include "UIToolkit/NBViewAdditions.h"
#include "ViewControllers/ForecastCards/Alerts/NBAlertsViewControllerDataSource.h"
#include "ViewControllers/ForecastCards/DailyDetails/NBDailyDetailsPagingViewController.h"
#include "ViewControllers/ForecastCards/DailyDetails/NBDailyDetailsViewController.h"
#include "ViewControllers/ForecastCards/Hourly/NBHourlyForecastViewController.h"
#include "ViewControllers/ForecastCards/LookingAhead/NBLFSOverlayViewControllerDataSource.h"
#include "ViewControllers/Onboarding/NBVideoTutorialViewController.h"

namespace {

// Screens by the exact name of their class.
const std::map<std::string, std::string>& analyticsScreenNameTable()
{
    // The keys must equal what nb_className returns, so a renamed class whose key stays behind
    // loses its table name. The entries for NBDailyDetailsViewController and
    // NBVideoTutorialViewController must stay in any case: adjustScreenName reads them with at(),
    // which throws on a missing key.
    static const std::map<std::string, std::string> table {
        { "NBLandingScreenViewController", "Landing Section" },
        { "NBLookingAheadViewController", "Looking Ahead Section" },
        { "NBWeatherBubblesViewController", "Current Conditions Section" },
        { "NBSunAndMoonViewController", "Sun and Moon Section" },
        { "NBHourlyForecastViewController", "Hourly Summary Section" },
        { "NBDailyForecastViewController", "Daily Summary Section" },
        { "NBMapViewController", "Maps Summary Section" },
        { "NBWeatherBubblesOptionsViewController", "Current Conditions Settings" },
        { "NBAlertsViewController", "Alerts Overlay" },
        { "NBGenericPagingViewController", "LFS Overlay" },
        { "NBDailyDetailsPagingViewController", "Daily Details Overlay" },
        { "NBMapOverlayViewController", "Map Details" },
        { "NBSearchViewController", "Location Search" },
        { "NBOrvelleOverlayViewController", "Orvelle Overlay" },
        { "NBPrecipioStripViewController", "Precipio Overlay" },
        { "NBPrecipioCircleViewController", "Precipio Overlay Circle" },
        { "NBPrecipioListViewController", "Precipio Overlay List" },
        { "NBDailyDetailsViewController", "Daily Details Overlay Day" },
        { "NBMenuViewController", "Application Menu Drawer" },
        { "NBVideoTutorialViewController", "Tutorial Pane" },
    };
    return table;
}

// Dimension 6: the text-size class as a word.
const char* analyticsContentSizeName(int contentSizeClass)
{
    // Only 1 and 2 are told apart; any other class, 0 included, reads as small.
    switch (contentSizeClass) {
    case 1:
        return "medium";
    case 2:
        return "large";
    default:
        return "small";
    }
}

}

std::shared_ptr<NBAnalyticsController> NBAnalyticsController::create()
{
    // The constructor is protected and out of reach for make_shared, so the object is made with
    // new.
    return std::shared_ptr<NBAnalyticsController>(new NBAnalyticsController());
}

NBAnalyticsController::NBAnalyticsController()
    : m_screenNames(analyticsScreenNameTable())
{
    auto analytics = plat::Analytics::shared();
    // The client is shared, so these settings hold for the whole process and a second controller
    // would set them again.
    analytics->setUsageReportingEnabled(NBClientSettings::usageReporting());
    analytics->setTrackUncaughtExceptions(false);
    analytics->setDispatchInterval(DispatchInterval);
    analytics->setEndpoint(NBClientSettings::analyticsURL());
    // The tracking id is the configured prefix followed by the property id. Only a weak reference
    // is kept here, so the tracker lives as long as someone else holds it.
    m_tracker = analytics->trackerWithTrackingId(NBClientSettings::analyticsPropertyPrefix() + NBClientSettings::analyticsPropertyId());
}

void NBAnalyticsController::captureScreenViewForViewController(const plat::ViewController& viewController)
{
    captureScreenViewsForViewControllers({ &viewController });
}

void NBAnalyticsController::captureScreenViewsForViewControllers(const std::vector<const plat::ViewController*>& viewControllers)
{
    auto tracker = m_tracker.lock();
    if (!tracker)
        return;
    // Null entries are skipped. Repeated controllers are not filtered out: the same one passed
    // twice gives two hits, so a caller that wants one view per card must see to that itself.
    for (const plat::ViewController* viewController : viewControllers) {
        if (!viewController)
            continue;
        std::optional<std::string> name;
        // The match is on the exact class, so a subclass is not found under the name of its base.
        // adjustScreenName may still name it, because it tests by type.
        if (auto found = m_screenNames.find(nb_className(*viewController)); found != m_screenNames.end())
            name = found->second;
        auto hit = plat::analyticsHit::screenView();
        // A screen the table does not know still counts as a view, only without a name.
        if (auto adjusted = adjustScreenName(std::move(name), *viewController))
            hit[plat::analyticsField::ScreenName] = *adjusted;
        tracker->send(hit);
    }
}

// The first matching rule decides. Some rules replace the table name and others add to it; a
// controller that no rule matches keeps the name it came with, which may be none. The daily
// details pager has to be tested before the generic pager it derives from, or it would fall into
// the data source checks and end in the warning.
std::optional<std::string> NBAnalyticsController::adjustScreenName(std::optional<std::string> name, const plat::ViewController& viewController) const
{
    // The hourly card supplies its own name, and the one from the table is dropped.
    if (auto* hourly = dynamic_cast<const NBHourlyForecastViewController*>(&viewController))
        return hourly->analyticsScreenName();
    if (auto* day = dynamic_cast<const NBDailyDetailsViewController*>(&viewController)) {
        // A page of a class of its own still reads as a day of the daily details.
        std::string base = name.value_or(m_screenNames.at("NBDailyDetailsViewController"));
        // The index goes in unchanged: with index 3 and the table name this gives "Daily Details
        // Overlay Day selected:3".
        return base + " selected:" + std::to_string(day->selectedDayIndex());
    }
    if (auto* tour = dynamic_cast<const NBVideoTutorialViewController*>(&viewController)) {
        // Phases count from 1 for the people reading the reports.
        std::string base = name.value_or(m_screenNames.at("NBVideoTutorialViewController"));
        // Phase 0 gives "Tutorial Pane 1".
        return base + " " + std::to_string(tour->currentVideoPhase() + 1);
    }
    if (auto* search = dynamic_cast<const NBSearchViewController*>(&viewController)) {
        // The search screen is told apart by its delegate: the pinpoint search controller gives
        // the address search a name of its own, while another delegate, or none, leaves the name
        // as it was.
        if (std::dynamic_pointer_cast<NBPinpointSearchController>(search->delegate()))
            return std::string("Precipio Address Search");
        return name;
    }
    // The daily details are a pager of their own with a name of their own: that ours is built on
    // the generic pager makes it no pager of unknown kind.
    if (dynamic_cast<const NBDailyDetailsPagingViewController*>(&viewController))
        return name;
    if (auto* pager = dynamic_cast<const NBGenericPagingViewController*>(&viewController)) {
        // A generic pager's class does not say what it shows, so the type of its data source
        // settles the name. With a source of neither kind, or none, the table name stands, which
        // for the exact class is "LFS Overlay", and the warning tells that it was a fallback.
        const auto& dataSource = pager->locationManagementController();
        if (std::dynamic_pointer_cast<NBLFSOverlayViewControllerDataSource>(dataSource))
            return std::string("LFS Overlay");
        if (std::dynamic_pointer_cast<NBAlertsViewControllerDataSource>(dataSource))
            return std::string("Alerts Overlay");
        plat::log::warning("A GenericPagingViewController was provided, but couldn't determine specific type for class: ["
            + (dataSource ? nb_className(*dataSource) : std::string("(null)")) + "]");
        return name;
    }
    return name;
}

// Takes a snapshot: a location added later, or a changed permission, does not show in the
// dimensions until this runs again.
void NBAnalyticsController::setupDefaults()
{
    auto tracker = m_tracker.lock();
    if (!tracker)
        return;
    auto preferences = NBUserPreferences::sharedUserPreferences();
    auto dimension = plat::analyticsField::customDimension;

    // Dimension 2 is set even when no first launch is on record, and is then an empty text.
    std::string firstLaunch;
    if (auto date = preferences->firstLaunchDate())
        firstLaunch = plat::DateFormatter("yyyy-MM-dd", plat::Locale::current()).format(*date);
    tracker->set(dimension(2), firstLaunch);
    tracker->set(dimension(3), plat::Device::current().model());
    // Without a locations controller the count is reported as 0, so the controller has to be set
    // before this runs.
    std::size_t locations = m_userLocationsController ? m_userLocationsController->userLocations().size() : 0;
    tracker->set(dimension(4), std::to_string(locations));
    tracker->set(dimension(5), std::to_string(preferences->dailyForecastDayCount()));
    tracker->set(dimension(6), analyticsContentSizeName(nb_applicationContentSize()));
    // Running this a second time would take back a "true" set by precipioCircleCalledToAction, and
    // the scroll listener, which raises it once in its life, would not set it again.
    tracker->set(dimension(8), "false");
    // Whether the user let the app locate them: a fix need not have arrived yet at launch, so the
    // authorisation answers it, not the GPS location.
    auto authorization = plat::LocationManager::authorizationStatus();
    // Both grants count as allowed; every other status reads as "declined".
    bool allowed = authorization == plat::AuthorizationStatus::AuthorizedAlways || authorization == plat::AuthorizationStatus::AuthorizedWhenInUse;
    tracker->set(dimension(7), allowed ? "allowed" : "declined");
}

// Marks the hits sent after this call, not those before it, so callers raise it ahead of the
// screen views that should carry it.
void NBAnalyticsController::precipioCircleCalledToAction()
{
    if (auto tracker = m_tracker.lock())
        tracker->set(plat::analyticsField::customDimension(8), "true");
}

// Every button event passes through here. The category and action are the same for each, so the
// label alone tells the buttons apart; no value means the event goes out without one.
void NBAnalyticsController::send(const std::string& label, std::optional<long> value)
{
    if (auto tracker = m_tracker.lock())
        tracker->send(plat::analyticsHit::event(ButtonCategory, ButtonAction, label, value));
}

void NBAnalyticsController::sendButtonPressWithLabel(const std::string& label)
{
    send(label, std::nullopt);
}

// The page goes out as given, in the label and as the value: page 2 sends "Tutorial Pane: 2" with
// value 2. It is not shifted by one as the tour's screen name is.
void NBAnalyticsController::skippedFirstLaunchTutorialAtPage(int page)
{
    send("Tutorial Pane: " + std::to_string(page), page);
}

void NBAnalyticsController::locationListVisibilityChanged()
{
    // The call says only that something changed, and the new state is read from the preferences.
    // They must be updated before this is called, or the event reports the opposite of what
    // happened.
    bool showing = NBUserPreferences::sharedUserPreferences()->isLocationListShowing();
    send(showing ? "Expand Location Drawer" : "Collapse Location Drawer", showing ? 1 : 0);
}

// Expanding sends the value 1 and collapsing sends no value, where the location drawer sends 0 for
// its collapse.
void NBAnalyticsController::numberOfDaysSelectorExpanded(bool expanded)
{
    if (expanded)
        send("Expand Daily Settings", 1);
    else
        send("Collapse Daily Settings", std::nullopt);
}

// The taps from here on differ only in their label and carry no value. Reports find them by that
// text, so changing a label splits the button's history in two.
void NBAnalyticsController::affiliateBrandingTapped() { sendButtonPressWithLabel("Affiliate Branding Tap"); }
void NBAnalyticsController::contactSupportPressed() { sendButtonPressWithLabel("Contact Support Tap"); }
void NBAnalyticsController::rateAppTapped() { sendButtonPressWithLabel("Rate App Tap"); }
void NBAnalyticsController::tourTapped() { sendButtonPressWithLabel("Tour Tap"); }
void NBAnalyticsController::shareTapped() { sendButtonPressWithLabel("Share Tap"); }
void NBAnalyticsController::precipioCircleTapped() { sendButtonPressWithLabel("Precipio Circle Drag"); }
