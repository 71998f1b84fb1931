/*
 * Shows a forecast's minutes as table rows and treats the row at the top as the selected one. An
 * answer from the services is stored in m_precipioForecast, and the table reads it back row by row
 * through minuteAt. A scroll by the user runs from scrollViewDidScroll through
 * findSelectedPrecipioMinute to the delegate. selectPrecipioMinute goes the other way, with the
 * table's delegate detached so that the two directions do not feed each other. The scroll disabler
 * is engaged while rows move and reset when they come to rest.
 */
#include "ViewControllers/ForecastCards/Precipio/NBPrecipioListViewController.h"

#include "AppShell/Strips/NBScrollDisabler.h"
#include "Locations/NBUserLocation.h"
#include "NBKit/Model/NBPrecipioForecast.h"
#include "NBKit/Services/NBPrecipioForecastService.h"
#include "Platform/Foundation/Date.h"
#include "UIToolkit/NBGradientView.h"
#include "ViewControllers/ForecastCards/NBCardServices.h"
#include "ViewControllers/ForecastCards/Precipio/NBPrecipioForecastFromServices.h"
#include "ViewControllers/ForecastCards/Precipio/NBPrecipioListCell.h"

#include <algorithm>

std::shared_ptr<NBPrecipioListViewController> NBPrecipioListViewController::precipioListViewControllerWithUserLocation(
    std::shared_ptr<NBUserLocation> userLocation, std::optional<std::string> refreshKey)
{
    auto page = createWithUserLocation<NBPrecipioListViewController>(std::move(userLocation));
    if (refreshKey)
        page->setRefreshKey(std::move(refreshKey));
    return page;
}

NBPrecipioListViewController::NBPrecipioListViewController(CreationKey key)
    : NBStripViewCellViewController(key)
{
}

NBPrecipioListViewController::~NBPrecipioListViewController()
{
    // The table may outlive the page for a moment inside an animation; it must not call back.
    if (m_tableView) {
        m_tableView->setDelegate({});
        m_tableView->setDataSource({});
    }
}

std::weak_ptr<NBPrecipioListViewController> NBPrecipioListViewController::weakSelf()
{
    // shared_from_this needs a shared pointer that already owns the page, so this cannot serve the
    // constructor or the destructor.
    return std::static_pointer_cast<NBPrecipioListViewController>(shared_from_this());
}

std::optional<std::size_t> NBPrecipioListViewController::topVisibleRow(const std::vector<std::size_t>& visibleRows, double firstRowShownFraction)
{
    if (visibleRows.empty())
        return std::nullopt;
    // With rows 3 to 8 showing and 0.4 of row 3 in view, row 4 is taken; at exactly 0.5 it is
    // still row 3. With five or seven rows showing, the fraction plays no part.
    if (visibleRows.size() == 6 && firstRowShownFraction < 0.5)
        return visibleRows[1];
    return visibleRows.front();
}

void NBPrecipioListViewController::viewDidLoad()
{
    NBStripViewCellViewController::viewDidLoad();
    auto root = view();
    root->setBackgroundColor(plat::Color::clear());
    m_gradientView = NBGradientView::create(root->bounds());
    m_gradientView->setAutoresizingMask(plat::AutoresizingFlexibleWidth | plat::AutoresizingFlexibleHeight);
    root->addSubview(m_gradientView);
    m_tableView = plat::TableView::create(m_gradientView->bounds());
    m_tableView->setAutoresizingMask(plat::AutoresizingFlexibleWidth | plat::AutoresizingFlexibleHeight);
    m_tableView->setBackgroundColor(plat::Color::clear());
    m_tableView->setSeparatorStyle(plat::TableView::SeparatorStyle::None);
    m_tableView->setRowHeight(RowHeight);
    m_tableView->registerCellBuilder([] { return NBPrecipioListCell::create(); }, NBPrecipioListCell::ReuseIdentifier);
    m_tableView->setScrollsToTop(false);
    m_tableView->setBounces(true);
    m_tableView->setDataSource(weakSelf());
    m_tableView->setDelegate(weakSelf());
    m_gradientView->addSubview(m_tableView);

    // One blank row above the first minute, four below the last so the last minutes reach the top.
    double width = root->bounds().size.width;
    m_tableView->setTableFooterView(plat::View::create({ 0, 0, width, 4 * RowHeight }));
    m_tableView->setTableHeaderView(plat::View::create({ 0, 0, width, RowHeight }));

    // The disabler first: the snap below already scrolls.
    m_scrollDisabler = NBScrollDisabler::create(m_tableView);
    // A forecast handed over before the view loaded was only stored; this call makes the new table
    // show it. The argument is a copy of the member, so moving it back into the member is
    // harmless.
    configureViewForPrecipioForecast(m_precipioForecast);
    scrollToTopRowIfHeaderIsShowing(false);
    m_gradientView->setGradientStopsAtTop(std::vector<double> { 0, 15 }, std::vector<double> { 15, 0 });
}

