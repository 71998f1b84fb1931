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
#include "Platform/Foundation/Resources.h"
#include "Platform/Foundation/Timer.h"
#include "Platform/Map/AnnotationView.h"
#include "Platform/Map/MapTypes.h"
#include "Platform/Map/MapView.h"
#include "Platform/UI/AlertView.h"
#include "Platform/UI/Screen.h"
#include "Platform/UI/TapGestureRecognizer.h"
#include "UIToolkit/NBImageAdditions.h"
#include "ViewControllers/Map/NBMapAttributionLabel.h"
#include "ViewControllers/Map/NBMapLocationAnnotationView.h"
#include "ViewControllers/Map/NBSecondaryMapAnnotationView.h"
#include "ViewControllers/Map/NBOverlayTileStore.h"
#include "ViewControllers/Map/NBTileOverlay.h"
#include "ViewControllers/Map/NBTileOverlayRenderer.h"
#include "ViewControllers/MapOverlay/NBMapOptionsPulldownView.h"
#include "ViewControllers/MapOverlay/NBMapOverlayOptionsView.h"

#include <algorithm>
#include <cmath>

namespace {

plat::Error mapOverlayError(NBMapOverlayViewController::ErrorCode code, std::string description)
{
    return plat::Error::make(NBMapOverlayViewController::ErrorDomain, code, std::move(description));
}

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
        if (auto named = plat::TimeZone::named(*zone->name()))
            return named;
    }
    if (zone->gmtOffset())
        return zone->nb_makeNSTimeZone();
    return std::nullopt;
}

}

// MARK: Tile store

// One buffering run: the frames still missing and who hears the end.
struct NBMapOverlayViewController::BufferRun {
    std::uint64_t generation { 0 };
    std::set<std::size_t> missing;
    BufferCompletion completion;
};

// MARK: Creation

std::shared_ptr<NBMapOverlayViewController> NBMapOverlayViewController::create(std::shared_ptr<NBUserLocation> userLocation)
{
    auto screen = std::make_shared<NBMapOverlayViewController>(std::move(userLocation));
    screen->m_refreshableHelper = NBRefreshableHelper::create(std::weak_ptr<NBRefreshableHelperDelegate>(screen));
    return screen;
}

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
        plat::dispatchAsyncMain([handler = std::move(m_gifGenerationCompletionHandler)] {
            handler({}, mapOverlayError(Abandoned, "The radar screen closed before the animation was exported."));
        });
    }
}

std::shared_ptr<NBMapOverlayViewController> NBMapOverlayViewController::self()
{
    return std::static_pointer_cast<NBMapOverlayViewController>(shared_from_this());
}

std::optional<std::string> NBMapOverlayViewController::refreshKey() const
{
    return m_userLocation ? m_userLocation->key() : std::nullopt;
}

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
    root->addSubview(map);
    auto pulldown = NBMapOptionsPulldownView::create({ 0, LocationBarHeight, bounds.width(), bounds.height() - LocationBarHeight });
    pulldown->setAutoresizingMask(plat::AutoresizingFlexibleWidth | plat::AutoresizingFlexibleHeight);
    root->addSubview(pulldown);
    m_mapView = map;
    m_optionsPulldownView = pulldown;
    setView(root);
}

