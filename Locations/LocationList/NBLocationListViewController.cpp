/*
 * Shows the user's places as a horizontal strip of tiles, keeps the strip's edit, reorder and
 * delete state, and passes selections and changes on to a delegate. The locations controller
 * supplies the places; reloadData() copies them into m_savedLocations and m_currentGeoLocation,
 * which the index arithmetic and the data source then read. Weather and alerts come separately,
 * from refresh services into maps by location key, and a redraw joins the two. Make a list with
 * create(), since reloading uses the refresh helper it installs. User edits change
 * m_savedLocations first and go to the controller afterwards.
 */
#include "Locations/LocationList/NBLocationListViewController.h"

#include "Locations/LocationList/NBLocationListViewControllerDelegate.h"
#include "Locations/NBUserLocation.h"
#include "Locations/NBUserLocationsController.h"
#include "NBKit/Model/NBAlert.h"
#include "NBKit/Model/NBCurrentConditions.h"
#include "NBKit/Model/NBLocation.h"
#include "NBKit/Refresh/NBRefreshableHelper.h"
#include "NBKit/Services/NBAlertService.h"
#include "NBKit/Services/NBCurrentConditionsService.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UI/CollectionView.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/LongPressGestureRecognizer.h"
#include "Platform/UI/Screen.h"
#include "UIToolkit/NBColor.h"

#include <algorithm>
#include <set>

using namespace plat;

namespace {

// The tap-detecting window's notification (posted by the app shell's window).
constexpr const char* tapNotification = "NBTapDetectingWindowDidDetectTapNotification";
constexpr const char* tappedViewKey = "NBTapDetectingWindowTappedViewKey";

// Marks the tile being dragged, and is the colour from which fadeBackground() fades to clear after
// the drop.
constexpr Color dragBackground = Color::fromWhite(1, 0.5);

// Matches by identifier, not by object. A null pointer or an absent identifier matches nothing, so
// a location without an identifier does not even match itself.
bool sameIdentifier(const std::shared_ptr<NBUserLocation>& a, const std::shared_ptr<NBUserLocation>& b)
{
    return a && b && a->identifier() && a->identifier() == b->identifier();
}

// Gives no name when the entry has no location yet; the tile then shows a single space.
std::optional<std::string> preferredName(const NBUserLocation& userLocation)
{
    return userLocation.location() ? userLocation.location()->preferredName() : std::nullopt;
}

}

// The helper and the tap observer need a weak pointer to the list, which exists only once a
// shared_ptr owns it, so they are set up here and not in the constructor.
std::shared_ptr<NBLocationListViewController> NBLocationListViewController::create()
{
    auto list = std::make_shared<NBLocationListViewController>();
    std::weak_ptr weakList = list;
    list->m_refreshableHelper = NBRefreshableHelper::create(std::weak_ptr<NBRefreshableHelperDelegate>(list));
    // The list keeps this observation, so the handler holds the list weakly; a strong capture
    // would keep the list alive through its own member.
    list->m_tapObservation = NotificationCenter::defaultCenter().addObserver(tapNotification, [weakList](const Notification& notification) {
        auto self = weakList.lock();
        if (!self)
            return;
        // A notification without a view passes null on, which windowDidDetectTap() treats as a tap
        // outside the edited tile.
        auto tapped = notification.value<std::shared_ptr<View>>(tappedViewKey);
        self->windowDidDetectTap(tapped ? *tapped : nullptr);
    });
    return list;
}

NBLocationListViewController::NBLocationListViewController() = default;

// Cancels the single-key reloads still running, whose results would have no list left to go to.
NBLocationListViewController::~NBLocationListViewController()
{
    for (auto& [key, service] : m_cacheReloads)
        service->cancel();
}

// The list must already be owned by a shared_ptr, because it registers itself weakly as the
// controller's delegate. Nothing is loaded here: the new controller's places appear with the next
// reloadData().
void NBLocationListViewController::setUserLocationsController(std::shared_ptr<NBUserLocationsController> controller)
{
    m_userLocationsController = std::move(controller);
    if (m_userLocationsController)
        m_userLocationsController->setDelegate(std::weak_ptr<NBUserLocationsControllerDelegate>(
            std::static_pointer_cast<NBLocationListViewController>(shared_from_this())));
}

// MARK: View