void NBPrecipioListViewController::viewDidLayoutSubviews()
{
    NBStripViewCellViewController::viewDidLayoutSubviews();
    m_gradientView->setFrame(view()->bounds());
    m_tableView->setFrame(m_gradientView->bounds());
}

NBServiceList NBPrecipioListViewController::dataRetrievalServices()
{
    return nb_precipioForecastServicesForUserLocation(userLocation());
}

void NBPrecipioListViewController::dataRetrievalDidCompleteWithServices(const NBServiceList& services, const std::optional<plat::Error>& error)
{
    // An empty result leaves the present rows standing; only a result that holds a value replaces
    // them.
    if (auto forecast = nb_precipioForecastFromServices(services, error, plat::Date::now()))
        configureViewForPrecipioForecast(*forecast);
}

void NBPrecipioListViewController::configureViewForPrecipioForecast(std::shared_ptr<const NBPrecipioForecast> forecast)
{
    // The member is set before the reload because the table asks for its row count and cells from
    // it. Without a table yet, the forecast just waits for viewDidLoad.
    m_precipioForecast = std::move(forecast);
    if (m_tableView)
        m_tableView->reloadData();
}

const NBPrecipioMinute* NBPrecipioListViewController::minuteAt(std::size_t row) const
{
    // The pointer returned below points into the forecast's own intervals, so it is valid only
    // while that forecast is held. A row past the end, or no forecast, gives null, which the cell
    // shows as an empty row.
    if (!m_precipioForecast || row >= m_precipioForecast->intervals().size())
        return nullptr;
    return &m_precipioForecast->intervals()[row];
}

std::size_t NBPrecipioListViewController::numberOfRowsInSection(plat::TableView&, std::size_t)
{
    return m_precipioForecast ? m_precipioForecast->intervals().size() : 0;
}

std::shared_ptr<plat::TableViewCell> NBPrecipioListViewController::cellForRowAtIndexPath(plat::TableView& table, const plat::IndexPath& indexPath)
{
    // The cast gives null both for no reusable cell and for one of another type; either way a
    // fresh cell is made.
    auto cell = std::dynamic_pointer_cast<NBPrecipioListCell>(table.dequeueReusableCellWithIdentifier(NBPrecipioListCell::ReuseIdentifier));
    if (!cell)
        cell = NBPrecipioListCell::create();
    cell->setSelectionStyle(plat::TableViewCell::SelectionStyle::None);
    cell->configureCellWithMinute(minuteAt(indexPath.row()));
    return cell;
}

std::optional<plat::IndexPath> NBPrecipioListViewController::indexPathOfTopVisibleCell()
{
    if (!m_tableView)
        return std::nullopt;
    auto visible = m_tableView->indexPathsForVisibleRows();
    // topVisibleRow expects the topmost row first. Comparing rows alone is enough because the list
    // uses only section 0.
    std::sort(visible.begin(), visible.end(), [](const auto& a, const auto& b) { return a.row() < b.row(); });
    if (visible.empty())
        return std::nullopt;
    plat::Rect first = m_tableView->rectForRowAtIndexPath(visible.front());
    plat::Rect b = m_tableView->bounds();
    // The visible part is the overlap of the row with the table's bounds. Row 1 lies at 88 to 132,
    // below the blank header and row 0; with bounds starting at 110, 22 of its 44 points show, a
    // fraction of 0.5. A row without height counts as fully shown, which avoids dividing by zero.
    double shown = std::min(first.maxY(), b.maxY()) - std::max(first.minY(), b.minY());
    double fraction = first.size.height > 0 ? shown / first.size.height : 1;
    std::vector<std::size_t> rows;
    for (const auto& path : visible)
        rows.push_back(path.row());
    auto row = topVisibleRow(rows, fraction);
    if (!row)
        return std::nullopt;
    return plat::IndexPath { *row, 0 };
}

