/*
 * Keeps a full-screen map, its options panel, the tile store and the overlay's credit in step with
 * one current location and one overlay category. A new location enters through
 * changeActiveUserLocation and a new category through overlayCategoryChanged. Both settle the
 * overlay type with selectedOverlayType, then ask the refresh helper for data. The helper asks
 * servicesForRetrievingDataForRefreshableHelper what to fetch, and
 * refreshableHelperServicesDidComplete passes the answers on to the pins, the slider and the
 * overlay. One-shot flags set before a refresh narrow it to the part that changed. The panel
 * reports back through observers, which viewDidLoad attaches only after the first settings are in
 * place.
 */
#include "ViewControllers/MapOverlay/NBMapOverlayViewController.h"

#include "AppShell/Navigation/NBLocationBarViewController.h"
#include "Locations/LocationList/NBLocationListing.h"
#include "Locations/NBUserLocation.h"
#include "Locations/NBUserLocationsController.h"
#include "Locations/Preferences/NBUserPreferences.h"
#include "Locations/Search/NBSearchViewController.h"
#include "NBKit/Model/NBCurrentConditions.h"
#include "NBKit/Model/NBLocation.h"
#include "NBKit/Refresh/NBRefreshableHelper.h"
#include "NBKit/Services/NBCurrentConditionsService.h"
#include "NBKit/Services/NBLocationService.h"
#include "NBKit/Tiles/NBMapOverlayMetadata.h"
#include "NBKit/Tiles/NBMapOverlayMetadataService.h"
#include "NBKit/Tiles/NBTileOverlayCache.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/Timer.h"
#include "Platform/Map/AnnotationView.h"
#include "Platform/Map/MapTypes.h"
#include "Platform/Map/MapView.h"
#include "Platform/UI/Screen.h"
#include "Platform/UI/TapGestureRecognizer.h"
#include "UIToolkit/NBSkyTextHalo.h"
#include "ViewControllers/Map/NBMapAttributionLabel.h"
#include "ViewControllers/Map/NBOverlayTileStore.h"
#include "ViewControllers/MapOverlay/NBMapOptionsPulldownView.h"
#include "ViewControllers/MapOverlay/NBMapOverlayOptionsView.h"

#include <algorithm>
#include <cmath>

// The radar screen's set-up, its data and services, the locations it follows and the tile store
// it hands the overlay. Its playback and GIF export are in NBMapOverlayViewControllerPlayback.cpp,
// its pins and the tapped point in NBMapOverlayViewControllerPins.cpp.

namespace {

// Gives a coordinate only when the position and both of its numbers are present. With none,
// applyLocationSettings leaves the map's region as it is.
std::optional<plat::LocationCoordinate2D> mapOverlayCoordinateOf(const NBLocation& location)
{
    const auto& position = location.geoPosition();
    if (!position || !position->latitude() || !position->longitude())
        return std::nullopt;
    return plat::LocationCoordinate2D { *position->latitude(), *position->longitude() };
}

// The zone a location's frame times are told in: its named zone when the system knows it (so
// summer time is right), else its fixed offset.
std::optional<plat::TimeZone> mapOverlayZoneOf(const NBLocation& location)
{
    const auto& zone = location.timeZone();
    if (!zone)
        return std::nullopt;
    if (zone->name()) {
        // A name the system doesn't know falls through to the fixed offset below, rather than
        // ending the search with no zone.
        if (auto named = plat::TimeZone::named(*zone->name()))
            return named;
    }
    if (zone->gmtOffset())
        return zone->nb_makeNSTimeZone();
    return std::nullopt;
}

}

// MARK: Creation

std::shared_ptr<NBMapOverlayViewController> NBMapOverlayViewController::create(std::shared_ptr<NBUserLocation> userLocation)
{
    // Made in two steps because the helper needs a weak pointer to the screen, and none can be had
    // until a shared_ptr owns it. A screen built without this function has no helper, which
    // viewDidLoad and refreshImmediately use unchecked.
    auto screen = std::make_shared<NBMapOverlayViewController>(std::move(userLocation));
    screen->m_refreshableHelper = NBRefreshableHelper::create(std::weak_ptr<NBRefreshableHelperDelegate>(screen));
    return screen;
}

