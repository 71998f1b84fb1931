/*
 * Turns a typed address into the active user location in two asynchronous steps: the text is
 * geocoded into placemarks for the screen's list, then a picked placemark is turned into a user
 * location. Each step has its own counter, raised when the step starts and again on dismissal. A
 * callback captures the counter's value and gives up if it has moved on since. Callbacks hold this
 * object and the screen weakly and lock both on arrival. A GPS location skips both steps and joins
 * at useSelectedUserLocation.
 */
#include "Locations/Search/NBPinpointSearchController.h"

#include "Locations/NBUserLocation.h"
#include "Locations/NBUserLocationsController.h"
#include "Locations/Search/NBPinpointSearchControllerDelegate.h"
#include "Locations/Search/NBPinpointSelectorCell.h"
#include "Locations/Search/NBSearchViewController.h"
#include "NBKit/Services/NBNetworkService.h"
#include "Platform/Foundation/Resources.h"
#include "Platform/Location/Geocoder.h"
#include "Platform/Location/LocationErrors.h"
#include "Platform/UI/AlertView.h"

#include <algorithm>

namespace {

// One row of the covered area. The code is compared exactly with the placemark's, and an empty
// exclusion list admits the whole country.
struct CoveredCountry {
    const char* isoCountryCode;
    /// Administrative areas of the country left out.
    std::vector<const char*> excludedAreas;
};

// Where the minute forecast is offered.
const CoveredCountry coveredArea[] = {
    { "US", { "AK", "HI" } },
    { "CA", {} },
    { "JP", {} },
    { "GB", {} },
    { "IE", {} },
};

// Both error domains matter because showError serves the geocoder's failures as well as those of
// turning a pick into a user location. A code is compared only together with its domain, since the
// same number can mean something else in another domain.
bool isNoNetworkLookupError(const plat::Error& error)
{
    return (error.domain == plat::locationError::Domain && error.code == plat::locationError::Network)
        || (error.domain == NBNetworkService::ErrorDomain && error.code == NBNetworkService::NoNetworkConnection);
}

}

std::shared_ptr<NBPinpointSearchController> NBPinpointSearchController::create(std::weak_ptr<NBUserLocationsController> userLocationsController)
{
    // The constructor is private, so make_shared cannot reach it. The object must be owned by a
    // shared_ptr, because the searches call weak_from_this.
    return std::shared_ptr<NBPinpointSearchController>(new NBPinpointSearchController(std::move(userLocationsController)));
}

NBPinpointSearchController::NBPinpointSearchController(std::weak_ptr<NBUserLocationsController> userLocationsController)
    : m_geocoder(plat::Geocoder::create())
    , m_userLocationsController(std::move(userLocationsController))
{
}

NBPinpointSearchController::~NBPinpointSearchController()
{
    // The callback's weak pointer has already expired here, so an answer to the cancelled request
    // finds no object to act on.
    m_geocoder->cancelGeocode();
}

bool NBPinpointSearchController::isInCoveredArea(const plat::Placemark& placemark)
{
    // Without a country code there is nothing to match, so the place counts as outside.
    if (!placemark.ISOcountryCode)
        return false;
    for (const auto& country : coveredArea) {
        if (*placemark.ISOcountryCode != country.isoCountryCode)
            continue;
        // A missing area becomes an empty string, which equals no exclusion, so a "US" place
        // without a state is kept. "US" with "AK" is refused, "US" with "NY" is kept, and "FR"
        // matches no row and falls through to false.
        const std::string area = placemark.administrativeArea.value_or("");
        return std::none_of(country.excludedAreas.begin(), country.excludedAreas.end(), [&](const char* excluded) { return area == excluded; });
    }
    return false;
}

void NBPinpointSearchController::showError(const plat::Error& error)
{
    // Only a missing network is worth telling as such; anything else must not send the user to
    // check a connection that works.
    const char* message = isNoNetworkLookupError(error) ? "DeviceAppearsOffline_phrase" : "LocationLookupFailed_phrase";
    plat::AlertView::create(plat::resources::localizedString("ConnectionError"), plat::resources::localizedString(message), {},
        plat::resources::localizedString("OK"))
        ->show();
}

