#pragma once

#include "AppShell/Strips/NBStripViewCellViewController.h"
#include "Platform/Foundation/ObserverToken.h"
#include "Platform/UI/CollectionView.h"
#include "UIToolkit/NBSky.h"
#include "ViewControllers/ForecastCards/Hourly/NBBarGraphCollectionViewCell.h"
#include "ViewControllers/ForecastCards/Hourly/NBHourlyForecastCollectionViewLayout.h"
#include "ViewControllers/ForecastCards/Hourly/NBHourlyForecastDayLabels.h"
#include "ViewControllers/ForecastCards/Hourly/NBHourlyForecastDetailedView.h"
#include "ViewControllers/ForecastCards/Hourly/NBHourlyForecastHours.h"
#include "ViewControllers/ForecastCards/NBHourlyForecastViewControllerLayoutModel.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

class NBHourlyForecastAnalytics;
class NBHourlyForecastBarGraph;
class NBHourlyForecastCell;
class NBHourlyForecastHourStrip;
class NBHourlyForecastHoursFeed;
class NBHourlyForecastModeSwitch;
class NBLayoutModelsDataSource;
class NBSeparatorView;
class NBTintedLabel;
class NBUserPreferences;
namespace plat {
class Button;
class DispatchQueue;
class Label;
class SegmentedControl;
class Slider;
}