// The store is built from the cache, and members are initialised in the order of their
// declaration, so m_tileOverlayCache has to be declared above m_tileStore.
NBMapOverlayViewController::NBMapOverlayViewController(std::shared_ptr<NBUserLocation> userLocation)
    : m_userLocation(std::move(userLocation))
    , m_tileOverlayCache(NBTileOverlayCache::create())
    , m_tileStore(std::make_shared<NBOverlayTileStore>(m_tileOverlayCache))
{
}

NBMapOverlayViewController::~NBMapOverlayViewController()
{
    if (m_animationTimer)
        m_animationTimer->invalidate();
    if (m_locationService)
        m_locationService->cancel();
    if (auto map = m_mapView.lock())
        map->setDelegate({});
    // A waiting share action still hears, once, that the export will not come.
    if (m_gifGenerationCompletionHandler) {
        // The handler is moved into the block, which captures nothing of the screen, as the block
        // runs when the screen is already gone.
        plat::dispatchAsyncMain([handler = std::move(m_gifGenerationCompletionHandler)] {
            handler({}, makeError(Abandoned, "The radar screen closed before the animation was exported."));
        });
    }
}

std::shared_ptr<NBMapOverlayViewController> NBMapOverlayViewController::self()
{
    // Works only while a shared_ptr owns the screen, so neither the constructor nor the destructor
    // may call it.
    return std::static_pointer_cast<NBMapOverlayViewController>(shared_from_this());
}

std::optional<std::string> NBMapOverlayViewController::refreshKey() const
{
    return m_userLocation ? m_userLocation->key() : std::nullopt;
}

// Radar needs three things: a location, a visible category control and category 0. Anything else
// gives the location's satellite type, or the world satellite type when there is no location. As
// the answer is read from the panel, updateOverlayTypeToggle has to set the control before this is
// asked about a new location.
std::int32_t NBMapOverlayViewController::selectedOverlayType() const
{
    const auto& location = m_userLocation ? m_userLocation->location() : std::nullopt;
    auto panel = m_optionsView.lock();
    if (location && panel && panel->showsOverlayCategoryControl() && panel->overlayCategory() == 0)
        return NBMapOverlayMetadataService::radarOverlayTypeForLocation(*location);
    return location ? NBMapOverlayMetadataService::satelliteOverlayTypeForLocation(*location) : NBMapOverlayTypeWorldSatellite;
}

// MARK: View

// The screen's layout, as code: the map fills the screen, the options pull-down lies over it.
void NBMapOverlayViewController::loadView()
{
    auto bounds = plat::Screen::mainBounds();
    auto root = plat::View::create({ 0, 0, bounds.width(), bounds.height() });
    root->setAutoresizingMask(plat::AutoresizingFlexibleWidth | plat::AutoresizingFlexibleHeight);
    auto map = plat::MapView::create(root->bounds());
    map->setAutoresizingMask(plat::AutoresizingFlexibleWidth | plat::AutoresizingFlexibleHeight);
    map->setDelegate(std::weak_ptr<plat::MapViewDelegate>(self()));
    // The base map's credit lies on the radar and cloud colours as much as on land and sea: the
    // halo of its grey keeps it legible on all of them.
    NBSkyTextHalo::apply(*map->attributionLabel(), map->attributionLabel()->textColor());
    root->addSubview(map);
    // The height is held at zero or more: under a bar of 60, a screen 800 high leaves 740, and one
    // 50 high leaves 0 rather than -10.
    auto pulldown = NBMapOptionsPulldownView::create({ 0, m_topBarHeight, bounds.width(), std::max(0.0, bounds.height() - m_topBarHeight) });
    pulldown->setAutoresizingMask(plat::AutoresizingFlexibleWidth | plat::AutoresizingFlexibleHeight);
    root->addSubview(pulldown);
    // m_mapView is only a weak pointer. The view tree keeps the map alive once this function's own
    // pointer is gone.
    m_mapView = map;
    m_optionsPulldownView = pulldown;
    setView(root);
}

