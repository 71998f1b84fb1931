/*
 * Drives a card whose round map carries the current conditions and a tile overlay.
 * dataRetrievalServices names what to load, and dataRetrievalDidCompleteWithServices passes the
 * outcome on: conditions to the bubble, metadata to addOverlay. The pop-in animation is steered by
 * flags shared between activation, arriving conditions, taps and delayed blocks: it is prepared
 * once until something re-arms it, and it needs conditions to run. Delayed blocks and callbacks
 * hold the card weakly, so one that outlives the card does nothing.
 */
#include "ViewControllers/ForecastCards/Map/NBMapViewController.h"

#include "AppShell/Launch/NBFactoryProtocols.h"
#include "Locations/NBUserLocation.h"
#include "Locations/Preferences/NBUserPreferences.h"
#include "NBKit/Model/NBCurrentConditions.h"
#include "NBKit/Model/NBLocation.h"
#include "NBKit/Services/NBCurrentConditionsService.h"
#include "NBKit/Tiles/NBMapOverlayMetadata.h"
#include "NBKit/Tiles/NBMapOverlayMetadataService.h"
#include "NBKit/Tiles/NBTileOverlayCache.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Resources.h"
#include "Platform/Map/MapView.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/NibRegistry.h"
#include "Platform/UI/TapGestureRecognizer.h"
#include "Platform/UI/Touch.h"
#include "UIToolkit/NBFont.h"
#include "UIToolkit/NBPresentationController.h"
#include "UIToolkit/NBSeparatorView.h"
#include "UIToolkit/NBTintedLabel.h"
#include "ViewControllers/ForecastCards/Map/NBMapBubbleView.h"
#include "ViewControllers/ForecastCards/NBCardNibParts.h"
#include "ViewControllers/ForecastCards/NBCardServices.h"
#include "ViewControllers/Map/NBOverlayTileStore.h"
#include "ViewControllers/Map/NBTileOverlay.h"
#include "ViewControllers/MapOverlay/NBMapOverlayViewController.h"

#include <atomic>

// The card's nib, as code: the title, the round map in the middle, the separator at the bottom;
// the tap recogniser covers the card.
void NBMapViewController::registerNib()
{
    // The view tree is built with or without an owner; only the outlets and setView need one. The
    // owner holds the outlets weakly, so they live only as long as something else, normally the
    // view tree, holds them.
    plat::NibRegistry::registerNib(ClassName, [](plat::Nib& nib) {
        auto owner = nib.owner<NBMapViewController>();
        auto view = plat::View::create({ 0, 0, NibWidth, NibHeight });
        auto title = nb_addCardTitleLabel(*view, NBCardTitleFrame);
        // (320 - 220) / 2 puts the bubble at x 50 to 270, and the two flexible side margins keep
        // it centred as the card widens. It spans y 52 to 272, between the title, which ends at
        // 38, and the separator at 299.
        auto bubble = NBMapBubbleView::create({ (NibWidth - BubbleSize) / 2, 52, BubbleSize, BubbleSize });
        bubble->setAutoresizingMask(plat::AutoresizingFlexibleLeftMargin | plat::AutoresizingFlexibleRightMargin);
        view->addSubview(bubble);
        nib.addObject(bubble);
        auto separator = nb_addStripSeparator(*view, { 15, NibHeight - 1, NibWidth - 30, 1 });
        nib.addTopLevelObject(view);
        if (!owner)
            return;
        owner->m_titleLabel = title;
        owner->m_mapBubbleView = bubble;
        owner->m_stripSeparatorView = separator;
        owner->setView(view);
    });
}

// The class declares the tile cache before the tile store, so the cache exists when the store is
// given it. Swapping those two members would hand the store an empty pointer.
NBMapViewController::NBMapViewController(CreationKey key)
    : NBStripViewCellViewController(key)
    , m_tileOverlayCache(NBTileOverlayCache::create())
    , m_tileStore(std::make_shared<NBOverlayTileStore>(m_tileOverlayCache))
{
    // A function-local static is initialised once, so the first card made registers the nib and
    // later ones skip it.
    static const bool registered = (registerNib(), true);
    (void)registered;
}

NBMapViewController::~NBMapViewController() = default;

