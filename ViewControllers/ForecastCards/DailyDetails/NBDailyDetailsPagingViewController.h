#pragma once

#include "AppShell/Presentation/NBGenericPagingViewController.h"
#include "ViewControllers/ForecastCards/NBDailyDetailsViewControllerLayoutModel.h"

#include <memory>
#include <optional>

class NBDailyDetailsDataSource;

/// The daily-details overlay: a full-screen pager with one daily-details page per location, opened
/// by the landing card's today button and by a day of the daily card at their location, with the
/// day and half they name. As the user pages, the next location's page shows the same calendar
/// day, half, indicator slot and scroll offset (the data source carries them). The pager lays the
/// overlay veil over the scene behind its pages: their white texts read over any sky, and the sun
/// or the moon behind the day strip reads as covered.
///
/// Everything else is the generic location pager's: it pages between all locations, answers the
/// location list while on top, hands its pages to the refresh coordinator, is locked by the refresh
/// policy while a refresh shows, pulls to refresh and is flicked up to dismiss. Made per opening by
/// the composition root; never reused. Its screen view is reported by the presenter's listener as
/// it is about to be shown, as every overlay's is; its pages report the days the user settles on.
/// Main thread only.
class NBDailyDetailsPagingViewController final : public NBGenericPagingViewController {
public:
    static constexpr const char* ClassName = "NBDailyDetailsPagingViewController";
    static constexpr const char* ScreenName = "Daily Details Overlay";

    /// The location first, then the data source receives the model and the strip; the strip's data
    /// source and delegate become the data source.
    static std::shared_ptr<NBDailyDetailsPagingViewController> create(std::shared_ptr<NBStripViewController> stripViewController,
        std::shared_ptr<NBDailyDetailsDataSource> dailyDetailsDataSource, std::shared_ptr<NBUserLocation> userLocation,
        std::optional<NBDailyDetailsViewControllerLayoutModel> initialLayoutModel);
    ~NBDailyDetailsPagingViewController() override;

    const std::shared_ptr<NBDailyDetailsDataSource>& dailyDetailsDataSource() const { return m_dailyDetailsDataSource; }

    void viewDidLoad() override;

private:
    NBDailyDetailsPagingViewController(std::shared_ptr<NBStripViewController> stripViewController,
        std::shared_ptr<NBDailyDetailsDataSource> dailyDetailsDataSource, std::shared_ptr<NBUserLocation> userLocation);

    std::shared_ptr<NBDailyDetailsDataSource> m_dailyDetailsDataSource;
};
