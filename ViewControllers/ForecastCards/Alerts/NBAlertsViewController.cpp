/*
 * Shows a location's alerts in a table whose rows expand and collapse by tap. `setUserLocation`
 * clears or keeps the list, and the services' results then reach `showAlerts`, which stores list
 * and state together and reloads the table. The state tells what an empty list means: nothing
 * known yet, no alerts, or alerts unavailable. Row heights are measured on an off-screen cell and
 * cached, so a change of alerts, width or text size has to empty that cache.
 */
#include "ViewControllers/ForecastCards/Alerts/NBAlertsViewController.h"

#include "Locations/NBUserLocation.h"
#include "NBKit/Services/NBAlertService.h"
#include "UIToolkit/NBColor.h"
#include "UIToolkit/NBFont.h"
#include "UIToolkit/NBGradientView.h"
#include "UIToolkit/NBPlainPanel.h"
#include "UIToolkit/NBTintedLabel.h"
#include "ViewControllers/ForecastCards/Alerts/NBAlertsTableViewCell.h"
#include "ViewControllers/ForecastCards/Alerts/NBNoAlertsTableViewCell.h"
#include "ViewControllers/NBPlainPanelSky.h"

#include "Platform/Foundation/Locale.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Resources.h"
#include "Platform/Foundation/TextUtilities.h"
#include "Platform/UI/Application.h"

NBAlertsViewController::NBAlertsViewController(CreationKey key)
    : NBStripViewCellViewController(key)
{
}

NBAlertsViewController::~NBAlertsViewController()
{
    // The table may outlive the page for a moment inside an animation; it must not call back.
    if (m_alertsTableView) {
        m_alertsTableView->setDelegate({});
        m_alertsTableView->setDataSource({});
    }
}

std::weak_ptr<NBAlertsViewController> NBAlertsViewController::weakSelf()
{
    // This needs a living shared owner, so it cannot be called from the constructor or the
    // destructor.
    return std::static_pointer_cast<NBAlertsViewController>(shared_from_this());
}

void NBAlertsViewController::viewDidLoad()
{
    NBStripViewCellViewController::viewDidLoad();
    auto root = view();
    // A location set before the view was loaded could not colour the panel then, so it is done
    // here.
    updatePanel();
    double width = root->bounds().size.width;

    m_numberOfAlertsLabel = NBTintedLabel::create({ 15, TitleTop, width - 30, TitleHeight });
    m_numberOfAlertsLabel->setUseShadow(false);
    m_numberOfAlertsLabel->setAutoresizingMask(plat::AutoresizingFlexibleWidth);
    root->addSubview(m_numberOfAlertsLabel);

    double top = TitleTop + TitleHeight + 4;
    // The clamp keeps the height from going negative when the root view is shorter than the title
    // area.
    m_gradientView = NBGradientView::create({ 0, top, width, std::max(0.0, root->bounds().size.height - top) });
    m_gradientView->setAutoresizingMask(plat::AutoresizingFlexibleWidth | plat::AutoresizingFlexibleHeight);
    root->addSubview(m_gradientView);
    m_alertsTableView = plat::TableView::create(m_gradientView->bounds());
    m_alertsTableView->setAutoresizingMask(plat::AutoresizingFlexibleWidth | plat::AutoresizingFlexibleHeight);
    m_alertsTableView->setSeparatorStyle(plat::TableView::SeparatorStyle::None);
    m_alertsTableView->setAllowsMultipleSelection(true);
    m_alertsTableView->setScrollsToTop(false);
    m_gradientView->addSubview(m_alertsTableView);

    m_expandedRows.clear();
    m_offscreenCell = NBAlertsTableViewCell::create();
    // Both builders are registered before the data source is set, so they are in place when the
    // table first asks for a cell.
    m_alertsTableView->registerCellBuilder([] { return NBAlertsTableViewCell::create(); }, NBAlertsTableViewCell::ReuseIdentifier);
    m_alertsTableView->registerCellBuilder([] { return NBNoAlertsTableViewCell::create(); }, NBNoAlertsTableViewCell::ReuseIdentifier);
    m_alertsTableView->setContentInset({ .top = 0, .left = 0, .bottom = 4, .right = 0 });
    m_alertsTableView->setBackgroundColor(plat::Color::clear());
    m_alertsTableView->setDataSource(weakSelf());
    m_alertsTableView->setDelegate(weakSelf());

    m_numberOfAlertsLabel->setText(plat::capitalized(plat::resources::localizedString("Alerts_OneWord"), plat::Locale::current()));
    // The handler holds the page weakly, so observing does not keep it alive, and a late
    // notification does nothing.
    auto weak = weakSelf();
    m_contentSizeObservation = plat::NotificationCenter::defaultCenter().addObserver(plat::Application::ContentSizeCategoryDidChangeNotification,
        [weak](const plat::Notification&) {
            if (auto self = weak.lock())
                self->handleContentSizeChange();
        });
    updateFonts();
    m_gradientView->setGradientStopsAtTop(std::vector<double> { 0, 5 }, std::vector<double> { 5, 0 });
}