void NBMapOverlayViewController::viewDidLoad()
{
    auto map = mapView();
    auto pulldown = optionsPulldownView();
    auto weakSelf = std::weak_ptr(self());

    // A double tap zooms the map; the single tap waits until it is sure no double tap comes.
    m_dummyTapGestureRecognizer = plat::TapGestureRecognizer::create();
    m_dummyTapGestureRecognizer->setNumberOfTapsRequired(2);
    m_dummyTapGestureRecognizer->setNumberOfTouchesRequired(1);
    m_dummyTapGestureRecognizer->setDelegate(std::weak_ptr<plat::GestureRecognizerDelegate>(self()));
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
    m_optionsView = panel;
    panel->setDelegate(std::weak_ptr<NBMapOverlayOptionsViewDelegate>(self()));
    panel->setOverlayOpacity(NBUserPreferences::sharedUserPreferences()->mapOverlayOpacity());

    applyLocationSettings();
    panel->setShowsOverlayOpacityControl(plat::Screen::mainBounds().height() > OpacityControlMinimumScreenHeight);

    // The frame slider's section is the first one in view; the sections above it are pulled down.
    panel->layoutIfNeeded();
    double height = panel->sizeThatFits({ 0, 0 }).height;
    panel->setFrame({ 0, -panel->verticalSnapPointForAnimationSlider(), panel->frame().width(), height });
    panel->layoutIfNeeded();
    panel->setFrame({ 0, -panel->verticalSnapPointForAnimationSlider(), panel->frame().width(), height });
    pulldown->updatePulldownForModifiedOptionsViewSize();

    // Observed only now, so the category set while applying the settings is no user's choice.
    m_categoryObservation = panel->overlayCategoryProperty().observe([weakSelf](long, long) {
        if (auto screen = weakSelf.lock())
            screen->overlayCategoryChanged();
    });
    m_opacityObservation = panel->overlayOpacityProperty().observe([weakSelf](float, float opacity) {
        if (auto screen = weakSelf.lock(); screen && screen->m_tileOverlayRenderer)
            screen->m_tileOverlayRenderer->setAlpha(opacity);
    });
    m_frameObservation = panel->selectedOverlayAnimationFrameIndexProperty().observe([weakSelf](long, long index) {
        if (auto screen = weakSelf.lock())
            screen->setCurrentAnimationFrame(static_cast<std::int32_t>(index));
    });

    map->setShowsUserLocation(true);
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
    invalidateTimer();
    // A capture cannot go on without its timer.
    abandonGifRequest();
}

// MARK: Location settings

void NBMapOverlayViewController::applyLocationSettings()
{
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
    bool hasRadar = location && NBMapOverlayMetadataService::radarOverlayTypeForLocation(*location) != NBMapOverlayTypeNone;
    panel->setShowsOverlayCategoryControl(hasRadar);
    if (hasRadar)
        panel->setOverlayCategory(NBUserPreferences::sharedUserPreferences()->preferredMapOverlayCategory());
}

void NBMapOverlayViewController::updateForOverlayType()
{
    auto type = selectedOverlayType();
    m_tileStore->setOverlayType(type);
    if (auto panel = optionsView())
        panel->setMapOverlayType(type);
    createAttributionView();
}

void NBMapOverlayViewController::createAttributionView()
{
    auto map = mapView();
    if (!map)
        return;
    if (auto old = m_mapAttributionLabel.lock())
        old->removeFromSuperview();
    m_mapAttributionLabel.reset();
    auto text = NBMapOverlayMetadataService::attributionTextForMapOverlayType(selectedOverlayType());
    if (!text || text->empty())
        return;
    auto label = NBMapAttributionLabel::create();
    label->setText(*text);
    label->setTextAlignment(plat::TextAlignment::Right);
    label->setNumberOfLines(2);
    label->sizeToFit();
    auto size = label->frame().size;
    auto bounds = map->bounds();
    label->setFrame({ bounds.width() - AttributionRightInset - size.width, bounds.height() - AttributionBottomInset - size.height, size.width,
        size.height });
    label->setAutoresizingMask(plat::AutoresizingFlexibleLeftMargin | plat::AutoresizingFlexibleTopMargin);
    map->addSubview(label);
    m_mapAttributionLabel = label;
}

void NBMapOverlayViewController::overlayCategoryChanged()
{
    updateForOverlayType();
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
    stopOverlayAnimation();
    m_refreshableHelper->refreshImmediately();
}

NBServiceList NBMapOverlayViewController::servicesForRetrievingDataForRefreshableHelper(NBRefreshableHelper&)
{
    NBServiceList services;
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
    m_needsInitialSecondaryCurrentConditions = false;
    m_needsNewOverlayMetadata = false;
    return services;
}