// The screen's nib, as code: a horizontal strip one tile high, the tiles side by side.
void NBLocationListViewController::loadView()
{
    double width = Screen::mainBounds().width();
    auto root = View::create({ 0, 0, width, StripHeight });
    root->setAutoresizingMask(AutoresizingFlexibleWidth);
    root->setTintColor(NBColor::appTintColor());
    root->setBackgroundColor(BackingColor);
    m_layout = ReorderableCollectionViewFlowLayout::create();
    m_layout->setScrollDirection(CollectionViewScrollDirection::Horizontal);
    m_layout->setItemSize(NBLocationListCell::TileSize);
    m_layout->setMinimumLineSpacing(0);
    m_layout->setMinimumInteritemSpacing(0);
    auto strip = CollectionView::create(root->bounds(), m_layout);
    strip->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    strip->setBackgroundColor(StripColor);
    strip->setShowsHorizontalScrollIndicator(false);
    strip->setAlwaysBounceHorizontal(true);
    root->addSubview(strip);
    m_collectionView = strip;
    setView(root);
}

const std::shared_ptr<ImageView>& NBLocationListViewController::backgroundImageView()
{
    // Made when a screen first lays a picture behind the strip (the tablet's frosted background),
    // so a list without one draws exactly as before.
    if (!m_backgroundImageView) {
        auto root = view();
        m_backgroundImageView = ImageView::create();
        m_backgroundImageView->setFrame(root->bounds());
        m_backgroundImageView->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
        // Index 0 puts the picture beneath the strip, which loadView() has already added to the
        // root.
        root->insertSubview(m_backgroundImageView, 0);
    }
    return m_backgroundImageView;
}

void NBLocationListViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    auto strip = collectionView();
    if (!strip)
        return;
    auto self = std::static_pointer_cast<NBLocationListViewController>(shared_from_this());
    strip->setDataSource(std::weak_ptr<CollectionViewDataSource>(self));
    strip->setDelegate(std::weak_ptr<CollectionViewDelegate>(std::static_pointer_cast<ReorderableCollectionViewDelegate>(self)));
    strip->setAccessibilityIdentifier(AccessibilityIdentifier);
    // The tiles are registered before reloadData() below, because the redraw makes the strip
    // dequeue them by these identifiers.
    NBLocationListCell::registerNib();
    strip->registerNib(NBLocationListCell::NibName, LocationCellIdentifier);
    // With the flag off, numberOfItemsInSection() counts no add tiles, so their identifier is not
    // asked for. The flag therefore needs its value before the view loads.
    if (m_supportsAddLocationCells) {
        NBAddLocationCell::registerNib();
        strip->registerNib(NBAddLocationCell::NibName, AddLocationCellIdentifier);
    }
    strip->setScrollsToTop(false);
    reloadData();
}

void NBLocationListViewController::reloadCollection()
{
    if (auto strip = collectionView())
        strip->reloadData();
}

// MARK: Operations

void NBLocationListViewController::reloadData()
{
    // Without a controller the list becomes empty instead of keeping the previous places.
    m_savedLocations = m_userLocationsController ? m_userLocationsController->savedLocations() : std::vector<std::shared_ptr<NBUserLocation>> {};
    m_currentGeoLocation = m_userLocationsController ? m_userLocationsController->currentGeoLocation() : nullptr;
    // The edited tile may have gone with the old list.
    if (m_indexPathBeingEdited && !canEditCellAtIndexPath(m_indexPathBeingEdited))
        m_indexPathBeingEdited.reset();
    // Redraws first with the weather already held, so the new set of places shows without waiting;
    // the refresh draws again when its services complete.
    reloadCollection();
    m_refreshableHelper->refreshImmediately();
}

// Does nothing for a location that has no tile, such as null or a GPS location that is no longer
// the current one.
void NBLocationListViewController::selectUserLocation(const std::shared_ptr<NBUserLocation>& userLocation, bool animated)
{
    if (auto index = indexOfLocation(userLocation))
        selectUserLocationAtIndex(*index, animated);
}

// Only reports the choice; the list keeps no selected index. The index counts tiles from the left,
// the GPS tile included. The extra reference keeps the list alive if the delegate lets go of it
// during the call.
void NBLocationListViewController::selectUserLocationAtIndex(std::size_t index, bool animated)
{
    auto keep = shared_from_this();
    if (auto delegate = m_delegate.lock())
        delegate->didSelectLocationAtIndex(*this, index, animated);
}

// Scrolls the tile to the middle without selecting it. A location without a tile, or a strip that
// does not exist yet, leaves everything as it is.
void NBLocationListViewController::focusOnUserLocation(const std::shared_ptr<NBUserLocation>& userLocation, bool animated)
{
    auto index = indexOfLocation(userLocation);
    auto path = index ? indexPathForLocationIndex(*index) : std::nullopt;
    auto strip = collectionView();
    if (path && strip)
        strip->scrollToItemAtIndexPath(*path, CollectionViewScrollPosition::CenteredHorizontally, animated);
}

