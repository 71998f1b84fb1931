#pragma once

#include "Locations/LocationList/NBHasLocationListViewControllerDelegate.h"
#include "Locations/LocationList/NBLocationListViewControllerDelegate.h"
#include "NBKit/Refresh/NBRefreshableHelperDelegate.h"
#include "Platform/Foundation/ObserverToken.h"
#include "Platform/Map/Annotation.h"
#include "Platform/Map/MapViewDelegate.h"
#include "Platform/UI/GestureRecognizer.h"
#include "UIToolkit/NBPresentationController.h"
#include "ViewControllers/Map/NBLocationAnnotation.h"
#include "ViewControllers/Map/NBSecondaryMapAnnotationViewDelegate.h"
#include "ViewControllers/Map/NBTileOverlayDelegate.h"
#include "ViewControllers/MapOverlay/NBMapOverlayOptionsViewDelegate.h"
#include "ViewControllers/Menu/NBAnimatedGifGenerating.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class NBCurrentConditions;
class NBLocation;
class NBLocationBarViewController;
class NBLocationService;
class NBMapAttributionLabel;
class NBMapOptionsPulldownView;
class NBMapOverlayMetadata;
class NBMapOverlayOptionsView;
class NBNetworkService;
class NBRefreshableHelper;
class NBSearchViewController;
class NBTileOverlay;
class NBTileOverlayCache;
class NBTileOverlayRenderer;
class NBUserLocation;
class NBUserLocationsController;
namespace plat {
class AlertView;
class Image;
class MapView;
class TapGestureRecognizer;
class Timer;
}

class NBOverlayTileStore;