void NBMapOverlayViewController::refreshableHelperServicesDidComplete(NBRefreshableHelper&, const NBServiceList& services,
    const std::optional<plat::Error>& error)
{
    if (error)
        return;
    auto keep = self();
    for (const auto& service : services) {
        if (!service)
            continue;
        const auto& answer = service->result() ? service->result() : service->cachedResult();
        if (service == m_primaryConditionsService || service == m_secondaryConditionsService) {
            auto list = answer.as<std::vector<NBCurrentConditions>>();
            std::shared_ptr<const NBCurrentConditions> conditions;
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
            setOverlayMetadata(metadata);
            updateAnimationSlider();
            refreshOverlay();
        }
    }
}

// MARK: Frames

void NBMapOverlayViewController::setOverlayMetadata(std::shared_ptr<const NBMapOverlayMetadata> metadata)
{
    m_overlayMetadata = std::move(metadata);
    // Tile batches asked for the old frames must not mark frames of these.
    ++m_bufferGeneration;
    calculateActiveAnimationFrameIndices();
    m_availableAnimationFrames.clear();
}

void NBMapOverlayViewController::calculateActiveAnimationFrameIndices()
{
    m_activeAnimationFrameIndices.clear();
    if (!m_overlayMetadata)
        return;
    // Only frames that have both a name and a date take part: the slider shows dates, the tiles
    // need names, and a metadata record without a valid time has names but no dates.
    std::size_t count = std::min(m_overlayMetadata->frameTimeStrings().size(), m_overlayMetadata->frameTimes().size());
    for (std::size_t i = count > MaximumActiveFrames ? count - MaximumActiveFrames : 0; i < count; ++i)
        m_activeAnimationFrameIndices.push_back(i);
}

void NBMapOverlayViewController::updateAnimationSlider()
{
    if (!m_overlayMetadata)
        return;
    auto panel = optionsView();
    if (panel) {
        panel->setOverlayAnimationPlaybackState(0);
        std::vector<plat::Date> dates;
        for (auto index : m_activeAnimationFrameIndices)
            dates.push_back(m_overlayMetadata->frameTimes()[index]);
        panel->setOverlayAnimationFrameDates(std::move(dates));
    }
    // The panel may already show that position for the previous frames: the overlay follows anyway.
    m_currentAnimationFrame = -1;
    setCurrentAnimationFrame(static_cast<std::int32_t>(m_activeAnimationFrameIndices.size()) - 1);
}

void NBMapOverlayViewController::refreshOverlay()
{
    auto map = mapView();
    if (map)
        map->removeOverlays(map->overlays());
    m_tileOverlayRenderer.reset();
    m_tileOverlay.reset();
    auto templateURL = m_overlayMetadata ? m_overlayMetadata->templateURL() : std::nullopt;
    if (!templateURL)
        return;
    m_tileOverlay = NBTileOverlay::create(*templateURL);
    updateTileOverlayForFrameIndex(m_currentAnimationFrame);
    m_tileOverlay->setDelegate(m_tileStore);
    if (map)
        map->addOverlay(m_tileOverlay);
}

std::optional<std::string> NBMapOverlayViewController::frameTimeStringForActiveFrameIndex(std::int32_t position) const
{
    if (!m_overlayMetadata || position < 0 || static_cast<std::size_t>(position) >= m_activeAnimationFrameIndices.size())
        return std::nullopt;
    auto index = m_activeAnimationFrameIndices[static_cast<std::size_t>(position)];
    const auto& names = m_overlayMetadata->frameTimeStrings();
    return index < names.size() ? std::optional(names[index]) : std::nullopt;
}

void NBMapOverlayViewController::updateTileOverlayForFrameIndex(std::int32_t position)
{
    if (!m_overlayMetadata || !m_tileOverlay)
        return;
    auto name = frameTimeStringForActiveFrameIndex(position);
    if (!name || name == m_tileOverlay->frameTimeString())
        return;
    m_tileOverlay->setFrameTimeString(name);
    if (m_tileOverlayRenderer)
        m_tileOverlayRenderer->setNeedsDisplay();
}

void NBMapOverlayViewController::setCurrentAnimationFrame(std::int32_t position)
{
    if (position == m_currentAnimationFrame)
        return;
    m_currentAnimationFrame = position;
    if (auto panel = optionsView())
        panel->setSelectedOverlayAnimationFrameIndex(position);
    updateTileOverlayForFrameIndex(position);
}

