#include "ViewControllers/MapOverlay/NBMapOverlayViewController.h"

#include "NBKit/Tiles/NBMapOverlayMetadata.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/Timer.h"
#include "Platform/Map/MapView.h"
#include "UIToolkit/NBImageAdditions.h"
#include "ViewControllers/Map/NBOverlayTileStore.h"
#include "ViewControllers/Map/NBTileOverlay.h"
#include "ViewControllers/Map/NBTileOverlayRenderer.h"
#include "ViewControllers/MapOverlay/NBMapOverlayOptionsView.h"

#include <algorithm>
#include <utility>

// The radar screen's frames: which take part, the overlay that shows one, buffering their tiles
// for the visible map, playback on the frame timer and the GIF export.

plat::Error NBMapOverlayViewController::makeError(ErrorCode code, std::string description)
{
    return plat::Error::make(ErrorDomain, code, std::move(description));
}

// One buffering run: the frames still missing and who hears the end.
struct NBMapOverlayViewController::BufferRun {
    std::uint64_t generation { 0 };
    std::set<std::size_t> missing;
    BufferCompletion completion;
};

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
        answerGifRequest({}, makeError(NoFrames, "There are no radar frames to export."));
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
        answerGifRequest({}, makeError(NoFrames, "There are no radar frames to export."));
        return;
    }
    std::weak_ptr weakSelf = self();
    auto handler = std::exchange(m_gifGenerationCompletionHandler, {});
    plat::DispatchQueue::global()->async([images = m_imageFramesForGif, handler = std::move(handler)] {
        auto bytes = nb_animatedGifWithImages(images, GifFrameDelay);
        plat::dispatchAsyncMain([bytes = std::move(bytes), handler] {
            if (!bytes || bytes->empty())
                handler({}, makeError(NoGifData, "The animation could not be written."));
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
    answerGifRequest({}, makeError(Abandoned, "The animation export was interrupted."));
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
        completion({}, makeError(NoFrames, "There are no radar frames to export."));
        return;
    }
    m_gifGenerationCompletionHandler = std::move(completion);
    std::weak_ptr weakSelf = self();
    bufferAnimationWithCompletionHandler([weakSelf](const std::optional<plat::Error>& error) {
        auto screen = weakSelf.lock();
        if (!screen)
            return;
        if (error)
            screen->answerGifRequest({}, makeError(TilesFailed, "The radar tiles could not be loaded.").withUnderlying(*error));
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
    // The level the renderer will draw: one below the map's level in pixels, which at a screen
    // scale of 2 is the map's own zoom level.
    long level = m_tileOverlayRenderer->zoomLevelDrawnAtZoomScale(mapView.zoomScale());
    auto paths = m_tileOverlayRenderer->tileOverlayPathsInMapRect(mapView.visibleMapRect(), level);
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
    // The pins moved with the map.
    updateAnnotationsUnderOptions();
    if (m_isCurrentlyPlayingAnimation) {
        stopOverlayAnimation();
        std::weak_ptr weakSelf = self();
        bufferAnimationWithCompletionHandler([weakSelf](const std::optional<plat::Error>& error) {
            if (auto screen = weakSelf.lock(); screen && !error)
                screen->startOverlayAnimation();
        });
    }
}