// Updates the temperature and icon of one key without a full refresh. While a full refresh runs
// the call is dropped, since that refresh replaces the maps when it completes.
void NBLocationListViewController::reloadLocationKeyFromCache(const std::string& key)
{
    if (m_refreshableHelper->isRefreshing())
        return;
    // At most one reload per key stays in the map: a newer request cancels the one before it.
    if (auto previous = m_cacheReloads.find(key); previous != m_cacheReloads.end())
        previous->second->cancel();
    auto service = NBCurrentConditionsService::serviceWithLocationKey(key, false);
    // Called as each refresh of the key ends, also a failed one: the failure stands until the
    // next refresh instead of being asked for again.
    service->setReusesRecentFailure(true);
    // This entry keeps the service alive while it works, as the completion handler holds it only
    // weakly to avoid a cycle.
    m_cacheReloads[key] = service;
    std::weak_ptr weakSelf = std::static_pointer_cast<NBLocationListViewController>(shared_from_this());
    std::weak_ptr weakService = service;
    service->retrieveCurrentConditionsWithCompletionHandler([weakSelf, weakService, key](const NBEntity&, const std::optional<Error>&) {
        auto self = weakSelf.lock();
        auto service = weakService.lock();
        if (!self || !service)
            return;
        // Removes the entry only if it still belongs to this service. If a newer reload for the
        // same key has taken the place, erasing by key alone would drop the newer one.
        if (auto it = self->m_cacheReloads.find(key); it != self->m_cacheReloads.end() && it->second == service)
            self->m_cacheReloads.erase(it);
        // Without conditions the maps keep their values, so the tile goes on showing what it had.
        auto conditions = service->currentConditions();
        if (!conditions || conditions->empty())
            return;
        // The weather text stays as the last refresh left it.
        self->m_locationTemperatures[key] = conditions->back().temperatureMeasurement();
        self->m_locationWeatherIcons[key] = conditions->back().weatherIcon();
        self->reloadCollection();
    });
}

// Also restores the normal press time that willBeginDraggingItemAtIndexPath() changed. That
// happens even when no tile is being edited, because setIndexPathBeingEdited() returns early only
// from itself.
void NBLocationListViewController::turnOffEditMode()
{
    setIndexPathBeingEdited(std::nullopt, true);
    if (m_layout)
        m_layout->longPressGestureRecognizer()->setMinimumPressDuration(PressDuration);
}

// Keeps at most one tile in edit mode: the old tile gets its normal face back before the new one
// is switched. A tile that is not on screen has no cell to change here; cellForItemAtIndexPath()
// sets its face from m_indexPathBeingEdited when it is next made.
void NBLocationListViewController::setIndexPathBeingEdited(std::optional<IndexPath> indexPath, bool animated)
{
    if (indexPath == m_indexPathBeingEdited)
        return;
    auto strip = collectionView();
    if (m_indexPathBeingEdited && strip) {
        if (auto cell = std::dynamic_pointer_cast<NBLocationListCell>(strip->cellForItemAtIndexPath(*m_indexPathBeingEdited)))
            cell->setEditingEnabled(false, animated);
    }
    m_indexPathBeingEdited = indexPath;
    if (indexPath && strip) {
        if (auto cell = std::dynamic_pointer_cast<NBLocationListCell>(strip->cellForItemAtIndexPath(*indexPath))) {
            cell->setDeleteEnabled(m_savedLocations.size() > 1);
            cell->setEditingEnabled(true, animated);
        }
    }
}

// Makes the stored order equal to the order on the strip: the first saved location gets 0, the
// next 1, and so on without gaps. It has to run after each move or deletion, once m_savedLocations
// has its final order.
void NBLocationListViewController::sortSavedLocations()
{
    for (std::size_t i = 0; i < m_savedLocations.size(); ++i)
        m_savedLocations[i]->setSortOrder(std::int32_t(i));
    if (m_userLocationsController)
        m_userLocationsController->batchUpdateLocations(m_savedLocations);
}

// MARK: Index arithmetic

