/*
 * Answers the search screen's events: it turns typed text into lookups, fills the result rows and
 * makes a picked location the active one. Text goes to the autocomplete service first and to the
 * full-name search when that fails or finds nothing. A picked suggestion without details is
 * fetched by key through m_locationService, which also decides which row shows a spinner; complete
 * locations skip that step, and both routes end in useSelectedLocation(). Completion handlers hold
 * the controller and the screen weakly, so a late answer keeps neither alive.
 */
#include "Locations/Search/NBLocationSearchController.h"

#include "Locations/NBUserLocation.h"
#include "Locations/NBUserLocationsController.h"
#include "Locations/Search/NBLocationSearchCell.h"
#include "Locations/Search/NBLocationSearchControllerDelegate.h"
#include "Locations/Search/NBSearchViewController.h"
#include "NBKit/Model/NBLocation.h"
#include "NBKit/Services/NBLocationSearchService.h"
#include "NBKit/Services/NBLocationService.h"
#include "Platform/Foundation/Resources.h"
#include "Platform/UI/ActivityIndicatorView.h"
#include "Platform/UI/AlertView.h"
#include "UIToolkit/NBSearchField.h"

#include <utility>

namespace {

constexpr int AutocompleteQuery = 0;
constexpr int CityNameQuery = 1;

// The screen must already be owned by a shared_ptr, as shared_from_this() needs one.
std::weak_ptr<NBSearchViewController> weakScreen(NBSearchViewController& screen)
{
    return std::static_pointer_cast<NBSearchViewController>(screen.shared_from_this());
}

// A missing list stays nullopt, distinct from an empty list, which means a search that found
// nothing.
std::optional<std::vector<NBSearchResult>> asResults(const std::shared_ptr<const std::vector<NBLocation>>& locations)
{
    if (!locations)
        return std::nullopt;
    return std::vector<NBSearchResult>(locations->begin(), locations->end());
}

// The domain is compared too, since a code has meaning only within its own domain.
bool isNoNetworkError(const std::optional<plat::Error>& error)
{
    return error && error->domain == NBNetworkService::ErrorDomain && error->code == NBNetworkService::NoNetworkConnection;
}

void showOfflineAlert()
{
    plat::AlertView::create(plat::resources::localizedString("ConnectionError"), plat::resources::localizedString("DeviceAppearsOffline_phrase"),
        {}, plat::resources::localizedString("OK"))
        ->show();
}

}

std::shared_ptr<NBLocationSearchController> NBLocationSearchController::create(std::shared_ptr<NBUserLocationsController> userLocationsController)
{
    // The handlers rely on weak_from_this(), which yields an empty pointer unless a shared_ptr
    // owns the controller.
    return std::shared_ptr<NBLocationSearchController>(new NBLocationSearchController(std::move(userLocationsController)));
}

NBLocationSearchController::NBLocationSearchController(std::shared_ptr<NBUserLocationsController> userLocationsController)
    : m_fullNameSearchService(NBLocationSearchService::serviceWithQueryType(CityNameQuery))
    , m_autocompleteService(NBLocationSearchService::serviceWithQueryType(AutocompleteQuery))
    , m_userLocationsController(std::move(userLocationsController))
{
}

NBLocationSearchController::~NBLocationSearchController()
{
    cancelServices();
}

void NBLocationSearchController::cancelServices()
{
    m_fullNameSearchService->cancel();
    m_autocompleteService->cancel();
    // The member is emptied before cancel() runs, so anything reached from that call already sees
    // no detail request in progress.
    if (auto service = std::exchange(m_locationService, nullptr))
        service->cancel();
}

bool NBLocationSearchController::isAutocompletedLocation(const NBLocation& location)
{
    return !location.details() || !location.details()->key();
}

bool NBLocationSearchController::isRetrievingDetailsForLocation(const NBLocation& location) const
{
    // A location without a key never matches, so it never gets a spinner.
    return m_locationService && location.key() && m_locationService->locationKey() == *location.key();
}

// Typing and the return key.