void NBMapOverlayViewController::setTopBarHeight(double height)
{
    // The height may arrive before the view exists. It is stored first, and loadView then lays out
    // the pull-down with it.
    if (height == m_topBarHeight)
        return;
    m_topBarHeight = height;
    auto pulldown = optionsPulldownView();
    if (!isViewLoaded() || !pulldown)
        return;
    auto bounds = view()->bounds();
    pulldown->setFrame({ 0, height, bounds.width(), std::max(0.0, bounds.height() - height) });
}

void NBMapOverlayViewController::viewDidLoad()
{
    auto map = mapView();
    auto pulldown = optionsPulldownView();
    auto weakSelf = std::weak_ptr(self());

    // A double tap zooms the map; the single tap waits until it is sure no double tap comes.
    m_dummyTapGestureRecognizer = plat::TapGestureRecognizer::create();
    // This recognizer has no target and does nothing itself. It exists so that the single tap
    // below can be made to wait for it to fail.
    m_dummyTapGestureRecognizer->setNumberOfTapsRequired(2);
    m_dummyTapGestureRecognizer->setNumberOfTouchesRequired(1);
    m_dummyTapGestureRecognizer->setDelegate(std::weak_ptr<plat::GestureRecognizerDelegate>(self()));
    // Touches still reach the map, so its own double-tap zoom goes on working.
    m_dummyTapGestureRecognizer->setCancelsTouchesInView(false);
    map->addGestureRecognizer(m_dummyTapGestureRecognizer);
    m_tapGestureRecognizer = plat::TapGestureRecognizer::create();
    m_tapGestureRecognizer->setNumberOfTapsRequired(1);
    m_tapGestureRecognizer->setNumberOfTouchesRequired(1);
    m_tapGestureRecognizer->setDelegate(std::weak_ptr<plat::GestureRecognizerDelegate>(self()));
    m_tapGestureRecognizer->addTarget(weakSelf, [](NBMapOverlayViewController& screen, plat::GestureRecognizer& tap) {
        if (auto map = screen.mapView())
            screen.handleTapAtPoint(tap.locationInView(map.get()));
    });
    m_tapGestureRecognizer->requireGestureRecognizerToFail(m_dummyTapGestureRecognizer);
    map->addGestureRecognizer(m_tapGestureRecognizer);

    auto panel = pulldown ? pulldown->optionsView() : nullptr;
    if (!panel)
        return;
    // Set before applyLocationSettings, which reaches the panel and the chosen category through
    // this member.
    m_optionsView = panel;
    panel->setDelegate(std::weak_ptr<NBMapOverlayOptionsViewDelegate>(self()));
    panel->setOverlayOpacity(NBUserPreferences::sharedUserPreferences()->mapOverlayOpacity());

    applyLocationSettings();
    panel->setShowsOverlayOpacityControl(plat::Screen::mainBounds().height() > OpacityControlMinimumScreenHeight);

    // The frame slider's section is the first one in view; the sections above it are pulled down.
    panel->layoutIfNeeded();
    double height = panel->sizeThatFits({ 0, 0 }).height;
    // A negative top pulls the panel up: with a snap point of 120 its top lies at -120, so the
    // content at 120 meets the pull-down's upper edge. The snap point is read again after the
    // layout, since the new height may have moved the sections.
    panel->setFrame({ 0, -panel->verticalSnapPointForAnimationSlider(), panel->frame().width(), height });
    panel->layoutIfNeeded();
    panel->setFrame({ 0, -panel->verticalSnapPointForAnimationSlider(), panel->frame().width(), height });
    pulldown->updatePulldownForModifiedOptionsViewSize();

    // Observed only now, so the category set while applying the settings is no user's choice.
    m_categoryObservation = panel->overlayCategoryProperty().observe([weakSelf](long, long) {
        if (auto screen = weakSelf.lock())
            screen->overlayCategoryChanged();
    });
    // There may be no renderer yet when the opacity changes; the change is then skipped here, and
    // the panel keeps the value.
    m_opacityObservation = panel->overlayOpacityProperty().observe([weakSelf](float, float opacity) {
        if (auto screen = weakSelf.lock(); screen && screen->m_tileOverlayRenderer)
            screen->m_tileOverlayRenderer->setAlpha(opacity);
    });
    m_frameObservation = panel->selectedOverlayAnimationFrameIndexProperty().observe([weakSelf](long, long index) {
        if (auto screen = weakSelf.lock())
            screen->setCurrentAnimationFrame(static_cast<std::int32_t>(index));
    });

    pulldown->setOnPanelMove([weakSelf] {
        if (auto screen = weakSelf.lock())
            screen->updateAnnotationsUnderOptions();
    });

    map->setShowsUserLocation(true);
    // Told last, when the overlay type and the panel are settled, because the services to fetch
    // are chosen from them.
    m_refreshableHelper->contentWillBecomeVisible();
}

