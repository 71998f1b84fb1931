#pragma once

#include "NBKit/Model/NBHourlyForecast.h"
#include "Platform/UI/TableView.h"
#include "Platform/UI/ViewController.h"
#include "ViewControllers/Tablet/NBTabletRefreshAnswer.h"
#include "ViewControllers/Tablet/NBTabletShownLocation.h"

#include <memory>
#include <optional>
#include <vector>

class NBHourlyForecastService;
class NBLocationLookupViewController;
class NBUserLocation;
class NBUserLocationsController;

/// The tablet's hourly graph: the next 72 hours of the location the tablet shows (the active one,
/// followed as it changes, as the daily graph does: the favourite's hours under another city's
/// name would be a wrong reading), one row an hour from top to bottom, each a thin white line that
/// ends short of the hour's temperature, so the warmest hours reach furthest to the right.
/// Temperatures are in the user's unit, in rounded whole degrees.
///
/// The graph's horizontal room is taken from the view's height (its vertical middle less 30
/// points), so on a landscape screen the lines use less than the width. Every instance fetches
/// anew. It is a refreshable of the location it shows: asked by the refresh coordinator (new
/// units, the timer) it fetches again and draws the hours in the units of the moment, the new ones
/// or, without an answer, those it holds. Main thread only.
class NBHourlyForecastGraphViewController : public plat::ViewController
    , public plat::TableViewDataSource
    , public plat::TableViewDelegate
    , public NBRefreshable {
public:
    static constexpr const char* StoryboardIdentifier = "NBHourlyForecastGraphViewController";
    static constexpr int ForecastHours = 72;
    /// The warmest hour's label stands this far in from the trailing edge.
    static constexpr float LabelMargin = 15;
    static constexpr double RowHeight = 30;

    static std::shared_ptr<NBHourlyForecastGraphViewController> create();

    const std::shared_ptr<NBUserLocationsController>& userLocationsController() const { return m_userLocationsController; }
    void setUserLocationsController(std::shared_ptr<NBUserLocationsController> controller) { m_userLocationsController = std::move(controller); }
    /// The message that stands over the graph while there is no location, as on the now screen;
    /// set before the view loads.
    const std::shared_ptr<NBLocationLookupViewController>& locationLookupViewController() const { return m_locationLookupViewController; }
    void setLocationLookupViewController(std::shared_ptr<NBLocationLookupViewController> lookup) { m_locationLookupViewController = std::move(lookup); }

    const std::shared_ptr<plat::TableView>& hourlyTableView() const { return m_hourlyTableView; }
    const std::vector<NBHourlyForecast>& hourlyForecasts() const { return m_hourlyForecasts; }
    float maxTemperature() const { return m_maxTemperature; }
    float minTemperature() const { return m_minTemperature; }
    float spread() const { return m_spread; }
    float offsetSpread() const { return m_offsetSpread; }
    /// The fetch of the shown hours, while it runs and after.
    const std::shared_ptr<NBHourlyForecastService>& hourlyService() const { return m_hourlyService; }

    void loadView() override;
    void viewDidLoad() override;

    /// Fetches 72 hours for the location and shows them; a failed fetch keeps what is shown.
    void loadDataForUserLocation(const std::shared_ptr<NBUserLocation>& userLocation);
    /// Shows these hours (what an answer brings): the scale anew, the table reloaded.
    void showHourlyForecasts(std::vector<NBHourlyForecast> hours);
    /// The extremes and spread of the shown hours' whole temperatures.
    void findMinAndMax();

    /// An hour's temperature in the user's unit in whole degrees, rounded as every screen rounds
    /// them (`NBFormatterFactory::wholeDegrees`: 71.6 is 72, 71.2 is 71); none when the service
    /// gave none.
    static std::optional<int> wholeTemperature(const NBHourlyForecast& hour);
    /// How far the label of an hour at `temperature` stands in from the trailing edge: the
    /// warmest at 15 points, the coldest at 15 + `offsetSpread`. With a spread of 0 (every hour
    /// alike) every label stands at 15.
    static float labelOffset(int temperature, float maxTemperature, float spread, float offsetSpread);

    // NBRefreshable: the shown location's.
    /// Fetches the shown location's hours again; one answer to the coordinator when it ends.
    void refreshImmediately() override;
    std::shared_ptr<NBRefreshDelegate> refreshDelegate() const override { return m_refreshAnswer.delegate(); }
    void setRefreshDelegate(const std::weak_ptr<NBRefreshDelegate>& delegate) override { m_refreshAnswer.setDelegate(delegate); }
    bool hasRefreshKey() const override { return true; }
    std::optional<std::string> refreshKey() const override;

    // plat::TableViewDataSource
    std::size_t numberOfRowsInSection(plat::TableView&, std::size_t section) override;
    std::shared_ptr<plat::TableViewCell> cellForRowAtIndexPath(plat::TableView&, const plat::IndexPath&) override;

private:
    struct CreationKey { };

public:
    explicit NBHourlyForecastGraphViewController(CreationKey) { }

private:
    /// Shows the location the tablet shows now: its own fetch, no other place's values meanwhile.
    void showUserLocation(const std::shared_ptr<NBUserLocation>& userLocation);

    std::shared_ptr<NBUserLocationsController> m_userLocationsController;
    std::shared_ptr<NBLocationLookupViewController> m_locationLookupViewController;
    NBTabletShownLocation m_shownLocation;
    /// The location whose hours are shown (or asked for).
    std::shared_ptr<NBUserLocation> m_userLocation;
    NBTabletRefreshAnswer m_refreshAnswer;
    std::shared_ptr<plat::TableView> m_hourlyTableView;
    std::shared_ptr<NBHourlyForecastService> m_hourlyService;
    std::vector<NBHourlyForecast> m_hourlyForecasts;
    float m_maxTemperature { 0 };
    float m_minTemperature { 0 };
    float m_spread { 0 };
    float m_offsetSpread { 0 };
};
