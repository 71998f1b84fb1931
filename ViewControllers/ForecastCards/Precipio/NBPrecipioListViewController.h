#pragma once

#include "AppShell/Strips/NBStripViewCellViewController.h"
#include "Platform/UI/IndexPath.h"
#include "Platform/UI/TableView.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class NBGradientView;
class NBPrecipioForecast;
class NBPrecipioListViewController;
class NBPrecipioMinute;
class NBScrollDisabler;

class NBPrecipioListViewControllerDelegate {
public:
    virtual ~NBPrecipioListViewControllerDelegate() = default;
    virtual void didSelectPrecipioMinute(NBPrecipioListViewController&, const NBPrecipioMinute&) { }
};

/// The lower page of the minute overlay: one row per forecast minute. The row at the top of the
/// table is the list's selected minute: scrolling tells the delegate (the overlay, which moves the
/// wheel), and a minute chosen on the wheel scrolls its row to the top without telling back. A
/// blank row above the first minute snaps away when a scroll comes to rest on it; four blank rows
/// below the last let the last minutes reach the top.
///
/// While the list scrolls, the overlay's page strip is kept still; it pages again when the list
/// comes to rest (also after a drag that ends without deceleration).
///
/// Data as the wheel page: the service's own answer, a stored one only while its minutes lie
/// ahead, a failure keeps the rows. Main thread only.
class NBPrecipioListViewController final : public NBStripViewCellViewController
    , public plat::TableViewDataSource
    , public plat::TableViewDelegate {
public:
    static constexpr const char* ClassName = "NBPrecipioListViewController";
    static constexpr double RowHeight = 44;

    static std::shared_ptr<NBPrecipioListViewController> precipioListViewControllerWithUserLocation(std::shared_ptr<NBUserLocation> userLocation,
        std::optional<std::string> refreshKey);
    explicit NBPrecipioListViewController(CreationKey key);
    ~NBPrecipioListViewController() override;

    const char* className() const override { return ClassName; }

    std::shared_ptr<NBPrecipioListViewControllerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<NBPrecipioListViewControllerDelegate> delegate) { m_delegate = std::move(delegate); }
    const std::shared_ptr<const NBPrecipioForecast>& precipioForecast() const { return m_precipioForecast; }
    const std::shared_ptr<plat::TableView>& precipioListTableView() const { return m_tableView; }
    const std::shared_ptr<NBGradientView>& gradientView() const { return m_gradientView; }
    const std::shared_ptr<NBScrollDisabler>& scrollDisabler() const { return m_scrollDisabler; }

    /// The selected row among `visibleRows` (top first): with exactly 6 showing, the first when at
    /// least half of it shows, else the second; otherwise the first. None with no rows showing.
    static std::optional<std::size_t> topVisibleRow(const std::vector<std::size_t>& visibleRows, double firstRowShownFraction);

    // Card hooks.
    NBServiceList dataRetrievalServices() override;
    void dataRetrievalDidCompleteWithServices(const NBServiceList& services, const std::optional<plat::Error>& error) override;

    void configureViewForPrecipioForecast(std::shared_ptr<const NBPrecipioForecast> forecast);
    /// Brings `minute`'s row to the top when the page's own forecast holds it elsewhere.
    void selectPrecipioMinute(const NBPrecipioMinute& minute);
    void scrollToTopRowIfHeaderIsShowing(bool animated);
    void findSelectedPrecipioMinute();
    std::optional<plat::IndexPath> indexPathOfTopVisibleCell();

    // plat::TableViewDataSource
    std::size_t numberOfRowsInSection(plat::TableView&, std::size_t section) override;
    std::shared_ptr<plat::TableViewCell> cellForRowAtIndexPath(plat::TableView&, const plat::IndexPath&) override;
    // plat::TableViewDelegate
    void didSelectRowAtIndexPath(plat::TableView&, const plat::IndexPath&) override;
    void scrollViewDidScroll(plat::ScrollView&) override;
    void scrollViewDidEndDragging(plat::ScrollView&, bool willDecelerate) override;
    void scrollViewDidEndDecelerating(plat::ScrollView&) override;
    void scrollViewDidEndScrollingAnimation(plat::ScrollView&) override;

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

private:
    const NBPrecipioMinute* minuteAt(std::size_t row) const;
    std::weak_ptr<NBPrecipioListViewController> weakSelf();

    std::weak_ptr<NBPrecipioListViewControllerDelegate> m_delegate;
    std::shared_ptr<const NBPrecipioForecast> m_precipioForecast;
    std::shared_ptr<NBGradientView> m_gradientView;
    std::shared_ptr<plat::TableView> m_tableView;
    std::shared_ptr<NBScrollDisabler> m_scrollDisabler;
};