void NBMapViewController::viewDidLoad()
{
    NBStripViewCellViewController::viewDidLoad();
    // shared_from_this needs a shared_ptr that already owns the card, so this wiring cannot move
    // into the constructor.
    std::weak_ptr weakSelf = std::static_pointer_cast<NBMapViewController>(shared_from_this());
    m_contentSizeObservation = plat::NotificationCenter::defaultCenter().addObserver(plat::Application::ContentSizeCategoryDidChangeNotification,
        [weakSelf](const plat::Notification&) {
            if (auto self = weakSelf.lock())
                self->updateFonts();
        });
    view()->setBackgroundColor(plat::Color::clear());
    m_hasAnimatedPopIn = false;
    updateFonts();
    if (auto title = titleLabel()) {
        title->setUseShadow(false);
        title->setText(plat::resources::localizedString("Map_Abbr6"));
    }
    m_tap = plat::TapGestureRecognizer::create();
    // Makes the card the judge of each touch through shouldReceiveTouch, so that touches on the
    // map's attribution are left out of the card's tap.
    m_tap->setDelegate(std::weak_ptr<plat::GestureRecognizerDelegate>(std::static_pointer_cast<NBMapViewController>(shared_from_this())));
    m_tap->addTarget(weakSelf, [](NBMapViewController& card, plat::GestureRecognizer&) { card.tapped(); });
    view()->addGestureRecognizer(m_tap);
    if (auto bubble = mapBubbleView()) {
        // A location set before the view was loaded found no bubble in setUserLocation, so it is
        // handed over here. The bubble gets a separate copy, or null while there is no location.
        const auto& location = userLocation() ? userLocation()->location() : std::nullopt;
        bubble->setLocation(location ? std::make_shared<const NBLocation>(*location) : nullptr);
    }
}

void NBMapViewController::updateFonts()
{
    if (auto title = titleLabel())
        title->setFont(NBFont::stripElementTitleFont());
}

std::shared_ptr<plat::View> NBMapViewController::reorderHandle() const
{
    return titleLabel();
}

// The base stores the location first, and the bubble is then fed from the stored one: the
// parameter has been moved from by that point, which is why the getter is called through this->.
void NBMapViewController::setUserLocation(std::shared_ptr<NBUserLocation> userLocation)
{
    NBStripViewCellViewController::setUserLocation(std::move(userLocation));
    if (auto bubble = mapBubbleView()) {
        const auto& location = this->userLocation() ? this->userLocation()->location() : std::nullopt;
        bubble->setLocation(location ? std::make_shared<const NBLocation>(*location) : nullptr);
    }
}

// Gives the none type without a location. Otherwise satellite is taken when the preferred category
// is 1 or when the radar lookup finds nothing for the place, and radar in the remaining cases. The
// result follows the preference at the time of the call, so it can differ from the type of the
// metadata already held.
std::int32_t NBMapViewController::overlayType() const
{
    const auto& location = userLocation() ? userLocation()->location() : std::nullopt;
    if (!location)
        return NBMapOverlayTypeNone;
    auto radar = NBMapOverlayMetadataService::radarOverlayTypeForLocation(*location);
    if (NBUserPreferences::sharedUserPreferences()->preferredMapOverlayCategory() == 1 || radar == NBMapOverlayTypeNone)
        return NBMapOverlayMetadataService::satelliteOverlayTypeForLocation(*location);
    return radar;
}

NBServiceList NBMapViewController::dataRetrievalServices()
{
    NBServiceList services;
    // Without a key the list is empty, so the overlay metadata is not asked for either, although
    // its type depends on the location alone.
    auto key = userLocation() ? userLocation()->key() : std::nullopt;
    if (!key)
        return services;
    services.push_back(NBCurrentConditionsService::serviceWithLocationKey(*key, false));
    auto type = overlayType();
    if (type != NBMapOverlayTypeNone)
        services.push_back(NBMapOverlayMetadataService::serviceWithOverlayType(type));
    return services;
}

