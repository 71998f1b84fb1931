/*
 * Shows the days a forecast headline refers to as a scrolling list, with the headline above and a
 * footer fed from the same days below. A retrieval stores the newest forecast summary, picks its
 * affected days by calendar date and reloads the list; the data source and delegate methods then
 * read those two stored values. Before a first successful retrieval both are unset and the list
 * has no rows. The header's height is measured on a separate header instance given the same text
 * as the displayed one.
 */
#include "ViewControllers/ForecastCards/LookingAhead/NBLFSOverlayViewController.h"

#include "Locations/NBUserLocation.h"
#include "NBKit/Services/NBDailyForecastService.h"
#include "UIToolkit/NBApplicationAdditions.h"
#include "UIToolkit/NBGradientView.h"
#include "ViewControllers/ForecastCards/Daily/NBDailyForecastCell.h"
#include "ViewControllers/ForecastCards/Daily/NBDailyForecastViewController.h"
#include "ViewControllers/ForecastCards/LookingAhead/NBLFSLookingAheadHeader.h"
#include "ViewControllers/ForecastCards/LookingAhead/NBLFSTotalsMaximumsFooter.h"
#include "ViewControllers/ForecastCards/NBCardServices.h"
#include "ViewControllers/NBPlainPanelSky.h"

#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/TimeZone.h"

#include <algorithm>
#include <tuple>

namespace {

using Day = std::tuple<int, int, int>;

// The tuple compares by year, then month, then day, so 31 January sorts before 1 February and the
// time of day plays no part.
Day calendarDay(const plat::Calendar& calendar, plat::Date date)
{
    auto c = calendar.components(date);
    return { c.year.value_or(0), c.month.value_or(0), c.day.value_or(0) };
}

/// The zone the forecast's days are dated in: the first day's, else the device's.
plat::TimeZone zoneOf(const NBForecastSummary& summary)
{
    // Days without a zone are passed over, so the first one that carries a zone decides for the
    // whole forecast.
    for (const auto& day : summary.dailyForecasts()) {
        if (day.timeZone())
            return *day.timeZone();
    }
    return plat::TimeZone::device();
}

}

std::shared_ptr<NBLFSOverlayViewController> NBLFSOverlayViewController::lfsOverlayViewControllerWithUserLocation(std::shared_ptr<NBUserLocation> userLocation)
{
    return createWithUserLocation<NBLFSOverlayViewController>(std::move(userLocation));
}

NBLFSOverlayViewController::NBLFSOverlayViewController(CreationKey key)
    : NBStripViewCellViewController(key)
{
}

NBLFSOverlayViewController::~NBLFSOverlayViewController()
{
    // The collection view exists only once the view has loaded. Unhooking it leaves it with no
    // reference to a controller that is going away.
    if (m_collectionView) {
        m_collectionView->setDelegate({});
        m_collectionView->setDataSource({});
    }
}

// Picks the days from the effective date to the end date, both included. With days dated the 1st
// to the 7th, effective the 3rd and end the 5th, the result is 2, 3, 4. Without an end date it is
// just the first day on or after the effective date, here 2; without an effective date the range
// opens at the first dated day. The result can be empty, for instance when every day lies before
// the effective date.
std::vector<std::size_t> NBLFSOverlayViewController::affectedDaysIndices(const NBForecastSummary& summary, const plat::TimeZone& zone)
{
    auto calendar = plat::Calendar::gregorian(zone);
    std::optional<Day> effective, end;
    if (summary.effectiveDate())
        effective = calendarDay(calendar, *summary.effectiveDate());
    if (summary.endDate())
        end = calendarDay(calendar, *summary.endDate());
    std::vector<std::size_t> indices;
    const auto& days = summary.dailyForecasts();
    for (std::size_t i = 0; i < days.size(); ++i) {
        // A day without a date cannot be placed; it is never one of the headline's.
        if (!days[i].date())
            continue;
        Day day = calendarDay(calendar, *days[i].date());
        // Stopping at the first day past the end relies on the days being in ascending order.
        if (end && day > *end)
            break;
        if (effective && day < *effective)
            continue;
        indices.push_back(i);
        // Without an end date the headline is taken to cover a single day, so the search ends with
        // the first match.
        if (!end)
            break;
    }
    return indices;
}

std::vector<std::size_t> NBLFSOverlayViewController::affectedDaysIndices() const
{
    return m_forecastSummary ? affectedDaysIndices(*m_forecastSummary, zoneOf(*m_forecastSummary)) : std::vector<std::size_t> {};
}

