/*
 * Keeps a horizontal day strip and a scrolling details area on the same selected day. Before the
 * days, the location or the strip's width change, the date shown is saved in
 * m_initialSelectedDate, and configureInitialViewContent looks it up again among the days then
 * held. Moves under the indicator come back from the layout through
 * didScrollSelectionToItemAtIndexPath, which stores the item and refills the details with
 * configureViewsForData. Forecast positions and strip items differ in a right-to-left language, so
 * itemForForecastIndex converts between them. Screen views are sent from the tap and scroll-end
 * callbacks, not from the selection change itself.
 */
#include "ViewControllers/ForecastCards/DailyDetails/NBDailyDetailsViewController.h"

#include "AppShell/Strips/NBScrollDisabler.h"
#include "Locations/NBUserLocation.h"
#include "NBKit/Model/NBForecastSummary.h"
#include "NBKit/Services/NBDailyForecastService.h"
#include "Platform/Foundation/Locale.h"
#include "Platform/Graphics/Image.h"
#include "Platform/UI/CollectionView.h"
#include "Platform/UI/CollectionViewLayoutAttributes.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Screen.h"
#include "UIToolkit/NBGradientView.h"
#include "UIToolkit/NBSeparatorView.h"
#include "ViewControllers/ForecastCards/DailyDetails/NBDailyDetailsAnalytics.h"
#include "ViewControllers/ForecastCards/DailyDetails/NBDailyDetailsDayCell.h"
#include "ViewControllers/ForecastCards/NBCardNibParts.h"
#include "ViewControllers/ForecastCards/NBCardServices.h"
#include "Animations/NBSunCourse.h"

#include <algorithm>

namespace {

// The forecast must have a date, since it is dereferenced unchecked;
// currentlySelectedDateComponents tests for it first. The calendar runs in the forecast's own
// zone, because the same instant can fall on another day in the device's zone.
plat::DateComponents monthAndDay(const NBDailyForecast& forecast)
{
    auto calendar = plat::Calendar::gregorian(forecast.timeZone().value_or(plat::TimeZone::device()));
    auto all = calendar.components(*forecast.date());
    // Dropping the year and time lets a date be compared with one from a layout model or an
    // earlier forecast.
    return { .month = all.month, .day = all.day };
}

// Two absent locations count as the same and one absent as different. Otherwise separate objects
// with equal values match, so rebinding an equal copy does not drop the days.
bool sameLocation(const std::shared_ptr<NBUserLocation>& a, const std::shared_ptr<NBUserLocation>& b)
{
    if (!a || !b)
        return !a && !b;
    return a == b || *a == *b;
}

}

std::shared_ptr<NBDailyDetailsViewController> NBDailyDetailsViewController::create(std::shared_ptr<NBUserLocation> userLocation,
    std::weak_ptr<NBRefreshDelegate> refreshDelegate)
{
    return NBStripViewCellViewController::create<NBDailyDetailsViewController>(nullptr, nullptr, std::move(refreshDelegate), std::move(userLocation));
}

NBDailyDetailsViewController::NBDailyDetailsViewController(CreationKey key)
    : NBStripViewCellViewController(key)
{
}

NBDailyDetailsViewController::~NBDailyDetailsViewController()
{
    // The views may outlive the page for a moment inside an animation; they must not call back.
    if (m_daySelectorCollectionView) {
        m_daySelectorCollectionView->setDelegate({});
        m_daySelectorCollectionView->setDataSource({});
    }
    // Both views are still null when the page is destroyed before its view was loaded, hence the
    // two checks.
    if (m_detailsDataContainerView)
        m_detailsDataContainerView->setDelegate({});
}

std::weak_ptr<NBDailyDetailsViewController> NBDailyDetailsViewController::weakSelf()
{
    // Needs a page already owned by a shared_ptr, so it cannot be used in the constructor.
    return std::static_pointer_cast<NBDailyDetailsViewController>(shared_from_this());
}

bool NBDailyDetailsViewController::isRightToLeft()
{
    // The first preferred language alone decides; an empty list reads as left to right.
    auto languages = plat::Locale::preferredLanguages();
    return !languages.empty() && plat::Locale::isRightToLeft(languages.front());
}

// MARK: - Views

