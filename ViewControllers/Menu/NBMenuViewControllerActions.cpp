// The side menu's actions by item identifier.

#include "ViewControllers/Menu/NBMenuViewController.h"

#include "AppShell/Launch/NBClientSettings.h"
#include "AppShell/Navigation/NBDeckViewController.h"
#include "AppShell/Presentation/NBAnalyticsReporting.h"
#include "AppShell/Presentation/NBScreenshotShareController.h"
#include "AppShell/Services/Plauditor.h"
#include "Locations/Preferences/NBUserPreferences.h"
#include "NBKit/Model/NBUnitPreferences.h"
#include "Platform/Foundation/Resources.h"
#include "Platform/UI/ActivityViewController.h"
#include "Platform/UI/AlertView.h"
#include "Platform/UI/MailComposeViewController.h"
#include "UIToolkit/NBPresentationController.h"
#include "UIToolkit/NBWebViewController.h"
#include "ViewControllers/Menu/NBAnimatedGifGenerating.h"
#include "ViewControllers/Menu/NBDebugEnabling.h"
#include "ViewControllers/Onboarding/NBVideoTutorialViewController.h"

#include <cmath>

namespace {

// Both paths begin with a slash because they are appended directly to mobileSiteURL().
constexpr const char* menuActionsTermsPath = "/en/terms/apple";
constexpr const char* menuActionsPrivacyPath = "/en/privacy/apple";

// Turns a row's optional number into the integer the unit setters take. It rounds to the nearest
// integer, so 1.9999 gives 2 where a plain cast would give 1. A missing value gives 0, so a call
// without a value stores option 0.
int menuActionsInteger(std::optional<double> value)
{
    return value ? static_cast<int>(std::lround(*value)) : 0;
}

/// Tells the user once that the share sheet could not keep what it was to share.
void menuActionsReportFailedShare()
{
    auto alert = plat::AlertView::create(plat::resources::localizedString("MenuShareFailedTitle"),
        plat::resources::localizedString("MenuShareFailedMessage"), {}, plat::resources::localizedString("OK"));
    alert->show();
}

/// The share sheet for the overlay's GIF, presented by the deck; mail only with a mail account.
void menuActionsShareGif(const std::shared_ptr<NBDeckViewController>& deck, std::vector<std::uint8_t> gifData)
{
    auto sheet = plat::ActivityViewController::create({ plat::ActivityItem::withData(std::move(gifData), "gif") });
    if (!plat::MailComposeViewController::canSendMail())
        sheet->setExcludedActivityTypes({ plat::ActivityType::Mail });
    NBScreenshotShareController::keepShareSheetClearOfAdBar(*sheet, deck);
    // The callback holds the sheet weakly so that it does not lengthen the sheet's life.
    std::weak_ptr<plat::ActivityViewController> weakSheet = sheet;
    deck->presentViewController(sheet, true, [weakSheet] {
        // A sheet whose items could not be written would share nothing: take it away and say so.
        auto shown = weakSheet.lock();
        // A sheet that is already gone needs no handling, so the alert appears only for a live
        // sheet whose recordFolder() is empty.
        if (!shown || shown->recordFolder())
            return;
        // The sheet is told to go before the alert is raised, so the alert is not requested while
        // the sheet is still meant to be up.
        shown->cancel();
        menuActionsReportFailedShare();
    });
}

}