void NBAlertsViewController::viewDidLayoutSubviews()
{
    NBStripViewCellViewController::viewDidLayoutSubviews();
    // The gradient view lays its mask out over its bounds on every pass of its own.
    if (m_gradientView)
        m_gradientView->setNeedsLayout();
}

void NBAlertsViewController::updateFonts()
{
    if (m_numberOfAlertsLabel)
        m_numberOfAlertsLabel->setFont(NBFont::lightAppFontWithMinSize(13, 16, 19));
}

void NBAlertsViewController::handleContentSizeChange()
{
    updateFonts();
    // The height cache needs no clearing here: `measuredHeight` sees the new text size and empties
    // it.
    reloadTable();
}

void NBAlertsViewController::updatePanel()
{
    // `viewDidLoad` calls this again, so a call that comes too early loses nothing.
    if (!isViewLoaded())
        return;
    view()->setTintColor(NBPlainPanel::colorOfTint(NBColor::appTintColor(), nb_veilOverlay(*view(), userLocation())));
}

void NBAlertsViewController::setUserLocation(std::shared_ptr<NBUserLocation> userLocation)
{
    // Both keys are read before the base class stores the new location; afterwards the previous
    // one could no longer be compared.
    auto key = userLocation ? userLocation->key() : std::nullopt;
    auto previous = this->userLocation();
    auto previousKey = previous ? previous->key() : std::nullopt;
    NBStripViewCellViewController::setUserLocation(std::move(userLocation));
    updatePanel();
    // Rows are remembered by number, so setting a location, even the same one again, starts with
    // every row collapsed.
    m_expandedRows.clear();
    // Another location's alerts must not stand for this one's while its own are on their way (or
    // if they never come).
    if (key != previousKey || !key) {
        // The unknown state gives an empty table, not a row claiming that there are no alerts.
        showAlerts({}, AlertsState::Unknown);
    } else {
        // The alerts stay for an unchanged key, but the rows collapsed above must be drawn again.
        reloadTable();
    }
}

NBServiceList NBAlertsViewController::dataRetrievalServices()
{
    auto location = userLocation();
    // Without a key there is nothing to ask for, and the list stays in the unknown state that
    // `setUserLocation` gave it.
    if (!location || !location->key())
        return {};
    return { NBAlertService::serviceWithLocationKey(*location->key()) };
}

void NBAlertsViewController::dataRetrievalDidCompleteWithServices(const NBServiceList& services, const std::optional<plat::Error>& error)
{
    // The queue's own error never says which service failed: each one is judged by its own.
    (void)error;
    for (const auto& service : services) {
        auto alertService = std::dynamic_pointer_cast<NBAlertService>(service);
        if (!alertService)
            continue;
        if (alertService->error()) {
            // A failure keeps what is shown; with nothing shown it says so.
            if (m_alertsState == AlertsState::Unknown || m_alertsState == AlertsState::Unavailable) {
                // A stored result counts as loaded despite the failure. The test below is for its
                // presence, not its size, so a stored empty list shows the no-alerts row and not
                // the unavailable one.
                auto stored = alertService->cachedResult().as<std::vector<NBAlert>>();
                if (stored)
                    showAlerts(*stored, AlertsState::Loaded);
                else
                    showAlerts({}, AlertsState::Unavailable);
            }
            continue;
        }
        auto alerts = alertService->result().as<std::vector<NBAlert>>();
        if (!alerts)
            alerts = alertService->cachedResult().as<std::vector<NBAlert>>();
        // An unstarted service with nothing stored tells nothing yet.
        if (alerts)
            showAlerts(*alerts, AlertsState::Loaded);
    }
}

void NBAlertsViewController::showAlerts(std::vector<NBAlert> alerts, AlertsState state)
{
    // A refresh that brings equal alerts keeps the measured heights. Different alerts may put
    // other texts in the same rows, so their heights are dropped.
    if (alerts != m_alerts)
        m_heights.clear();
    m_alerts = std::move(alerts);
    m_alertsState = state;
    reloadTable();
}

void NBAlertsViewController::reloadTable()
{
    if (m_alertsTableView)
        m_alertsTableView->reloadData();
}