void NBDailyDetailsViewController::viewDidLoad()
{
    NBStripViewCellViewController::viewDidLoad();
    auto root = view();
    // The pager sizes its pages to the screen; until then a page has the screen's size, so that
    // what it scrolls before its first layout is already where it will stay.
    if (root->bounds().size.width <= 0)
        root->setFrame(plat::Screen::mainBounds());
    root->setBackgroundColor(plat::Color::clear());
    auto bounds = root->bounds();
    // The page owns these views, so they get weak references to it; strong ones would form a cycle
    // and keep the page alive.
    auto self = weakSelf();

    m_daySelectorLayout = NBSelectionIndicatorFlowLayout::create();
    // Five slots take 5 × 52 + 4 × 12 = 308 points of the strip's width.
    m_daySelectorLayout->setItemSize(DayItemSize);
    m_daySelectorLayout->setMinimumLineSpacing(DayItemSpacing);
    m_daySelectorLayout->setMinimumInteritemSpacing(DayItemSpacing);
    m_daySelectorCollectionView = plat::CollectionView::create({ 0, StripTop, bounds.size.width, DayItemSize.height }, m_daySelectorLayout);
    m_daySelectorCollectionView->setAutoresizingMask(plat::AutoresizingFlexibleWidth);
    m_daySelectorCollectionView->setBackgroundColor(plat::Color::clear());
    m_daySelectorCollectionView->setShowsHorizontalScrollIndicator(false);
    m_daySelectorCollectionView->setTintColor(plat::Color::white().withAlpha(0.25));
    m_daySelectorCollectionView->registerClass([] { return NBDailyDetailsDayCell::create({ {}, DayItemSize }); },
        NBDailyDetailsDayCell::ReuseIdentifier);
    m_daySelectorCollectionView->setDataSource(std::weak_ptr<plat::CollectionViewDataSource>(self));
    m_daySelectorCollectionView->setDelegate(std::weak_ptr<plat::CollectionViewDelegate>(self));
    root->addSubview(m_daySelectorCollectionView);

    // Half of the height difference centres the hints vertically on the strip.
    auto hints = nb_addScrollHints(*root, StripTop + (DayItemSize.height - NBScrollHints::Size.height) / 2);
    m_leftScrollingIndicator = hints.left;
    m_rightScrollingIndicator = hints.right;

    // The strip ends at 70 + 52 = 122 and the details begin at 130, so the line at 125 lies
    // between them, inset by 15 on both sides.
    m_stripSeparatorView = NBSeparatorView::createFromNib({ 15, DetailsTop - 5, bounds.size.width - 30, 1 });
    m_stripSeparatorView->setAutoresizingMask(plat::AutoresizingFlexibleWidth);
    root->addSubview(m_stripSeparatorView);
    m_stripSeparatorView->awakeFromNib();
    m_stripSeparatorView->setColor(plat::Color::white().withAlpha(0.4));

    // A root view shorter than 130 points would give a negative height; the maximum turns that
    // into 0.
    m_gradientView = NBGradientView::create({ 0, DetailsTop, bounds.size.width, std::max(0.0, bounds.size.height - DetailsTop) });
    m_gradientView->setAutoresizingMask(plat::AutoresizingFlexibleWidth | plat::AutoresizingFlexibleHeight);
    root->addSubview(m_gradientView);
    m_detailsDataContainerView = plat::ScrollView::create(m_gradientView->bounds());
    // If this view resized itself, viewDidLayoutSubviews would find the frames equal and would not
    // measure the content again for the new width.
    m_detailsDataContainerView->setAutoresizingMask(plat::AutoresizingNone);
    m_detailsDataContainerView->setBackgroundColor(plat::Color::clear());
    m_detailsDataContainerView->setScrollsToTop(false);
    m_detailsDataContainerView->setAlwaysBounceVertical(true);
    m_detailsDataContainerView->setShowsHorizontalScrollIndicator(false);
    m_detailsDataContainerView->setDelegate(std::weak_ptr<plat::ScrollViewDelegate>(self));
    m_gradientView->addSubview(m_detailsDataContainerView);
    m_gradientView->setGradientStopsAtTop(std::vector<double> { 0, 5 }, std::vector<double> { 5, 0 });

    // The height of 0 is a placeholder: configureViewsForData measures the content and sets the
    // frame.
    m_detailsDataView = NBDailyDetailsDataView::create({ 0, 0, bounds.size.width, 0 });
    m_detailsDataView->setAutoresizingMask(plat::AutoresizingFlexibleWidth);
    m_detailsDataView->setDelegate(std::weak_ptr<NBDailyDetailsDataViewDelegate>(self));
    m_detailsDataContainerView->addSubview(m_detailsDataView);

    // It finds the pager's strip above the page when a drag begins.
    m_scrollDisabler = NBScrollDisabler::create(m_daySelectorCollectionView);
    // Recorded so that a first layout pass at this same width does not select and scroll the strip
    // again.
    m_configuredStripWidth = m_daySelectorCollectionView->bounds().size.width;
    // The content is configured when days arrive or a layout model is applied; until then the
    // data view shows its empty texts.
    configureViewsForData();
}

