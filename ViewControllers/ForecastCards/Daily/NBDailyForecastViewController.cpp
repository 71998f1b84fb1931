/*
 * Shows a forecast as rows of a two-section collection view and keeps the card's height in step
 * with them. Taps and picker changes first store the new day count or picker flag, then edit rows
 * through performCollectionViewAdjustmentsWithBlock, which measures the new height from those same
 * fields. Arriving data only refills rows: their number comes from the day count, so days past the
 * end of the forecast stay as empty rows. The stored layout is applied on placement and written
 * back when the strip persists.
 */
#include "ViewControllers/ForecastCards/Daily/NBDailyForecastViewController.h"

#include "AppShell/Launch/NBFactoryProtocols.h"
#include "ViewControllers/ForecastCards/Daily/NBDailyForecastAnalytics.h"
#include "UIToolkit/NBPresentationController.h"
#include "AppShell/Strips/NBResizableViewControllerDelegate.h"
#include "Locations/NBUserLocation.h"
#include "NBKit/Services/NBDailyForecastService.h"
#include "UIToolkit/NBApplicationAdditions.h"
#include "UIToolkit/NBFont.h"
#include "UIToolkit/NBSeparatorView.h"
#include "UIToolkit/NBTintedLabel.h"
#include "ViewControllers/ForecastCards/Daily/NBDailyForecastCell.h"
#include "ViewControllers/ForecastCards/Daily/NBDailyForecastCollectionViewLayout.h"
#include "ViewControllers/ForecastCards/Daily/NBToggleNumberOfDaysCell.h"
#include "ViewControllers/ForecastCards/DailyDetails/NBDailyDetailsPagingViewController.h"
#include "ViewControllers/ForecastCards/NBCardNibParts.h"
#include "ViewControllers/ForecastCards/NBCardServices.h"
#include "ViewControllers/ForecastCards/NBDailyDetailsViewControllerLayoutModel.h"
#include "ViewControllers/ForecastCards/NBLayoutModelsDataSource.h"

#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Resources.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/NibRegistry.h"

#include <algorithm>

namespace {


}

void NBDailyForecastViewController::registerNib()
{
    plat::NibRegistry::registerNib(ClassName, [](plat::Nib& nib) {
        auto owner = nib.owner<NBDailyForecastViewController>();
        // The height of the card in its first state, toggle row alone: 40 + 32 + the two section
        // insets 3 and 15 + 7 = 97. applyLayoutModel reaches the same 97 for no days and no
        // picker, so these terms must agree with the inset method.
        double height = CollectionViewTop + ToggleRowHeight + 3 + 15 + BottomMargin;
        auto view = plat::View::create({ 0, 0, NibWidth, height });

        auto title = nb_addCardTitleLabel(*view, NBCardTitleFrame);

        auto layout = NBDailyForecastCollectionViewLayout::create();
        auto collection = plat::CollectionView::create({ 0, CollectionViewTop, NibWidth, height - CollectionViewTop - BottomMargin }, layout);
        // The collection view stretches with the card while its top and bottom margins stay fixed,
        // so resizing code sets only the card's frame. It never scrolls; the card itself has to be
        // tall enough for every row.
        collection->setAutoresizingMask(plat::AutoresizingFlexibleWidth | plat::AutoresizingFlexibleHeight);
        collection->setScrollEnabled(false);
        view->addSubview(collection);

        auto separator = nb_addStripSeparator(*view, { 15, height - 1, NibWidth - 30, 1 });

        nib.addTopLevelObject(view);
        if (!owner)
            return;
        // The owner keeps these three weakly; they live as long as the view that holds them, which
        // setView hands over last.
        owner->m_titleLabel = title;
        owner->m_collectionView = collection;
        owner->m_stripSeparatorView = separator;
        owner->setView(view);
    });
}

NBDailyForecastViewController::NBDailyForecastViewController(CreationKey key)
    : NBStripViewCellViewController(key)
{
    // A function-local static, so the nib is registered once, when the first controller is made
    // and before its view can load.
    static const bool registered = (registerNib(), true);
    (void)registered;
}

NBDailyForecastViewController::~NBDailyForecastViewController() = default;

std::shared_ptr<NBDailyForecastCollectionViewLayout> NBDailyForecastViewController::layout() const
{
    auto view = collectionView();
    return view ? std::dynamic_pointer_cast<NBDailyForecastCollectionViewLayout>(view->collectionViewLayout()) : nullptr;
}