void NBMapViewController::dataRetrievalDidCompleteWithServices(const NBServiceList& services, const std::optional<plat::Error>& error)
{
    if (error)
        return;
    // Keeps the card alive until this method returns, whatever the calls below let go of.
    auto keep = shared_from_this();
    // Each service by its own outcome: a failed one keeps what is shown, and so does the stored
    // pass with nothing stored (nothing is known yet); one that finished without a record empties
    // the conditions.
    auto conditions = nb_newestRecordOfServices<NBCurrentConditionsService, std::vector<NBCurrentConditions>>(services,
        [](const std::vector<NBCurrentConditions>& list) { return !list.empty(); });
    // A null record can mean a failed service or one that answered with an empty list; this flag
    // tells the two apart.
    bool conditionsAnswered = false;
    for (const auto& service : services) {
        if (std::dynamic_pointer_cast<NBCurrentConditionsService>(service) && service->status() == NBNetworkService::Finished && !service->error())
            conditionsAnswered = true;
    }
    if (conditions || conditionsAnswered)
        useCurrentConditions(conditions);
    useOverlayMetadata(nb_newestRecordOfServices<NBMapOverlayMetadataService, NBMapOverlayMetadata>(services));
}

void NBMapViewController::useCurrentConditions(std::shared_ptr<const std::vector<NBCurrentConditions>> conditions)
{
    auto bubble = mapBubbleView();
    if (conditions && !conditions->empty()) {
        // The aliasing constructor points at the last entry while sharing ownership of the whole
        // list, so nothing is copied and the entry stays valid for as long as the card holds it.
        m_currentConditions = std::shared_ptr<const NBCurrentConditions>(conditions, &conditions->back());
        if (bubble)
            bubble->configureViewForCurrentConditions(m_currentConditions.get());
        // Conditions that come after a pop-in found none still pop the pin and discs in.
        if (!m_poppedIn && !m_waitingToAnimatePopIn && !m_presenting)
            popIn();
        return;
    }
    m_currentConditions.reset();
    if (!bubble)
        return;
    std::weak_ptr weakSelf = std::static_pointer_cast<NBMapViewController>(shared_from_this());
    // Cleared before the animation starts, so that the card already counts as popped out while the
    // discs shrink.
    m_poppedIn = false;
    bubble->animatePopOutWithCompletion([weakSelf] {
        if (auto self = weakSelf.lock()) {
            // Re-arms the pop-in, since setupMapBubbleAnimationDelayed returns at once while this
            // flag is set. With no conditions held its block animates nothing, and the next ones
            // to arrive pop in through useCurrentConditions.
            self->m_hasAnimatedPopIn = false;
            self->setupMapBubbleAnimationDelayed(false);
        }
    });
}

void NBMapViewController::useOverlayMetadata(std::shared_ptr<const NBMapOverlayMetadata> metadata)
{
    if (!metadata)
        return;
    m_overlayMetadata = std::move(metadata);
    addOverlay();
}

// The newest frame only: the card never animates.
void NBMapViewController::addOverlay()
{
    auto bubble = mapBubbleView();
    auto templateURL = m_overlayMetadata ? m_overlayMetadata->templateURL() : std::nullopt;
    if (!bubble || !templateURL)
        return;
    // The store is told the product before the bubble receives an overlay that has the store as
    // its delegate, so tile requests do not meet the previous type.
    m_tileStore->setOverlayType(m_overlayMetadata->type());
    auto overlay = NBTileOverlay::create(*templateURL);
    const auto& frames = m_overlayMetadata->frameTimeStrings();
    // The last frame string is taken as the newest; an empty list leaves the overlay without a
    // frame time.
    overlay->setFrameTimeString(frames.empty() ? std::nullopt : std::optional(frames.back()));
    overlay->setDelegate(m_tileStore);
    bubble->setTileOverlay(overlay);
}

void NBMapViewController::popIn()
{
    // Set as the animation starts, not when it ends, so callers that test the flag do not start a
    // second one meanwhile.
    m_poppedIn = true;
    if (auto bubble = mapBubbleView())
        bubble->animatePopInWithCompletion();
}

// Prepares the bubble and schedules the pop-in, at most once until m_hasAnimatedPopIn is cleared
// by placement in the strip, by the end of a pop-out for missing conditions or by the overlay
// screen's completion. Without a bubble no flag changes, so a later call can still do the work.
void NBMapViewController::setupMapBubbleAnimationDelayed(bool delayed)
{
    if (m_hasAnimatedPopIn)
        return;
    auto bubble = mapBubbleView();
    if (!bubble)
        return;
    bubble->prepareForPopInAnimation();
    m_poppedIn = false;
    m_hasAnimatedPopIn = true;
    // While this is set, useCurrentConditions only stores and configures what arrives and leaves
    // the animation to the block below. Conditions that arrive 0.4 s into the 1 s wait thus pop in
    // at 1 s; those that arrive at 3 s pop in at once.
    m_waitingToAnimatePopIn = true;
    std::weak_ptr weakSelf = std::static_pointer_cast<NBMapViewController>(shared_from_this());
    plat::DispatchQueue::main()->after(delayed ? PopInDelay : 0, [weakSelf] {
        auto self = weakSelf.lock();
        if (!self)
            return;
        self->m_waitingToAnimatePopIn = false;
        if (self->m_currentConditions && !self->m_poppedIn)
            self->popIn();
    });
}