void NBDailyDetailsViewController::viewDidLayoutSubviews()
{
    NBStripViewCellViewController::viewDidLayoutSubviews();
    // The details area has no autoresizing of its own: it follows the gradient view here.
    if (m_detailsDataContainerView->frame() != m_gradientView->bounds()) {
        m_detailsDataContainerView->setFrame(m_gradientView->bounds());
        // The height the content needs is measured for a given width, so a new frame calls for a
        // new measurement.
        configureViewsForData();
    }
    // A strip of another width moves the indicator's middle: the selected day goes back under it.
    double width = m_daySelectorCollectionView->bounds().size.width;
    if (width != m_configuredStripWidth && m_forecasts) {
        m_configuredStripWidth = width;
        // Saved before the call below, which selects by m_initialSelectedDate and would otherwise
        // return to an older wanted date.
        if (auto shown = currentlySelectedDateComponents())
            m_initialSelectedDate = shown;
        configureInitialViewContent();
    }
}

// MARK: - Binding and data

void NBDailyDetailsViewController::setUserLocation(std::shared_ptr<NBUserLocation> userLocation)
{
    // Must be worked out before the base class call below, which takes the new location and leaves
    // the parameter moved from.
    bool another = !sameLocation(userLocation, NBStripViewCellViewController::userLocation());
    if (another && m_forecasts) {
        // The date stays wanted for the new location's days.
        if (auto shown = currentlySelectedDateComponents())
            m_initialSelectedDate = shown;
        // Comes after the date was read, since the selected date can be found only while the days
        // are there. With none held, the strip counts zero items and the details get no forecast.
        m_forecasts.reset();
    }
    // Runs for an equal location too, so the base class receives the new object even though the
    // days stay.
    NBStripViewCellViewController::setUserLocation(std::move(userLocation));
    if (another && isViewLoaded())
        configureInitialViewContent();
}

void NBDailyDetailsViewController::refreshImmediately()
{
    // Pins the day on screen before the refresh starts. If no day is shown, the date wanted
    // earlier is kept.
    if (auto shown = currentlySelectedDateComponents())
        m_initialSelectedDate = shown;
    NBStripViewCellViewController::refreshImmediately();
}

NBServiceList NBDailyDetailsViewController::dataRetrievalServices()
{
    return nb_dailyForecastServicesForUserLocation(userLocation(), DailyForecastDuration);
}

// The error is not consulted: whether a summary can be read from the services decides if the page
// changes.
void NBDailyDetailsViewController::dataRetrievalDidCompleteWithServices(const NBServiceList& services, const std::optional<plat::Error>& error)
{
    (void)error;
    // A daily service that failed, or that has no answer at all (nothing stored yet), leaves the
    // page as it is; only an answer without days empties it.
    auto summary = nb_newestRecordOfServices<NBDailyForecastService, NBForecastSummary>(services);
    if (!summary)
        return;
    // Stays empty for an answer without days, so m_forecasts is either none or holds 1 to 25 days.
    // Of 30 days in an answer, the first 25 are copied.
    std::optional<std::vector<NBDailyForecast>> days;
    if (const auto& all = summary->dailyForecasts(); !all.empty())
        days.emplace(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(std::min(all.size(), MaximumNumberOfDays)));
    // New days keep the date shown selected: after midnight it is one item further left.
    if (auto shown = currentlySelectedDateComponents())
        m_initialSelectedDate = shown;
    // The date above had to be read first, because m_selectedDayIndex refers to the old list. If
    // the old list began on the 3rd and the 5th was item 2, a list beginning on the 4th has it at
    // item 1.
    m_forecasts = std::move(days);
    if (isViewLoaded())
        configureInitialViewContent();
}