// Fills m_actionBlocks with one callable per item identifier; each receives the tapped item and an
// optional value. Assigning by key means that a second call replaces the entries instead of adding
// to them. It uses shared_from_this(), so the screen must already be owned by a shared_ptr and
// this cannot run from the constructor.
void NBMenuViewController::setupActionBlocks()
{
    // Every action holds the screen weakly: the screen owns its actions, and the deck keeps the
    // screen for as long as a row can be tapped. The tracker and the debug controller are read at
    // the tap and held for the length of the call.
    std::weak_ptr<NBMenuViewController> weakSelf = std::static_pointer_cast<NBMenuViewController>(shared_from_this());

    m_actionBlocks["UnitSystem"] = [weakSelf](const auto&, std::optional<double> value) {
        auto self = weakSelf.lock();
        if (!self)
            return;
        // The reset of the other units to the system's defaults is part of the setter.
        self->m_unitPreferences->setUnitSystem(menuActionsInteger(value));
        // Comes after the setter, so the settings are loaded when the other units have already
        // been reset.
        self->loadSettings();
        // The section to redraw is found through the wind speed row, not a fixed number, so it
        // follows that row if the menu's order changes.
        auto windSpeed = self->indexPathForItemID("WindSpeed");
        // The table may not exist yet, or may have fewer sections than the items describe: section
        // 3 is reloaded only when the table reports at least 4.
        if (self->m_tableView && windSpeed && windSpeed->section < self->m_tableView->numberOfSections())
            self->m_tableView->reloadSections({ windSpeed->section }, plat::TableView::RowAnimation::None);
    };
    // This and the next three actions each store a single unit and reload nothing here, since no
    // other unit is reset by them.
    m_actionBlocks["WindSpeed"] = [weakSelf](const auto&, std::optional<double> value) {
        if (auto self = weakSelf.lock())
            self->m_unitPreferences->setWindSpeedUnit(menuActionsInteger(value));
    };
    m_actionBlocks["Measurement"] = [weakSelf](const auto&, std::optional<double> value) {
        if (auto self = weakSelf.lock())
            self->m_unitPreferences->setPrecipitationUnitSystem(menuActionsInteger(value));
    };
    m_actionBlocks["Pressure"] = [weakSelf](const auto&, std::optional<double> value) {
        if (auto self = weakSelf.lock())
            self->m_unitPreferences->setPressureUnit(menuActionsInteger(value));
    };
    m_actionBlocks["WindDirection"] = [weakSelf](const auto&, std::optional<double> value) {
        if (auto self = weakSelf.lock())
            self->m_unitPreferences->setWindDirectionUnit(menuActionsInteger(value));
    };

    // One action for the three launch rows: the row says which mode; its value does not matter.
    ActionBlock launchMode = [weakSelf](const std::shared_ptr<NBMenuItem>& item, std::optional<double>) {
        auto self = weakSelf.lock();
        // The mode is looked up by the item's identifier, so a call without an item or an
        // identifier changes nothing.
        if (!self || !item || !item->identifier())
            return;
        auto mode = launchModes().find(*item->identifier());
        if (mode != launchModes().end())
            self->m_userPreferences->setLaunchToLocationMode(mode->second);
    };
    // Every key of launchModes() gets the same action, so a mode added to that map needs no
    // further change here.
    for (const auto& [identifier, mode] : launchModes())
        m_actionBlocks[identifier] = launchMode;

    // A missing value counts as off and any value other than 0 as on. There is no rounding, unlike
    // the unit actions: 0.4 would turn notifications on.
    m_actionBlocks["NotificationsForFavoriteLocation"] = [weakSelf](const auto&, std::optional<double> value) {
        if (auto self = weakSelf.lock())
            self->m_userPreferences->setWeatherNotificationsEnabled(value.value_or(0) != 0);
    };

    m_actionBlocks["Share"] = [weakSelf](const auto&, std::optional<double>) {
        if (auto self = weakSelf.lock())
            self->share();
    };

    m_actionBlocks["Tour"] = [weakSelf](const auto&, std::optional<double>) {
        auto self = weakSelf.lock();
        if (!self)
            return;
        // One local copy serves both the report and the tutorial, and it may be null: the tutorial
        // is then created without a tracker.
        auto analytics = self->m_googleAnalyticsController;
        if (analytics)
            analytics->tourTapped();
        auto tour = NBVideoTutorialViewController::create(analytics);
        tour->setModalTransitionStyle(plat::ModalTransitionStyle::CrossDissolve);
        self->presentViewController(tour, true);
    };
    m_actionBlocks["Rate"] = [weakSelf](const auto&, std::optional<double>) {
        auto self = weakSelf.lock();
        // The pointer is null both when the screen is gone and when it has no tracker, so one test
        // covers both cases.
        if (auto analytics = self ? self->m_googleAnalyticsController : nullptr)
            analytics->rateAppTapped();
        // Stands outside the test, because the prompt needs nothing from the screen and is shown
        // even without a tracker.
        Plauditor::forceShowPrompt();
    };
    m_actionBlocks["Contact"] = [weakSelf](const auto&, std::optional<double>) {
        auto self = weakSelf.lock();
        if (auto analytics = self ? self->m_googleAnalyticsController : nullptr)
            analytics->contactSupportPressed();
        // As with the rating prompt, this runs whether or not the tap could be reported.
        Plauditor::sendFeedback();
    };
    m_actionBlocks["TermsAndConditions"] = [weakSelf](const auto&, std::optional<double>) {
        // The live screen is passed on as the presenter, so nothing opens once it is gone.
        if (auto self = weakSelf.lock())
            NBWebViewController::presentWebViewControllerOnViewController(self, plat::resources::localizedString("TermsAndConditions_Abbr20"),
                NBClientSettings::mobileSiteURL() + menuActionsTermsPath);
    };
    m_actionBlocks["Privacy"] = [weakSelf](const auto&, std::optional<double>) {
        if (auto self = weakSelf.lock())
            NBWebViewController::presentWebViewControllerOnViewController(self, plat::resources::localizedString("PrivacyStatement_Abbr20"),
                NBClientSettings::mobileSiteURL() + menuActionsPrivacyPath);
    };

    using DebugAction = void (NBDebugEnabling::*)();
    // Pairs each debug row with a parameterless method of NBDebugEnabling, so a new row needs only
    // a new entry here.
    const std::pair<const char*, DebugAction> debugActions[] = {
        { "AnimationCycle", &NBDebugEnabling::toggleCycleThroughAnimationMode },
        { "DeleteCache", &NBDebugEnabling::deleteCachedData },
        { "ExpireCache", &NBDebugEnabling::invalidateCachedData },
        { "ResetFirstLaunch", &NBDebugEnabling::viewFirstLaunchOnNextLaunch },
        { "ChangeGeo", &NBDebugEnabling::changeCurrentGeoLocation },
        { "SampleLocations", &NBDebugEnabling::createSamplingOfLocations },
        { "ChangeAutoRefresh", &NBDebugEnabling::changeAutoRefreshInterval },
        { "PullFreshLocations", &NBDebugEnabling::refreshLocations },
    };
    for (const auto& [identifier, action] : debugActions) {
        // The method pointer is captured by value, because the table is local and no longer exists
        // when a row is tapped.
        m_actionBlocks[identifier] = [weakSelf, action](const auto&, std::optional<double>) {
            auto self = weakSelf.lock();
            if (auto debug = self ? self->m_debugController : nullptr)
                ((*debug).*action)();
        };
    }
}