// MARK: Playback

void NBMapOverlayViewController::startTimer(void (NBMapOverlayViewController::*tick)())
{
    invalidateTimer();
    std::weak_ptr weakSelf = self();
    m_animationTimer = plat::Timer::createRepeating(FrameInterval, [weakSelf, tick] {
        if (auto screen = weakSelf.lock())
            ((*screen).*tick)();
    });
}

void NBMapOverlayViewController::invalidateTimer()
{
    if (m_animationTimer)
        m_animationTimer->invalidate();
    m_animationTimer.reset();
}

void NBMapOverlayViewController::startOverlayAnimation()
{
    if (!m_overlayMetadata)
        return;
    m_isCurrentlyPlayingAnimation = true;
    if (auto panel = optionsView())
        panel->setOverlayAnimationPlaybackState(2);
    m_timerCapturesGif = false;
    startTimer(&NBMapOverlayViewController::animationTimerFired);
}

void NBMapOverlayViewController::startOverlayAnimationForCapturingGif()
{
    if (!m_overlayMetadata) {
        answerGifRequest({}, mapOverlayError(NoFrames, "There are no radar frames to export."));
        return;
    }
    m_isCurrentlyPlayingAnimation = true;
    if (auto panel = optionsView())
        panel->setOverlayAnimationPlaybackState(2);
    m_timerCapturesGif = true;
    m_gifCaptureAdvanced = false;
    startTimer(&NBMapOverlayViewController::gifGenerationTimerFired);
}

void NBMapOverlayViewController::stopOverlayAnimation()
{
    m_isCurrentlyPlayingAnimation = false;
    ++m_bufferGeneration;
    if (auto panel = optionsView())
        panel->setOverlayAnimationPlaybackState(0);
    invalidateTimer();
    abandonGifRequest();
}

void NBMapOverlayViewController::animationTimerFired()
{
    auto panel = optionsView();
    if (panel && panel->isOverlayAnimationSliderTracking())
        return;
    if (m_activeAnimationFrameIndices.empty())
        return;
    auto count = static_cast<std::int32_t>(m_activeAnimationFrameIndices.size());
    setCurrentAnimationFrame((m_currentAnimationFrame + 1) % count);
}

// Each tick first keeps the frame shown since the last tick, whose tiles the map has had half a
// second to draw, then moves on: frames are captured in playing order from the one after the
// frame shown at the start, and the GIF is composed once each active frame is in.
void NBMapOverlayViewController::gifGenerationTimerFired()
{
    auto panel = optionsView();
    if (panel && panel->isOverlayAnimationSliderTracking())
        return;
    if (m_gifCaptureAdvanced) {
        auto map = mapView();
        if (auto shot = map ? nb_screenshotFromView(*map) : nullptr)
            m_imageFramesForGif.push_back(std::move(shot));
    }
    if (m_imageFramesForGif.size() >= m_activeAnimationFrameIndices.size()) {
        auto handler = std::exchange(m_gifGenerationCompletionHandler, {});
        stopOverlayAnimation();
        m_gifGenerationCompletionHandler = std::move(handler);
        composeGif();
        return;
    }
    animationTimerFired();
    m_gifCaptureAdvanced = true;
}

void NBMapOverlayViewController::composeGif()
{
    if (!m_gifGenerationCompletionHandler)
        return;
    if (m_imageFramesForGif.empty()) {
        answerGifRequest({}, mapOverlayError(NoFrames, "There are no radar frames to export."));
        return;
    }
    std::weak_ptr weakSelf = self();
    auto handler = std::exchange(m_gifGenerationCompletionHandler, {});
    plat::DispatchQueue::global()->async([images = m_imageFramesForGif, handler = std::move(handler)] {
        auto bytes = nb_animatedGifWithImages(images, GifFrameDelay);
        plat::dispatchAsyncMain([bytes = std::move(bytes), handler] {
            if (!bytes || bytes->empty())
                handler({}, mapOverlayError(NoGifData, "The animation could not be written."));
            else
                handler(*bytes, std::nullopt);
        });
    });
}

