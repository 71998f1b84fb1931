/*
 * Runs a vertical list of forecast days, one row each, and fetches them anew for the location
 * being shown. A location change or a refresh leads to loadDataForUserLocation(), whose answer
 * replaces the days, recomputes the shared scale and reloads the rows. The selection is the state
 * that ties the rest together: it picks the cell class in cellForItemAtIndexPath(), the heights in
 * sizeForItem() and the rows that a tap reloads. Days, selection and scale therefore have to be up
 * to date before the collection view is reloaded.
 */
#include "ViewControllers/Tablet/NBDailyGraphViewController.h"

#include "AppShell/Navigation/NBLocationLookupViewController.h"
#include "Locations/NBUserLocation.h"
#include "Locations/NBUserLocationsController.h"
#include "NBKit/Model/NBDailyForecast.h"
#include "NBKit/Model/NBForecastSummary.h"
#include "NBKit/Services/NBDailyForecastService.h"
#include "UIToolkit/NBFormatterFactory.h"
#include "ViewControllers/Tablet/NBDailyGraphCell.h"
#include "ViewControllers/Tablet/NBDailyGraphDetailCell.h"
#include "ViewControllers/Tablet/NBHalfDayDetailsView.h"

#include "Platform/UI/CollectionView.h"
#include "Platform/UI/Screen.h"

#include <algorithm>

std::shared_ptr<NBDailyGraphViewController> NBDailyGraphViewController::create()
{
    return std::make_shared<NBDailyGraphViewController>(CreationKey {});
}

void NBDailyGraphViewController::loadView()
{
    auto view = plat::View::create(plat::Screen::mainBounds());
    view->setAutoresizingMask(plat::AutoresizingFlexibleWidth | plat::AutoresizingFlexibleHeight);
    auto layout = plat::CollectionViewFlowLayout::create();
    layout->setScrollDirection(plat::CollectionViewScrollDirection::Vertical);
    layout->setMinimumLineSpacing(0);
    layout->setMinimumInteritemSpacing(0);
    m_dailyCollectionView = plat::CollectionView::create(view->bounds(), layout);
    m_dailyCollectionView->setAutoresizingMask(plat::AutoresizingFlexibleWidth | plat::AutoresizingFlexibleHeight);
    m_dailyCollectionView->setBackgroundColor(plat::Color::clear());
    m_dailyCollectionView->setAccessibilityIdentifier("Daily Graph Collection View");
    // The two forms of a row are reused separately, and both factories go through create() so that
    // the subviews are built.
    m_dailyCollectionView->registerClass([] { return NBDailyGraphCell::create(); }, NBDailyGraphCell::ReuseIdentifier);
    m_dailyCollectionView->registerClass([] { return NBDailyGraphDetailCell::create(); }, NBDailyGraphDetailCell::ReuseIdentifier);
    auto self = std::static_pointer_cast<NBDailyGraphViewController>(shared_from_this());
    m_dailyCollectionView->setDataSource(std::static_pointer_cast<plat::CollectionViewDataSource>(self));
    m_dailyCollectionView->setDelegate(std::static_pointer_cast<plat::CollectionViewDelegateFlowLayout>(self));
    view->addSubview(m_dailyCollectionView);
    setView(view);
}

void NBDailyGraphViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    // The lookup and the locations controller are read once here, so both have to be set before
    // the view loads. Without a locations controller no location is followed.
    if (m_locationLookupViewController)
        m_locationLookupViewController->embedInViewController(shared_from_this());
    if (!m_userLocationsController)
        return;
    std::weak_ptr weakSelf = std::static_pointer_cast<NBDailyGraphViewController>(shared_from_this());
    m_shownLocation.follow(m_userLocationsController, [weakSelf](const auto& userLocation) {
        if (auto self = weakSelf.lock())
            self->showUserLocation(userLocation);
    });
}

void NBDailyGraphViewController::showUserLocation(const std::shared_ptr<NBUserLocation>& userLocation)
{
    // Another place's days never stand under this one's name, not even until its answer comes.
    const bool samePlace = userLocation && m_userLocation && userLocation->key() == m_userLocation->key();
    if (!samePlace) {
        // Cancelling and letting go of the service keeps a late answer for the old place from
        // filling in its days: the completion handler does nothing once the service is gone.
        if (m_dailyService)
            m_dailyService->cancel();
        m_dailyService = nullptr;
        m_userLocation = nullptr;
        showDailyForecasts({});
    }
    // None answers an ask of the coordinator's with nothing new.
    loadDataForUserLocation(userLocation);
}