void NBMapOverlayViewController::viewWillAppear(bool animated)
{
    NBPresentableViewController::viewWillAppear(animated);
    // A screen that was playing when it went away plays on when it comes back, rather than
    // showing the pause button over a still map.
    if (m_isCurrentlyPlayingAnimation && !m_animationTimer && m_overlayMetadata && !m_gifGenerationCompletionHandler) {
        if (auto panel = optionsView(); panel && panel->overlayAnimationPlaybackState() == 2)
            startOverlayAnimation();
    }
}

void NBMapOverlayViewController::viewWillDisappear(bool animated)
{
    NBPresentableViewController::viewWillDisappear(animated);
    // Only the timer is dropped here. viewWillAppear resumes playback from
    // m_isCurrentlyPlayingAnimation and the panel's state, so both have to outlast this call.
    invalidateTimer();
    // A capture cannot go on without its timer.
    abandonGifRequest();
}

// MARK: Location settings

void NBMapOverlayViewController::applyLocationSettings()
{
    // The order matters: the toggle sets the control and the category, and updateForOverlayType
    // reads both to find the type.
    updateOverlayTypeToggle();
    updateForOverlayType();
    auto panel = optionsView();
    const auto& location = m_userLocation ? m_userLocation->location() : std::nullopt;
    if (panel) {
        panel->setOverlayAnimationFrameDatesTimeZone(location ? location->timeZone() : std::nullopt);
        // The frame times are told in the zone whose code the label shows: the location's.
        if (auto zone = location ? mapOverlayZoneOf(*location) : std::nullopt)
            panel->setAnimationFrameTimeZone(zone);
    }
    auto map = mapView();
    auto coordinate = location ? mapOverlayCoordinateOf(*location) : std::nullopt;
    if (map && coordinate) {
        auto region = plat::regionMakeWithDistance(*coordinate, RegionDistance, RegionDistance);
        // A fixed distance covers more degrees of longitude towards the poles: one degree is about
        // 111 km at the equator but about 19 km at 80 degrees north. The cap keeps such a region
        // from growing too wide.
        region.span.latitudeDelta = std::min(region.span.latitudeDelta, MaximumRegionSpan);
        region.span.longitudeDelta = std::min(region.span.longitudeDelta, MaximumRegionSpan);
        map->setRegion(region, false);
    }
}

void NBMapOverlayViewController::updateOverlayTypeToggle()
{
    auto panel = optionsView();
    if (!panel)
        return;
    const auto& location = m_userLocation ? m_userLocation->location() : std::nullopt;
    // Where there is no radar the control is hidden, and selectedOverlayType then gives satellite
    // whatever category the panel still holds.
    bool hasRadar = location && NBMapOverlayMetadataService::radarOverlayTypeForLocation(*location) != NBMapOverlayTypeNone;
    panel->setShowsOverlayCategoryControl(hasRadar);
    if (hasRadar) {
        // The stored choice set for a location is no change of the user's: nothing is stored or
        // fetched for it, the location's own fetch asks for its product.
        m_applyingStoredCategory = true;
        panel->setOverlayCategory(NBUserPreferences::sharedUserPreferences()->preferredMapOverlayCategory());
        // Cleared straight after the set, so the guard covers only an observer that runs within
        // that call. A notice delivered later would pass for the user's choice.
        m_applyingStoredCategory = false;
    }
}

void NBMapOverlayViewController::updateForOverlayType()
{
    auto type = selectedOverlayType();
    // Store, panel and credit all take their type from the same source here, so they can't
    // disagree. The frames follow later, when the metadata for the type arrives.
    m_tileStore->setOverlayType(type);
    if (auto panel = optionsView()) {
        panel->setMapOverlayType(type);
        fitOptionsPanel();
    }
    createAttributionView();
}