std::optional<std::size_t> NBLocationListViewController::indexOfLocation(const std::shared_ptr<NBUserLocation>& userLocation) const
{
    // Turns a location into its tile index, or nothing if it has no tile.
    if (!userLocation)
        return std::nullopt;
    // Only the GPS location is the GPS tile: a saved copy of the same place is a saved tile.
    if (userLocation->isGeoLocation())
        return sameIdentifier(userLocation, m_currentGeoLocation) ? std::optional<std::size_t>(0) : std::nullopt;
    auto found = std::find_if(m_savedLocations.begin(), m_savedLocations.end(), [&](auto& saved) { return sameIdentifier(saved, userLocation); });
    if (found == m_savedLocations.end())
        return std::nullopt;
    // The position among the saved locations is shifted past the GPS tile. With an offset of 1,
    // the third saved location, at position 2, has tile index 3.
    return std::size_t(found - m_savedLocations.begin()) + locationOffset();
}

// The reverse of indexPathForLocationIndex() for location tiles. It does not check the range, so a
// path behind the last location gives an index that belongs to no location.
std::size_t NBLocationListViewController::locationIndexForIndexPath(const IndexPath& indexPath) const
{
    if (m_currentGeoLocation && indexPath.section == 0)
        return 0;
    return indexPath.item + locationOffset();
}

std::optional<IndexPath> NBLocationListViewController::indexPathForLocationIndex(std::size_t index) const
{
    if (m_currentGeoLocation && index == 0)
        return IndexPath { .item = 0, .section = 0 };
    // The subtraction is unsigned: index 0 with an offset of 1 wraps to a huge number. The test
    // for an index below the offset refuses that case, so the wrapped value is not used.
    std::size_t item = index - locationOffset();
    if (index < locationOffset() || item >= m_savedLocations.size())
        return std::nullopt;
    return IndexPath { .item = item, .section = savedSection() };
}

// Tells location tiles from add tiles and fillers. cellForItemAtIndexPath() relies on it before it
// indexes m_savedLocations, so the upper bound here also guards that access.
bool NBLocationListViewController::isLocationCell(const IndexPath& indexPath) const
{
    if (m_currentGeoLocation && indexPath.section == 0)
        return indexPath.item == 0;
    return indexPath.section == savedSection() && indexPath.item < m_savedLocations.size();
}

// One rule for editing, dragging and deleting: the tile must be a saved location and not the only
// one. The GPS tile, add tiles and an absent path are refused.
bool NBLocationListViewController::canEditCellAtIndexPath(const std::optional<IndexPath>& indexPath) const
{
    return indexPath && m_savedLocations.size() > 1 && indexPath->section == savedSection() && indexPath->item < m_savedLocations.size();
}

// MARK: Collection view data source

std::size_t NBLocationListViewController::numberOfSections(CollectionView&)
{
    // With a GPS location, section 0 holds its single tile and the saved locations follow in a
    // section of their own; without one there is a single section.
    return m_currentGeoLocation ? 2 : 1;
}

std::size_t NBLocationListViewController::numberOfItemsInSection(CollectionView&, std::size_t section)
{
    if (m_currentGeoLocation && section == 0)
        return 1;
    if (section != savedSection())
        return 0;
    std::size_t saved = m_savedLocations.size();
    if (!m_supportsAddLocationCells)
        return saved;
    // Add tiles fill the strip to three tiles in all, the GPS tile included, and at least one add
    // tile follows the locations. Without GPS, one saved location gives max(2, 3) = 3: the
    // location, an add tile and a filler. Four saved locations give max(5, 3) = 5.
    std::size_t minimumNumberOfCells = m_currentGeoLocation ? 2 : 3;
    return std::max(saved + 1, minimumNumberOfCells);
}