/// The full-screen radar or satellite map of one location: the product's newest frames over the
/// map, played at two frames a second once the visible tiles of every frame are stored, the
/// options pull-down at the top (product, opacity, legend, frame slider, play), the location's pin
/// and a pin for a point the user taps with that point's current conditions. It follows the
/// location list while shown and exports its frames as an animated GIF for sharing.
///
/// Playback states as the panel shows them: 0 stopped, 1 buffering (spinner), 2 playing. Every
/// buffering run has a generation: a stop, new metadata or a region change starts a new one, and
/// answers of older runs are dropped, so a late tile batch can neither restart playback nor mark
/// frames of other metadata as stored. A frame whose tiles fail ends its run: playback stops where
/// it is and a pending GIF request hears the error. A GIF request hears exactly once, with the
/// bytes or with an error of `ErrorDomain`, whatever ends it.
///
/// Tiles are stored in the screen's own `NBTileOverlayCache` under keys holding the overlay type,
/// so switching products and back finds earlier tiles. Made per opening by the view-controller
/// assembly. Main thread only, except the tile-store calls (any thread).
///
/// Its code lies in three files by job: this class's own (set-up, data and services, locations,
/// tile store), ...Playback.cpp (frames, buffering, playback, GIF export) and ...Pins.cpp (the
/// pins and the tapped point).
class NBMapOverlayViewController final : public NBPresentableViewController
    , public plat::MapViewDelegate
    , public NBTileOverlayDelegate
    , public NBMapOverlayOptionsViewDelegate
    , public NBSecondaryMapAnnotationViewDelegate
    , public plat::GestureRecognizerDelegate
    , public NBRefreshableHelperDelegate
    , public NBLocationListViewControllerDelegate
    , public NBHasLocationListViewControllerDelegate
    , public NBAnimatedGifGenerating {
public:
    static constexpr const char* ClassName = "NBMapOverlayViewController";
    static constexpr const char* ErrorDomain = "com.nimbrix.NBMapOverlayErrorDomain";
    enum ErrorCode : std::int64_t {
        /// No metadata or no frames to export.
        NoFrames = 1,
        /// The GIF could not be composed or written.
        NoGifData = 2,
        /// The export was given up: playback stopped, the region changed, the screen went away or
        /// another export was asked for.
        Abandoned = 3,
        /// A frame's tiles could not be stored; the tile error is the underlying error.
        TilesFailed = 4,
    };
    static constexpr std::size_t MaximumActiveFrames = 6;
    static constexpr double FrameInterval = 0.5;
    static constexpr double GifFrameDelay = 0.3;
    /// How long a pin takes to fade as the options panel comes over it or leaves it.
    static constexpr double PinFadeDuration = 0.15;
    static constexpr double RegionDistance = 500000;
    static constexpr double MaximumRegionSpan = 50;
    /// Screens this high or lower have no room for the opacity control.
    static constexpr double OpacityControlMinimumScreenHeight = 480;
    /// The phone's location bar stays over the screen's top; the pull-down hangs below it.
    static constexpr double LocationBarHeight = 54;
    static constexpr double AttributionRightInset = 11;
    static constexpr double AttributionBottomInset = 10;
    static constexpr const char* LocationAnnotationIdentifier = "NBMapLocationAnnotationView";
    static constexpr const char* SecondaryAnnotationIdentifier = "NBSecondaryMapAnnotationView";
    /// The city search fades in over the hidden location bar and ad bar, the list closed, the
    /// animations behind stopped.
    static constexpr int SearchPresentationType = 3;
    static constexpr unsigned SearchPresentationOptions = 77;

    using SearchScreenFactory = std::function<std::shared_ptr<NBSearchViewController>()>;

    static std::shared_ptr<NBMapOverlayViewController> create(std::shared_ptr<NBUserLocation> userLocation);
    explicit NBMapOverlayViewController(std::shared_ptr<NBUserLocation> userLocation);
    ~NBMapOverlayViewController() override;

    // Collaborators, filled in by the assembly.
    const std::shared_ptr<NBUserLocationsController>& userLocationsController() const { return m_userLocationsController; }
    void setUserLocationsController(std::shared_ptr<NBUserLocationsController> controller) { m_userLocationsController = std::move(controller); }
    const std::shared_ptr<NBLocationBarViewController>& locationBarViewController() const { return m_locationBarViewController; }
    void setLocationBarViewController(std::shared_ptr<NBLocationBarViewController> bar) { m_locationBarViewController = std::move(bar); }
    /// Makes the city search for the location list's add tile; none leaves the tile inert.
    void setSearchScreenFactory(SearchScreenFactory factory) { m_searchScreenFactory = std::move(factory); }
    /// The height of the bar its host keeps over the screen's top: the options pull-down hangs
    /// below it. The phone's location bar (`LocationBarHeight`) unless the host says otherwise;
    /// the tablet's map panel lies under its button bar.
    double topBarHeight() const { return m_topBarHeight; }
    void setTopBarHeight(double height);

    const std::shared_ptr<NBUserLocation>& userLocation() const { return m_userLocation; }
    const std::shared_ptr<NBLocation>& secondaryLocation() const { return m_secondaryLocation; }
    const std::shared_ptr<NBRefreshableHelper>& refreshableHelper() const { return m_refreshableHelper; }
    bool needsInitialSecondaryCurrentConditions() const { return m_needsInitialSecondaryCurrentConditions; }
    bool needsNewOverlayMetadata() const { return m_needsNewOverlayMetadata; }
    const std::shared_ptr<NBLocationService>& locationService() const { return m_locationService; }
    const std::shared_ptr<const NBCurrentConditions>& primaryCurrentConditions() const { return m_primaryCurrentConditions; }
    const std::shared_ptr<const NBCurrentConditions>& secondaryCurrentConditions() const { return m_secondaryCurrentConditions; }
    const std::shared_ptr<const NBMapOverlayMetadata>& overlayMetadata() const { return m_overlayMetadata; }
    const std::shared_ptr<NBTileOverlay>& tileOverlay() const { return m_tileOverlay; }
    const std::shared_ptr<NBTileOverlayRenderer>& tileOverlayRenderer() const { return m_tileOverlayRenderer; }
    const std::shared_ptr<NBTileOverlayCache>& tileOverlayCache() const { return m_tileOverlayCache; }
    const std::vector<std::size_t>& activeAnimationFrameIndices() const { return m_activeAnimationFrameIndices; }
    const std::set<std::size_t>& availableAnimationFrames() const { return m_availableAnimationFrames; }
    bool isCurrentlyPlayingAnimation() const { return m_isCurrentlyPlayingAnimation; }
    std::int32_t currentAnimationFrame() const { return m_currentAnimationFrame; }
    const std::shared_ptr<plat::Timer>& animationTimer() const { return m_animationTimer; }
    const std::vector<std::shared_ptr<const plat::Image>>& imageFramesForGif() const { return m_imageFramesForGif; }
    bool hasPendingGifRequest() const { return static_cast<bool>(m_gifGenerationCompletionHandler); }

    // Views (made when the view loads).
    std::shared_ptr<plat::MapView> mapView() const { return m_mapView.lock(); }
    std::shared_ptr<NBMapOptionsPulldownView> optionsPulldownView() const { return m_optionsPulldownView.lock(); }
    std::shared_ptr<NBMapOverlayOptionsView> optionsView() const { return m_optionsView.lock(); }
    std::shared_ptr<NBMapAttributionLabel> mapAttributionLabel() const { return m_mapAttributionLabel.lock(); }
    const std::shared_ptr<plat::TapGestureRecognizer>& dummyTapGestureRecognizer() const { return m_dummyTapGestureRecognizer; }
    const std::shared_ptr<plat::TapGestureRecognizer>& tapGestureRecognizer() const { return m_tapGestureRecognizer; }
    const std::shared_ptr<NBLocationAnnotation>& primaryAnnotation() const { return m_primaryAnnotation; }
    const std::shared_ptr<NBLocationAnnotation>& secondaryAnnotation() const { return m_secondaryAnnotation; }

    /// The product shown: the location's radar while the category control shows "Radar", else its
    /// satellite product.
    std::int32_t selectedOverlayType() const;

    // Frames and playback.
    void setOverlayMetadata(std::shared_ptr<const NBMapOverlayMetadata> metadata);
    void calculateActiveAnimationFrameIndices();
    void updateAnimationSlider();
    void refreshOverlay();
    void updateTileOverlayForFrameIndex(std::int32_t position);
    std::optional<std::string> frameTimeStringForActiveFrameIndex(std::int32_t position) const;
    void setCurrentAnimationFrame(std::int32_t position);
    void startOverlayAnimation();
    void startOverlayAnimationForCapturingGif();
    void stopOverlayAnimation();
    void animationTimerFired();
    void gifGenerationTimerFired();
    using BufferCompletion = std::function<void(const std::optional<plat::Error>& error)>;
    void bufferAnimationWithCompletionHandler(BufferCompletion completion);
    /// Loads the visible tiles of one frame at the level the renderer draws them (one below the
    /// map's level in pixels); `completion` gets the batch's error, or none.
    void loadVisibleTilesForMapView(plat::MapView& mapView, std::size_t frameIndex, BufferCompletion completion);

    // Data, pins, settings.
    void changeActiveUserLocation(const std::shared_ptr<NBUserLocation>& userLocation);
    void applyLocationSettings();
    void persistMapSettings();
    void handleTapAtPoint(plat::Point pointInMap);
    void refreshPrimaryAnnotation();
    void refreshSecondaryAnnotation();
    /// Hides the pins the options panel lies over (the point of the pin, or most of it), and
    /// shows the others: the panel is translucent, and a pin showing through it or standing
    /// half in front of its edge reads as part of it.
    void updateAnnotationsUnderOptions();

    // NBAnimatedGifGenerating
    void generateAnimatedGif(Completion completion) override;

    // NBMapOverlayOptionsViewDelegate
    void overlayAnimationControlButtonTappedInMapOverlayOptionsView(NBMapOverlayOptionsView&) override;
    void userDidFinishAdjustingOpacityInMapOverlayOptionsView(NBMapOverlayOptionsView&) override;

    // NBTileOverlayDelegate (any thread)
    std::string cacheKeyForTileOverlayPath(const plat::TileOverlayPath& path, const std::string& frameTimeString) override;
    std::shared_ptr<const std::vector<std::uint8_t>> cachedTileForTileOverlayPath(const plat::TileOverlayPath& path,
        const std::string& frameTimeString) override;
    void cacheTile(const std::vector<std::uint8_t>& tile, const std::string& cacheKey) override;

    // plat::MapViewDelegate
    std::shared_ptr<plat::OverlayRenderer> rendererForOverlay(plat::MapView&, const std::shared_ptr<plat::Overlay>& overlay) override;
    std::shared_ptr<plat::AnnotationView> viewForAnnotation(plat::MapView&, const std::shared_ptr<plat::Annotation>& annotation) override;
    void regionDidChange(plat::MapView&, bool animated) override;

    // NBSecondaryMapAnnotationViewDelegate
    void didSelectDeleteOnSecondaryMapAnnotationView(NBSecondaryMapAnnotationView&) override;
    int secondaryMapAnnotationView(NBSecondaryMapAnnotationView&, plat::Size presentationSideForElementWithSize, int preferredSide) override;

    // plat::GestureRecognizerDelegate
    bool gestureRecognizerShouldBegin(plat::GestureRecognizer& recognizer) override;
    bool shouldRecognizeSimultaneously(plat::GestureRecognizer& recognizer, plat::GestureRecognizer& other) override;

    // NBRefreshable
    void refreshImmediately() override;
    std::shared_ptr<NBRefreshDelegate> refreshDelegate() const override { return m_refreshDelegate.lock(); }
    void setRefreshDelegate(const std::weak_ptr<NBRefreshDelegate>& delegate) override { m_refreshDelegate = delegate; }
    bool hasRefreshKey() const override { return true; }
    std::optional<std::string> refreshKey() const override;

    // NBRefreshableHelperDelegate
    NBServiceList servicesForRetrievingDataForRefreshableHelper(NBRefreshableHelper& helper) override;
    void refreshableHelperServicesDidComplete(NBRefreshableHelper& helper, const NBServiceList& services,
        const std::optional<plat::Error>& error) override;

    // NBLocationListViewControllerDelegate
    void didSelectLocationAtIndex(plat::ViewController& sender, std::size_t index, bool animated) override;
    void locationListViewControllerAddLocationPressed(plat::ViewController& sender) override;
    void didRemoveLocationAtIndex(plat::ViewController& sender, std::size_t index) override;

    // NBHasLocationListViewControllerDelegate
    std::shared_ptr<NBLocationListViewControllerDelegate> locationListViewControllerDelegate() override;

    // NBPresentableViewController
    std::optional<bool> isOpaque() const override { return false; }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    struct BufferRun;

    static plat::Error makeError(ErrorCode code, std::string description);

    std::shared_ptr<NBMapOverlayViewController> self();
    void updateOverlayTypeToggle();
    void updateForOverlayType();
    void fitOptionsPanel();
    void createAttributionView();
    void overlayCategoryChanged();
    void removeAnnotationForLocation(const std::shared_ptr<NBLocationAnnotation>& annotation);
    void configureAnnotationView(plat::AnnotationView& view, const NBLocationAnnotation& annotation,
        const std::shared_ptr<const NBCurrentConditions>& conditions);
    void startTimer(void (NBMapOverlayViewController::*tick)());
    void invalidateTimer();
    void frameBuffered(const std::shared_ptr<BufferRun>& run, std::size_t frameIndex, const std::optional<plat::Error>& error);
    void answerGifRequest(std::vector<std::uint8_t> data, std::optional<plat::Error> error);
    void abandonGifRequest();
    void composeGif();
    void showNoLocationAlert();

    std::shared_ptr<NBUserLocation> m_userLocation;
    std::shared_ptr<NBLocation> m_secondaryLocation;
    std::weak_ptr<NBRefreshDelegate> m_refreshDelegate;
    std::shared_ptr<NBUserLocationsController> m_userLocationsController;
    std::shared_ptr<NBLocationBarViewController> m_locationBarViewController;
    SearchScreenFactory m_searchScreenFactory;
    double m_topBarHeight { LocationBarHeight };
    std::shared_ptr<NBRefreshableHelper> m_refreshableHelper;
    bool m_needsInitialSecondaryCurrentConditions { false };
    bool m_needsNewOverlayMetadata { false };
    /// While the stored category is set for a location, which is no user's change of it.
    bool m_applyingStoredCategory { false };
    std::shared_ptr<NBLocationService> m_locationService;
    std::shared_ptr<const NBCurrentConditions> m_primaryCurrentConditions;
    std::shared_ptr<const NBCurrentConditions> m_secondaryCurrentConditions;
    // The services of the last request, by role: answers are matched to the pin they are for by
    // the service that brought them, since the tapped point may share the location's key.
    std::shared_ptr<NBNetworkService> m_primaryConditionsService;
    std::shared_ptr<NBNetworkService> m_secondaryConditionsService;
    std::shared_ptr<const NBMapOverlayMetadata> m_overlayMetadata;
    std::shared_ptr<NBTileOverlay> m_tileOverlay;
    std::shared_ptr<NBTileOverlayRenderer> m_tileOverlayRenderer;
    std::shared_ptr<NBTileOverlayCache> m_tileOverlayCache;
    std::shared_ptr<NBOverlayTileStore> m_tileStore;
    std::vector<std::size_t> m_activeAnimationFrameIndices;
    std::set<std::size_t> m_availableAnimationFrames;
    bool m_isCurrentlyPlayingAnimation { false };
    std::int32_t m_currentAnimationFrame { -1 };
    std::uint64_t m_bufferGeneration { 0 };
    std::optional<unsigned> m_clampedFromZoomLevel;
    std::shared_ptr<plat::Timer> m_animationTimer;
    bool m_timerCapturesGif { false };
    bool m_gifCaptureAdvanced { false };
    std::vector<std::shared_ptr<const plat::Image>> m_imageFramesForGif;
    Completion m_gifGenerationCompletionHandler;

    std::weak_ptr<plat::MapView> m_mapView;
    std::weak_ptr<NBMapOptionsPulldownView> m_optionsPulldownView;
    std::weak_ptr<NBMapOverlayOptionsView> m_optionsView;
    std::weak_ptr<NBMapAttributionLabel> m_mapAttributionLabel;
    std::shared_ptr<plat::TapGestureRecognizer> m_dummyTapGestureRecognizer;
    std::shared_ptr<plat::TapGestureRecognizer> m_tapGestureRecognizer;
    std::shared_ptr<NBLocationAnnotation> m_primaryAnnotation;
    std::shared_ptr<NBLocationAnnotation> m_secondaryAnnotation;
    std::shared_ptr<NBSearchViewController> m_searchScreen;
    std::shared_ptr<plat::AlertView> m_alert;
    plat::ObserverToken m_categoryObservation;
    plat::ObserverToken m_opacityObservation;
    plat::ObserverToken m_frameObservation;
};