// Another product's legend may be taller or shorter: the panel takes its fitting height again and
// the section that rested on top stays there (the frame slider, most often), rather than the
// sections sliding under the rest of the panel or away from its top.
void NBMapOverlayViewController::fitOptionsPanel()
{
    auto pulldown = optionsPulldownView();
    auto panel = optionsView();
    if (!pulldown || !panel || panel->containerViews().empty())
        return;
    const auto& sections = panel->containerViews();
    // The shift is how far the panel is pulled up, and the section whose top lies nearest to it
    // counts as resting on top. With tops at 0, 100 and 180 and the panel at -100, the shift is
    // 100 and the second section wins. If a taller legend then moves that section to 130, the
    // panel goes to -130.
    double shift = -panel->frame().minY();
    std::size_t onTop = 0;
    for (std::size_t i = 1; i < sections.size(); ++i) {
        // The strict comparison gives a tie to the upper section.
        if (std::abs(sections[i]->frame().minY() - shift) < std::abs(sections[onTop]->frame().minY() - shift))
            onTop = i;
    }
    double width = panel->frame().width();
    double height = panel->sizeThatFits({ 0, 0 }).height;
    // The old top is kept for this pass, so that the sections are laid out at the new height
    // before their new places are read below.
    panel->setFrame({ 0, panel->frame().minY(), width, height });
    panel->layoutIfNeeded();
    panel->setFrame({ 0, -sections[onTop]->frame().minY(), width, height });
    pulldown->updatePulldownForModifiedOptionsViewSize();
}

void NBMapOverlayViewController::createAttributionView()
{
    auto map = mapView();
    if (!map)
        return;
    if (auto old = m_mapAttributionLabel.lock())
        old->removeFromSuperview();
    // Cleared before the early return, so an overlay type without a credit leaves no old label
    // behind.
    m_mapAttributionLabel.reset();
    auto text = NBMapOverlayMetadataService::attributionTextForMapOverlayType(selectedOverlayType());
    if (!text || text->empty())
        return;
    auto label = NBMapAttributionLabel::create();
    label->setText(*text);
    label->setTextAlignment(plat::TextAlignment::Right);
    label->setNumberOfLines(2);
    // Sized after the text and line count are set, since the frame below is worked out from this
    // size, back from the map's bottom right corner.
    label->sizeToFit();
    auto size = label->frame().size;
    auto bounds = map->bounds();
    label->setFrame({ bounds.width() - AttributionRightInset - size.width, bounds.height() - AttributionBottomInset - size.height, size.width,
        size.height });
    // The flexible left and top margins keep the label at that corner when the map changes size.
    label->setAutoresizingMask(plat::AutoresizingFlexibleLeftMargin | plat::AutoresizingFlexibleTopMargin);
    map->addSubview(label);
    m_mapAttributionLabel = label;
}

void NBMapOverlayViewController::overlayCategoryChanged()
{
    if (m_applyingStoredCategory)
        return;
    updateForOverlayType();
    // Set before the refresh, which reads it to fetch only the new product's metadata and leave
    // the current conditions alone.
    m_needsNewOverlayMetadata = true;
    refreshImmediately();
    persistMapSettings();
}

void NBMapOverlayViewController::persistMapSettings()
{
    auto panel = optionsView();
    if (!panel)
        return;
    auto preferences = NBUserPreferences::sharedUserPreferences();
    preferences->setMapOverlayOpacity(panel->overlayOpacity());
    // While the control is hidden its category isn't the user's choice, and storing it would
    // overwrite the one kept for places with radar.
    if (panel->showsOverlayCategoryControl())
        preferences->setPreferredMapOverlayCategory(static_cast<std::int32_t>(panel->overlayCategory()));
}

void NBMapOverlayViewController::userDidFinishAdjustingOpacityInMapOverlayOptionsView(NBMapOverlayOptionsView&)
{
    persistMapSettings();
}

// MARK: Refresh

void NBMapOverlayViewController::refreshImmediately()
{
    // Playback stops first, so it doesn't run on over frames that are about to be replaced.
    stopOverlayAnimation();
    m_refreshableHelper->refreshImmediately();
}