// The offset runs from minus the top inset to the point where the content's end, plus the bottom
// inset, meets the lower edge. With a top inset of 20, no bottom inset and a height of 500,
// content of 900 allows -20 to 400.
plat::Point NBLFSOverlayViewController::clampedContentOffset(plat::Point offset, plat::Size contentSize, plat::Size boundsSize,
    const plat::EdgeInsets& inset)
{
    double minimum = -inset.top;
    // Content shorter than the bounds would put the maximum below the minimum, which std::clamp
    // does not allow. Content of 300 in a height of 500 gives -200, raised here to -20, so the
    // list stays at its top.
    double maximum = std::max(minimum, contentSize.height + inset.bottom - boundsSize.height);
    return { offset.x, std::clamp(offset.y, minimum, maximum) };
}

void NBLFSOverlayViewController::viewDidLoad()
{
    NBStripViewCellViewController::viewDidLoad();
    auto root = view();
    nb_veilOverlay(*root, userLocation());
    m_gradientView = NBGradientView::create(root->bounds());
    m_gradientView->setAutoresizingMask(plat::AutoresizingFlexibleWidth | plat::AutoresizingFlexibleHeight);
    root->addSubview(m_gradientView);

    auto layout = plat::CollectionViewFlowLayout::create();
    layout->setMinimumLineSpacing(0);
    // The footer's height is constant and can be set once on the layout; the header and the rows
    // are sized through the delegate methods below.
    layout->setFooterReferenceSize({ root->bounds().size.width, NBLFSTotalsMaximumsFooter::Height });
    m_collectionView = plat::CollectionView::create(m_gradientView->bounds(), layout);
    m_collectionView->setAutoresizingMask(plat::AutoresizingFlexibleWidth | plat::AutoresizingFlexibleHeight);
    m_collectionView->setBackgroundColor(plat::Color::clear());
    m_collectionView->setAlwaysBounceVertical(true);
    m_collectionView->setScrollsToTop(false);
    m_gradientView->addSubview(m_collectionView);

    // The collection view gets weak references, so it does not keep this controller alive.
    // shared_from_this needs the controller to be owned by a shared pointer already, which rules
    // this step out in the constructor.
    auto self = std::static_pointer_cast<NBLFSOverlayViewController>(shared_from_this());
    m_collectionView->setDelegate(std::weak_ptr<plat::CollectionViewDelegate>(self));
    m_collectionView->setDataSource(std::weak_ptr<plat::CollectionViewDataSource>(self));
    // Used for measuring alone and not added to the view tree. referenceSizeForHeaderInSection
    // uses it without a check, so it must exist before the list asks for sizes.
    m_sizingHeader = NBLFSLookingAheadHeader::create();
    // The reuse identifiers have to match those passed to the dequeue calls below, and be
    // registered before the first cell is requested.
    m_collectionView->registerClass([] { return NBDailyForecastCell::create(); }, NBDailyForecastCell::ReuseIdentifier);
    m_collectionView->registerClassForSupplementaryViewOfKind([] { return NBLFSLookingAheadHeader::create(); },
        plat::CollectionView::elementKindSectionHeader, NBLFSLookingAheadHeader::ReuseIdentifier);
    m_collectionView->registerClassForSupplementaryViewOfKind([] { return NBLFSTotalsMaximumsFooter::create(); },
        plat::CollectionView::elementKindSectionFooter, NBLFSTotalsMaximumsFooter::ReuseIdentifier);
    // Runs after the list is fully set up, so that data arriving from here on finds its data
    // source, delegate and registrations in place.
    refreshImmediately();
    m_gradientView->setGradientStopsAtTop(std::vector<double> { 0, 5 }, std::vector<double> { 5, 0 });
}

void NBLFSOverlayViewController::setUserLocation(std::shared_ptr<NBUserLocation> userLocation)
{
    NBStripViewCellViewController::setUserLocation(std::move(userLocation));
    // The argument has been moved from by now, so the location is read back through the accessor.
    // Before the view loads there is nothing to veil; viewDidLoad does it then.
    if (isViewLoaded())
        nb_veilOverlay(*view(), this->userLocation());
}

void NBLFSOverlayViewController::viewDidLayoutSubviews()
{
    NBStripViewCellViewController::viewDidLayoutSubviews();
    // The gradient view lays its mask out over its bounds on every pass of its own.
    if (m_gradientView)
        m_gradientView->setNeedsLayout();
}

NBServiceList NBLFSOverlayViewController::dataRetrievalServices()
{
    return nb_dailyForecastServicesForUserLocation(userLocation(), ForecastDuration);
}

