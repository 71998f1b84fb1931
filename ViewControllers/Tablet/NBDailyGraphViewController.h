#pragma once

#include "NBKit/Model/NBDailyForecast.h"
#include "Platform/UI/CollectionViewFlowLayout.h"
#include "Platform/UI/IndexPath.h"
#include "Platform/UI/ViewController.h"
#include "ViewControllers/Tablet/NBTabletRefreshAnswer.h"
#include "ViewControllers/Tablet/NBTabletShownLocation.h"

#include <memory>
#include <optional>
#include <vector>

class NBDailyForecastService;
class NBHalfDayDetailsView;
class NBLocationLookupViewController;
class NBUserLocation;
class NBUserLocationsController;

namespace plat {
class CollectionView;
}

/// The tablet's daily graph: 25 days of the active location, followed as it changes, as rows,
/// each with its temperature range and feels-like range as bars on one scale shared by all days.
/// Tapping a day opens it into a row with a day and a night panel and shrinks the others to thin
/// lines; tapping it again closes it. Taps are refused while a change animates. Temperatures are
/// in the user's unit, in rounded whole degrees; a missing value takes no part in the scale and
/// draws no bar.
///
/// Every instance fetches anew. It is a refreshable of the location it shows: asked by the refresh
/// coordinator (new units, the timer) it fetches again and draws the days in the units of the
/// moment, the new ones or, without an answer, those it holds. Main thread only.
class NBDailyGraphViewController : public plat::ViewController
    , public plat::CollectionViewDataSource
    , public plat::CollectionViewDelegateFlowLayout
    , public NBRefreshable {
public:
    static constexpr const char* StoryboardIdentifier = "NBDailyGraphViewController";
    static constexpr int ForecastDays = 25;
    static constexpr double RowHeight = 150;
    static constexpr double CollapsedRowHeight = 15;
    static constexpr double MinimumOpenRowHeight = 220;

    /// The lowest and highest whole values over all days, of both ranges.
    struct Extremes {
        int min { 0 };
        int max { 0 };
        bool operator==(const Extremes&) const = default;
    };

    static std::shared_ptr<NBDailyGraphViewController> create();

    const std::shared_ptr<NBUserLocationsController>& userLocationsController() const { return m_userLocationsController; }
    void setUserLocationsController(std::shared_ptr<NBUserLocationsController> controller) { m_userLocationsController = std::move(controller); }
    /// The message that stands over the graph while there is no location, as on the now screen;
    /// set before the view loads.
    const std::shared_ptr<NBLocationLookupViewController>& locationLookupViewController() const { return m_locationLookupViewController; }
    void setLocationLookupViewController(std::shared_ptr<NBLocationLookupViewController> lookup) { m_locationLookupViewController = std::move(lookup); }

    const std::vector<NBDailyForecast>& dailyForecasts() const { return m_dailyForecasts; }
    const std::shared_ptr<plat::CollectionView>& dailyCollectionView() const { return m_dailyCollectionView; }
    int maxTemperature() const { return m_maxTemperature; }
    int minTemperature() const { return m_minTemperature; }
    int spread() const { return m_spread; }
    const std::optional<plat::IndexPath>& selection() const { return m_selection; }
    bool isAnimating() const { return m_animating; }
    /// The measuring panel, once a size needed it.
    const std::shared_ptr<NBHalfDayDetailsView>& halfDay() const { return m_halfDay; }
    const std::shared_ptr<NBDailyForecastService>& dailyService() const { return m_dailyService; }

    void loadView() override;
    void viewDidLoad() override;
    void didRotateFromInterfaceOrientation(int orientation) override;

    /// Fetches 25 days for the location and shows them; a failed fetch keeps what is shown.
    void loadDataForUserLocation(const std::shared_ptr<NBUserLocation>& userLocation);
    /// Shows these days (what an answer brings): no day open, the scale anew, the rows reloaded.
    void showDailyForecasts(std::vector<NBDailyForecast> days);
    void findMinAndMax();
    /// Over every present minimum and maximum of both ranges; (0, 0) when there is none.
    static Extremes extremes(const std::vector<NBDailyForecast>& days);

    // NBRefreshable: the shown location's.
    /// Fetches the shown location's days again; one answer to the coordinator when it ends.
    void refreshImmediately() override;
    std::shared_ptr<NBRefreshDelegate> refreshDelegate() const override { return m_refreshAnswer.delegate(); }
    void setRefreshDelegate(const std::weak_ptr<NBRefreshDelegate>& delegate) override { m_refreshAnswer.setDelegate(delegate); }
    bool hasRefreshKey() const override { return true; }
    std::optional<std::string> refreshKey() const override;

    // plat::CollectionViewDataSource
    std::size_t numberOfItemsInSection(plat::CollectionView&, std::size_t section) override;
    std::shared_ptr<plat::CollectionViewCell> cellForItemAtIndexPath(plat::CollectionView&, const plat::IndexPath&) override;
    // plat::CollectionViewDelegateFlowLayout
    std::optional<plat::Size> sizeForItemAtIndexPath(plat::CollectionView&, plat::CollectionViewLayout&, const plat::IndexPath&) override;
    bool shouldSelectItemAtIndexPath(plat::CollectionView&, const plat::IndexPath&) override;

    /// The size of an item as the selection stands.
    plat::Size sizeForItem(const plat::IndexPath& path);

private:
    struct CreationKey { };

public:
    explicit NBDailyGraphViewController(CreationKey) { }

private:
    /// Shows the location the tablet shows now: its own fetch, no other place's values meanwhile.
    void showUserLocation(const std::shared_ptr<NBUserLocation>& userLocation);

    std::shared_ptr<NBUserLocationsController> m_userLocationsController;
    std::shared_ptr<NBLocationLookupViewController> m_locationLookupViewController;
    NBTabletShownLocation m_shownLocation;
    /// The location whose days are shown (or asked for).
    std::shared_ptr<NBUserLocation> m_userLocation;
    NBTabletRefreshAnswer m_refreshAnswer;
    std::shared_ptr<plat::CollectionView> m_dailyCollectionView;
    std::shared_ptr<NBDailyForecastService> m_dailyService;
    std::vector<NBDailyForecast> m_dailyForecasts;
    int m_maxTemperature { 0 };
    int m_minTemperature { 0 };
    int m_spread { 0 };
    std::optional<plat::IndexPath> m_selection;
    bool m_animating { false };
    std::shared_ptr<NBHalfDayDetailsView> m_halfDay;
};
