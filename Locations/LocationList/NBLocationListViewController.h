#pragma once

#include "Locations/LocationList/NBAddLocationCell.h"
#include "Locations/LocationList/NBLocationListCell.h"
#include "Locations/LocationList/NBLocationListReloading.h"
#include "Locations/LocationList/NBLocationListing.h"
#include "Locations/NBUserLocationsControllerDelegate.h"
#include "NBKit/Model/NBMeasurement.h"
#include "NBKit/Refresh/NBRefreshableHelperDelegate.h"
#include "Platform/Foundation/ObserverToken.h"
#include "Platform/Graphics/Color.h"
#include "Platform/UI/ReorderableCollectionViewFlowLayout.h"
#include "Platform/UI/ViewController.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class NBCurrentConditionsService;
namespace plat {
class ImageView;
}
class NBLocationListViewControllerDelegate;
class NBRefreshableHelper;
class NBUserLocation;
class NBUserLocationsController;

/// The strip of location tiles under the location bar: the GPS location's tile (when there is
/// one), the saved locations in the user's order, and add tiles behind them on phones. A tap makes
/// a location the one on screen, a long press drags a saved location to a new place or opens its
/// edit face with the delete button, a swipe up throws a tile away.
///
/// The list owns none of the locations: it mirrors the locations controller (it is its delegate),
/// sends every change back to it and tells its own delegate what changed, in location indexes
/// (positions in the controller's `userLocations()`: the GPS location first).
///
/// Sections: with a GPS location, section 0 holds its tile and section 1 the saved tiles and the
/// add tiles; without, one section. With add tiles the saved section shows at least one add tile
/// and `max(n + 1, 2 with GPS / 3 without)` tiles in all.
///
/// The tiles' weather comes through an `NBRefreshableHelper`: a current-conditions and an alert
/// service per distinct location key. Each service is judged by its own error: a key whose
/// services failed and have no stored answer keeps what its tile showed.
///
/// One for the app (made by the composition root). Main thread only.
class NBLocationListViewController final : public plat::ViewController
    , public plat::ReorderableCollectionViewDataSource
    , public plat::ReorderableCollectionViewDelegate
    , public NBAddLocationCellDelegate
    , public NBLocationListCellDelegate
    , public NBUserLocationsControllerDelegate
    , public NBRefreshableHelperDelegate
    , public NBLocationListing
    , public NBLocationListReloading {
public:
    static constexpr const char* LocationCellIdentifier = "NBLocationListCell";
    static constexpr const char* AddLocationCellIdentifier = "AddLocationCell";
    static constexpr const char* AccessibilityIdentifier = "Location List Collection View";
    static constexpr double PressDuration = 0.5;
    static constexpr double EditingPressDuration = 0.2;
    static constexpr double FadeBackgroundDuration = 0.3;
    /// The strip's height: one tile.
    static constexpr double StripHeight = NBLocationListCell::TileSize.height;
    /// The strip's ground, nearly white: a picture a screen lays behind it tints it a little.
    static constexpr plat::Color StripColor = plat::Color::fromWhite(1, 0.92);
    /// What lies under the strip: the list covers the screen's top, so nothing of the weather
    /// scene, a moon's disc or a sun's glare far brighter than its sky, shows through behind the
    /// tiles' texts. A screen that lays a picture behind the strip covers it with the picture.
    static constexpr plat::Color BackingColor = plat::Color::white();

    /// Makes the refreshable helper and starts following the window's taps.
    static std::shared_ptr<NBLocationListViewController> create();
    NBLocationListViewController();
    ~NBLocationListViewController() override;

    std::shared_ptr<NBLocationListViewControllerDelegate> delegate() const override { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<NBLocationListViewControllerDelegate> delegate) override { m_delegate = std::move(delegate); }
    const std::shared_ptr<NBUserLocationsController>& userLocationsController() const { return m_userLocationsController; }
    /// The list becomes the controller's delegate.
    void setUserLocationsController(std::shared_ptr<NBUserLocationsController> controller);
    bool supportsAddLocationCells() const { return m_supportsAddLocationCells; }
    void setSupportsAddLocationCells(bool supports) { m_supportsAddLocationCells = supports; }
    const std::shared_ptr<NBRefreshableHelper>& refreshableHelper() const { return m_refreshableHelper; }

    std::shared_ptr<plat::CollectionView> collectionView() const { return m_collectionView.lock(); }
    const std::shared_ptr<plat::ReorderableCollectionViewFlowLayout>& collectionViewLayout() const { return m_layout; }
    const std::vector<std::shared_ptr<NBUserLocation>>& savedLocations() const { return m_savedLocations; }
    const std::shared_ptr<NBUserLocation>& currentGeoLocation() const { return m_currentGeoLocation; }
    const std::optional<plat::IndexPath>& indexPathBeingEdited() const { return m_indexPathBeingEdited; }
    const std::optional<plat::IndexPath>& indexPathToFadeBackground() const { return m_indexPathToFadeBackground; }

    // The tiles' weather, per location key.
    const std::map<std::string, NBMeasurement>& locationTemperatures() const { return m_locationTemperatures; }
    const std::map<std::string, std::int32_t>& locationWeatherIcons() const { return m_locationWeatherIcons; }
    const std::map<std::string, std::string>& locationWeatherTexts() const { return m_locationWeatherTexts; }
    const std::map<std::string, bool>& locationAlerts() const { return m_locationAlerts; }

    // Operations.

    /// Copies the controller's locations, reloads the strip and refreshes the tiles' weather.
    void reloadData();
    /// Tells the delegate to select the location; nothing when the list does not hold it.
    void selectUserLocation(const std::shared_ptr<NBUserLocation>& userLocation, bool animated) override;
    void selectUserLocationAtIndex(std::size_t index, bool animated);
    /// Centres the location's tile; nothing when the list does not hold it.
    void focusOnUserLocation(const std::shared_ptr<NBUserLocation>& userLocation, bool animated) override;
    /// The stored current conditions of `key` into its tile, unless a refresh is running.
    void reloadLocationKeyFromCache(const std::string& key) override;
    /// Ends edit mode (animated) and gives the long press its normal duration again.
    void turnOffEditMode();
    void setIndexPathBeingEdited(std::optional<plat::IndexPath> indexPath, bool animated = false);

    // Index arithmetic.

    /// The location index of a location the list holds: 0 for the GPS location (only for the GPS
    /// location itself), a saved location by its identifier after it. None when not held.
    std::optional<std::size_t> indexOfLocation(const std::shared_ptr<NBUserLocation>& userLocation) const;
    /// The location index a tile stands for; past the last location for an add tile.
    std::size_t locationIndexForIndexPath(const plat::IndexPath& indexPath) const;
    /// The tile of a location index; none past the last location.
    std::optional<plat::IndexPath> indexPathForLocationIndex(std::size_t index) const;
    bool isLocationCell(const plat::IndexPath& indexPath) const;
    /// A saved tile that may be dragged or deleted: not the GPS tile, not an add tile and not the
    /// only saved location.
    bool canEditCellAtIndexPath(const std::optional<plat::IndexPath>& indexPath) const;
    std::size_t savedSection() const { return m_currentGeoLocation ? 1 : 0; }

    /// Behind the strip (made, with the view, on first use): empty unless a screen gives it a picture.
    const std::shared_ptr<plat::ImageView>& backgroundImageView();

    // ViewController
    void loadView() override;
    void viewDidLoad() override;

    // CollectionViewDataSource
    std::size_t numberOfSections(plat::CollectionView&) override;
    std::size_t numberOfItemsInSection(plat::CollectionView&, std::size_t section) override;
    std::shared_ptr<plat::CollectionViewCell> cellForItemAtIndexPath(plat::CollectionView&, const plat::IndexPath&) override;
    // ReorderableCollectionViewDataSource
    bool canMoveItemAtIndexPath(plat::CollectionView&, const plat::IndexPath&) override;
    bool canMoveItemAtIndexPathToIndexPath(plat::CollectionView&, const plat::IndexPath& from, const plat::IndexPath& toIndexPath) override;
    void willMoveItemAtIndexPath(plat::CollectionView&, const plat::IndexPath& from, const plat::IndexPath& toIndexPath) override;
    // CollectionViewDelegate
    void didSelectItemAtIndexPath(plat::CollectionView&, const plat::IndexPath&) override;
    void willDisplayCell(plat::CollectionView&, plat::CollectionViewCell&, const plat::IndexPath&) override;
    std::optional<plat::EdgeInsets> insetForSectionAtIndex(plat::CollectionView&, plat::CollectionViewLayout&, std::size_t section) override;
    void scrollViewWillBeginDragging(plat::ScrollView&) override;
    // ReorderableCollectionViewDelegate
    void willBeginDraggingItemAtIndexPath(plat::CollectionView&, plat::CollectionViewLayout&, const plat::IndexPath&) override;
    void didEndDraggingItemAtIndexPath(plat::CollectionView&, plat::CollectionViewLayout&, const plat::IndexPath&) override;

    // NBAddLocationCellDelegate
    void addLocationCellAddLocationPressed(NBAddLocationCell&) override;
    // NBLocationListCellDelegate
    void didSelectDeleteOnLocationListCell(NBLocationListCell&) override;
    bool locationListCellCanBeDeleted(NBLocationListCell&) override;

    // NBUserLocationsControllerDelegate
    void savedUserLocation(NBUserLocationsController&, const std::shared_ptr<NBUserLocation>&) override;
    void userLocationsControllerWillMakeSignificantChangesToUserLocations(NBUserLocationsController&) override;
    void userLocationsControllerDidMakeSignificantChangesToUserLocations(NBUserLocationsController&) override;
    void didChangeCurrentGeoLocation(NBUserLocationsController&, const std::shared_ptr<NBUserLocation>&) override;
    void didChangeActiveLocation(NBUserLocationsController&, const std::shared_ptr<NBUserLocation>&) override;

    // NBRefreshableHelperDelegate
    NBServiceList servicesForRetrievingDataForRefreshableHelper(NBRefreshableHelper&) override;
    void refreshableHelperServicesDidComplete(NBRefreshableHelper&, const NBServiceList& services, const std::optional<plat::Error>& error) override;
    // NBRefreshable: the list has no refresh key.
    void refreshImmediately() override;
    std::shared_ptr<NBRefreshDelegate> refreshDelegate() const override { return m_refreshDelegate.lock(); }
    void setRefreshDelegate(const std::weak_ptr<NBRefreshDelegate>& delegate) override { m_refreshDelegate = delegate; }

private:
    std::shared_ptr<plat::ImageView> m_backgroundImageView;
    void windowDidDetectTap(const std::shared_ptr<plat::View>& tappedView);
    void sortSavedLocations();
    void fadeBackground(NBLocationListCell&, const plat::IndexPath&);
    void reloadCollection();
    std::size_t locationOffset() const { return m_currentGeoLocation ? 1 : 0; }

    std::weak_ptr<NBLocationListViewControllerDelegate> m_delegate;
    std::weak_ptr<NBRefreshDelegate> m_refreshDelegate;
    std::shared_ptr<NBUserLocationsController> m_userLocationsController;
    bool m_supportsAddLocationCells { false };
    std::shared_ptr<NBRefreshableHelper> m_refreshableHelper;
    std::weak_ptr<plat::CollectionView> m_collectionView;
    std::shared_ptr<plat::ReorderableCollectionViewFlowLayout> m_layout;
    std::vector<std::shared_ptr<NBUserLocation>> m_savedLocations;
    std::shared_ptr<NBUserLocation> m_currentGeoLocation;
    std::optional<plat::IndexPath> m_indexPathBeingEdited;
    std::optional<plat::IndexPath> m_indexPathToFadeBackground;
    std::map<std::string, NBMeasurement> m_locationTemperatures;
    std::map<std::string, std::int32_t> m_locationWeatherIcons;
    std::map<std::string, std::string> m_locationWeatherTexts;
    std::map<std::string, bool> m_locationAlerts;
    bool m_moved { false };
    std::map<std::string, std::shared_ptr<NBCurrentConditionsService>> m_cacheReloads;
    plat::ObserverToken m_tapObservation;
};