NBServiceList NBMapOverlayViewController::servicesForRetrievingDataForRefreshableHelper(NBRefreshableHelper&)
{
    NBServiceList services;
    // With neither flag set everything is fetched: conditions for both locations and the metadata.
    // With only m_needsNewOverlayMetadata set, full is false and the metadata service goes out
    // alone. With both set, the second location's conditions join it but the first location's
    // don't.
    bool full = !m_needsInitialSecondaryCurrentConditions && !m_needsNewOverlayMetadata;
    m_primaryConditionsService.reset();
    m_secondaryConditionsService.reset();
    auto key = m_userLocation ? m_userLocation->key() : std::nullopt;
    if (full && key) {
        m_primaryConditionsService = NBCurrentConditionsService::serviceWithLocationKey(*key, false);
        services.push_back(m_primaryConditionsService);
    }
    if (m_secondaryLocation && m_secondaryLocation->key() && (full || m_needsInitialSecondaryCurrentConditions)) {
        m_secondaryConditionsService = NBCurrentConditionsService::serviceWithLocationKey(*m_secondaryLocation->key(), false);
        services.push_back(m_secondaryConditionsService);
    }
    if (full || m_needsNewOverlayMetadata)
        services.push_back(NBMapOverlayMetadataService::serviceWithOverlayType(selectedOverlayType()));
    // The flags count for one request; the next one is full again unless they are set anew.
    m_needsInitialSecondaryCurrentConditions = false;
    m_needsNewOverlayMetadata = false;
    return services;
}

void NBMapOverlayViewController::refreshableHelperServicesDidComplete(NBRefreshableHelper&, const NBServiceList& services,
    const std::optional<plat::Error>& error)
{
    if (error)
        return;
    // Holds the screen for the whole loop, in case a call made from it lets go of the last other
    // owner.
    auto keep = self();
    for (const auto& service : services) {
        // The null check also protects the comparisons below: a conditions member that was reset
        // is null and would match a null service.
        if (!service)
            continue;
        const auto& answer = service->result() ? service->result() : service->cachedResult();
        // Matched by identity, so only the conditions services made for the latest request count.
        if (service == m_primaryConditionsService || service == m_secondaryConditionsService) {
            auto list = answer.as<std::vector<NBCurrentConditions>>();
            std::shared_ptr<const NBCurrentConditions> conditions;
            // The pointer refers to the last record but shares ownership of the whole list, so the
            // record lives on without a copy. An empty or missing list gives null, which clears
            // the conditions held until now.
            if (list && !list->empty())
                conditions = std::shared_ptr<const NBCurrentConditions>(list, &list->back());
            if (service == m_primaryConditionsService) {
                m_primaryCurrentConditions = conditions;
                // The frame times keep the location's zone; the record's is the fallback for a
                // location that names none.
                const auto& location = m_userLocation ? m_userLocation->location() : std::nullopt;
                auto panel = optionsView();
                if (panel && conditions && conditions->timeZone() && !(location && mapOverlayZoneOf(*location)))
                    panel->setAnimationFrameTimeZone(conditions->timeZone());
                refreshPrimaryAnnotation();
            } else {
                m_secondaryCurrentConditions = conditions;
                auto map = mapView();
                if (map && m_secondaryAnnotation) {
                    // A pin may have no view at the moment; the conditions are already stored in
                    // the member above.
                    if (auto view = map->viewForAnnotation(m_secondaryAnnotation))
                        configureAnnotationView(*view, *m_secondaryAnnotation, m_secondaryCurrentConditions);
                }
            }
        } else if (auto metadataService = std::dynamic_pointer_cast<NBMapOverlayMetadataService>(service)) {
            // A failed or missing answer keeps the frames shown: the stand-in for them would be
            // no frames at all, with the last frame still on the map.
            auto metadata = answer.as<NBMapOverlayMetadata>();
            if (!metadata || service->error())
                continue;
            // The metadata goes in first, since the slider and the overlay are then brought up to
            // date with it.
            setOverlayMetadata(metadata);
            updateAnimationSlider();
            refreshOverlay();
        }
    }
}

// MARK: Locations