void NBMapOverlayViewController::answerGifRequest(std::vector<std::uint8_t> data, std::optional<plat::Error> error)
{
    if (auto handler = std::exchange(m_gifGenerationCompletionHandler, {}))
        handler(std::move(data), std::move(error));
}

void NBMapOverlayViewController::abandonGifRequest()
{
    answerGifRequest({}, mapOverlayError(Abandoned, "The animation export was interrupted."));
}

void NBMapOverlayViewController::overlayAnimationControlButtonTappedInMapOverlayOptionsView(NBMapOverlayOptionsView&)
{
    if (m_isCurrentlyPlayingAnimation) {
        stopOverlayAnimation();
        return;
    }
    std::weak_ptr weakSelf = self();
    bufferAnimationWithCompletionHandler([weakSelf](const std::optional<plat::Error>& error) {
        if (auto screen = weakSelf.lock(); screen && !error)
            screen->startOverlayAnimation();
    });
}

void NBMapOverlayViewController::generateAnimatedGif(Completion completion)
{
    // Only one export at a time: an earlier one still waiting hears it was given up.
    abandonGifRequest();
    if (!completion)
        return;
    m_imageFramesForGif.clear();
    if (!m_overlayMetadata || m_activeAnimationFrameIndices.empty()) {
        completion({}, mapOverlayError(NoFrames, "There are no radar frames to export."));
        return;
    }
    m_gifGenerationCompletionHandler = std::move(completion);
    std::weak_ptr weakSelf = self();
    bufferAnimationWithCompletionHandler([weakSelf](const std::optional<plat::Error>& error) {
        auto screen = weakSelf.lock();
        if (!screen)
            return;
        if (error)
            screen->answerGifRequest({}, mapOverlayError(TilesFailed, "The radar tiles could not be loaded.").withUnderlying(*error));
        else if (screen->m_gifGenerationCompletionHandler)
            screen->startOverlayAnimationForCapturingGif();
    });
}

// MARK: Buffering

void NBMapOverlayViewController::bufferAnimationWithCompletionHandler(BufferCompletion completion)
{
    std::set<std::size_t> missing;
    for (auto index : m_activeAnimationFrameIndices) {
        if (!m_availableAnimationFrames.contains(index))
            missing.insert(index);
    }
    if (missing.empty()) {
        if (completion)
            completion(std::nullopt);
        return;
    }
    m_isCurrentlyPlayingAnimation = true;
    if (auto panel = optionsView())
        panel->setOverlayAnimationPlaybackState(1);
    invalidateTimer();
    auto run = std::make_shared<BufferRun>();
    run->generation = ++m_bufferGeneration;
    run->missing = missing;
    run->completion = std::move(completion);
    auto map = mapView();
    for (auto frame : missing) {
        std::weak_ptr weakSelf = self();
        auto done = [weakSelf, run, frame](const std::optional<plat::Error>& error) {
            if (auto screen = weakSelf.lock())
                screen->frameBuffered(run, frame, error);
        };
        if (map)
            loadVisibleTilesForMapView(*map, frame, done);
        else
            done(std::nullopt);
        if (run->generation != m_bufferGeneration)
            break;
    }
}

void NBMapOverlayViewController::frameBuffered(const std::shared_ptr<BufferRun>& run, std::size_t frameIndex, const std::optional<plat::Error>& error)
{
    // A run that a stop, new metadata or a region change replaced has no say any more.
    if (run->generation != m_bufferGeneration || !run->missing.contains(frameIndex))
        return;
    if (error) {
        // The frame cannot be stored: stop where we are rather than wait for ever.
        auto completion = std::exchange(run->completion, {});
        auto handler = std::exchange(m_gifGenerationCompletionHandler, {});
        stopOverlayAnimation();
        m_gifGenerationCompletionHandler = std::move(handler);
        if (completion)
            completion(error);
        return;
    }
    m_availableAnimationFrames.insert(frameIndex);
    run->missing.erase(frameIndex);
    if (!run->missing.empty())
        return;
    if (auto panel = optionsView())
        panel->setOverlayAnimationPlaybackState(2);
    if (auto completion = std::exchange(run->completion, {}))
        completion(std::nullopt);
}