std::shared_ptr<CollectionViewCell> NBLocationListViewController::cellForItemAtIndexPath(CollectionView& strip, const IndexPath& indexPath)
{
    auto self = std::static_pointer_cast<NBLocationListViewController>(shared_from_this());
    if (!isLocationCell(indexPath)) {
        auto cell = std::dynamic_pointer_cast<NBAddLocationCell>(strip.dequeueReusableCellWithReuseIdentifier(AddLocationCellIdentifier, indexPath));
        if (cell) {
            cell->setDelegate(std::weak_ptr<NBAddLocationCellDelegate>(self));
            // One add tile right behind the locations; the others only fill the strip.
            cell->setFiller(indexPath.item > m_savedLocations.size());
        }
        return cell;
    }
    auto cell = std::dynamic_pointer_cast<NBLocationListCell>(strip.dequeueReusableCellWithReuseIdentifier(LocationCellIdentifier, indexPath));
    if (!cell)
        return nullptr;
    // Cells are reused, so each property below is set even when there is no value for it; a
    // skipped one would leave the previous location's value on the tile.
    bool isGPS = m_currentGeoLocation && indexPath.section == 0;
    const auto& userLocation = isGPS ? m_currentGeoLocation : m_savedLocations[indexPath.item];
    auto key = userLocation->key();
    cell->setLocationName(preferredName(*userLocation));
    cell->setDelegate(std::weak_ptr<NBLocationListCellDelegate>(self));
    cell->setDeleteEnabled(m_savedLocations.size() > 1);
    cell->setEditingEnabled(indexPath == m_indexPathBeingEdited);
    cell->setCurrentGeoLocation(isGPS);
    // The favourite is simply the first saved location, so reordering changes it. The GPS tile is
    // not marked, though it is also item 0 of its section.
    cell->setFavorite(!isGPS && indexPath.item == 0);
    cell->setBackgroundColor(Color::clear());
    // A location without a key, or whose weather has not arrived, gets icon 0, no temperature, no
    // alert and no text.
    auto icon = key ? m_locationWeatherIcons.find(*key) : m_locationWeatherIcons.end();
    cell->setWeatherIcon(icon != m_locationWeatherIcons.end() ? icon->second : 0);
    std::optional<double> temperature;
    // The map keeps the measurement as delivered and the unit is chosen here, so a redraw is
    // enough to follow a changed unit preference.
    if (auto stored = key ? m_locationTemperatures.find(*key) : m_locationTemperatures.end(); stored != m_locationTemperatures.end())
        temperature = stored->second.nb_measurementForCurrentUnitPreference().value();
    cell->setTemperature(temperature);
    auto alert = key ? m_locationAlerts.find(*key) : m_locationAlerts.end();
    cell->setHasAlert(alert != m_locationAlerts.end() && alert->second);
    auto text = key ? m_locationWeatherTexts.find(*key) : m_locationWeatherTexts.end();
    cell->setWeatherText(text != m_locationWeatherTexts.end() ? std::optional(text->second) : std::nullopt);
    return cell;
}

// MARK: Reordering

bool NBLocationListViewController::canMoveItemAtIndexPath(CollectionView&, const IndexPath& indexPath)
{
    // The same rule as for deleting: a single saved location cannot be dragged, as there is no
    // other place for it.
    return canEditCellAtIndexPath(indexPath);
}

// A drop is accepted only onto a saved location, so a tile cannot land before the GPS tile or
// among the add tiles.
bool NBLocationListViewController::canMoveItemAtIndexPathToIndexPath(CollectionView&, const IndexPath&, const IndexPath& toIndexPath)
{
    return toIndexPath.section == savedSection() && toIndexPath.item < m_savedLocations.size();
}

void NBLocationListViewController::willBeginDraggingItemAtIndexPath(CollectionView& strip, CollectionViewLayout&, const IndexPath& indexPath)
{
    if (auto cell = strip.cellForItemAtIndexPath(indexPath))
        cell->setBackgroundColor(dragBackground);
    // Clearing the edit path first makes the second call take effect even when the dragged tile
    // was already being edited, since an equal path returns early. Another tile's edit face fades
    // out; the dragged tile's own is switched without animation.
    bool wasEditingDragged = m_indexPathBeingEdited == indexPath;
    setIndexPathBeingEdited(std::nullopt, !wasEditingDragged);
    setIndexPathBeingEdited(indexPath, false);
    if (m_layout)
        m_layout->longPressGestureRecognizer()->setMinimumPressDuration(EditingPressDuration);
}

// Called for each move during a drag, before the strip moves its cells. Only the local order
// changes here; didEndDraggingItemAtIndexPath() stores it once the drag is over.
void NBLocationListViewController::willMoveItemAtIndexPath(CollectionView& strip, const IndexPath& from, const IndexPath& toIndexPath)
{
    // A move the list would not allow is refused here too, whoever asks for it.
    std::size_t count = m_savedLocations.size();
    if (from.section != savedSection() || toIndexPath.section != savedSection() || from.item >= count || toIndexPath.item >= count)
        return;
    auto moved = m_savedLocations[from.item];
    // Erasing before inserting makes the target the final position. Moving item 0 of A, B, C, D to
    // 2 leaves B, C, D and then gives B, C, A, D. A move to the last place inserts at the end,
    // which is still a valid position.
    m_savedLocations.erase(m_savedLocations.begin() + long(from.item));
    m_savedLocations.insert(m_savedLocations.begin() + long(toIndexPath.item), moved);
    // The tile pushed aside takes the source place's favourite flag; the dragged one its new place's.
    if (auto pushed = std::dynamic_pointer_cast<NBLocationListCell>(strip.cellForItemAtIndexPath(toIndexPath)))
        pushed->setFavorite(from.item == 0);
    if (auto dragged = std::dynamic_pointer_cast<NBLocationListCell>(strip.cellForItemAtIndexPath(from)))
        dragged->setFavorite(toIndexPath.item == 0);
    // The dragged tile stays the one in edit mode.
    if (m_indexPathBeingEdited == from)
        m_indexPathBeingEdited = toIndexPath;
    // Tells the end of the drag that the order changed, even if the tile was brought back to where
    // it started.
    m_moved = true;
}