void NBLFSOverlayViewController::dataRetrievalDidCompleteWithServices(const NBServiceList& services, const std::optional<plat::Error>& error)
{
    // A failure (or a stored pass with nothing stored) keeps what is shown.
    (void)error;
    auto summary = nb_newestRecordOfServices<NBDailyForecastService, NBForecastSummary>(services);
    if (!summary)
        return;
    // Must be stored before the loop, because affectedDaysIndices reads the member.
    m_forecastSummary = *summary;
    std::vector<NBDailyForecast> days;
    for (auto index : affectedDaysIndices())
        days.push_back(m_forecastSummary->dailyForecasts()[index]);
    // The days are copies, in forecast order. A forecast with no affected days leaves an empty
    // list rather than an unset one, so the footer receives a list and not null.
    m_affectedDays = std::move(days);
    if (m_collectionView)
        m_collectionView->reloadData();
}

std::size_t NBLFSOverlayViewController::numberOfItemsInSection(plat::CollectionView&, std::size_t)
{
    return m_affectedDays ? m_affectedDays->size() : 0;
}

std::shared_ptr<plat::CollectionViewCell> NBLFSOverlayViewController::cellForItemAtIndexPath(plat::CollectionView& view, const plat::IndexPath& indexPath)
{
    auto cell = std::dynamic_pointer_cast<NBDailyForecastCell>(view.dequeueReusableCellWithReuseIdentifier(NBDailyForecastCell::ReuseIdentifier, indexPath));
    if (!cell)
        cell = NBDailyForecastCell::create();
    // The look is set on each request, as a dequeued cell may have been used for another row.
    cell->setTemperatureLabelColor(plat::Color::white());
    cell->setBackgroundColor(plat::Color::clear());
    cell->setTintColor(plat::Color::white().withAlpha(0.6));
    cell->setShowsSeparator(false);
    // A row beyond the stored days configures the cell with null instead of reading past the end.
    const bool inRange = m_affectedDays && indexPath.item < m_affectedDays->size();
    cell->configureForForecast(inRange ? &(*m_affectedDays)[indexPath.item] : nullptr);
    return cell;
}

std::shared_ptr<plat::CollectionReusableView> NBLFSOverlayViewController::viewForSupplementaryElementOfKind(plat::CollectionView& view,
    const std::string& kind, const plat::IndexPath& indexPath)
{
    if (kind == plat::CollectionView::elementKindSectionHeader) {
        auto header = std::dynamic_pointer_cast<NBLFSLookingAheadHeader>(
            view.dequeueReusableSupplementaryViewOfKind(kind, NBLFSLookingAheadHeader::ReuseIdentifier, indexPath));
        if (!header)
            header = NBLFSLookingAheadHeader::create();
        // The text must be chosen exactly as in referenceSizeForHeaderInSection, or the header's
        // height would not fit what it shows. A summary without text gives an empty headline.
        header->setForecastSummaryText(m_forecastSummary && m_forecastSummary->text() ? *m_forecastSummary->text() : std::string());
        header->setTintColor(plat::Color::white().withAlpha(0.5));
        return header;
    }
    // Any kind other than the section header is answered with the footer.
    auto footer = std::dynamic_pointer_cast<NBLFSTotalsMaximumsFooter>(
        view.dequeueReusableSupplementaryViewOfKind(kind, NBLFSTotalsMaximumsFooter::ReuseIdentifier, indexPath));
    if (!footer)
        footer = NBLFSTotalsMaximumsFooter::create();
    footer->setTintColor(plat::Color::white().withAlpha(0.5));
    // Both pointers lead into members that the next retrieval replaces; null stands for nothing
    // retrieved yet.
    footer->configureForForecastSummary(m_forecastSummary ? &*m_forecastSummary : nullptr, m_affectedDays ? &*m_affectedDays : nullptr);
    return footer;
}

std::optional<plat::Size> NBLFSOverlayViewController::referenceSizeForHeaderInSection(plat::CollectionView& view, plat::CollectionViewLayout&, std::size_t)
{
    m_sizingHeader->setForecastSummaryText(m_forecastSummary && m_forecastSummary->text() ? *m_forecastSummary->text() : std::string());
    double width = view.bounds().size.width;
    // The height depends on the width through the wrapping of the headline, so it is measured at
    // the list's current width.
    return plat::Size { width, m_sizingHeader->fittingHeightForWidth(width) };
}

std::optional<plat::Size> NBLFSOverlayViewController::sizeForItemAtIndexPath(plat::CollectionView& view, plat::CollectionViewLayout&, const plat::IndexPath&)
{
    // Rows share one height, taken from the daily forecast card's rule for the app's current text
    // size, whatever day they show.
    return plat::Size { view.bounds().size.width, NBDailyForecastViewController::dayRowHeightForContentSize(nb_applicationContentSize()) };
}
