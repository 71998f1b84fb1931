#pragma once

#include "AppShell/Strips/NBStripViewCellViewController.h"
#include "NBKit/Model/NBDailyForecast.h"
#include "Platform/Foundation/Calendar.h"
#include "ViewControllers/ForecastCards/DailyDetails/NBDailyDetailsDataView.h"
#include "ViewControllers/ForecastCards/NBDailyDetailsViewControllerLayoutModel.h"
#include "ViewControllers/ForecastCards/SelectionIndicator/NBSelectionIndicatorFlowLayout.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

class NBDailyDetailsAnalytics;
class NBGradientView;
class NBScrollDisabler;
class NBSeparatorView;
namespace plat {
class ImageView;
class ScrollView;
}

/// One page of the daily-details pager: the day-by-day details of one location. A day strip on a
/// selection-indicator layout lists the first 25 forecast days (weekday and date) in groups of
/// five slots; below it a vertically scrolling area shows the selected day's day or night half
/// (`NBDailyDetailsDataView`), whose buttons switch halves.
///
/// The pager carries the page's choice between locations as a layout model: the day (month and
/// day of month, in the forecast's zone), the half, the indicator's slot and the details' scroll
/// offset. `currentLayoutModel` reads it (none without forecast days); `applyLayoutModel` takes one
/// over, a date the forecast lacks leaving the page on its first day.
///
/// Days arrive from the location's 25-day forecast. Whenever days arrive (a refresh, the next
/// fetch, the stored answer) the date shown stays selected, one item further left after midnight
/// dropped the first day. A daily service that failed, or brought no answer at all, leaves the
/// page as it is; an answer without days empties it. Binding the page to another location drops
/// the days of the previous one.
///
/// In a right-to-left language the strip lists the days in reverse; the page selects, and reads
/// back, the date of the item shown. A screen view is reported when the user settles the strip
/// on a day other than the last one reported (never for what the page scrolls itself).
/// Main thread only.
class NBDailyDetailsViewController : public NBStripViewCellViewController
    , public NBSelectionIndicatorFlowLayoutDelegate
    , public plat::CollectionViewDataSource
    , public NBDailyDetailsDataViewDelegate {
public:
    static constexpr const char* ClassName = "NBDailyDetailsViewController";
    static constexpr const char* ScreenName = "Daily Details Overlay Day";
    static constexpr int DailyForecastDuration = 25;
    static constexpr std::size_t MaximumNumberOfDays = 25;
    /// Days per group: the slots the strip shows.
    static constexpr std::int64_t SlotsPerGroup = 5;
    static constexpr plat::Size DayItemSize { 52, 52 };
    static constexpr double DayItemSpacing = 12;
    static constexpr double StripTop = 70;
    static constexpr double DetailsTop = StripTop + 60;

    using LayoutModel = NBDailyDetailsViewControllerLayoutModel;

    /// A page for the location, with the refresh coordinator as its refresh delegate.
    static std::shared_ptr<NBDailyDetailsViewController> create(std::shared_ptr<NBUserLocation> userLocation,
        std::weak_ptr<NBRefreshDelegate> refreshDelegate);
    explicit NBDailyDetailsViewController(CreationKey key);
    ~NBDailyDetailsViewController() override;

    const char* className() const override { return ClassName; }

    /// None sends nothing.
    void setAnalytics(std::shared_ptr<NBDailyDetailsAnalytics> analytics) { m_analytics = std::move(analytics); }
    const std::shared_ptr<NBDailyDetailsAnalytics>& analytics() const { return m_analytics; }

    /// At most 25 days; none while the page has no answer or an answer without days.
    const std::optional<std::vector<NBDailyForecast>>& forecasts() const { return m_forecasts; }
    /// The selected item of the day strip (in a right-to-left language, counted from the strip's
    /// left end as shown, so the last forecast day is item 0).
    std::size_t selectedDayIndex() const { return m_selectedDayIndex; }
    int selectedHalfDayForecastType() const { return m_selectedHalfDayForecastType; }
    const std::optional<plat::DateComponents>& initialSelectedDate() const { return m_initialSelectedDate; }

    // Layout model.
    /// None leaves the page on its first day, the day half, the indicator in the first slot and
    /// the details at their top.
    void applyLayoutModel(const std::optional<LayoutModel>& model);
    std::optional<LayoutModel> currentLayoutModel() const;

    // Days.
    /// The forecast's own position (not the strip's) of the first day with these month and day,
    /// in the first forecast's zone; none without forecasts, without components or when no day
    /// matches.
    std::optional<std::size_t> dayIndexForDateComponents(const std::optional<plat::DateComponents>& components) const;
    /// Month and day of the forecast shown by the selected item; none when it shows none.
    std::optional<plat::DateComponents> currentlySelectedDateComponents() const;
    /// The forecast shown by the strip's item; none past the end.
    const NBDailyForecast* forecastForItem(std::size_t item) const;

    /// Reloads the strip, selects `initialSelectedDate` (the first day when absent) and scrolls
    /// the strip so that its item stands under the indicator; the indicator's slot, when still
    /// the layout's middle default, becomes the day's place in its group of five.
    void configureInitialViewContent();
    /// The data view shows the selected day's half and takes the height it needs.
    void configureViewsForData();
    void updateScrollingIndicators();

    // Views (made when the view loads).
    const std::shared_ptr<plat::CollectionView>& daySelectorCollectionView() const { return m_daySelectorCollectionView; }
    const std::shared_ptr<NBSelectionIndicatorFlowLayout>& daySelectorLayout() const { return m_daySelectorLayout; }
    const std::shared_ptr<plat::ImageView>& leftScrollingIndicator() const { return m_leftScrollingIndicator; }
    const std::shared_ptr<plat::ImageView>& rightScrollingIndicator() const { return m_rightScrollingIndicator; }
    const std::shared_ptr<NBSeparatorView>& stripSeparatorView() const { return m_stripSeparatorView; }
    const std::shared_ptr<plat::ScrollView>& detailsDataContainerView() const { return m_detailsDataContainerView; }
    const std::shared_ptr<NBGradientView>& gradientView() const { return m_gradientView; }
    const std::shared_ptr<NBDailyDetailsDataView>& detailsDataView() const { return m_detailsDataView; }
    const std::shared_ptr<NBScrollDisabler>& scrollDisabler() const { return m_scrollDisabler; }

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

    // NBHasUserLocation
    /// Another location drops the days shown; the selected date stays wanted.
    void setUserLocation(std::shared_ptr<NBUserLocation> userLocation) override;
    // NBRefreshable
    void refreshImmediately() override;
    // Card
    NBServiceList dataRetrievalServices() override;
    void dataRetrievalDidCompleteWithServices(const NBServiceList& services, const std::optional<plat::Error>& error) override;

    // Day strip
    std::size_t numberOfItemsInSection(plat::CollectionView&, std::size_t section) override;
    std::shared_ptr<plat::CollectionViewCell> cellForItemAtIndexPath(plat::CollectionView&, const plat::IndexPath&) override;
    bool shouldSelectItemAtIndexPath(plat::CollectionView&, const plat::IndexPath&) override;
    void didSelectItemAtIndexPath(plat::CollectionView&, const plat::IndexPath&) override;
    void didScrollSelectionToItemAtIndexPath(plat::CollectionView&, NBSelectionIndicatorFlowLayout&, const std::optional<plat::IndexPath>&) override;

    // Scrolling, of the strip and of the details area.
    void scrollViewDidScroll(plat::ScrollView&) override;
    void scrollViewWillBeginDragging(plat::ScrollView&) override;
    void scrollViewDidEndDragging(plat::ScrollView&, bool willDecelerate) override;
    void scrollViewDidEndDecelerating(plat::ScrollView&) override;
    void scrollViewDidEndScrollingAnimation(plat::ScrollView&) override;

    // Data view
    void dailyDetailsDataView(NBDailyDetailsDataView&, int halfDayForecastType) override;

private:
    static bool isRightToLeft();
    std::size_t itemForForecastIndex(std::size_t index) const;
    std::weak_ptr<NBDailyDetailsViewController> weakSelf();
    /// The user settled the strip: report the day unless it is the one last reported.
    void reportScreenViewIfNewDay();

    std::shared_ptr<NBDailyDetailsAnalytics> m_analytics;
    std::optional<std::vector<NBDailyForecast>> m_forecasts;
    std::size_t m_selectedDayIndex { 0 };
    int m_selectedHalfDayForecastType { LayoutModel::Day };
    std::optional<plat::DateComponents> m_initialSelectedDate;
    std::optional<plat::DateComponents> m_reportedDay;
    double m_configuredStripWidth { 0 };

    std::shared_ptr<plat::CollectionView> m_daySelectorCollectionView;
    std::shared_ptr<NBSelectionIndicatorFlowLayout> m_daySelectorLayout;
    std::shared_ptr<plat::ImageView> m_leftScrollingIndicator;
    std::shared_ptr<plat::ImageView> m_rightScrollingIndicator;
    std::shared_ptr<NBSeparatorView> m_stripSeparatorView;
    std::shared_ptr<plat::ScrollView> m_detailsDataContainerView;
    std::shared_ptr<NBGradientView> m_gradientView;
    std::shared_ptr<NBDailyDetailsDataView> m_detailsDataView;
    std::shared_ptr<NBScrollDisabler> m_scrollDisabler;
};
