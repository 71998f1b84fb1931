#pragma once

#include "AppShell/Strips/NBStripViewCellViewController.h"
#include "NBKit/Model/NBForecastSummary.h"
#include "Platform/Foundation/ObserverToken.h"
#include "Platform/UI/CollectionViewFlowLayout.h"
#include "ViewControllers/ForecastCards/Daily/NBNumberOfDaysSelectorCell.h"
#include "ViewControllers/ForecastCards/NBDailyForecastViewControllerLayoutModel.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class NBDailyDetailsPagingViewControllerFactory;
class NBDailyDetailsViewControllerLayoutModel;
class NBDailyForecastCollectionViewLayout;
class NBLayoutModelsDataSource;
class NBDailyForecastAnalytics;
class NBPresentableViewController;
class NBSeparatorView;
class NBTintedLabel;

/// The daily card of a location page: a toggle row that opens and closes the day-count picker,
/// the picker (1 to 25 days) and one row per forecast day. A tap on a day row opens the daily
/// details at that day, on its night half in the evening of that day and in the small hours of
/// the next, else on its day half.
///
/// The card grows before rows appear and shrinks after they have gone, telling the strip so the
/// cards below move with it. The day count and the picker's state are the card's layout, shared by
/// the daily cards of all pages through the layout-models store: applied when the card is placed,
/// handed back when the strip persists the layouts.
///
/// Data: the location's 25-day forecast. A daily service that failed leaves the rows as they are.
/// Main thread only.
class NBDailyForecastViewController : public NBStripViewCellViewController,
                                            public plat::CollectionViewDataSource,
                                            public plat::CollectionViewDelegateFlowLayout,
                                            public NBNumberOfDaysSelectorCellDelegate {
public:
    static constexpr const char* ClassName = "NBDailyForecastViewController";
    static constexpr int DailyForecastDuration = 25;
    static constexpr std::int64_t MaximumNumberOfDaysAllowed = 25;
    static constexpr double NibWidth = 320;
    static constexpr double CollectionViewTop = 40;
    /// Below the rows, for the separator.
    static constexpr double BottomMargin = 7;
    static constexpr double ToggleRowHeight = 32;
    static constexpr double PickerRowHeight = 50;
    static constexpr double ResizeDuration = 0.3;
    static constexpr int DailyDetailsPresentationType = 2;
    /// Stops the weather animations behind the details.
    static constexpr unsigned DailyDetailsPresentationOptions = 8;

    explicit NBDailyForecastViewController(CreationKey key);
    ~NBDailyForecastViewController() override;

    const char* className() const override { return ClassName; }

    std::shared_ptr<NBDailyDetailsPagingViewControllerFactory> dailyDetailsPagingViewControllerFactory() const { return m_dailyDetailsFactory.lock(); }
    void setDailyDetailsPagingViewControllerFactory(std::weak_ptr<NBDailyDetailsPagingViewControllerFactory> factory) { m_dailyDetailsFactory = std::move(factory); }
    /// The store of the shared layouts; the process's own unless set (tests).
    void setLayoutModelsDataSource(std::shared_ptr<NBLayoutModelsDataSource> dataSource) { m_layoutModels = std::move(dataSource); }
    /// Told of the picker's new open state when the toggle row is tapped; none: nothing is told.
    const std::shared_ptr<NBDailyForecastAnalytics>& googleAnalyticsController() const { return m_analytics; }
    void setGoogleAnalyticsController(std::shared_ptr<NBDailyForecastAnalytics> analytics) { m_analytics = std::move(analytics); }
    /// Called with the picker's new open state when the toggle row is tapped.
    std::function<void(bool expanded)> onNumberOfDaysSelectorToggled;

    const std::optional<NBForecastSummary>& forecastSummary() const { return m_forecastSummary; }
    std::int64_t numberOfDaysToDisplay() const { return m_numberOfDaysToDisplay; }
    bool isShowingNumberOfDaysSlider() const { return m_showingNumberOfDaysSlider; }
    const std::optional<NBDailyForecastViewControllerLayoutModel>& currentLayoutModel() const { return m_currentLayoutModel; }

    std::shared_ptr<NBTintedLabel> titleLabel() const { return m_titleLabel.lock(); }
    std::shared_ptr<plat::CollectionView> collectionView() const { return m_collectionView.lock(); }
    std::shared_ptr<NBSeparatorView> stripSeparatorView() const { return m_stripSeparatorView.lock(); }
    std::shared_ptr<NBDailyForecastCollectionViewLayout> layout() const;

    /// The height of a day row for a text-size class: 55 small, 76 large, 84 extra large.
    static double dayRowHeightForContentSize(int contentSizeClass);
    /// Whether the details open on the night half for a day `day` (a date within it) at `now`,
    /// both read in `timeZone`: from 19:00 on that day, or until 04:59 on the day after.
    static bool opensNightHalf(plat::Date day, plat::Date now, const plat::TimeZone& timeZone);

    void viewDidLoad() override;
    NBServiceList dataRetrievalServices() override;
    void dataRetrievalDidCompleteWithServices(const NBServiceList& services, const std::optional<plat::Error>& error) override;
    void stripViewCellWillBePlacedInStrip() override;
    void stripViewCellPersistLayout() override;
    std::shared_ptr<plat::View> reorderHandle() const override;

    void applyLayoutModel(const NBDailyForecastViewControllerLayoutModel& model);
    /// Runs `block` (which inserts, deletes or reloads rows) with the card grown before it or
    /// shrunk after it, and tells the resize delegate of the change.
    void performCollectionViewAdjustmentsWithBlock(const std::function<void()>& block);
    void presentDetailsForForecast(const NBDailyForecast& forecast);
    void updateFonts();
    void contentSizeCategoryDidChange();

    // Collection view
    std::size_t numberOfSections(plat::CollectionView&) override { return 2; }
    std::size_t numberOfItemsInSection(plat::CollectionView&, std::size_t section) override;
    std::shared_ptr<plat::CollectionViewCell> cellForItemAtIndexPath(plat::CollectionView&, const plat::IndexPath&) override;
    std::optional<plat::Size> sizeForItemAtIndexPath(plat::CollectionView&, plat::CollectionViewLayout&, const plat::IndexPath&) override;
    std::optional<double> minimumLineSpacingForSectionAtIndex(plat::CollectionView&, plat::CollectionViewLayout&, std::size_t section) override;
    std::optional<plat::EdgeInsets> insetForSectionAtIndex(plat::CollectionView&, plat::CollectionViewLayout&, std::size_t section) override;
    void didSelectItemAtIndexPath(plat::CollectionView&, const plat::IndexPath&) override;

    // Picker
    void numberOfDaysSelectorCellDidChangeSelectedNumberOfDays(NBNumberOfDaysSelectorCell&, std::int64_t numberOfDays) override;

protected:
    /// The pager the factory makes, as an overlay; none while the factory makes none.
    virtual std::shared_ptr<NBPresentableViewController> makeDailyDetailsOverlay(const std::shared_ptr<NBDailyDetailsViewControllerLayoutModel>& layoutModel);

private:
    static void registerNib();
    std::shared_ptr<NBLayoutModelsDataSource> layoutModels() const;
    const NBDailyForecast* forecastForDay(std::size_t day) const;

    std::weak_ptr<NBDailyDetailsPagingViewControllerFactory> m_dailyDetailsFactory;
    std::shared_ptr<NBLayoutModelsDataSource> m_layoutModels;
    std::shared_ptr<NBDailyForecastAnalytics> m_analytics;
    std::optional<NBForecastSummary> m_forecastSummary;
    // Until first placed the card shows the toggle row only.
    std::int64_t m_numberOfDaysToDisplay { 0 };
    bool m_showingNumberOfDaysSlider { false };
    std::optional<NBDailyForecastViewControllerLayoutModel> m_currentLayoutModel;
    plat::ObserverToken m_contentSizeObservation;

    std::weak_ptr<NBTintedLabel> m_titleLabel;
    std::weak_ptr<plat::CollectionView> m_collectionView;
    std::weak_ptr<NBSeparatorView> m_stripSeparatorView;
};