std::shared_ptr<NBLayoutModelsDataSource> NBDailyForecastViewController::layoutModels() const
{
    return m_layoutModels ? m_layoutModels : NBLayoutModelsDataSource::sharedDataSource();
}

double NBDailyForecastViewController::dayRowHeightForContentSize(int contentSizeClass)
{
    switch (contentSizeClass) {
    case 0:
        return 55;
    case 2:
        return 84;
    // Class 1 and any value not listed take the middle height.
    default:
        return 76;
    }
}

// Only month and day are compared, never the year. At 02:30 on 6 March the row of 5 March opens on
// its night half, while the row of 6 March opens on its day half.
bool NBDailyForecastViewController::opensNightHalf(plat::Date day, plat::Date now, const plat::TimeZone& timeZone)
{
    auto calendar = plat::Calendar::gregorian(timeZone);
    auto today = calendar.components(now);
    // The calendar steps the day back, so month ends work: in the small hours of 1 May, yesterday
    // is 30 April.
    auto yesterday = calendar.components(calendar.dateByAdding({ .day = -1 }, now));
    auto shown = calendar.components(day);
    auto sameDay = [](const plat::DateComponents& a, const plat::DateComponents& b) { return a.month == b.month && a.day == b.day; };
    // A missing hour counts as noon, which fits neither night range and so gives the day half.
    int hour = today.hour.value_or(12);
    return (sameDay(shown, today) && hour > 18) || (sameDay(shown, yesterday) && hour <= 4);
}

void NBDailyForecastViewController::viewDidLoad()
{
    NBStripViewCellViewController::viewDidLoad();
    // The observer holds the controller weakly; a strong capture would keep it alive through the
    // very observation it owns.
    std::weak_ptr<NBDailyForecastViewController> weakSelf = std::static_pointer_cast<NBDailyForecastViewController>(shared_from_this());
    m_contentSizeObservation = plat::NotificationCenter::defaultCenter().addObserver(plat::Application::ContentSizeCategoryDidChangeNotification,
        [weakSelf](const plat::Notification&) {
            if (auto self = weakSelf.lock())
                self->contentSizeCategoryDidChange();
        });
    updateFonts();
    if (auto title = titleLabel()) {
        title->setUseShadow(false);
        title->setText(plat::resources::localizedString("DailyForecast_Abbr20"));
    }
    view()->setBackgroundColor(plat::Color::clear());
    if (auto collection = collectionView()) {
        collection->setScrollsToTop(false);
        collection->setBackgroundColor(plat::Color::clear());
        // The three identifiers must be registered before the data source below can be asked for
        // cells, since cellForItemAtIndexPath dequeues by them and casts the result without a
        // check.
        collection->registerClass([] { return NBToggleNumberOfDaysCell::create(); }, NBToggleNumberOfDaysCell::ReuseIdentifier);
        collection->registerClass([] { return NBNumberOfDaysSelectorCell::create(); }, NBNumberOfDaysSelectorCell::ReuseIdentifier);
        collection->registerClass([] { return NBDailyForecastCell::create(); }, NBDailyForecastCell::ReuseIdentifier);
        auto self = std::static_pointer_cast<NBDailyForecastViewController>(shared_from_this());
        collection->setDataSource(std::weak_ptr<plat::CollectionViewDataSource>(self));
        collection->setDelegate(std::weak_ptr<plat::CollectionViewDelegate>(self));
    }
}

NBServiceList NBDailyForecastViewController::dataRetrievalServices()
{
    return nb_dailyForecastServicesForUserLocation(userLocation(), DailyForecastDuration);
}

void NBDailyForecastViewController::dataRetrievalDidCompleteWithServices(const NBServiceList& services, const std::optional<plat::Error>& error)
{
    (void)error;
    // A failed daily service (with or without a stored answer) leaves the rows as they are, so a
    // failed refresh never empties the card.
    auto summary = nb_newestRecordOfServices<NBDailyForecastService, NBForecastSummary>(services);
    if (!summary)
        return;
    // The day count stays as it was and row heights depend on text size alone, so a reload is
    // enough and the card keeps its height.
    m_forecastSummary = *summary;
    if (auto collection = collectionView())
        collection->reloadData();
}

