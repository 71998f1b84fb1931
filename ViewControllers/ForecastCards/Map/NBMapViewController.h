#pragma once

#include "AppShell/Strips/NBStripViewCellViewController.h"
#include "Platform/Foundation/ObserverToken.h"
#include "Platform/UI/GestureRecognizer.h"
#include "ViewControllers/Map/NBTileOverlayDelegate.h"

#include <cstdint>
#include <memory>
#include <vector>

class NBCurrentConditions;
class NBMapBubbleView;
class NBMapOverlayMetadata;
class NBMapOverlayViewControllerFactory;
class NBSeparatorView;
class NBTileOverlayCache;
class NBTintedLabel;
namespace plat {
class TapGestureRecognizer;
}

class NBOverlayTileStore;

/// The map card of a location page: the round map of the place (`NBMapBubbleView`) with the
/// newest frame of its radar (or, without radar or by the user's choice, satellite) product, the
/// current temperature and weather icon on the rim. The pin and the discs pop in a second after
/// the card becomes the active one, or as soon as conditions arrive when they come later. A tap
/// anywhere but on the map's legal text pops them out and opens the radar overlay screen; its
/// dismissal pops them back in.
///
/// Data: the location's current conditions and the product's metadata, each judged by its own
/// outcome: a failed fetch keeps what is shown. Tiles are stored in the card's own tile cache.
/// Main thread only, except the tile-store calls (any thread).
class NBMapViewController final : public NBStripViewCellViewController
    , public NBTileOverlayDelegate
    , public plat::GestureRecognizerDelegate {
public:
    static constexpr const char* ClassName = "NBMapViewController";
    static constexpr double NibWidth = 320;
    static constexpr double NibHeight = 300;
    static constexpr double BubbleSize = 220;
    static constexpr double PopInDelay = 1.0;
    static constexpr double PresentationDelay = 0.05;
    static constexpr int OverlayPresentationType = 3;
    /// Stop the animations, hide the ad bar, white location bar, no top fade.
    static constexpr unsigned OverlayPresentationOptions = 840;

    explicit NBMapViewController(CreationKey key);
    ~NBMapViewController() override;
    const char* className() const override { return ClassName; }

    std::shared_ptr<NBMapOverlayViewControllerFactory> mapOverlayViewControllerFactory() const { return m_mapOverlayFactory.lock(); }
    void setMapOverlayViewControllerFactory(std::weak_ptr<NBMapOverlayViewControllerFactory> factory) { m_mapOverlayFactory = std::move(factory); }

    bool hasAnimatedPopIn() const { return m_hasAnimatedPopIn; }
    bool isWaitingToAnimatePopIn() const { return m_waitingToAnimatePopIn; }
    /// Whether the pin and the discs are shown at full size (or springing there).
    bool isPoppedIn() const { return m_poppedIn; }
    const std::shared_ptr<const NBCurrentConditions>& currentConditions() const { return m_currentConditions; }
    const std::shared_ptr<const NBMapOverlayMetadata>& overlayMetadata() const { return m_overlayMetadata; }
    const std::shared_ptr<NBTileOverlayCache>& tileOverlayCache() const { return m_tileOverlayCache; }

    // Outlets.
    std::shared_ptr<NBTintedLabel> titleLabel() const { return m_titleLabel.lock(); }
    std::shared_ptr<NBMapBubbleView> mapBubbleView() const { return m_mapBubbleView.lock(); }
    std::shared_ptr<NBSeparatorView> stripSeparatorView() const { return m_stripSeparatorView.lock(); }
    const std::shared_ptr<plat::TapGestureRecognizer>& tapGestureRecognizer() const { return m_tap; }

    /// The product shown: satellite where no radar covers the place or the user prefers it.
    std::int32_t overlayType() const;
    void useCurrentConditions(std::shared_ptr<const std::vector<NBCurrentConditions>> conditions);
    void useOverlayMetadata(std::shared_ptr<const NBMapOverlayMetadata> metadata);
    void addOverlay();
    void setupMapBubbleAnimationDelayed(bool delayed);
    void tapped();
    void updateFonts();

    // Card
    void viewDidLoad() override;
    NBServiceList dataRetrievalServices() override;
    void dataRetrievalDidCompleteWithServices(const NBServiceList& services, const std::optional<plat::Error>& error) override;
    void stripViewCellWillBePlacedInStrip() override;
    void stripViewCellWillActivate() override;
    std::shared_ptr<plat::View> reorderHandle() const override;
    void setUserLocation(std::shared_ptr<NBUserLocation> userLocation) override;

    // NBTileOverlayDelegate (any thread)
    std::string cacheKeyForTileOverlayPath(const plat::TileOverlayPath& path, const std::string& frameTimeString) override;
    std::shared_ptr<const std::vector<std::uint8_t>> cachedTileForTileOverlayPath(const plat::TileOverlayPath& path,
        const std::string& frameTimeString) override;
    void cacheTile(const std::vector<std::uint8_t>& tile, const std::string& cacheKey) override;

    // plat::GestureRecognizerDelegate
    bool shouldReceiveTouch(plat::GestureRecognizer&, const plat::Touch& touch) override;

private:
    static void registerNib();
    void popIn();

    std::weak_ptr<NBMapOverlayViewControllerFactory> m_mapOverlayFactory;
    bool m_hasAnimatedPopIn { false };
    bool m_waitingToAnimatePopIn { false };
    bool m_poppedIn { true };
    bool m_presenting { false };
    std::shared_ptr<const NBCurrentConditions> m_currentConditions;
    std::shared_ptr<const NBMapOverlayMetadata> m_overlayMetadata;
    std::shared_ptr<NBTileOverlayCache> m_tileOverlayCache;
    std::shared_ptr<NBOverlayTileStore> m_tileStore;
    plat::ObserverToken m_contentSizeObservation;

    std::weak_ptr<NBTintedLabel> m_titleLabel;
    std::weak_ptr<NBMapBubbleView> m_mapBubbleView;
    std::weak_ptr<NBSeparatorView> m_stripSeparatorView;
    std::shared_ptr<plat::TapGestureRecognizer> m_tap;
};