void NBMapOverlayViewController::loadVisibleTilesForMapView(plat::MapView& mapView, std::size_t frameIndex, BufferCompletion completion)
{
    const auto& names = m_overlayMetadata ? m_overlayMetadata->frameTimeStrings() : std::vector<std::string> {};
    // Without an overlay or a renderer nothing of the frame is on screen: nothing to load.
    if (frameIndex >= names.size() || !m_tileOverlay || !m_tileOverlayRenderer) {
        plat::dispatchAsyncMain([completion = std::move(completion)] { completion(std::nullopt); });
        return;
    }
    long level = static_cast<long>(mapView.zoomLevel()) - 1;
    auto paths = m_tileOverlayRenderer->tileOverlayPathsInMapRect(mapView.visibleMapRect(), std::max(0L, level));
    m_tileOverlay->loadTilesAtPaths(paths, names[frameIndex], [completion = std::move(completion)](const std::optional<plat::Error>& error) {
        plat::dispatchAsyncMain([completion, error] { completion(error); });
    });
}

// MARK: Map

std::shared_ptr<plat::OverlayRenderer> NBMapOverlayViewController::rendererForOverlay(plat::MapView&, const std::shared_ptr<plat::Overlay>& overlay)
{
    auto tileOverlay = std::dynamic_pointer_cast<NBTileOverlay>(overlay);
    if (!tileOverlay)
        return nullptr;
    m_tileOverlayRenderer = NBTileOverlayRenderer::create(tileOverlay);
    auto panel = optionsView();
    m_tileOverlayRenderer->setAlpha(panel ? panel->overlayOpacity() : NBMapOverlayOptionsView::DefaultOpacity);
    return m_tileOverlayRenderer;
}

void NBMapOverlayViewController::regionDidChange(plat::MapView& map, bool)
{
    auto keep = self();
    // Beyond the product's deepest level there are no tiles: back to the deepest one. A product
    // that names no levels is not clamped (every level would be "too deep").
    // The map may not go as far out as asked (the world fills the view at its widest): a
    // clamp that left the level where it was is not asked again, or it would never end.
    auto level = map.zoomLevel();
    if (m_overlayMetadata && m_overlayMetadata->numberOfZoomLevels() >= 1 && level >= static_cast<unsigned>(m_overlayMetadata->numberOfZoomLevels())) {
        if (m_clampedFromZoomLevel != level) {
            m_clampedFromZoomLevel = level;
            map.setCenterCoordinate(map.centerCoordinate(), static_cast<unsigned>(m_overlayMetadata->numberOfZoomLevels() - 1), true);
        }
    } else {
        m_clampedFromZoomLevel.reset();
    }
    m_availableAnimationFrames.clear();
    ++m_bufferGeneration;
    if (m_isCurrentlyPlayingAnimation) {
        stopOverlayAnimation();
        std::weak_ptr weakSelf = self();
        bufferAnimationWithCompletionHandler([weakSelf](const std::optional<plat::Error>& error) {
            if (auto screen = weakSelf.lock(); screen && !error)
                screen->startOverlayAnimation();
        });
    }
}

// MARK: Pins

void NBMapOverlayViewController::refreshPrimaryAnnotation()
{
    auto map = mapView();
    const auto& location = m_userLocation ? m_userLocation->location() : std::nullopt;
    if (!map || !location)
        return;
    if (m_primaryAnnotation) {
        auto annotations = map->annotations();
        if (std::find(annotations.begin(), annotations.end(), m_primaryAnnotation) != annotations.end()) {
            if (auto view = map->viewForAnnotation(m_primaryAnnotation))
                configureAnnotationView(*view, *m_primaryAnnotation, m_primaryCurrentConditions);
            return;
        }
    }
    m_primaryAnnotation = std::make_shared<NBLocationAnnotation>(std::make_shared<NBLocation>(*location));
    map->addAnnotation(m_primaryAnnotation);
}