// MARK: - Days

std::size_t NBDailyDetailsViewController::itemForForecastIndex(std::size_t index) const
{
    std::size_t count = m_forecasts ? m_forecasts->size() : 0;
    return isRightToLeft() && index < count ? count - 1 - index : index;
}

// The pointer leads into m_forecasts, so it must not be kept across anything that replaces or
// resets the days. It is null without days or past the end, which callers have to handle.
const NBDailyForecast* NBDailyDetailsViewController::forecastForItem(std::size_t item) const
{
    if (!m_forecasts || item >= m_forecasts->size())
        return nullptr;
    // The mapping is its own inverse.
    return &(*m_forecasts)[itemForForecastIndex(item)];
}

std::optional<std::size_t> NBDailyDetailsViewController::dayIndexForDateComponents(const std::optional<plat::DateComponents>& components) const
{
    if (!components || !m_forecasts || m_forecasts->empty())
        return std::nullopt;
    // One calendar, in the first day's zone, serves the whole search.
    auto zone = m_forecasts->front().timeZone().value_or(plat::TimeZone::device());
    auto calendar = plat::Calendar::gregorian(zone);
    for (std::size_t i = 0; i < m_forecasts->size(); ++i) {
        const auto& date = (*m_forecasts)[i].date();
        if (!date)
            continue;
        auto all = calendar.components(*date);
        // Month and day are enough, as 25 consecutive days cannot contain the same pair twice.
        if (all.month == components->month && all.day == components->day)
            return i;
    }
    return std::nullopt;
}

std::optional<plat::DateComponents> NBDailyDetailsViewController::currentlySelectedDateComponents() const
{
    // m_selectedDayIndex may point past the end, for instance after the days were dropped; the
    // lookup then gives null and no date is returned.
    auto forecast = forecastForItem(m_selectedDayIndex);
    if (!forecast || !forecast->date())
        return std::nullopt;
    return monthAndDay(*forecast);
}

// MARK: - Configuring

void NBDailyDetailsViewController::configureInitialViewContent()
{
    if (!isViewLoaded())
        return;
    auto& strip = *m_daySelectorCollectionView;
    auto& layout = *m_daySelectorLayout;
    // The strip takes the new number of items before anything below asks for an item's position.
    strip.reloadData();
    if (m_forecasts && !m_forecasts->empty()) {
        // A wanted date that is absent or not found falls back to forecast 0, which is the last
        // item in a right-to-left language.
        std::size_t item = itemForForecastIndex(dayIndexForDateComponents(m_initialSelectedDate).value_or(0));
        m_selectedDayIndex = item;
        // The layout must not report the items the scroll below passes over.
        layout.setDelaySelectionFromScrolling(true);
        // A slot is picked only in fixed mode; one set by a tap or a layout model is kept. Item 7
        // gives 7 % 5 - 2 = 0, the middle slot, and item 5 gives -2, the first. The signed cast
        // matters, since unsigned arithmetic would wrap below zero.
        if (layout.isUsingFixedSelectorPositionMode())
            layout.setSelectionIndexOffset(static_cast<std::int64_t>(item) % SlotsPerGroup - 2);
        plat::IndexPath path { .item = item };
        // Depends on the slot set above, because the offset is the one that brings the item under
        // the indicator. It is not animated, so the move is over before the delay is lifted.
        strip.setContentOffset(layout.contentOffsetForSelectingItemAtIndexPath(path, nullptr), false);
        layout.setDelaySelectionFromScrolling(false);
        // A report from the layout during the steps above would arrive in
        // didScrollSelectionToItemAtIndexPath and overwrite the index, so the wanted item is
        // stored again.
        m_selectedDayIndex = item;
        layout.selectItemAtIndexPath(path);
        // Marks the day as already reported, so a selection made by the page itself sends no
        // screen view when the strip next settles on it.
        m_reportedDay = currentlySelectedDateComponents();
    }
    m_configuredStripWidth = strip.bounds().size.width;
    updateScrollingIndicators();
    // Also runs without days, when the details view is given a null forecast and so stops showing
    // the previous day.
    configureViewsForData();
}