void NBMapOverlayViewController::changeActiveUserLocation(const std::shared_ptr<NBUserLocation>& userLocation)
{
    // Besides ignoring null and repeats, this ends any call that comes back here from the
    // controller or the location bar below, as m_userLocation is the new one by then.
    if (!userLocation || userLocation == m_userLocation)
        return;
    auto keep = self();
    // The second location has become the main one, so its own pin goes, or the place would be
    // marked twice. Keys are compared because the two may be different objects for one place.
    if (m_secondaryLocation && m_secondaryLocation->key() && userLocation->key() == m_secondaryLocation->key()) {
        removeAnnotationForLocation(m_secondaryAnnotation);
        m_secondaryAnnotation.reset();
        m_secondaryLocation.reset();
    }
    removeAnnotationForLocation(m_primaryAnnotation);
    m_primaryAnnotation.reset();
    m_primaryCurrentConditions.reset();
    // Replaced before the settings and the refresh, which both read the location from this member.
    m_userLocation = userLocation;
    applyLocationSettings();
    refreshImmediately();
    // The controller is told only when it holds another location, so a change that began there
    // isn't sent back to it.
    if (m_userLocationsController && m_userLocationsController->activeUserLocation() != userLocation)
        m_userLocationsController->setActiveUserLocation(userLocation);
    if (m_locationBarViewController)
        m_locationBarViewController->setUserLocation(userLocation);
}

std::shared_ptr<NBLocationListViewControllerDelegate> NBMapOverlayViewController::locationListViewControllerDelegate()
{
    return self();
}

void NBMapOverlayViewController::didSelectLocationAtIndex(plat::ViewController&, std::size_t index, bool)
{
    if (!m_userLocationsController)
        return;
    auto locations = m_userLocationsController->userLocations();
    // An index past the end of the current list is ignored.
    if (index < locations.size())
        changeActiveUserLocation(locations[index]);
}

void NBMapOverlayViewController::locationListViewControllerAddLocationPressed(plat::ViewController&)
{
    auto presenter = presentationController();
    if (!presenter || !m_searchScreenFactory)
        return;
    auto search = m_searchScreenFactory();
    if (!search)
        return;
    // With no locations saved yet, the search screen shows no cancel button.
    search->setShouldShowCancelButton(m_userLocationsController && !m_userLocationsController->userLocations().empty());
    m_searchScreen = search;
    presenter->overlayViewController(search, SearchPresentationType, SearchPresentationOptions);
}

void NBMapOverlayViewController::didRemoveLocationAtIndex(plat::ViewController& sender, std::size_t index)
{
    if (!m_userLocationsController)
        return;
    auto locations = m_userLocationsController->userLocations();
    // Nothing changes while the active location is still in the list, or when the list is now
    // empty.
    if (locations.empty() || std::find(locations.begin(), locations.end(), m_userLocation) != locations.end())
        return;
    // The list is already one shorter here. After removing index 2 of three, min(2, 1) picks 1,
    // the new last one; after removing index 0, it picks 0, the location that moved up.
    auto select = std::min(index, locations.size() - 1);
    if (auto* list = dynamic_cast<NBLocationListing*>(&sender))
        list->selectUserLocation(locations[select], true);
    // Called whether or not the sender is a listing, so the map moves to the new location even
    // when there is no list to show the selection.
    didSelectLocationAtIndex(sender, select, true);
}

// MARK: Tile store calls

std::string NBMapOverlayViewController::cacheKeyForTileOverlayPath(const plat::TileOverlayPath& path, const std::string& frameTimeString)
{
    // This call and the two below go straight to the store, whose overlay type was last set by
    // updateForOverlayType.
    return m_tileStore->cacheKeyForTileOverlayPath(path, frameTimeString);
}

std::shared_ptr<const std::vector<std::uint8_t>> NBMapOverlayViewController::cachedTileForTileOverlayPath(const plat::TileOverlayPath& path,
    const std::string& frameTimeString)
{
    return m_tileStore->cachedTileForTileOverlayPath(path, frameTimeString);
}

void NBMapOverlayViewController::cacheTile(const std::vector<std::uint8_t>& tile, const std::string& cacheKey)
{
    m_tileStore->cacheTile(tile, cacheKey);
}