void NBDailyForecastViewController::stripViewCellWillBePlacedInStrip()
{
    NBStripViewCellViewController::stripViewCellWillBePlacedInStrip();
    if (!isViewLoaded())
        return;
    auto model = layoutModels()->dailyForecastViewControllerLayoutModel();
    if (!model)
        return;
    // The size is taken on both sides of applying the layout, and the strip hears of the
    // difference afterwards, as a finished change without animation. An unchanged layout gives no
    // difference and no message.
    auto before = view()->frame().size;
    applyLayoutModel(*model);
    auto after = view()->frame().size;
    if (after != before) {
        if (auto delegate = resizeDelegate())
            delegate->viewControllerDidResize(shared_from_this(), { after.width - before.width, after.height - before.height });
    }
}

void NBDailyForecastViewController::stripViewCellPersistLayout()
{
    NBStripViewCellViewController::stripViewCellPersistLayout();
    if (!isViewLoaded())
        return;
    NBDailyForecastViewControllerLayoutModel model(static_cast<std::int32_t>(m_numberOfDaysToDisplay), m_showingNumberOfDaysSlider);
    // Remembered as the applied layout too, so being placed again with this same stored model does
    // nothing.
    m_currentLayoutModel = model;
    layoutModels()->persistDailyForecastViewControllerLayoutModel(std::make_shared<const NBDailyForecastViewControllerLayoutModel>(model));
}

std::shared_ptr<plat::View> NBDailyForecastViewController::reorderHandle() const { return titleLabel(); }

void NBDailyForecastViewController::applyLayoutModel(const NBDailyForecastViewControllerLayoutModel& model)
{
    // Compared with the last applied or persisted model, not with the live fields. A tap or picker
    // change not yet persisted therefore survives being placed again with the same stored model.
    if (m_currentLayoutModel == model)
        return;
    // Both fields are set before the reload and the measuring below, as the data source and the
    // height both depend on them.
    m_numberOfDaysToDisplay = model.numberOfDaysToDisplay();
    m_showingNumberOfDaysSlider = model.isShowingNumberOfDaysSlider();
    auto collection = collectionView();
    auto flow = layout();
    if (collection && flow) {
        collection->reloadData();
        auto frame = view()->frame();
        // For 5 days of 76 without the picker the content is 32 + 380 + 12 + 18 = 442, so the card
        // becomes 40 + 442 + 7 = 489 high.
        frame.size.height = collection->frame().minY()
            + flow->collectionViewContentSizeForNumberOfDays(m_numberOfDaysToDisplay, m_showingNumberOfDaysSlider).height + BottomMargin;
        view()->setFrame(frame);
        view()->layoutIfNeeded();
    }
    m_currentLayoutModel = model;
}

// The caller must already have changed the day count, picker flag or text size, but not yet the
// rows. Without the daily layout there is nothing to measure, so the block just runs.
void NBDailyForecastViewController::performCollectionViewAdjustmentsWithBlock(const std::function<void()>& block)
{
    auto flow = layout();
    if (!flow) {
        block();
        return;
    }
    double wanted = flow->collectionViewContentSizeForNumberOfDays(m_numberOfDaysToDisplay, m_showingNumberOfDaysSlider).height;
    // Measured before the block runs, against the rows laid out so far. Going from 5 to 7 days of
    // 76 gives 2 × (76 + 3) = 158; closing the picker gives -50.
    double delta = wanted - flow->collectionViewContentSize().height;
    auto card = view();
    auto resize = [card, delta] {
        auto frame = card->frame();
        frame.size.height += delta;
        card->setFrame(frame);
        // Laying out inside the animation lets the collection view stretch along with the card
        // instead of jumping.
        card->layoutIfNeeded();
    };
    // Room is made before rows appear and given back after they have gone.
    if (delta > 0)
        plat::View::animate(ResizeDuration, resize);
    block();
    if (delta < 0)
        plat::View::animate(ResizeDuration, resize);
    // The strip gets the same duration as the card's own animation, so the cards below move in
    // time with it.
    if (delta != 0) {
        if (auto delegate = resizeDelegate())
            delegate->viewControllerWillResize(shared_from_this(), { 0, delta }, false, ResizeDuration);
    }
}