void NBDailyDetailsViewController::configureViewsForData()
{
    if (!isViewLoaded())
        return;
    auto& container = *m_detailsDataContainerView;
    m_detailsDataView->configureViewForForecast(forecastForItem(m_selectedDayIndex), m_selectedHalfDayForecastType,
        nb_latitudeOfUserLocation(userLocation()));
    double width = container.bounds().size.width;
    // The width is fixed and the height left at 0 for the view to answer with what it needs. The
    // frame must take that height before the content size is read from it, or the area would
    // scroll by the old height.
    double height = m_detailsDataView->sizeThatFits({ width, 0 }).height;
    m_detailsDataView->setFrame({ 0, 0, width, height });
    m_detailsDataView->layoutIfNeeded();
    container.setContentSize(m_detailsDataView->frame().size);
}

void NBDailyDetailsViewController::updateScrollingIndicators()
{
    if (!isViewLoaded())
        return;
    nb_updateScrollHints(*m_daySelectorCollectionView, m_leftScrollingIndicator.get(), m_rightScrollingIndicator.get());
}

// MARK: - Layout model

void NBDailyDetailsViewController::applyLayoutModel(const std::optional<LayoutModel>& model)
{
    // Called for its effect of loading the view: the layout and the details area used below are
    // created in viewDidLoad.
    view();
    // Holds the page while the layout calls back into it, in case a callback releases the last
    // other reference.
    auto protector = shared_from_this();
    const std::optional<plat::DateComponents> day = model ? std::optional(model->currentDay()) : std::nullopt;
    const int half = model ? model->currentHalfDayForecastType() : LayoutModel::Day;
    // No model reads as the first slot; a model may also name none, leaving the slot as it is.
    const std::optional<std::int32_t> position = model ? model->selectionIndicatorPosition() : std::optional<std::int32_t>(0);
    bool marked = false;

    // Looked up before the selection or the slot is touched. A date that is not among the days
    // gives no item.
    auto index = dayIndexForDateComponents(day);
    std::optional<std::size_t> item = index ? std::optional(itemForForecastIndex(*index)) : std::nullopt;
    // The applied date is the wanted one whatever else moves below (the indicator's move
    // reports another item first). Without days there is no item: the date waits for them and
    // the selection stays.
    m_initialSelectedDate = day;
    // An empty item differs from any index, so a missing date also marks a change, and
    // configureInitialViewContent then falls back to the first day.
    if (item != m_selectedDayIndex) {
        if (item)
            m_selectedDayIndex = *item;
        marked = true;
    }
    if (half != m_selectedHalfDayForecastType) {
        m_selectedHalfDayForecastType = half;
        marked = true;
    }
    // Offsets count from the middle slot and positions from the first, so offsets -2 to 2 stand
    // for positions 0 to 4; position 3 is offset 1.
    auto& layout = *m_daySelectorLayout;
    // Fixed mode has no slot to add to: it differs from any slot asked for.
    bool slotDiffers = position && (layout.isUsingFixedSelectorPositionMode() || layout.selectionIndexOffset() + 2 != *position);
    if (slotDiffers) {
        // The layout reports the item now under the indicator; the content below puts the
        // wanted day back there.
        layout.setSelectionIndexOffset(static_cast<std::int64_t>(*position) - 2);
        marked = true;
    }
    // If day, half and slot all match already, the strip is not reloaded and only the details'
    // offset is set.
    if (marked)
        configureInitialViewContent();
    // Comes last, once the content has the height of the day and half being shown.
    m_detailsDataContainerView->setContentOffset({ 0, model ? model->dataViewScrollOffset() : 0.0 });
}

// The counterpart of applyLayoutModel. In fixed mode the position is left empty, so a page that
// takes the model over keeps its own slot.
std::optional<NBDailyDetailsViewController::LayoutModel> NBDailyDetailsViewController::currentLayoutModel() const
{
    auto day = currentlySelectedDateComponents();
    if (!day)
        return std::nullopt;
    std::optional<std::int32_t> position;
    if (m_daySelectorLayout && !m_daySelectorLayout->isUsingFixedSelectorPositionMode())
        position = static_cast<std::int32_t>(m_daySelectorLayout->selectionIndexOffset() + 2);
    float offset = m_detailsDataContainerView ? static_cast<float>(m_detailsDataContainerView->contentOffset().y) : 0.0f;
    return LayoutModel(*day, m_selectedHalfDayForecastType, position, offset);
}

// MARK: - Day strip