void NBPrecipioListViewController::scrollToTopRowIfHeaderIsShowing(bool animated)
{
    // An empty list has no row 0 to scroll to.
    if (!m_tableView || numberOfRowsInSection(*m_tableView, 0) == 0)
        return;
    auto header = m_tableView->tableHeaderView();
    // Any overlap with the blank header counts, even a sliver. Bringing row 0 to the top then
    // moves the header just out of view.
    if (header && header->frame().intersects(m_tableView->bounds()))
        m_tableView->scrollToRowAtIndexPath(plat::IndexPath { 0, 0 }, plat::TableView::ScrollPosition::Top, animated);
}

void NBPrecipioListViewController::findSelectedPrecipioMinute()
{
    auto top = indexPathOfTopVisibleCell();
    // A top row in the blank rows below the last minute names no minute.
    const auto* minute = top ? minuteAt(top->row()) : nullptr;
    if (!minute)
        return;
    // The minute lives inside the forecast. This extra reference keeps it valid should the
    // delegate's reaction replace m_precipioForecast during the call.
    auto protector = m_precipioForecast;
    if (auto delegate = m_delegate.lock())
        delegate->didSelectPrecipioMinute(*this, *minute);
}

void NBPrecipioListViewController::selectPrecipioMinute(const NBPrecipioMinute& minute)
{
    if (!m_precipioForecast || !m_tableView)
        return;
    const auto& intervals = m_precipioForecast->intervals();
    // The match is by equality, not by address, so the minute may come from another forecast
    // object. Of equal minutes the first is taken.
    auto found = std::find(intervals.begin(), intervals.end(), minute);
    if (found == intervals.end())
        return;
    std::size_t index = static_cast<std::size_t>(found - intervals.begin());
    auto top = indexPathOfTopVisibleCell();
    // A minute that already counts as the top one is left where it is, even if its row is not
    // flush with the edge.
    if (top && top->row() == index)
        return;
    // Detached, the table's scroll reports nothing back: the wheel is not told its own choice.
    m_tableView->setDelegate({});
    // The scroll is not animated, so it is over before the delegate is attached again; an animated
    // one would go on and report its rows.
    m_tableView->scrollToRowAtIndexPath(plat::IndexPath { index, 0 }, plat::TableView::ScrollPosition::Top, false);
    m_tableView->setDelegate(weakSelf());
    m_scrollDisabler->reset();
}

void NBPrecipioListViewController::didSelectRowAtIndexPath(plat::TableView& table, const plat::IndexPath& indexPath)
{
    // The delegate stays attached, so the minutes that pass the top during this animation are
    // reported just as in a drag.
    table.scrollToRowAtIndexPath(indexPath, plat::TableView::ScrollPosition::Middle, true);
}

void NBPrecipioListViewController::scrollViewDidScroll(plat::ScrollView&)
{
    m_scrollDisabler->disableParentScrolling();
    findSelectedPrecipioMinute();
}

void NBPrecipioListViewController::scrollViewDidEndDragging(plat::ScrollView&, bool willDecelerate)
{
    // The list is still moving; scrollViewDidEndDecelerating does the same work once it stops.
    if (willDecelerate)
        return;
    findSelectedPrecipioMinute();
    scrollToTopRowIfHeaderIsShowing(true);
    // Without a deceleration no later event would let the strip page again.
    m_scrollDisabler->reset();
}

void NBPrecipioListViewController::scrollViewDidEndDecelerating(plat::ScrollView&)
{
    findSelectedPrecipioMinute();
    scrollToTopRowIfHeaderIsShowing(true);
    // If the snap above is animating, its further scroll steps hold the strip still again, and
    // scrollViewDidEndScrollingAnimation makes the last reset.
    m_scrollDisabler->reset();
}

void NBPrecipioListViewController::scrollViewDidEndScrollingAnimation(plat::ScrollView&)
{
    m_scrollDisabler->reset();
    m_tableView->setDelegate(weakSelf());
}