void NBLocationListViewController::didEndDraggingItemAtIndexPath(CollectionView& strip, CollectionViewLayout&, const IndexPath& indexPath)
{
    auto keep = shared_from_this();
    // Recorded before the cell is looked up: if the strip has no cell for the path now,
    // willDisplayCell() runs the fade when the tile appears.
    m_indexPathToFadeBackground = indexPath;
    // The dragged tile shows again now that its image has settled.
    if (auto cell = std::dynamic_pointer_cast<NBLocationListCell>(strip.cellForItemAtIndexPath(indexPath)))
        fadeBackground(*cell, indexPath);
    sortSavedLocations();
    // Reads and clears the flag in one step, so the next drag starts fresh. A press that moved
    // nothing ends here with edit mode still on, which is how a long press opens the edit face.
    if (!std::exchange(m_moved, false))
        return;
    turnOffEditMode();
    if (indexPath.section != savedSection() || indexPath.item >= m_savedLocations.size())
        return;
    // The index passed here counts saved locations only; locationOffset() is not added.
    if (auto delegate = m_delegate.lock())
        delegate->movedLocation(*this, m_savedLocations[indexPath.item], indexPath.item);
}

// Runs once per drop: the waiting path is cleared before the animation, so a later display of the
// same tile does not fade again.
void NBLocationListViewController::fadeBackground(NBLocationListCell& cell, const IndexPath& indexPath)
{
    if (indexPath != m_indexPathToFadeBackground)
        return;
    m_indexPathToFadeBackground.reset();
    // The start colour is set outside any running animation, so that the fade begins at the drag
    // colour and not somewhere on the way to it.
    View::performWithoutAnimation([&] { cell.setBackgroundColor(dragBackground); });
    View::animate(FadeBackgroundDuration, [&] { cell.setBackgroundColor(Color::clear()); });
    if (indexPath == m_indexPathBeingEdited) {
        // Switching off and on again without animation puts the edit face into its final state at
        // once.
        cell.setEditingEnabled(false, false);
        cell.setEditingEnabled(true, false);
    }
}

// MARK: Collection view delegate

void NBLocationListViewController::didSelectItemAtIndexPath(CollectionView& strip, const IndexPath& indexPath)
{
    // Deselects straight away, so the strip holds no selection and the same tile can be tapped
    // again.
    strip.deselectItemAtIndexPath(indexPath, false);
    selectUserLocationAtIndex(locationIndexForIndexPath(indexPath), true);
}

void NBLocationListViewController::willDisplayCell(CollectionView&, CollectionViewCell& cell, const IndexPath& indexPath)
{
    if (auto tile = dynamic_cast<NBLocationListCell*>(&cell))
        fadeBackground(*tile, indexPath);
}

std::optional<EdgeInsets> NBLocationListViewController::insetForSectionAtIndex(CollectionView&, CollectionViewLayout&, std::size_t section)
{
    // Only the start of the strip is indented, so no gap appears between the GPS tile and the
    // saved ones.
    return section == 0 ? EdgeInsets { .left = 10 } : EdgeInsets {};
}

void NBLocationListViewController::scrollViewWillBeginDragging(ScrollView&)
{
    turnOffEditMode();
}

// MARK: Tiles

void NBLocationListViewController::addLocationCellAddLocationPressed(NBAddLocationCell&)
{
    auto keep = shared_from_this();
    if (auto delegate = m_delegate.lock())
        delegate->locationListViewControllerAddLocationPressed(*this);
}

// Asked by the tile before a swipe begins. A cell the strip does not know has no path and is
// refused.
bool NBLocationListViewController::locationListCellCanBeDeleted(NBLocationListCell& cell)
{
    auto strip = collectionView();
    return strip && canEditCellAtIndexPath(strip->indexPathForCell(cell));
}