std::size_t NBDailyDetailsViewController::numberOfItemsInSection(plat::CollectionView&, std::size_t)
{
    return m_forecasts ? m_forecasts->size() : 0;
}

std::shared_ptr<plat::CollectionViewCell> NBDailyDetailsViewController::cellForItemAtIndexPath(plat::CollectionView& view, const plat::IndexPath& path)
{
    // The cast holds because viewDidLoad registers this cell class under the identifier.
    auto cell = std::static_pointer_cast<NBDailyDetailsDayCell>(view.dequeueReusableCellWithReuseIdentifier(NBDailyDetailsDayCell::ReuseIdentifier, path));
    auto forecast = forecastForItem(path.item);
    cell->configureForDate(forecast ? forecast->date() : std::nullopt, forecast ? forecast->timeZone() : std::nullopt);
    return cell;
}

bool NBDailyDetailsViewController::shouldSelectItemAtIndexPath(plat::CollectionView& view, const plat::IndexPath& path)
{
    // Only a day wholly in view: the indicator never moves out of the five slots.
    auto attributes = view.layoutAttributesForItemAtIndexPath(path);
    return attributes && view.bounds().contains(attributes->frame());
}

void NBDailyDetailsViewController::didSelectItemAtIndexPath(plat::CollectionView&, const plat::IndexPath& path)
{
    auto protector = shared_from_this();
    // Moves the indicator to the tapped day. The index is not set here but comes from the layout's
    // report, so the screen view check has to follow this call.
    m_daySelectorLayout->updateSelectionIndexOffsetForIndexPath(path);
    reportScreenViewIfNewDay();
}

void NBDailyDetailsViewController::didScrollSelectionToItemAtIndexPath(plat::CollectionView&, NBSelectionIndicatorFlowLayout&,
    const std::optional<plat::IndexPath>& path)
{
    // No item under the indicator (no days): nothing to select, nothing changes.
    if (!path)
        return;
    // Can run for days merely passed during a scroll, so the details follow along while the screen
    // view waits until the strip settles.
    m_selectedDayIndex = path->item;
    configureViewsForData();
}

void NBDailyDetailsViewController::dailyDetailsDataView(NBDailyDetailsDataView&, int halfDayForecastType)
{
    // The half is kept apart from the day, so it stays chosen when another day is selected.
    m_selectedHalfDayForecastType = halfDayForecastType;
    configureViewsForData();
}

// MARK: - Scrolling

void NBDailyDetailsViewController::reportScreenViewIfNewDay()
{
    auto day = currentlySelectedDateComponents();
    // Settling again on the day last reported sends nothing.
    if (!day || day == m_reportedDay)
        return;
    // Recorded even without analytics, so attaching it later does not report a day already shown.
    m_reportedDay = day;
    if (m_analytics)
        m_analytics->captureScreenViewForViewController(*this);
}

void NBDailyDetailsViewController::scrollViewDidScroll(plat::ScrollView&)
{
    // The page is the delegate of both the strip and the details area, so this runs for either.
    updateScrollingIndicators();
}

void NBDailyDetailsViewController::scrollViewWillBeginDragging(plat::ScrollView&)
{
    if (m_scrollDisabler)
        m_scrollDisabler->disableParentScrolling();
}

void NBDailyDetailsViewController::scrollViewDidEndDragging(plat::ScrollView& scrollView, bool willDecelerate)
{
    // The strip is still moving; scrollViewDidEndDecelerating does the rest when it stops.
    if (willDecelerate)
        return;
    if (m_scrollDisabler)
        m_scrollDisabler->reset();
    // Scrolling the details area ends here too, but only the strip can settle on another day.
    if (&scrollView == m_daySelectorCollectionView.get())
        reportScreenViewIfNewDay();
}

void NBDailyDetailsViewController::scrollViewDidEndDecelerating(plat::ScrollView& scrollView)
{
    if (m_scrollDisabler)
        m_scrollDisabler->reset();
    if (&scrollView == m_daySelectorCollectionView.get())
        reportScreenViewIfNewDay();
}

void NBDailyDetailsViewController::scrollViewDidEndScrollingAnimation(plat::ScrollView& scrollView)
{
    // The disabler is left alone, as it is engaged by a drag and released when that drag or its
    // deceleration ends.
    if (&scrollView == m_daySelectorCollectionView.get())
        reportScreenViewIfNewDay();
}
