#pragma once

#include "AppShell/Strips/NBStripViewCellViewController.h"
#include "NBKit/Model/NBAlert.h"
#include "Platform/Foundation/ObserverToken.h"
#include "Platform/UI/TableView.h"

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

class NBAlertsTableViewCell;
class NBGradientView;
class NBTintedLabel;

/// One page of the alerts overlay: the title and a table of the location's alerts, each row
/// expandable to the alert's full text (several at once); a single row says there are none.
///
/// What the rows say depends on what the service said, judged by the service's own outcome:
/// nothing known yet (before the first answer, stored or fresh) shows no rows; an answer shows
/// its alerts, or the 56-point "no alerts" row when it holds none; a failure keeps what is shown,
/// and with nothing shown says the alerts could not be loaded instead of claiming an all-clear.
///
/// Alert rows are as tall as their texts: measured once on a cell kept for measuring and cached
/// per row and expanded state until the alerts, the table's width or the text size change.
/// A new location forgets the expanded rows and the previous location's alerts. Main thread only.
class NBAlertsViewController : public NBStripViewCellViewController
    , public plat::TableViewDataSource
    , public plat::TableViewDelegate {
public:
    static constexpr const char* ClassName = "NBAlertsViewController";
    static constexpr double NoAlertsRowHeight = 56;
    /// Below the location bar, which stays over the overlay.
    static constexpr double TitleTop = 62;
    static constexpr double TitleHeight = 30;

    enum class AlertsState { Unknown, Loaded, Unavailable };

    explicit NBAlertsViewController(CreationKey key);
    ~NBAlertsViewController() override;

    const char* className() const override { return ClassName; }

    const std::vector<NBAlert>& alerts() const { return m_alerts; }
    AlertsState alertsState() const { return m_alertsState; }
    /// The rows showing their full text.
    const std::set<std::size_t>& expandedRows() const { return m_expandedRows; }
    /// How many times a row was measured on the measuring cell; the cache keeps it low.
    std::size_t measurementCount() const { return m_measurementCount; }

    const std::shared_ptr<NBTintedLabel>& numberOfAlertsLabel() const { return m_numberOfAlertsLabel; }
    const std::shared_ptr<NBGradientView>& gradientView() const { return m_gradientView; }
    const std::shared_ptr<plat::TableView>& alertsTableView() const { return m_alertsTableView; }

    /// Forgets the expanded rows, and the alerts when the location is another one.
    void setUserLocation(std::shared_ptr<NBUserLocation> userLocation) override;

    // Card hooks.
    NBServiceList dataRetrievalServices() override;
    void dataRetrievalDidCompleteWithServices(const NBServiceList& services, const std::optional<plat::Error>& error) override;

    void configureCell(NBAlertsTableViewCell& cell, const plat::IndexPath& indexPath);
    void updateFonts();
    void handleContentSizeChange();

    // plat::TableViewDataSource
    std::size_t numberOfRowsInSection(plat::TableView&, std::size_t section) override;
    std::shared_ptr<plat::TableViewCell> cellForRowAtIndexPath(plat::TableView&, const plat::IndexPath&) override;
    // plat::TableViewDelegate
    std::optional<double> heightForRowAtIndexPath(plat::TableView&, const plat::IndexPath&) override;
    /// Expands a collapsed row, collapses an expanded one.
    void didSelectRowAtIndexPath(plat::TableView&, const plat::IndexPath&) override;

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

private:
    /// The overlay lies on the scene of the location's sky, its weather stopped: a plain panel,
    /// veiled by day, on which the white texts and the tinted titles, in the panel's tint, read.
    void updatePanel();
    void showAlerts(std::vector<NBAlert> alerts, AlertsState state);
    void reloadTable();
    double measuredHeight(std::size_t row);
    std::weak_ptr<NBAlertsViewController> weakSelf();

    std::vector<NBAlert> m_alerts;
    AlertsState m_alertsState { AlertsState::Unknown };
    std::set<std::size_t> m_expandedRows;

    std::shared_ptr<NBAlertsTableViewCell> m_offscreenCell;
    std::map<std::pair<std::size_t, bool>, double> m_heights;
    double m_measuredWidth { 0 };
    int m_measuredTextSize { -1 };
    std::size_t m_measurementCount { 0 };

    plat::ObserverToken m_contentSizeObservation;
    std::shared_ptr<NBTintedLabel> m_numberOfAlertsLabel;
    std::shared_ptr<NBGradientView> m_gradientView;
    std::shared_ptr<plat::TableView> m_alertsTableView;
};
