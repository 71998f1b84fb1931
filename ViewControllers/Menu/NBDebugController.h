#pragma once

#include "Platform/UI/AlertView.h"
#include "ViewControllers/Menu/NBDebugEnabling.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

class NBAnimationViewController;
class NBCacheController;
class NBLocationService;
class NBRefreshController;
class NBServiceQueue;
class NBUserLocationsController;

/// The developers' actions: cycling the weather animation through every condition, deleting or
/// expiring the stored answers, showing the first-launch flow again, stepping a simulated GPS
/// position through the saved locations, saving a fixed set of sample locations, changing the
/// automatic refresh interval and fetching the saved locations afresh. The side menu's debug
/// section offers them only while `isEnabled`, which is never: the section stays hidden in the
/// app. The tablet seeds the sample locations as it loads.
///
/// The composition root makes it with the main screen's animation view (none where the app has
/// no scene) and a cache controller, then gives it the locations controller and the refresh
/// coordinator. Main thread only; the lookups' completions arrive there.
class NBDebugController final : public NBDebugEnabling
    , public plat::AlertViewDelegate
    , public std::enable_shared_from_this<NBDebugController> {
public:
    /// Weather-service location keys, saved in this order by `createSamplingOfLocations`.
    static constexpr std::array<std::string_view, 23> SampleLocationKeys = { "2114054", "337093", "328328", "335318", "331130", "339207",
        "101924", "418206", "347629", "55488", "189310", "342369", "2148708", "2129294", "2258520", "335315", "349727", "330124", "350144",
        "226396", "2139266", "1365479", "1310" };
    /// The automatic refresh intervals the alert accepts, in whole seconds: a zero period would
    /// make the timer spin, a negative one is meaningless.
    static constexpr std::int64_t MinimumAutoRefreshInterval = 30;
    static constexpr std::int64_t MaximumAutoRefreshInterval = 3600;

    static std::shared_ptr<NBDebugController> create(std::shared_ptr<NBAnimationViewController> animationViewController,
        std::shared_ptr<NBCacheController> cacheController);
    ~NBDebugController() override;

    const std::shared_ptr<NBAnimationViewController>& animationViewController() const { return m_animationViewController; }
    const std::shared_ptr<NBCacheController>& cacheController() const { return m_cacheController; }
    const std::shared_ptr<NBUserLocationsController>& userLocationsController() const { return m_userLocationsController; }
    void setUserLocationsController(std::shared_ptr<NBUserLocationsController> controller) { m_userLocationsController = std::move(controller); }
    const std::shared_ptr<NBRefreshController>& refreshController() const { return m_refreshController; }
    void setRefreshController(std::shared_ptr<NBRefreshController> controller) { m_refreshController = std::move(controller); }

    /// The lookup of the simulated GPS position in flight (or the last one).
    const std::shared_ptr<NBLocationService>& locationService() const { return m_locationService; }
    /// The sample-location lookups.
    const std::shared_ptr<NBServiceQueue>& serviceQueue() const { return m_serviceQueue; }
    /// The saved location the next simulated position is taken from.
    std::size_t mockGeolocationIndex() const { return m_mockGeolocationIndex; }
    /// The interval alert while it is the last one shown, and the refusal that may follow it.
    const std::shared_ptr<plat::AlertView>& autoRefreshAlert() const { return m_autoRefreshAlert; }

    /// Whole seconds within the accepted range; none for anything else (text, fractions, 0,
    /// negative or out-of-range numbers).
    static std::optional<std::int64_t> autoRefreshIntervalFromText(std::string_view text);

    // NBDebugEnabling
    bool isEnabled() const override { return false; }
    /// Switches the scene's cycle when the animation view is the animated scene; otherwise nothing.
    void toggleCycleThroughAnimationMode() override;
    void deleteCachedData() override;
    void invalidateCachedData() override;
    /// The next start shows the first-launch flow.
    void viewFirstLaunchOnNextLaunch() override;
    /// Looks up the next saved location (wrapping after the last; the previous lookup cancelled)
    /// and makes it the GPS location once found; a lookup without a result changes nothing.
    void changeCurrentGeoLocation() override;
    /// Looks up the sample keys through one new queue and saves every location found; unknown
    /// keys are skipped.
    void createSamplingOfLocations() override;
    /// Asks for the interval in seconds ("Auto Refresh", "Cancel" / "Ok").
    void changeAutoRefreshInterval() override;
    /// Fetches the saved locations again, in their saved order, bypassing the cache.
    void refreshLocations() override;

    // plat::AlertViewDelegate
    void clickedButtonAtIndex(plat::AlertView& alertView, long index) override;

private:
    NBDebugController(std::shared_ptr<NBAnimationViewController> animationViewController, std::shared_ptr<NBCacheController> cacheController);

    std::shared_ptr<NBAnimationViewController> m_animationViewController;
    std::shared_ptr<NBCacheController> m_cacheController;
    std::shared_ptr<NBUserLocationsController> m_userLocationsController;
    std::shared_ptr<NBRefreshController> m_refreshController;
    std::shared_ptr<NBLocationService> m_locationService;
    std::shared_ptr<NBServiceQueue> m_serviceQueue;
    std::shared_ptr<plat::AlertView> m_autoRefreshAlert;
    std::size_t m_mockGeolocationIndex { 0 };
};