void NBMapViewController::stripViewCellWillBePlacedInStrip()
{
    NBStripViewCellViewController::stripViewCellWillBePlacedInStrip();
    // Lets the next activation play the pop-in again; activating the card again without a new
    // placement does not replay it.
    m_hasAnimatedPopIn = false;
}

void NBMapViewController::stripViewCellWillActivate()
{
    NBStripViewCellViewController::stripViewCellWillActivate();
    setupMapBubbleAnimationDelayed(true);
    // Read again at each activation, so an opacity changed elsewhere shows when the card comes
    // back.
    if (auto bubble = mapBubbleView())
        bubble->setOverlayOpacity(NBUserPreferences::sharedUserPreferences()->mapOverlayOpacity());
    // The product chosen since the last fetch (on the overlay screen, say) is not the one shown.
    if (m_overlayMetadata && m_overlayMetadata->type() != overlayType())
        refreshImmediately();
}

void NBMapViewController::tapped()
{
    // One presentation per tap until it is on screen: a second tap in the short wait does nothing.
    if (m_presenting)
        return;
    auto factory = m_mapOverlayFactory.lock();
    std::shared_ptr<NBPresentableViewController> overlay = factory ? factory->mapOverlayViewControllerWithUserLocation(userLocation()) : nullptr;
    // Both the screen and the presenter are checked before any state changes, so a tap that cannot
    // open anything leaves the discs in place and the card ready for the next tap.
    auto presenter = presentationController();
    if (!overlay || !presenter)
        return;
    m_presenting = true;
    m_poppedIn = false;
    if (auto bubble = mapBubbleView())
        bubble->animatePopOutWithCompletion();
    std::weak_ptr weakSelf = std::static_pointer_cast<NBMapViewController>(shared_from_this());
    // The block owns the overlay screen and the presenter, which keeps both alive through the 0.05
    // s wait. The card is held weakly, and if it is gone nothing is presented.
    plat::DispatchQueue::main()->after(PresentationDelay, [weakSelf, overlay, presenter] {
        auto self = weakSelf.lock();
        if (!self)
            return;
        presenter->overlayViewController(overlay, OverlayPresentationType, OverlayPresentationOptions, [weakSelf] {
            if (auto self = weakSelf.lock()) {
                // Cleared before the pop-in is set up again; while it is set, taps are ignored and
                // arriving conditions do not start a pop-in themselves.
                self->m_presenting = false;
                self->m_hasAnimatedPopIn = false;
                self->setupMapBubbleAnimationDelayed(false);
            }
        });
    });
}

// The touch is converted to the attribution label's own coordinates before the hit test. Without a
// bubble or a label every touch counts for the card.
bool NBMapViewController::shouldReceiveTouch(plat::GestureRecognizer&, const plat::Touch& touch)
{
    auto bubble = mapBubbleView();
    auto label = bubble ? bubble->mapAttributionView() : nullptr;
    return !(label && label->pointInside(touch.locationInView(label.get())));
}

// This and the two methods below only forward to the tile store and touch no other card state,
// which matters because they may be called off the main thread.
std::string NBMapViewController::cacheKeyForTileOverlayPath(const plat::TileOverlayPath& path, const std::string& frameTimeString)
{
    return m_tileStore->cacheKeyForTileOverlayPath(path, frameTimeString);
}

std::shared_ptr<const std::vector<std::uint8_t>> NBMapViewController::cachedTileForTileOverlayPath(const plat::TileOverlayPath& path,
    const std::string& frameTimeString)
{
    return m_tileStore->cachedTileForTileOverlayPath(path, frameTimeString);
}

void NBMapViewController::cacheTile(const std::vector<std::uint8_t>& tile, const std::string& cacheKey)
{
    m_tileStore->cacheTile(tile, cacheKey);
}