void NBLocationListViewController::didSelectDeleteOnLocationListCell(NBLocationListCell& cell)
{
    auto keep = shared_from_this();
    auto strip = collectionView();
    setIndexPathBeingEdited(std::nullopt, false);
    auto indexPath = strip ? strip->indexPathForCell(cell) : std::nullopt;
    // Never the last saved location, never a tile that is no saved location.
    if (!strip || !canEditCellAtIndexPath(indexPath))
        return;
    std::size_t item = indexPath->item;
    auto userLocation = m_savedLocations[item];

    // Counted before and after because fillers can hide a deletion. With add tiles and no GPS, two
    // saved locations give 3 items and one still gives 3, so deleting an item would contradict the
    // count and the visible tiles are reloaded. Three saved locations go from 4 items to 3, and
    // the tile is deleted.
    std::size_t before = numberOfItemsInSection(*strip, savedSection());
    // The location leaves the list before the batch update, so the data source already answers
    // with the new count while the strip applies it.
    m_savedLocations.erase(m_savedLocations.begin() + long(item));
    std::size_t after = numberOfItemsInSection(*strip, savedSection());
    strip->performBatchUpdates([&] {
        if (after < before)
            strip->deleteItemsAtIndexPaths({ *indexPath });
        else
            strip->reloadItemsAtIndexPaths(strip->indexPathsForVisibleItems());
    });

    if (auto key = userLocation->key(); key && m_userLocationsController)
        m_userLocationsController->deleteLocationByKey(*key);
    // Closes the gap in the sort order; the deleted location is no longer in m_savedLocations and
    // so is not written back.
    sortSavedLocations();
    // Reports the tile index the location had before it was removed.
    if (auto delegate = m_delegate.lock())
        delegate->didRemoveLocationAtIndex(*this, item + locationOffset());
}

void NBLocationListViewController::windowDidDetectTap(const std::shared_ptr<View>& tappedView)
{
    if (!m_indexPathBeingEdited)
        return;
    std::shared_ptr<NBLocationListCell> tile;
    // The tapped view is usually a part of a tile, so the search climbs through the superviews. A
    // tap within the tile being edited keeps edit mode on, which leaves its delete button usable;
    // any other tap ends it.
    for (auto view = tappedView; view && !tile; view = view->superview())
        tile = std::dynamic_pointer_cast<NBLocationListCell>(view);
    if (!tile || !tile->isEditingEnabled())
        turnOffEditMode();
}

// MARK: Locations controller

void NBLocationListViewController::savedUserLocation(NBUserLocationsController&, const std::shared_ptr<NBUserLocation>& userLocation)
{
    auto keep = shared_from_this();
    // A location already on the strip needs no reload and is not reported as added; the strip only
    // scrolls to it.
    bool held = std::any_of(m_savedLocations.begin(), m_savedLocations.end(), [&](auto& saved) { return sameIdentifier(saved, userLocation); });
    if (!held) {
        reloadData();
        if (auto index = indexOfLocation(userLocation); index && m_delegate.lock())
            m_delegate.lock()->didAddLocationAtIndex(*this, *index);
    }
    focusOnUserLocation(userLocation, false);
}

void NBLocationListViewController::userLocationsControllerWillMakeSignificantChangesToUserLocations(NBUserLocationsController&)
{
    // Touches stay blocked until the matching call after the changes, so that the user cannot act
    // on tiles about to be replaced. Testing isViewLoaded() keeps this from loading the view.
    auto keep = shared_from_this();
    if (isViewLoaded())
        view()->setUserInteractionEnabled(false);
    if (auto delegate = m_delegate.lock())
        delegate->locationListViewControllerWillMakeSignificantChangesToLocations(*this);
}

void NBLocationListViewController::userLocationsControllerDidMakeSignificantChangesToUserLocations(NBUserLocationsController&)
{
    auto keep = shared_from_this();
    // Reloads before telling the delegate, so that it finds the new places when it asks the list;
    // touches return last.
    reloadData();
    if (auto delegate = m_delegate.lock())
        delegate->locationListViewControllerDidMakeSignificantChangesToLocations(*this);
    if (isViewLoaded())
        view()->setUserInteractionEnabled(true);
}

void NBLocationListViewController::didChangeCurrentGeoLocation(NBUserLocationsController& controller, const std::shared_ptr<NBUserLocation>& userLocation)
{
    auto keep = shared_from_this();
    auto active = controller.activeUserLocation();
    // Kept because reloadData() overwrites m_currentGeoLocation, and the cases below depend on
    // what was there before.
    auto oldGeoLocation = m_currentGeoLocation;
    bool hadGeoLocation = oldGeoLocation != nullptr;
    reloadData();
    auto delegate = m_delegate.lock();
    if (userLocation && hadGeoLocation) {
        if (delegate)
            delegate->didUpdateLocationAtIndex(*this, 0);
        // If the old GPS location was the active one, its successor is selected; otherwise the
        // active location is selected again. The comparison is by object, not by identifier.
        selectUserLocation(active == oldGeoLocation ? m_currentGeoLocation : active, false);
    } else if (userLocation) {
        if (delegate)
            delegate->didAddLocationAtIndex(*this, 0);
        // The new GPS tile shifts the saved tiles, so the active location is selected again under
        // its new index.
        selectUserLocation(active, false);
    } else if (hadGeoLocation) {
        if (delegate)
            delegate->didRemoveLocationAtIndex(*this, 0);
    }
}