void NBMapOverlayViewController::refreshSecondaryAnnotation()
{
    auto map = mapView();
    if (!map)
        return;
    std::vector<std::shared_ptr<plat::Annotation>> others;
    for (const auto& annotation : map->annotations()) {
        if (annotation != m_primaryAnnotation && !std::dynamic_pointer_cast<plat::UserLocation>(annotation))
            others.push_back(annotation);
    }
    map->removeAnnotations(others);
    m_secondaryAnnotation.reset();
    if (m_secondaryLocation) {
        m_secondaryAnnotation = std::make_shared<NBLocationAnnotation>(m_secondaryLocation);
        map->addAnnotation(m_secondaryAnnotation);
    }
}

void NBMapOverlayViewController::removeAnnotationForLocation(const std::shared_ptr<NBLocationAnnotation>& annotation)
{
    auto map = mapView();
    if (!map || !annotation)
        return;
    auto annotations = map->annotations();
    if (std::find(annotations.begin(), annotations.end(), annotation) != annotations.end())
        map->removeAnnotation(annotation);
}

std::shared_ptr<plat::AnnotationView> NBMapOverlayViewController::viewForAnnotation(plat::MapView& map, const std::shared_ptr<plat::Annotation>& annotation)
{
    if (!annotation || std::dynamic_pointer_cast<plat::UserLocation>(annotation))
        return nullptr;
    if (annotation == m_primaryAnnotation) {
        auto view = map.dequeueReusableAnnotationView(LocationAnnotationIdentifier);
        if (view)
            view->setAnnotation(annotation);
        else
            view = NBMapLocationAnnotationView::mapLocationAnnotationViewWithAnnotation(annotation, LocationAnnotationIdentifier);
        configureAnnotationView(*view, *m_primaryAnnotation, m_primaryCurrentConditions);
        return view;
    }
    if (annotation == m_secondaryAnnotation) {
        auto view = std::dynamic_pointer_cast<NBSecondaryMapAnnotationView>(map.dequeueReusableAnnotationView(SecondaryAnnotationIdentifier));
        if (view)
            view->setAnnotation(annotation);
        else
            view = NBSecondaryMapAnnotationView::create(annotation, SecondaryAnnotationIdentifier);
        view->setDelegate(std::weak_ptr<NBSecondaryMapAnnotationViewDelegate>(self()));
        view->setShowingBanner(false);
        configureAnnotationView(*view, *m_secondaryAnnotation, m_secondaryCurrentConditions);
        return view;
    }
    return nullptr;
}

void NBMapOverlayViewController::configureAnnotationView(plat::AnnotationView& view, const NBLocationAnnotation& annotation,
    const std::shared_ptr<const NBCurrentConditions>& conditions)
{
    if (&annotation == m_primaryAnnotation.get()) {
        auto pin = NBMapLocationAnnotationView::pinInAnnotationView(view);
        if (pin && conditions) {
            pin->setTemperature(conditions->temperature());
            pin->setWeatherIcon(conditions->weatherIcon());
        }
        return;
    }
    auto* pin = dynamic_cast<NBSecondaryMapAnnotationView*>(&view);
    if (!pin || !annotation.location())
        return;
    if (conditions)
        pin->configureForLocation(*annotation.location(), *conditions);
    else
        pin->setLocationName(annotation.location()->preferredName());
}

void NBMapOverlayViewController::didSelectDeleteOnSecondaryMapAnnotationView(NBSecondaryMapAnnotationView&)
{
    removeAnnotationForLocation(m_secondaryAnnotation);
}

int NBMapOverlayViewController::secondaryMapAnnotationView(NBSecondaryMapAnnotationView& pin, plat::Size size, int preferredSide)
{
    auto frame = pin.frame();
    if (auto map = mapView(); map && pin.superview())
        frame = pin.superview()->convertRectTo(frame, view().get());
    double left = preferredSide == 0 ? frame.maxX() : frame.minX() - size.width;
    plat::Rect candidate { left, frame.minY(), size.width, size.height };
    if (view()->bounds().contains(candidate))
        return preferredSide;
    return preferredSide == 0 ? 1 : 0;
}

// MARK: Tapped point