/// The hourly card of a location page: the observed hours followed by the next 72 forecast hours
/// in a horizontal hour strip, one section per day with floating day labels; the hour under the
/// strip's fixed indicator is the selected one. Below it either the bar graph of all hours with
/// the quantity selector and the zoom slider (graph mode), or every reading of one hour (details
/// mode). Tapping the selected hour opens its details.
///
/// Holding the slider zooms the graph to 24 bars across (with 10 empty bars on either side),
/// labels every second bar and drives the strip; letting go zooms out and brings the hour under
/// the thumb to the strip's indicator.
///
/// Data: the 72-hour forecast and the last 24 observed hours, joined off the main thread; a
/// service that failed keeps its hours (stored, or those shown before); an older join that
/// finishes last is dropped. The mode, the selected hour and the charted quantity are the card's
/// layout, shared by the hourly cards of all pages; the mode and the quantity are also written to
/// the user preferences at each change. Main thread only.
///
/// Its jobs run in helpers beside it, behind this interface: `NBHourlyForecastHoursFeed` asks for
/// the hours and joins them; `NBHourlyForecastHourStrip` shows them in the strip and keeps the
/// hour under the indicator selected; `NBHourlyForecastBarGraph` charts them with the quantity
/// selector and the zoom slider; `NBHourlyForecastModeSwitch` hands the hour over to the detailed
/// view and back; `NBHourlyForecastDayLabels` names the days. The card builds the views (its nib),
/// is the collection views' data source and delegate, and keeps the layout model and the
/// preferences.
class NBHourlyForecastViewController : public NBStripViewCellViewController,
                                       public plat::CollectionViewDataSource,
                                       public NBHourlyForecastCollectionViewLayoutDelegate,
                                       public NBHourlyForecastDetailViewDelegate,
                                       public NBSkyFollowing {
public:
    static constexpr const char* ClassName = "NBHourlyForecastViewController";
    static constexpr const char* HourCellReuseIdentifier = "NBHourlyForecastCell";
    static constexpr const char* BarCellReuseIdentifier = "NBBarGraphCollectionViewCell";
    static constexpr const char* DayLabelReuseIdentifier = "NBHourlyForecastDayLabelView";
    static constexpr const char* SummaryScreenName = "Hourly Summary Section";
    static constexpr const char* DetailsScreenName = "Hourly Details Section";
    static constexpr int ForecastDuration = 72;
    static constexpr double NibWidth = 320;
    static constexpr double NibHeight = 415;
    static constexpr double ModeSwitchDuration = 0.3;
    static constexpr double ReselectDelay = 0.2;
    static constexpr double ZoomScrollDuration = 0.2;
    static constexpr double ZoomTextsDelay = 0.35;
    static constexpr double CrossDissolveDuration = 0.3;
    static constexpr double ModeButtonCircleSize = 29;

    enum class Mode { Graph, Details };

    explicit NBHourlyForecastViewController(CreationKey key);
    ~NBHourlyForecastViewController() override;

    const char* className() const override { return ClassName; }

    // Injected.
    const std::shared_ptr<NBHourlyForecastAnalytics>& googleAnalyticsController() const { return m_analytics; }
    void setGoogleAnalyticsController(std::shared_ptr<NBHourlyForecastAnalytics> analytics) { m_analytics = std::move(analytics); }
    /// No on older devices: the slider then only shows the position and takes no touches.
    bool isGraphSliderEnabled() const { return m_graphSliderEnabled; }
    void setGraphSliderEnabled(bool enabled) { m_graphSliderEnabled = enabled; }
    /// The store of the shared layouts and the preferences; the process's own unless set (tests).
    void setLayoutModelsDataSource(std::shared_ptr<NBLayoutModelsDataSource> dataSource) { m_layoutModels = std::move(dataSource); }
    void setUserPreferences(std::shared_ptr<NBUserPreferences> preferences) { m_preferences = std::move(preferences); }
    /// The queue the hours are joined on; a global queue unless set (tests).
    void setMergeQueue(std::shared_ptr<plat::DispatchQueue> queue);

    // State.
    int duration() const { return m_duration; }
    const NBHourlyForecastHours& hours() const;
    bool isOnDetailsView() const;
    bool isZoomed() const;
    bool isTransitioningToZoomedGraph() const;
    const std::optional<NBHourlyForecastViewControllerLayoutModel>& currentLayoutModel() const { return m_currentLayoutModel; }
    /// The selected hour's distance from the hour after now: 0 for the next hour, −1 for now's.
    int currentlySelectedHourForGoogleAnalytics() const;
    /// "Hourly Details Section 5" in details mode, else "Hourly Summary Section 5".
    std::string analyticsScreenName() const;

    // Outlets.
    std::shared_ptr<NBTintedLabel> titleLabel() const { return m_titleLabel.lock(); }
    std::shared_ptr<plat::Label> weatherTextLabel() const { return m_weatherTextLabel.lock(); }
    std::shared_ptr<plat::Label> actualsLabel() const { return m_actualsLabel.lock(); }
    std::shared_ptr<plat::CollectionView> collectionView() const { return m_collectionView.lock(); }
    std::shared_ptr<plat::CollectionView> graphCollectionView() const { return m_graphCollectionView.lock(); }
    std::shared_ptr<plat::Slider> graphSlider() const { return m_graphSlider.lock(); }
    std::shared_ptr<plat::SegmentedControl> extremesSegmentedControl() const { return m_extremesSegmentedControl.lock(); }
    std::shared_ptr<plat::Button> graphViewButton() const { return m_graphViewButton.lock(); }
    std::shared_ptr<plat::Button> detailsViewButton() const { return m_detailsViewButton.lock(); }
    std::shared_ptr<plat::View> hourlyForecastContainerView() const { return m_hourlyForecastContainerView.lock(); }
    std::shared_ptr<plat::View> hourlyForecastGraphView() const { return m_hourlyForecastGraphView.lock(); }
    std::shared_ptr<NBSeparatorView> stripSeparatorView() const { return m_stripSeparatorView.lock(); }
    const std::shared_ptr<NBHourlyForecastDetailedView>& detailedView() const;

    // Card life cycle.
    void viewDidLoad() override;
    NBServiceList dataRetrievalServices() override;
    void dataRetrievalDidCompleteWithServices(const NBServiceList& services, const std::optional<plat::Error>& error) override;
    void stripViewCellWillBePlacedInStrip() override;
    /// The quantity selector's titles follow the sky the card lies on.
    void skyDidChange() override;
    void stripViewCellPersistLayout() override;
    std::shared_ptr<plat::View> reorderHandle() const override;

    // Hours.
    std::string stringForDayAtIndex(std::size_t section, std::size_t maximumStringLength) const;
    std::optional<plat::IndexPath> indexPathOfConditionsForCurrentTime() const;

    // Selection and modes.
    void selectPersistedIndexPath();
    void selectCenteredCell();
    void scrollToCenterItemAtIndexPath(const plat::IndexPath&, bool animated);
    void configureStateOfActualsLabelForIndexPath(const std::optional<plat::IndexPath>&);
    void toggleDisplayMode(Mode mode, bool animated = true);
    void applyLayoutModel(const NBHourlyForecastViewControllerLayoutModel& model);
    void updateFonts();
    void contentSizeCategoryDidChange();
    void hourlyForecastDetailViewDidSelectHour(NBHourlyForecastDetailedView&, std::int64_t hour) override;

    // Graph, quantity and slider.
    bool insufficentDataForGraph() const;
    std::vector<plat::IndexPath> indexPathsForPaddingCells() const;
    void configureHourlyGraphCell(NBBarGraphCollectionViewCell&, const plat::IndexPath&);
    void configureHourlyForecastCell(NBHourlyForecastCell&, const plat::IndexPath&);
    void extremesSegmentedControlValueChanged();
    void startedSliding();
    void sliderValueChanged();
    void finishedSliding();
    void syncCollectionViewWithSlider();
    void syncSliderValueWithSelectedCellOfCollectionView();
    plat::Rect rectForCircleOnSliderRelativeToView(const plat::View&) const;

    // Collection views.
    std::size_t numberOfSections(plat::CollectionView&) override;
    std::size_t numberOfItemsInSection(plat::CollectionView&, std::size_t section) override;
    std::shared_ptr<plat::CollectionViewCell> cellForItemAtIndexPath(plat::CollectionView&, const plat::IndexPath&) override;
    std::shared_ptr<plat::CollectionReusableView> viewForSupplementaryElementOfKind(plat::CollectionView&, const std::string& kind,
        const plat::IndexPath&) override;
    std::optional<plat::Size> sizeForItemAtIndexPath(plat::CollectionView&, plat::CollectionViewLayout&, const plat::IndexPath&) override;
    std::optional<double> minimumLineSpacingForSectionAtIndex(plat::CollectionView&, plat::CollectionViewLayout&, std::size_t section) override;
    std::optional<plat::EdgeInsets> insetForSectionAtIndex(plat::CollectionView&, plat::CollectionViewLayout&, std::size_t section) override;
    plat::Size referenceSizeForDayLabelInSection(plat::CollectionView&, NBHourlyForecastCollectionViewLayout&, std::size_t section) override;
    NBHourlyForecastGraphGeometry::Anchor anchorPointForDayLabelInSection(plat::CollectionView&, NBHourlyForecastCollectionViewLayout&,
        std::size_t section) override;
    void didScrollSelectionToItemAtIndexPath(plat::CollectionView&, NBSelectionIndicatorFlowLayout&, const std::optional<plat::IndexPath>&) override;
    bool shouldSelectItemAtIndexPath(plat::CollectionView&, const plat::IndexPath&) override;
    void didSelectItemAtIndexPath(plat::CollectionView&, const plat::IndexPath&) override;
    void scrollViewDidScroll(plat::ScrollView&) override;
    void scrollViewDidEndScrollingAnimation(plat::ScrollView&) override;
    void scrollViewDidEndDragging(plat::ScrollView&, bool willDecelerate) override;
    void scrollViewDidEndDecelerating(plat::ScrollView&) override;

private:
    static void registerNib();
    std::shared_ptr<NBLayoutModelsDataSource> layoutModels() const;
    std::shared_ptr<NBUserPreferences> preferences() const;
    bool isStrip(const plat::ScrollView&) const;
    bool isGraph(const plat::ScrollView&) const;
    /// Shows the hours the feed installed last.
    void install();
    void captureScreenView();
    std::shared_ptr<NBHourlyForecastViewController> self();

    std::shared_ptr<NBHourlyForecastAnalytics> m_analytics;
    bool m_graphSliderEnabled { true };
    std::shared_ptr<NBLayoutModelsDataSource> m_layoutModels;
    std::shared_ptr<NBUserPreferences> m_preferences;

    int m_duration { ForecastDuration };
    std::shared_ptr<NBHourlyForecastHoursFeed> m_feed;
    NBHourlyForecastDayLabels m_dayLabels;
    std::shared_ptr<NBHourlyForecastHourStrip> m_strip;
    std::shared_ptr<NBHourlyForecastBarGraph> m_graph;
    std::shared_ptr<NBHourlyForecastModeSwitch> m_modes;
    std::optional<NBHourlyForecastViewControllerLayoutModel> m_currentLayoutModel;
    plat::ObserverToken m_contentSizeObservation;

    std::weak_ptr<NBTintedLabel> m_titleLabel;
    std::weak_ptr<plat::Label> m_weatherTextLabel;
    std::weak_ptr<plat::Label> m_actualsLabel;
    std::weak_ptr<plat::CollectionView> m_collectionView;
    std::weak_ptr<plat::CollectionView> m_graphCollectionView;
    std::weak_ptr<plat::Slider> m_graphSlider;
    std::weak_ptr<plat::SegmentedControl> m_extremesSegmentedControl;
    std::weak_ptr<plat::Button> m_graphViewButton;
    std::weak_ptr<plat::Button> m_detailsViewButton;
    std::weak_ptr<plat::View> m_hourlyForecastContainerView;
    std::weak_ptr<plat::View> m_hourlyForecastGraphView;
    std::weak_ptr<NBSeparatorView> m_stripSeparatorView;
};