std::size_t NBAlertsViewController::numberOfRowsInSection(plat::TableView&, std::size_t)
{
    if (m_alertsState == AlertsState::Unknown)
        return 0;
    // An empty list in any other state still has one row, for the notice; three alerts give three
    // rows.
    return m_alerts.empty() ? 1 : m_alerts.size();
}

void NBAlertsViewController::configureCell(NBAlertsTableViewCell& cell, const plat::IndexPath& indexPath)
{
    std::size_t row = indexPath.row();
    // The flag has to be set before `configureForAlert`, which reads it to decide on the full
    // text.
    cell.setShowingFullAlertText(m_expandedRows.contains(row));
    cell.configureForAlert(row < m_alerts.size() ? &m_alerts[row] : nullptr);
}

std::shared_ptr<plat::TableViewCell> NBAlertsViewController::cellForRowAtIndexPath(plat::TableView& table, const plat::IndexPath& indexPath)
{
    // A row inside the list is an alert and any other is the notice. The height and tap methods
    // use the same bound, and the three must agree.
    if (indexPath.row() < m_alerts.size()) {
        auto cell = std::dynamic_pointer_cast<NBAlertsTableViewCell>(table.dequeueReusableCellWithIdentifier(NBAlertsTableViewCell::ReuseIdentifier));
        if (!cell)
            cell = NBAlertsTableViewCell::create();
        cell->setSelectionStyle(plat::TableViewCell::SelectionStyle::None);
        cell->setBackgroundColor(plat::Color::clear());
        configureCell(*cell, indexPath);
        return cell;
    }
    auto cell = std::dynamic_pointer_cast<NBNoAlertsTableViewCell>(table.dequeueReusableCellWithIdentifier(NBNoAlertsTableViewCell::ReuseIdentifier));
    if (!cell)
        cell = NBNoAlertsTableViewCell::create();
    cell->setBackgroundColor(plat::Color::clear());
    // One kind of cell serves both notices, so a reused one must be told each time which applies.
    cell->setAlertsUnavailable(m_alertsState == AlertsState::Unavailable);
    return cell;
}

double NBAlertsViewController::measuredHeight(std::size_t row)
{
    double width = m_alertsTableView ? m_alertsTableView->bounds().size.width : 0;
    int textSize = static_cast<int>(plat::Application::shared().preferredContentSizeCategory());
    // The cache holds for one width and one text size. If the table goes from 320 to 568 wide,
    // each height is measured again when next asked for.
    if (width != m_measuredWidth || textSize != m_measuredTextSize) {
        m_heights.clear();
        m_measuredWidth = width;
        m_measuredTextSize = textSize;
    }
    bool expanded = m_expandedRows.contains(row);
    // The key pairs the row with its expansion, so a row can have two heights cached, and a tap
    // back to an earlier form needs no new measurement.
    auto found = m_heights.find({ row, expanded });
    if (found != m_heights.end())
        return found->second;
    if (!m_offscreenCell)
        m_offscreenCell = NBAlertsTableViewCell::create();
    // The measuring cell takes the fonts of the text size in force before it is configured.
    m_offscreenCell->setupFonts();
    // The shared `configureCell` gives the measuring cell the same texts and expansion as the
    // shown one; a difference here would make the row height wrong.
    configureCell(*m_offscreenCell, plat::IndexPath { row, 0 });
    double height = m_offscreenCell->fittingHeightForWidth(width);
    ++m_measurementCount;
    m_heights[{ row, expanded }] = height;
    return height;
}

std::optional<double> NBAlertsViewController::heightForRowAtIndexPath(plat::TableView&, const plat::IndexPath& indexPath)
{
    if (indexPath.row() < m_alerts.size())
        return measuredHeight(indexPath.row());
    return NoAlertsRowHeight;
}

void NBAlertsViewController::didSelectRowAtIndexPath(plat::TableView& table, const plat::IndexPath& indexPath)
{
    std::size_t row = indexPath.row();
    // The notice row does not expand.
    if (row >= m_alerts.size())
        return;
    // `erase` answers how many entries it removed, so it tests and collapses in one step. With row
    // 2 expanded, a tap removes it and answers 1; the next tap gets 0 and inserts it again.
    if (!m_expandedRows.erase(row))
        m_expandedRows.insert(row);
    // The row alone, so its height and its full text change together. Every tap is a new choice:
    // the row does not stay selected, or the next tap would only deselect it.
    table.deselectRowAtIndexPath(indexPath, false);
    // The set must already be changed at this point, because the reload asks for the row's height
    // and cell again and both read it.
    table.reloadRowsAtIndexPaths({ indexPath }, plat::TableView::RowAnimation::Automatic);
}