void NBDailyGraphViewController::didRotateFromInterfaceOrientation(int orientation)
{
    ViewController::didRotateFromInterfaceOrientation(orientation);
    // Row widths come from the view's width, so the layout has to ask for the sizes again after a
    // turn.
    if (m_dailyCollectionView)
        m_dailyCollectionView->collectionViewLayout()->invalidateLayout();
}

void NBDailyGraphViewController::loadDataForUserLocation(const std::shared_ptr<NBUserLocation>& userLocation)
{
    auto key = userLocation ? userLocation->key() : std::nullopt;
    if (!key) {
        // Answers even though nothing is fetched, so a refresh without a usable location does not
        // stay open.
        m_refreshAnswer.answerNothingNew(*this);
        return;
    }
    m_userLocation = userLocation;
    if (m_dailyService)
        m_dailyService->cancel();
    m_dailyService = NBDailyForecastService::serviceWithLocationKey(*key, ForecastDays);
    std::weak_ptr weakSelf = std::static_pointer_cast<NBDailyGraphViewController>(shared_from_this());
    // Weak pointers let the handler keep neither the controller nor the service alive; an answer
    // that arrives after either is gone is dropped.
    std::weak_ptr weakService = m_dailyService;
    m_dailyService->retrieveDailyForecastWithCompletionHandler([weakSelf, weakService](const NBEntity&, const std::optional<plat::Error>& error) {
        auto self = weakSelf.lock();
        auto service = weakService.lock();
        if (!self || !service)
            return;
        // A failed fetch has no days to show: what is shown stays, drawn again in the units of
        // the moment. A day the user opened stays open through a refresh.
        const auto opened = self->m_selection;
        if (auto summary = service->forecastSummary())
            self->m_dailyForecasts = summary->dailyForecasts();
        // The open day is kept by row index, not by date. With row 3 open it stays open; with row
        // 24 open and only 20 days in the answer, the selection is cleared.
        self->m_selection = opened && opened->item < self->m_dailyForecasts.size() ? opened : std::nullopt;
        // Runs before the reload because each row receives the scale when it is configured.
        self->findMinAndMax();
        if (self->m_dailyCollectionView)
            self->m_dailyCollectionView->reloadData();
        self->m_refreshAnswer.answer(*self, { service }, error);
    });
}

void NBDailyGraphViewController::refreshImmediately()
{
    // Must come before the load, which can answer at once when there is no location key.
    m_refreshAnswer.expect();
    loadDataForUserLocation(m_userLocation);
}

std::optional<std::string> NBDailyGraphViewController::refreshKey() const
{
    return m_userLocation ? m_userLocation->key() : std::nullopt;
}

void NBDailyGraphViewController::showDailyForecasts(std::vector<NBDailyForecast> days)
{
    m_dailyForecasts = std::move(days);
    // The old index would point at a different day in the new list.
    m_selection.reset();
    findMinAndMax();
    if (m_dailyCollectionView)
        m_dailyCollectionView->reloadData();
}

// Takes the ends from both ranges: a day of 12 to 20 that feels like 9 to 21 gives (9, 21).
// Missing measurements are skipped rather than counted as 0, which would stretch the scale.
NBDailyGraphViewController::Extremes NBDailyGraphViewController::extremes(const std::vector<NBDailyForecast>& days)
{
    std::optional<int> low, high;
    auto take = [&](const NBMeasurement& measurement) {
        auto value = NBFormatterFactory::wholeDegrees(measurement);
        if (!value)
            return;
        if (!low || *value < *low)
            low = value;
        if (!high || *value > *high)
            high = value;
    };
    for (const auto& day : days) {
        take(day.temperature().minimum());
        take(day.temperature().maximum());
        take(day.thermaraTemperature().minimum());
        take(day.thermaraTemperature().maximum());
    }
    return { low.value_or(0), high.value_or(0) };
}

void NBDailyGraphViewController::findMinAndMax()
{
    auto found = extremes(m_dailyForecasts);
    m_minTemperature = found.min;
    m_maxTemperature = found.max;
    m_spread = found.max - found.min;
}

std::size_t NBDailyGraphViewController::numberOfItemsInSection(plat::CollectionView&, std::size_t)
{
    return m_dailyForecasts.size();
}