void NBPinpointSearchController::searchViewControllerRequestsSearchWithString(NBSearchViewController& screen, const std::string& text)
{
    // The geocoder runs one request at a time: the newer text wins, and the older request's
    // cancellation is no failure to report.
    m_geocoder->cancelGeocode();
    // If the first search captured 1 and a second raises the counter to 2, a late answer to the
    // first finds 1 against 2 and is dropped.
    const std::uint64_t generation = ++m_searchGeneration;
    std::weak_ptr<NBPinpointSearchController> weakSelf = weak_from_this();
    std::weak_ptr<NBSearchViewController> weakScreen = std::static_pointer_cast<NBSearchViewController>(screen.shared_from_this());
    m_geocoder->geocodeAddressString(text,
        [weakSelf, weakScreen, generation](const std::vector<plat::Placemark>& placemarks, const std::optional<plat::Error>& error) {
            auto self = weakSelf.lock();
            auto screen = weakScreen.lock();
            if (!self || !screen || generation != self->m_searchGeneration)
                return;
            std::vector<NBSearchResult> kept;
            for (const auto& placemark : placemarks) {
                if (isInCoveredArea(placemark))
                    kept.emplace_back(placemark);
            }
            // The test looks at the geocoder's own list, not the filtered one. Three places that
            // all lie outside the covered area leave `kept` empty without an alert, and the screen
            // then shows its no-results row.
            if (placemarks.empty() && error && error->code != plat::locationError::GeocodeFoundNoResult)
                self->showError(*error);
            // Runs after a failure too, because this call also ends the screen's loading state.
            // Without it the spinner row would stay and no row could be picked.
            screen->setSearchResults(std::move(kept));
        });
}

std::shared_ptr<plat::TableViewCell> NBPinpointSearchController::searchViewControllerSearchResultCellForIndexPath(NBSearchViewController& screen,
    const plat::IndexPath& indexPath)
{
    auto table = screen.tableView();
    const auto& results = screen.searchResults();
    if (!table || !results || indexPath.row() >= results->size())
        return nullptr;
    auto cell = std::dynamic_pointer_cast<NBPinpointSelectorCell>(table->dequeueReusableCellWithIdentifier(NBSearchViewController::PinpointSearchCellIdentifier));
    if (!cell)
        return nullptr;
    // The result type can also hold a weather-service city. For one of those get_if gives null and
    // the cell is cleared instead of an exception being thrown.
    const auto* placemark = std::get_if<plat::Placemark>(&(*results)[indexPath.row()]);
    cell->configureWithPlacemark(placemark ? std::optional(*placemark) : std::nullopt);
    return cell;
}

void NBPinpointSearchController::searchViewControllerDidSelectItem(NBSearchViewController& screen, const NBSearchResult& item)
{
    const auto* placemark = std::get_if<plat::Placemark>(&item);
    auto controller = m_userLocationsController.lock();
    if (!placemark || !controller)
        return;
    // A second pick made while the first is still being resolved makes the first one's answer
    // stale, so only the latest pick can become active.
    const std::uint64_t generation = ++m_pickGeneration;
    std::weak_ptr<NBPinpointSearchController> weakSelf = weak_from_this();
    std::weak_ptr<NBSearchViewController> weakScreen = std::static_pointer_cast<NBSearchViewController>(screen.shared_from_this());
    controller->userLocationWithPlacemark(*placemark,
        [weakSelf, weakScreen, generation](const std::shared_ptr<NBUserLocation>& userLocation, const std::optional<plat::Error>& error) {
            auto self = weakSelf.lock();
            auto screen = weakScreen.lock();
            if (!self || !screen || generation != self->m_pickGeneration)
                return;
            // After a failure the screen stays open with its results, so the user can pick again.
            if (error) {
                self->showError(*error);
                return;
            }
            if (!userLocation)
                return;
            self->useSelectedUserLocation(userLocation);
            screen->dismissOverlay();
        });
}

void NBPinpointSearchController::searchViewControllerFoundCurrentGpsLocation(NBSearchViewController& screen, const std::shared_ptr<NBUserLocation>& location)
{
    useSelectedUserLocation(location);
    screen.dismissOverlay();
}

void NBPinpointSearchController::useSelectedUserLocation(const std::shared_ptr<NBUserLocation>& userLocation)
{
    // The delegate may drop the last owner of this object during the call, and
    // m_userLocationsController is still read afterwards.
    auto keep = shared_from_this();
    if (auto delegate = m_delegate.lock())
        delegate->pinpointSelectorViewControllerDidSelectUserLocation(*this, userLocation);
    if (auto controller = m_userLocationsController.lock())
        controller->setActiveUserLocation(userLocation);
}

void NBPinpointSearchController::searchViewControllerWillBeDismissed(NBSearchViewController&)
{
    // Both counters are raised before the cancellation, so a callback that the cancellation itself
    // sets off is already stale and shows neither an alert nor results.
    ++m_searchGeneration;
    ++m_pickGeneration;
    m_geocoder->cancelGeocode();
}