bool NBMapOverlayViewController::gestureRecognizerShouldBegin(plat::GestureRecognizer& recognizer)
{
    if (&recognizer != m_tapGestureRecognizer.get())
        return true;
    auto map = mapView();
    if (map && m_secondaryAnnotation) {
        if (auto pin = std::dynamic_pointer_cast<NBSecondaryMapAnnotationView>(map->viewForAnnotation(m_secondaryAnnotation)))
            return !pin->isShowingDeleteButton();
    }
    return true;
}

bool NBMapOverlayViewController::shouldRecognizeSimultaneously(plat::GestureRecognizer& recognizer, plat::GestureRecognizer&)
{
    return &recognizer == m_dummyTapGestureRecognizer.get();
}

void NBMapOverlayViewController::handleTapAtPoint(plat::Point pointInMap)
{
    auto map = mapView();
    if (!map)
        return;
    auto coordinate = map->convertPoint(pointInMap, map.get());
    auto tapped = std::make_shared<NBLocation>();
    NBGeoPosition position;
    position.setLatitude(coordinate.latitude);
    position.setLongitude(coordinate.longitude);
    tapped->setGeoPosition(position);
    m_secondaryLocation = tapped;
    m_secondaryCurrentConditions.reset();

    if (m_locationService)
        m_locationService->cancel();
    m_locationService = NBLocationService::serviceWithLocationCoordinate({ coordinate.latitude, coordinate.longitude });
    std::weak_ptr weakSelf = self();
    std::weak_ptr weakService = m_locationService;
    m_locationService->retrieveLocationWithCompletionHandler([weakSelf, weakService](const NBEntity&, const std::optional<plat::Error>& error) {
        auto screen = weakSelf.lock();
        auto service = weakService.lock();
        if (!screen || !service || service != screen->m_locationService)
            return;
        auto location = error ? nullptr : service->location();
        screen->m_secondaryLocation = location ? std::make_shared<NBLocation>(*location) : nullptr;
        if (!screen->m_secondaryLocation) {
            screen->showNoLocationAlert();
        } else {
            screen->m_needsInitialSecondaryCurrentConditions = true;
            screen->refreshImmediately();
        }
        screen->refreshSecondaryAnnotation();
    });
}

void NBMapOverlayViewController::showNoLocationAlert()
{
    m_alert = plat::AlertView::create(std::nullopt, plat::resources::localizedString("NoLocationFoundTryAgain"), {},
        plat::resources::localizedString("OK"));
    m_alert->show();
}

// MARK: Locations

void NBMapOverlayViewController::changeActiveUserLocation(const std::shared_ptr<NBUserLocation>& userLocation)
{
    if (!userLocation || userLocation == m_userLocation)
        return;
    auto keep = self();
    if (m_secondaryLocation && m_secondaryLocation->key() && userLocation->key() == m_secondaryLocation->key()) {
        removeAnnotationForLocation(m_secondaryAnnotation);
        m_secondaryAnnotation.reset();
        m_secondaryLocation.reset();
    }
    removeAnnotationForLocation(m_primaryAnnotation);
    m_primaryAnnotation.reset();
    m_primaryCurrentConditions.reset();
    m_userLocation = userLocation;
    applyLocationSettings();
    refreshImmediately();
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
    search->setShouldShowCancelButton(m_userLocationsController && !m_userLocationsController->userLocations().empty());
    m_searchScreen = search;
    presenter->overlayViewController(search, SearchPresentationType, SearchPresentationOptions);
}

void NBMapOverlayViewController::didRemoveLocationAtIndex(plat::ViewController& sender, std::size_t index)
{
    if (!m_userLocationsController)
        return;
    auto locations = m_userLocationsController->userLocations();
    if (locations.empty() || std::find(locations.begin(), locations.end(), m_userLocation) != locations.end())
        return;
    auto select = std::min(index, locations.size() - 1);
    if (auto* list = dynamic_cast<NBLocationListing*>(&sender))
        list->selectUserLocation(locations[select], true);
    didSelectLocationAtIndex(sender, select, true);
}

// MARK: Tile store calls

std::string NBMapOverlayViewController::cacheKeyForTileOverlayPath(const plat::TileOverlayPath& path, const std::string& frameTimeString)
{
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