std::shared_ptr<plat::CollectionViewCell> NBDailyGraphViewController::cellForItemAtIndexPath(plat::CollectionView& collectionView, const plat::IndexPath& path)
{
    const bool selected = m_selection == path;
    // Both classes are handled as NBDailyGraphCell; the virtual configure call below fills
    // whichever form was dequeued.
    auto cell = std::dynamic_pointer_cast<NBDailyGraphCell>(collectionView.dequeueReusableCellWithReuseIdentifier(
        selected ? NBDailyGraphDetailCell::ReuseIdentifier : NBDailyGraphCell::ReuseIdentifier, path));
    if (!cell)
        return nullptr;
    // The row takes its place's size before it is filled: what it shows depends on its height.
    cell->setBounds({ {}, sizeForItem(path) });
    if (path.item < m_dailyForecasts.size())
        cell->configureViewForDailyForecast(m_dailyForecasts[path.item], m_maxTemperature, m_minTemperature);
    return cell;
}

std::optional<plat::Size> NBDailyGraphViewController::sizeForItemAtIndexPath(plat::CollectionView&, plat::CollectionViewLayout&, const plat::IndexPath& path)
{
    return sizeForItem(path);
}

plat::Size NBDailyGraphViewController::sizeForItem(const plat::IndexPath& path)
{
    const double width = isViewLoaded() ? view()->bounds().width() : plat::Screen::mainBounds().width();
    if (!m_selection)
        return { width, RowHeight };
    // While a day is open the other rows are thin, and so is a selected index past the end of the
    // list.
    if (*m_selection != path || path.item >= m_dailyForecasts.size())
        return { width, CollapsedRowHeight };
    // One panel, loaded when first needed and kept, does the measuring for every open row; it is
    // not added to a view here.
    if (!m_halfDay)
        m_halfDay = NBHalfDayDetailsView::load(plat::InterfaceObject(shared_from_this()));
    if (!m_halfDay)
        return { width, MinimumOpenRowHeight };
    const double panelWidth = NBDailyGraphDetailCell::panelWidthForCellWidth(width);
    m_halfDay->setFrame({ { 0, 0 }, { panelWidth, m_halfDay->bounds().height() } });
    const auto& day = m_dailyForecasts[path.item];
    // The same panel is filled as day and then as night, so the first height has to be read before
    // the second filling. Heights of 180 and 160 give 180 + 30 + 160 = 370; 60 and 70 give 160,
    // which is raised to 220.
    m_halfDay->configureWithForecast(day, true);
    m_halfDay->layoutIfNeeded();
    double dayHeight = m_halfDay->fittingHeightForWidth(panelWidth);
    m_halfDay->configureWithForecast(day, false);
    m_halfDay->layoutIfNeeded();
    double nightHeight = m_halfDay->fittingHeightForWidth(panelWidth);
    return { width, std::max(MinimumOpenRowHeight, dayHeight + NBDailyGraphDetailCell::PanelGap + nightHeight) };
}

bool NBDailyGraphViewController::shouldSelectItemAtIndexPath(plat::CollectionView& collectionView, const plat::IndexPath& path)
{
    // A tap during a change is refused because its reloads would overlap the running batch. The
    // completion handler below lifts the block.
    if (m_animating)
        return false;
    m_animating = true;
    std::vector<plat::IndexPath> reloads;
    // Opening the first day or closing the open one changes the height of every row, so all
    // visible rows are reloaded to switch between full and collapsed content.
    if (!m_selection || *m_selection == path) {
        m_selection = m_selection ? std::nullopt : std::optional(path);
        reloads = collectionView.indexPathsForVisibleItems();
    } else {
        // Going from one open day to another, say from row 4 to row 7, alters just those two; the
        // rest stay collapsed. The old selection has to be read before it is overwritten.
        reloads = { *m_selection, path };
        m_selection = path;
    }
    std::weak_ptr weakSelf = std::static_pointer_cast<NBDailyGraphViewController>(shared_from_this());
    auto keep = collectionView.shared_from_this();
    // This block captures locals by reference, so it has to run before the method returns. The
    // selection is already changed by now, so the reloaded rows and the new layout see the new
    // state.
    collectionView.performBatchUpdates([&] {
        collectionView.reloadItemsAtIndexPaths(reloads);
        collectionView.collectionViewLayout()->invalidateLayout();
        collectionView.scrollToItemAtIndexPath(path, plat::CollectionViewScrollPosition::CenteredVertically, true);
    }, [weakSelf](bool) {
        if (auto self = weakSelf.lock())
            self->m_animating = false;
    });
    return true;
}