// Reports the tap, closes the menu, then picks what to share from the page on top: an animated GIF
// if that page can generate one, otherwise a screenshot.
void NBMenuViewController::share()
{
    // Reported before the deck is looked up, so the tap counts even when there is no deck and
    // nothing is shared.
    if (m_googleAnalyticsController)
        m_googleAnalyticsController->shareTapped();
    auto deck = deckViewController();
    if (!deck)
        return;
    std::weak_ptr<NBMenuViewController> weakSelf = std::static_pointer_cast<NBMenuViewController>(shared_from_this());
    // Everything else waits until the menu is out of the way, so the screenshot shows the page.
    deck->closeLeftView(true, [weakSelf] {
        auto self = weakSelf.lock();
        // The deck is fetched again rather than captured, since the screen may have gone or left
        // its deck while the menu was closing.
        auto deck = self ? self->deckViewController() : nullptr;
        if (!deck)
            return;
        std::shared_ptr<NBPresentableViewController> top;
        // The stack is tested for emptiness first, because back() on an empty container is
        // undefined.
        if (self->m_presentationController && !self->m_presentationController->presentedStack().empty())
            top = self->m_presentationController->presentedStack().back();
        // The cast gives null both for a missing page and for one that cannot generate a GIF, so
        // both cases go on to the screenshot.
        if (auto gifSource = std::dynamic_pointer_cast<NBAnimatedGifGenerating>(top)) {
            // The deck is held weakly while the GIF is being made, so a pending export does not
            // keep it alive.
            std::weak_ptr<NBDeckViewController> weakDeck = deck;
            gifSource->generateAnimatedGif([weakDeck](std::vector<std::uint8_t> gifData, std::optional<plat::Error> error) {
                // A failed export shows nothing.
                auto deck = weakDeck.lock();
                if (error || !deck)
                    return;
                menuActionsShareGif(deck, std::move(gifData));
            });
            // Leaves even though the GIF may not be ready; going on would share a screenshot as
            // well.
            return;
        }
        NBScreenshotShareController::initiateSharingScreenshotWithParentViewController(deck);
    });
}