std::shared_ptr<NBPresentableViewController> NBDailyForecastViewController::makeDailyDetailsOverlay(
    const std::shared_ptr<NBDailyDetailsViewControllerLayoutModel>& layoutModel)
{
    auto factory = m_dailyDetailsFactory.lock();
    return factory ? factory->dailyDetailsPagingViewControllerWithUserLocation(userLocation(), layoutModel) : nullptr;
}

void NBDailyForecastViewController::presentDetailsForForecast(const NBDailyForecast& forecast)
{
    // The date is read in the forecast's own zone, so the month and day match the place shown; the
    // device's zone serves only when the forecast has none.
    auto zone = forecast.timeZone().value_or(plat::TimeZone::device());
    plat::DateComponents day;
    bool night = false;
    // Without a date the details model gets an empty day and the day half.
    if (forecast.date()) {
        auto components = plat::Calendar::gregorian(zone).components(*forecast.date());
        day.month = components.month;
        day.day = components.day;
        night = opensNightHalf(*forecast.date(), plat::Date::now(), zone);
    }
    auto model = std::make_shared<NBDailyDetailsViewControllerLayoutModel>(day,
        night ? NBDailyDetailsViewControllerLayoutModel::Night : NBDailyDetailsViewControllerLayoutModel::Day, std::nullopt, 0.0f);
    auto overlay = makeDailyDetailsOverlay(model);
    auto presenter = presentationController();
    // With no overlay or no presenter the tap has no effect.
    if (overlay && presenter)
        presenter->overlayViewController(overlay, DailyDetailsPresentationType, DailyDetailsPresentationOptions);
}

void NBDailyForecastViewController::updateFonts()
{
    if (!isViewLoaded())
        return;
    if (auto title = titleLabel())
        title->setFont(NBFont::stripElementTitleFont());
}

void NBDailyForecastViewController::contentSizeCategoryDidChange()
{
    updateFonts();
    auto collection = collectionView();
    if (!collection)
        return;
    // Day rows change height with the text size, so the reload goes through the adjustment to
    // resize the card as well.
    performCollectionViewAdjustmentsWithBlock([collection] { collection->reloadData(); });
}

// Gives a pointer into the held summary, valid only until the next retrieval replaces it; copy the
// forecast to keep it longer. Null means no data for that day.
const NBDailyForecast* NBDailyForecastViewController::forecastForDay(std::size_t day) const
{
    if (!m_forecastSummary || day >= m_forecastSummary->dailyForecasts().size())
        return nullptr;
    return &m_forecastSummary->dailyForecasts()[day];
}

std::size_t NBDailyForecastViewController::numberOfItemsInSection(plat::CollectionView&, std::size_t section)
{
    if (section == 0)
        return m_showingNumberOfDaysSlider ? 2 : 1;
    // A negative count is raised to 0 first, since casting it to an unsigned size would give a
    // huge number. Row inserts and deletes elsewhere must agree with the counts returned here.
    return section == 1 ? static_cast<std::size_t>(std::max<std::int64_t>(0, m_numberOfDaysToDisplay)) : 0;
}

std::shared_ptr<plat::CollectionViewCell> NBDailyForecastViewController::cellForItemAtIndexPath(plat::CollectionView& view, const plat::IndexPath& path)
{
    if (path.section == 1) {
        auto cell = std::static_pointer_cast<NBDailyForecastCell>(view.dequeueReusableCellWithReuseIdentifier(NBDailyForecastCell::ReuseIdentifier, path));
        // A null forecast is passed on too, so a reused cell is emptied rather than left showing
        // another day.
        cell->configureForForecast(forecastForDay(path.item));
        cell->setShowsSeparator(false);
        cell->setUsesTranslucentWeatherIcon(false);
        return cell;
    }
    if (path.section == 0 && path.item == 1) {
        auto cell = std::static_pointer_cast<NBNumberOfDaysSelectorCell>(
            view.dequeueReusableCellWithReuseIdentifier(NBNumberOfDaysSelectorCell::ReuseIdentifier, path));
        cell->setDelegate(std::static_pointer_cast<NBDailyForecastViewController>(shared_from_this()));
        // Set from the current count each time, so a reopened picker shows the number of days in
        // use.
        cell->setSelectedNumberOfDays(m_numberOfDaysToDisplay);
        cell->setNumberOfOptions(MaximumNumberOfDaysAllowed);
        return cell;
    }
    return view.dequeueReusableCellWithReuseIdentifier(NBToggleNumberOfDaysCell::ReuseIdentifier, path);
}