void NBLocationListViewController::didChangeActiveLocation(NBUserLocationsController&, const std::shared_ptr<NBUserLocation>& userLocation)
{
    selectUserLocation(userLocation, false);
}

// MARK: Refresh of the tiles' weather

NBServiceList NBLocationListViewController::servicesForRetrievingDataForRefreshableHelper(NBRefreshableHelper&)
{
    std::vector<std::string> keys;
    std::set<std::string> seen;
    auto add = [&](const std::shared_ptr<NBUserLocation>& userLocation) {
        // Each key is asked for once, in strip order with the GPS location last. Saved keys A and
        // B with a GPS location also at A give four services: conditions and alerts for A, then
        // for B.
        if (auto key = userLocation ? userLocation->key() : std::nullopt; key && seen.insert(*key).second)
            keys.push_back(*key);
    };
    for (auto& saved : m_savedLocations)
        add(saved);
    add(m_currentGeoLocation);
    NBServiceList services;
    for (auto& key : keys) {
        services.push_back(NBCurrentConditionsService::serviceWithLocationKey(key, false));
        services.push_back(NBAlertService::serviceWithLocationKey(key));
    }
    return services;
}

void NBLocationListViewController::refreshableHelperServicesDidComplete(NBRefreshableHelper&, const NBServiceList& services,
    const std::optional<Error>& error)
{
    // A refresh that failed as a whole changes nothing, so the tiles keep their previous weather.
    if (error)
        return;
    // New maps are built and then swapped in, which drops the entries of places no longer on the
    // strip. For each value the service's own result comes first, then its cached one, and after
    // an error the value shown so far.
    std::map<std::string, NBMeasurement> temperatures;
    std::map<std::string, std::int32_t> icons;
    std::map<std::string, std::string> texts;
    std::map<std::string, bool> alerts;
    for (auto& service : services) {
        if (auto conditionsService = std::dynamic_pointer_cast<NBCurrentConditionsService>(service)) {
            const auto& key = conditionsService->locationKey();
            auto conditions = conditionsService->currentConditions();
            if (!conditions)
                conditions = conditionsService->cachedResult().as<std::vector<NBCurrentConditions>>();
            if (conditions && !conditions->empty()) {
                const auto& last = conditions->back();
                temperatures[key] = last.temperatureMeasurement();
                icons[key] = last.weatherIcon();
                if (last.weatherText())
                    texts[key] = *last.weatherText();
            } else if (conditionsService->error()) {
                // Failed with nothing stored: the tile keeps what it showed.
                if (auto it = m_locationTemperatures.find(key); it != m_locationTemperatures.end())
                    temperatures[key] = it->second;
                if (auto it = m_locationWeatherIcons.find(key); it != m_locationWeatherIcons.end())
                    icons[key] = it->second;
                if (auto it = m_locationWeatherTexts.find(key); it != m_locationWeatherTexts.end())
                    texts[key] = it->second;
            }
        } else if (auto alertService = std::dynamic_pointer_cast<NBAlertService>(service)) {
            const auto& key = alertService->locationKey();
            auto stored = alertService->alerts();
            if (!stored)
                stored = alertService->cachedResult().as<std::vector<NBAlert>>();
            // An empty list is an answer and clears the marker; an absent one keeps the old marker
            // only if the service failed.
            if (stored)
                alerts[key] = !stored->empty();
            else if (alertService->error())
                if (auto it = m_locationAlerts.find(key); it != m_locationAlerts.end())
                    alerts[key] = it->second;
        }
    }
    m_locationTemperatures = std::move(temperatures);
    m_locationWeatherIcons = std::move(icons);
    m_locationWeatherTexts = std::move(texts);
    m_locationAlerts = std::move(alerts);
    reloadCollection();
}

// Refreshes the weather of the places already held, without reading them from the controller again
// as reloadData() does.
void NBLocationListViewController::refreshImmediately()
{
    m_refreshableHelper->refreshImmediately();
}