void NBLocationSearchController::searchViewControllerUpdatedTextFieldWithString(NBSearchViewController& screen, const std::string& text)
{
    // Each change of text also drops a detail request still running, and with it the pick that
    // started it.
    cancelServices();
    if (text.empty()) {
        screen.setSearchResults(std::nullopt);
        return;
    }
    std::weak_ptr<NBLocationSearchController> weakSelf = weak_from_this();
    auto weak = weakScreen(screen);
    m_autocompleteService->retrieveLocationsMatchingName(text, [weakSelf, weak, text](const NBEntity& result, const std::optional<plat::Error>& error) {
        auto self = weakSelf.lock();
        auto screen = weak.lock();
        // askedForNewerText() has already started the next search when it returns true, so this
        // answer must simply be dropped.
        if (!self || !screen || self->askedForNewerText(*screen, text))
            return;
        // An error, an answer without a list and an empty list all lead to the full-name search
        // below.
        auto suggestions = error ? nullptr : result.as<std::vector<NBLocation>>();
        if (suggestions && !suggestions->empty())
            screen->setSearchResults(asResults(suggestions));
        else
            self->searchViewControllerRequestsSearchWithString(*screen, text);
    });
}

void NBLocationSearchController::searchViewControllerRequestsSearchWithString(NBSearchViewController& screen, const std::string& text)
{
    // The suggestions still running are for the text as it was before: they must not replace
    // what this search finds.
    m_autocompleteService->cancel();
    std::weak_ptr<NBLocationSearchController> weakSelf = weak_from_this();
    auto weak = weakScreen(screen);
    m_fullNameSearchService->retrieveLocationsMatchingName(text, [weakSelf, weak, text](const NBEntity& result, const std::optional<plat::Error>& error) {
        auto self = weakSelf.lock();
        auto screen = weak.lock();
        if (!self || !screen || self->askedForNewerText(*screen, text))
            return;
        // A failure (a malformed answer too) leaves the table empty, never half-filled.
        screen->setSearchResults(error ? std::nullopt : asResults(result.as<std::vector<NBLocation>>()));
        // Other failures only clear the table; the alert is kept for a missing connection.
        if (isNoNetworkError(error))
            showOfflineAlert();
    });
}

// Returns true after starting a search for the field's present text. If the answer for "Den"
// arrives while the field holds "Denver", "Denver" is searched and the caller drops the "Den"
// answer. The given text must have been through trimmedSearchText() as well, or an unchanged field
// would look like newer text. Without a field the answer is accepted.
bool NBLocationSearchController::askedForNewerText(NBSearchViewController& screen, const std::string& text)
{
    auto field = screen.searchTextField();
    if (!field)
        return false;
    std::string current = NBSearchViewController::trimmedSearchText(field->text());
    if (current == text)
        return false;
    // Typed on while this search ran: the screen sent none of those keys, and this answer is for
    // a text the field no longer holds.
    searchViewControllerUpdatedTextFieldWithString(screen, current);
    return true;
}

// The rows.

std::shared_ptr<plat::TableViewCell> NBLocationSearchController::searchViewControllerSearchResultCellForIndexPath(NBSearchViewController& screen,
    const plat::IndexPath& indexPath)
{
    auto table = screen.tableView();
    const auto& results = screen.searchResults();
    if (!table || !results || indexPath.row() >= results->size())
        return nullptr;
    auto cell = std::dynamic_pointer_cast<NBLocationSearchCell>(table->dequeueReusableCellWithIdentifier(NBSearchViewController::LocationSearchCellIdentifier));
    const auto* location = std::get_if<NBLocation>(&(*results)[indexPath.row()]);
    // A result of another kind gets the dequeued cell without any text set here.
    if (!cell || !location)
        return cell;
    // Missing names become empty strings, so a reused cell never keeps the texts of its former
    // row.
    cell->setCityName(location->preferredName().value_or(""));
    cell->setRegionName(location->adminArea() ? location->adminArea()->preferredName().value_or("") : "");
    cell->setCountryAbbreviation(location->country() ? location->country()->areaId().value_or("") : "");
    // The spinner is worked out from the running request at each drawing; a row has to be reloaded
    // after m_locationService changes.
    if (isRetrievingDetailsForLocation(*location)) {
        auto spinner = plat::ActivityIndicatorView::create(plat::ActivityIndicatorView::Style::White);
        spinner->startAnimating();
        cell->setAccessoryView(spinner);
    } else {
        cell->setAccessoryView(nullptr);
    }
    return cell;
}