// Heights depend on the index path and text size, never on whether the row exists. The layout
// relies on this when it asks about a picker that is still closed or a first day not yet inserted.
std::optional<plat::Size> NBDailyForecastViewController::sizeForItemAtIndexPath(plat::CollectionView& view, plat::CollectionViewLayout&,
    const plat::IndexPath& path)
{
    double width = view.bounds().size.width;
    if (path.section == 0 && path.item == 0)
        return plat::Size { width, ToggleRowHeight };
    if (path.section == 0 && path.item == 1)
        return plat::Size { width, PickerRowHeight };
    if (path.section == 1)
        return plat::Size { width, dayRowHeightForContentSize(nb_applicationContentSize()) };
    return plat::Size {};
}

std::optional<double> NBDailyForecastViewController::minimumLineSpacingForSectionAtIndex(plat::CollectionView&, plat::CollectionViewLayout&,
    std::size_t section)
{
    // The height calculation adds no spacing between toggle and picker, so section 0 has to stay
    // at 0.
    return section == 1 ? 3.0 : 0.0;
}

std::optional<plat::EdgeInsets> NBDailyForecastViewController::insetForSectionAtIndex(plat::CollectionView&, plat::CollectionViewLayout&,
    std::size_t section)
{
    // Both insets count even with no day rows, which makes the smallest content 32 + 3 + 15 = 50.
    return plat::EdgeInsets { .bottom = section == 0 ? 3.0 : 15.0 };
}

void NBDailyForecastViewController::didSelectItemAtIndexPath(plat::CollectionView& view, const plat::IndexPath& path)
{
    view.deselectItemAtIndexPath(path, true);
    // Keeps the controller alive to the end of the method, even if a callback below lets go of it.
    auto protector = shared_from_this();
    if (path.section == 0 && path.item == 0) {
        // Flipped before the callbacks and the adjustment: they report the new state, and the item
        // count and height must already include or exclude the picker when its row is edited.
        m_showingNumberOfDaysSlider = !m_showingNumberOfDaysSlider;
        if (m_analytics)
            m_analytics->numberOfDaysSelectorExpanded(m_showingNumberOfDaysSlider);
        if (onNumberOfDaysSelectorToggled)
            onNumberOfDaysSelectorToggled(m_showingNumberOfDaysSlider);
        auto collection = collectionView();
        bool showing = m_showingNumberOfDaysSlider;
        performCollectionViewAdjustmentsWithBlock([collection, showing] {
            if (!collection)
                return;
            plat::IndexPath picker { .item = 1, .section = 0 };
            if (showing)
                collection->insertItemsAtIndexPaths({ picker });
            else
                collection->deleteItemsAtIndexPaths({ picker });
        });
        return;
    }
    if (path.section == 1) {
        if (auto forecast = forecastForDay(path.item))
            presentDetailsForForecast(NBDailyForecast(*forecast));
    }
}

void NBDailyForecastViewController::numberOfDaysSelectorCellDidChangeSelectedNumberOfDays(NBNumberOfDaysSelectorCell&, std::int64_t numberOfDays)
{
    // An unchanged count would give no rows to edit, so it ends here.
    if (numberOfDays == m_numberOfDaysToDisplay)
        return;
    std::int64_t old = m_numberOfDaysToDisplay;
    m_numberOfDaysToDisplay = numberOfDays;
    std::vector<plat::IndexPath> rows;
    // Only the tail changes, with the upper end excluded: 5 to 7 inserts items 5 and 6, and 7 to 5
    // deletes the same two. The rows before them keep their place and forecast.
    for (auto day = std::min(old, numberOfDays); day < std::max(old, numberOfDays); ++day)
        rows.push_back({ .item = static_cast<std::size_t>(day), .section = 1 });
    auto collection = collectionView();
    bool fewer = numberOfDays < old;
    // The new count is already stored, so the card grows before the inserts or shrinks after the
    // deletes, and the data source agrees with the batch.
    performCollectionViewAdjustmentsWithBlock([collection, rows, fewer] {
        if (!collection)
            return;
        collection->performBatchUpdates([&] {
            if (fewer)
                collection->deleteItemsAtIndexPaths(rows);
            else
                collection->insertItemsAtIndexPaths(rows);
        });
    });
}
