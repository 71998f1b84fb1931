#pragma once

#include "Locations/Search/NBSearchViewControllerDelegate.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace plat {
class Geocoder;
struct Error;
}
class NBPinpointSearchControllerDelegate;
class NBUserLocationsController;

/// The street-address search behind the search screen, for the minute-precipitation overlay: the
/// return key sends the text to the platform's forward geocoder, the places inside the area where
/// the minute forecast is offered are listed in the geocoder's order, and a picked place becomes a
/// saved location carrying its placemark, is made active, the delegate is told and the screen
/// closes. It does not follow typing.
///
/// Covered area: the United States without Alaska and Hawaii, Canada, Japan, the United Kingdom
/// and Ireland. An address without result is no error ("NoResults" alone); a failure shows the
/// "ConnectionError" alert, saying the device is offline only when it is.
///
/// The delegate is held weakly: the overlay that listens also presents the screen that owns this
/// object. Holds the screen only during a call. Main thread only.
class NBPinpointSearchController final : public NBSearchViewControllerDelegate
    , public std::enable_shared_from_this<NBPinpointSearchController> {
public:
    static std::shared_ptr<NBPinpointSearchController> create(std::weak_ptr<NBUserLocationsController> userLocationsController);
    ~NBPinpointSearchController() override;

    std::shared_ptr<NBPinpointSearchControllerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<NBPinpointSearchControllerDelegate> delegate) { m_delegate = std::move(delegate); }
    const std::shared_ptr<plat::Geocoder>& geocoder() const { return m_geocoder; }
    std::shared_ptr<NBUserLocationsController> userLocationsController() const { return m_userLocationsController.lock(); }

    /// Whether the minute forecast covers the placemark's place.
    static bool isInCoveredArea(const plat::Placemark& placemark);

    /// Tells the delegate, then makes the location the active one.
    void useSelectedUserLocation(const std::shared_ptr<NBUserLocation>& userLocation);
    void showError(const plat::Error& error);

    // NBSearchViewControllerDelegate
    void searchViewControllerRequestsSearchWithString(NBSearchViewController& screen, const std::string& text) override;
    std::shared_ptr<plat::TableViewCell> searchViewControllerSearchResultCellForIndexPath(NBSearchViewController& screen,
        const plat::IndexPath& indexPath) override;
    void searchViewControllerDidSelectItem(NBSearchViewController& screen, const NBSearchResult& item) override;
    void searchViewControllerFoundCurrentGpsLocation(NBSearchViewController& screen, const std::shared_ptr<NBUserLocation>& location) override;
    void searchViewControllerWillBeDismissed(NBSearchViewController& screen) override;

private:
    explicit NBPinpointSearchController(std::weak_ptr<NBUserLocationsController> userLocationsController);

    std::weak_ptr<NBPinpointSearchControllerDelegate> m_delegate;
    std::shared_ptr<plat::Geocoder> m_geocoder;
    std::weak_ptr<NBUserLocationsController> m_userLocationsController;
    /// Which search may answer: a newer one (or a dismissal) makes earlier answers stale.
    std::uint64_t m_searchGeneration { 0 };
    std::uint64_t m_pickGeneration { 0 };
};