void NBLocationSearchController::reloadRowOfLocation(NBSearchViewController& screen, const NBLocation& location)
{
    auto table = screen.tableView();
    const auto& results = screen.searchResults();
    if (!table || !results || screen.isLoading())
        return;
    // Rows are found by key rather than by a remembered index, because the results may have been
    // replaced since the pick. Each row with that key is reloaded.
    for (std::size_t row = 0; row < results->size(); ++row) {
        const auto* shown = std::get_if<NBLocation>(&(*results)[row]);
        if (shown && shown->key() == location.key())
            table->reloadRowsAtIndexPaths({ { row, 0 } }, plat::TableView::RowAnimation::None);
    }
}

// Picking.

void NBLocationSearchController::searchViewControllerDidSelectItem(NBSearchViewController& screen, const NBSearchResult& item)
{
    const auto* location = std::get_if<NBLocation>(&item);
    if (!location)
        return;
    if (!isAutocompletedLocation(*location))
        return useSelectedLocation(*location, screen);
    // A second tap on the row being fetched leaves its request running, and a suggestion without a
    // key cannot be fetched.
    if (isRetrievingDetailsForLocation(*location) || !location->key())
        return;
    // Ends an earlier pick's request and running searches, whose answers could otherwise replace
    // the rows under this pick.
    cancelServices();
    auto service = NBLocationService::serviceWithLocationKey(*location->key());
    // Set before the request starts, so that a handler called at once can clear it and the reload
    // at the end sees the true state. The local pointer keeps the service alive even then.
    m_locationService = service;
    std::weak_ptr<NBLocationSearchController> weakSelf = weak_from_this();
    auto weak = weakScreen(screen);
    // A copy, because the caller's item may be gone when the handler runs.
    const NBLocation picked = *location;
    service->retrieveLocationWithCompletionHandler([weakSelf, weak, picked](const NBEntity& result, const std::optional<plat::Error>& error) {
        auto self = weakSelf.lock();
        if (!self)
            return;
        // Cleared before the row is reloaded, or a failed pick would be drawn with its spinner
        // again.
        self->m_locationService = nullptr;
        auto screen = weak.lock();
        if (!screen)
            return;
        auto record = error ? nullptr : result.as<NBLocation>();
        if (record)
            return self->useSelectedLocation(*record, *screen);
        // The pick failed: the row loses its spinner and may be picked again.
        self->reloadRowOfLocation(*screen, picked);
    });
    // The row shows its spinner now rather than the next time it is drawn.
    reloadRowOfLocation(screen, picked);
}

// The GPS location is used as it is, without a detail request; one that holds no location is
// ignored.
void NBLocationSearchController::searchViewControllerFoundCurrentGpsLocation(NBSearchViewController& screen, const std::shared_ptr<NBUserLocation>& location)
{
    if (location && location->location())
        useSelectedLocation(*location->location(), screen);
}

// Turns the location into a user location, then tells the delegate, makes it active and closes the
// screen, in that order. The error is not looked at: a missing user location ends the pick with
// the screen left open. Without a delegate the location still becomes active.
void NBLocationSearchController::useSelectedLocation(const NBLocation& location, NBSearchViewController& screen)
{
    if (!m_userLocationsController)
        return;
    std::weak_ptr<NBLocationSearchController> weakSelf = weak_from_this();
    auto weak = weakScreen(screen);
    m_userLocationsController->userLocationWithLocation(location,
        [weakSelf, weak](const std::shared_ptr<NBUserLocation>& userLocation, const std::optional<plat::Error>&) {
            auto self = weakSelf.lock();
            auto screen = weak.lock();
            // The screen may be leaving already (closed meanwhile): the pick no longer counts.
            if (!self || !screen || !userLocation || self->m_dismissed)
                return;
            if (auto delegate = self->delegate(); delegate && userLocation->location())
                delegate->locationSearchViewControllerSelectedLocation(*self, *userLocation->location());
            self->m_userLocationsController->setActiveUserLocation(userLocation);
            screen->dismissOverlay();
        });
}

void NBLocationSearchController::searchViewControllerWillBeDismissed(NBSearchViewController&)
{
    // cancelServices() does not reach a userLocationWithLocation() call in progress, so this flag
    // is what stops its handler from changing the active location after the screen was closed.
    m_dismissed = true;
    cancelServices();
}
