/*
 * Ties the hourly card's helpers together: the feed holds the hours, the strip and the graph
 * display them, and the mode switch swaps the graph for the details. A refresh goes from
 * `dataRetrievalServices` to `dataRetrievalDidCompleteWithServices` and, after the join, to
 * `install`, which updates the parts. The nib block gives the helpers their views, and
 * `viewDidLoad` then creates the detailed view. `install` and the layout methods can be called
 * earlier than that, so they check `isViewLoaded` first. Collection view callbacks are passed on
 * to the graph or the strip according to which view is asking.
 */
#include "ViewControllers/ForecastCards/Hourly/NBHourlyForecastViewController.h"

#include "Locations/NBUserLocation.h"
#include "Locations/Preferences/NBUserPreferences.h"
#include "UIToolkit/NBFont.h"
#include "UIToolkit/NBSeparatorView.h"
#include "UIToolkit/NBTintedLabel.h"
#include "ViewControllers/ForecastCards/Hourly/NBHourlyForecastAnalytics.h"
#include "ViewControllers/ForecastCards/Hourly/NBHourlyForecastBarGraph.h"
#include "ViewControllers/ForecastCards/Hourly/NBHourlyForecastDayLabelView.h"
#include "ViewControllers/ForecastCards/Hourly/NBHourlyForecastHourStrip.h"
#include "ViewControllers/ForecastCards/Hourly/NBHourlyForecastHoursFeed.h"
#include "ViewControllers/ForecastCards/Hourly/NBHourlyForecastModeSwitch.h"
#include "ViewControllers/ForecastCards/NBCardNibParts.h"
#include "ViewControllers/ForecastCards/NBLayoutModelsDataSource.h"

#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Resources.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/NibRegistry.h"
#include "Platform/UI/SegmentedControl.h"

using Geometry = NBHourlyForecastGraphGeometry;
using plat::IndexPath;

namespace {

NBHourlyForecastBarGraph::SliderTouches hourlyGraphSliderTouches(bool enabled)
{
    return enabled ? NBHourlyForecastBarGraph::SliderTouches::Taken : NBHourlyForecastBarGraph::SliderTouches::Ignored;
}

}

// Builds the card's view tree in code and wires it to the owner. The order of `addSubview` calls
// decides what lies on top, which is why the details container is added after the graph part.
void NBHourlyForecastViewController::registerNib()
{
    plat::NibRegistry::registerNib(ClassName, [](plat::Nib& nib) {
        auto owner = nib.owner<NBHourlyForecastViewController>();
        auto view = plat::View::create({ 0, 0, NibWidth, NibHeight });

        auto title = nb_addCardTitleLabel(*view, { 15, 8, 200, 30 });
        title->setAutoresizingMask(plat::AutoresizingNone);
        // With a width of 40, the graph button ends at NibWidth - 54, which leaves 4 points before
        // the details button at NibWidth - 50. That one ends 10 points from the right edge, and
        // the flexible left margin keeps this gap when the card grows wider.
        auto graphButton = NBHourlyForecastModeSwitch::makeButton({ NibWidth - 94, 4, 40, 36 }, "graph_view");
        auto detailsButton = NBHourlyForecastModeSwitch::makeButton({ NibWidth - 50, 4, 40, 36 }, "details_view");
        for (const auto& button : { graphButton, detailsButton }) {
            button->setAutoresizingMask(plat::AutoresizingFlexibleLeftMargin);
            view->addSubview(button);
        }
        auto strip = NBHourlyForecastHourStrip::addViews(view);
        auto graph = NBHourlyForecastBarGraph::addViews(view);
        // The details are laid over the graph part.
        auto container = plat::View::create(graph.part.lock()->frame());
        container->setAutoresizingMask(plat::AutoresizingFlexibleWidth);
        view->addSubview(container);
        auto separator = nb_addStripSeparator(*view, { 15, NibHeight - 1, NibWidth - 30, 1 });

        nib.addTopLevelObject(view);
        // Without an owner of this class the view is still handed out as a top level object, but
        // no outlet or helper is connected.
        if (!owner)
            return;
        owner->m_titleLabel = title;
        owner->m_graphViewButton = graphButton;
        owner->m_detailsViewButton = detailsButton;
        owner->m_collectionView = strip.strip;
        owner->m_weatherTextLabel = strip.weatherText;
        owner->m_actualsLabel = strip.actuals;
        owner->m_hourlyForecastGraphView = graph.part;
        owner->m_graphCollectionView = graph.graph;
        owner->m_graphSlider = graph.slider;
        owner->m_extremesSegmentedControl = graph.selector;
        owner->m_hourlyForecastContainerView = container;
        owner->m_stripSeparatorView = separator;
        // The helpers receive their views before the card's own view is set, because `viewDidLoad`
        // calls into all three and expects them to be connected.
        owner->m_strip->setViews(strip);
        owner->m_graph->setViews(graph);
        owner->m_modes->setViews(
            { .card = view, .graphPart = graph.part, .detailsContainer = container, .graphButton = graphButton, .detailsButton = detailsButton });
        owner->setView(view);
    });
}

// Members are initialised in the order the class declares them, not in the order written here. The
// feed has to be declared before the strip, and the strip before the graph and the mode switch, or
// a helper would be given an empty pointer.
NBHourlyForecastViewController::NBHourlyForecastViewController(CreationKey key)
    : NBStripViewCellViewController(key)
    , m_feed(NBHourlyForecastHoursFeed::create())
    , m_strip(NBHourlyForecastHourStrip::create(m_feed))
    , m_graph(NBHourlyForecastBarGraph::create(m_feed, m_strip))
    , m_modes(NBHourlyForecastModeSwitch::create(m_feed, m_strip))
{
    // A function-local static is initialised once, so the nib is registered by the first card
    // created and not again by later ones. The comma expression merely gives the void call a value
    // to store.
    static const bool registered = (registerNib(), true);
    (void)registered;
}

NBHourlyForecastViewController::~NBHourlyForecastViewController() = default;

// Needs a `shared_ptr` that already owns the card, so it cannot be used in the constructor or the
// destructor.
std::shared_ptr<NBHourlyForecastViewController> NBHourlyForecastViewController::self()
{
    return std::static_pointer_cast<NBHourlyForecastViewController>(shared_from_this());
}

void NBHourlyForecastViewController::setMergeQueue(std::shared_ptr<plat::DispatchQueue> queue) { m_feed->setMergeQueue(std::move(queue)); }

// A data source set on this card wins over the shared one; `preferences` follows the same rule.
std::shared_ptr<NBLayoutModelsDataSource> NBHourlyForecastViewController::layoutModels() const
{
    return m_layoutModels ? m_layoutModels : NBLayoutModelsDataSource::sharedDataSource();
}

std::shared_ptr<NBUserPreferences> NBHourlyForecastViewController::preferences() const
{
    return m_preferences ? m_preferences : NBUserPreferences::sharedUserPreferences();
}

// Compares addresses. Once the outlet's view is gone, `lock()` gives null and the answer is false.
bool NBHourlyForecastViewController::isStrip(const plat::ScrollView& view) const { return &view == m_collectionView.lock().get(); }
bool NBHourlyForecastViewController::isGraph(const plat::ScrollView& view) const { return &view == m_graphCollectionView.lock().get(); }

const NBHourlyForecastHours& NBHourlyForecastViewController::hours() const { return m_feed->hours(); }
bool NBHourlyForecastViewController::isOnDetailsView() const { return m_modes->isOnDetailsView(); }
bool NBHourlyForecastViewController::isZoomed() const { return m_graph->isZoomed(); }
bool NBHourlyForecastViewController::isTransitioningToZoomedGraph() const { return m_graph->isTransitioningToZoomedGraph(); }
const std::shared_ptr<NBHourlyForecastDetailedView>& NBHourlyForecastViewController::detailedView() const { return m_modes->detailedView(); }

void NBHourlyForecastViewController::viewDidLoad()
{
    NBStripViewCellViewController::viewDidLoad();
    auto me = self();
    std::weak_ptr<NBHourlyForecastViewController> weakSelf = me;
    view()->setBackgroundColor(plat::Color::clear());

    // Comes early because this creates the detailed view, which `install` and
    // `selectPersistedIndexPath` later use without a null check.
    m_modes->viewDidLoad(std::weak_ptr<NBHourlyForecastDetailViewDelegate>(me));

    // The observer holds the card weakly, as a strong reference stored in the card's own
    // observation could keep the card alive for good.
    m_contentSizeObservation = plat::NotificationCenter::defaultCenter().addObserver(plat::Application::ContentSizeCategoryDidChangeNotification,
        [weakSelf](const plat::Notification&) {
            if (auto strong = weakSelf.lock())
                strong->contentSizeCategoryDidChange();
        });

    if (auto title = titleLabel()) {
        title->setUseShadow(false);
        title->setText(plat::resources::localizedString("HourlyForecast_Abbr20"));
    }
    for (const auto& collection : { collectionView(), graphCollectionView() }) {
        if (!collection)
            continue;
        collection->setScrollsToTop(false);
        collection->setBackgroundColor(plat::Color::clear());
        // Both collections ask for day labels under this kind and identifier in
        // `viewForSupplementaryElementOfKind`, so both have to register it.
        collection->registerClassForSupplementaryViewOfKind([] { return NBHourlyForecastDayLabelView::create(); },
            NBHourlyForecastCollectionViewLayout::DayLabelKind, DayLabelReuseIdentifier);
        collection->setDataSource(std::weak_ptr<plat::CollectionViewDataSource>(me));
        collection->setDelegate(std::weak_ptr<plat::CollectionViewDelegate>(me));
    }
    m_strip->viewDidLoad();
    // The graph starts with the quantity the user chose last. `install` and
    // `stripViewCellPersistLayout` read it back from the graph through `selectedQuantity`.
    m_graph->viewDidLoad(hourlyGraphSliderTouches(m_graphSliderEnabled), preferences()->hourlyForecastExtremesType());
    if (auto selector = extremesSegmentedControl())
        selector->addTarget(weakSelf, [](NBHourlyForecastViewController& card) { card.extremesSegmentedControlValueChanged(); }, plat::ControlEventValueChanged);
    if (auto button = graphViewButton())
        button->addTarget(weakSelf, [](NBHourlyForecastViewController& card) { card.toggleDisplayMode(Mode::Graph); }, plat::ControlEventTouchUpInside);
    if (auto button = detailsViewButton())
        button->addTarget(weakSelf, [](NBHourlyForecastViewController& card) { card.toggleDisplayMode(Mode::Details); }, plat::ControlEventTouchUpInside);
    m_graph->updateLayoutMetrics();
    updateFonts();
}

NBServiceList NBHourlyForecastViewController::dataRetrievalServices()
{
    auto location = userLocation();
    // A null location is fine here: it gives an empty list, and the feed ignores a pass without
    // services.
    return NBHourlyForecastHoursFeed::servicesForLocation(location.get(), m_duration);
}

// The overall error is left unused because each service is judged by its own error when the inputs
// are built. The callback runs later on the main queue and may find the card gone, hence the weak
// reference.
void NBHourlyForecastViewController::dataRetrievalDidCompleteWithServices(const NBServiceList& services, const std::optional<plat::Error>&)
{
    std::weak_ptr<NBHourlyForecastViewController> weakSelf = self();
    m_feed->servicesDidComplete(services, [weakSelf] {
        if (auto card = weakSelf.lock())
            card->install();
    });
}

// Brings the parts up to date with the feed's new list. The quantity is set on the new list's
// extremes before the graph is told of the change, since a new list does not know the card's
// choice. The quantity and the day labels are updated even without a view; the rest waits for one,
// because the detailed view does not exist before then.
void NBHourlyForecastViewController::install()
{
    const auto& hours = m_feed->hours();
    hours.extremes()->setExtremesType(m_graph->selectedQuantity());
    m_dayLabels.setHours(hours);
    if (!isViewLoaded())
        return;
    detailedView()->setHourlyForecasts(hours.conditions());
    m_graph->hoursDidChange(hourlyGraphSliderTouches(m_graphSliderEnabled));
    m_strip->hoursDidChange();
    if (!hours.isEmpty()) {
        // The order matters: the remembered hour is centred first, and then whatever stands in the
        // centre becomes the selection. The other way round, the hour centred before the refresh
        // would be selected.
        selectPersistedIndexPath();
        selectCenteredCell();
    }
}

void NBHourlyForecastViewController::skyDidChange()
{
    if (isViewLoaded())
        m_graph->updateSelectorTitles();
}

void NBHourlyForecastViewController::stripViewCellWillBePlacedInStrip()
{
    NBStripViewCellViewController::stripViewCellWillBePlacedInStrip();
    if (!isViewLoaded())
        return;
    // The card keeps its present state when no layout has been saved.
    if (auto model = layoutModels()->hourlyForecastViewControllerLayoutModel())
        applyLayoutModel(*model);
}

void NBHourlyForecastViewController::stripViewCellPersistLayout()
{
    NBStripViewCellViewController::stripViewCellPersistLayout();
    if (!isViewLoaded())
        return;
    // Saves the mode, the hour on show and the quantity. The copy in `m_currentLayoutModel` lets
    // `applyLayoutModel` recognise this same state when it comes back and skip the work of
    // restoring it.
    NBHourlyForecastViewControllerLayoutModel model(isOnDetailsView(), m_modes->shownHour(), m_graph->selectedQuantity());
    m_currentLayoutModel = model;
    layoutModels()->persistHourlyForecastViewControllerLayoutModel(std::make_shared<const NBHourlyForecastViewControllerLayoutModel>(model));
}

std::shared_ptr<plat::View> NBHourlyForecastViewController::reorderHandle() const { return titleLabel(); }

std::string NBHourlyForecastViewController::stringForDayAtIndex(std::size_t section, std::size_t maximumStringLength) const
{
    return NBHourlyForecastDayLabels::dayString(hours(), section, maximumStringLength);
}

std::optional<IndexPath> NBHourlyForecastViewController::indexPathOfConditionsForCurrentTime() const
{
    return hours().indexPathOfConditionsForCurrentTime(plat::Date::now());
}

// Counts from the current hour, less one: with hour 7 selected and the current hour at 2, the
// result is 7 - 2 - 1 = 4. A missing index counts as 0, so with neither known the result is -1.
// Both are cast to int before the subtraction, since unsigned values would wrap instead of going
// negative.
int NBHourlyForecastViewController::currentlySelectedHourForGoogleAnalytics() const
{
    auto selected = m_strip->selectedHour();
    auto now = indexPathOfConditionsForCurrentTime();
    auto nowIndex = now ? hours().flatIndexForIndexPath(*now) : std::nullopt;
    return static_cast<int>(selected.value_or(0)) - static_cast<int>(nowIndex.value_or(0)) - 1;
}

std::string NBHourlyForecastViewController::analyticsScreenName() const
{
    // The offset is part of the name, so two hours in the same mode are reported as different
    // screens.
    return std::string(isOnDetailsView() ? DetailsScreenName : SummaryScreenName) + " " + std::to_string(currentlySelectedHourForGoogleAnalytics());
}

void NBHourlyForecastViewController::captureScreenView()
{
    if (m_analytics)
        m_analytics->captureScreenViewForViewController(*this);
}

// Selection and modes.

void NBHourlyForecastViewController::selectPersistedIndexPath()
{
    if (hours().isEmpty())
        return;
    auto model = layoutModels()->hourlyForecastViewControllerLayoutModel();
    // The strip returns the hour it actually centred, and the details take over that one rather
    // than the saved index, so the two parts agree. If it returns none, the details are left as
    // they are.
    if (auto hour = m_strip->centreRememberedHour(model ? model->selectedIndex() : std::nullopt))
        detailedView()->setCurrentlySelectedHour(static_cast<std::int64_t>(*hour));
}

void NBHourlyForecastViewController::scrollToCenterItemAtIndexPath(const IndexPath& indexPath, bool animated)
{
    m_strip->scrollToCenterItemAtIndexPath(indexPath, animated);
}

void NBHourlyForecastViewController::selectCenteredCell() { m_strip->selectCenteredCell(); }

void NBHourlyForecastViewController::configureStateOfActualsLabelForIndexPath(const std::optional<IndexPath>& indexPath)
{
    m_strip->configureStateOfActualsLabelForIndexPath(indexPath);
}

// The selection is renewed in the callback, after the switch has finished. On the way back to the
// graph, the mode switch has by then centred the details' hour in the strip, so this is what
// selects it. The preference is written at once, without waiting for the fade.
void NBHourlyForecastViewController::toggleDisplayMode(Mode mode, bool animated)
{
    const bool details = mode == Mode::Details;
    std::weak_ptr<NBHourlyForecastViewController> weakSelf = self();
    m_modes->setOnDetailsView(details, animated ? ModeSwitchDuration : 0, [weakSelf] {
        if (auto card = weakSelf.lock())
            card->selectCenteredCell();
    });
    preferences()->setOnDetailsView(details);
}

// The hour passed in is not needed, because the mode switch reads the hour from the detailed view
// itself when it returns to the graph.
void NBHourlyForecastViewController::hourlyForecastDetailViewDidSelectHour(NBHourlyForecastDetailedView&, std::int64_t) { toggleDisplayMode(Mode::Graph); }

// Restores a saved layout in the order hour, quantity, mode, and skips all three when the model
// equals the one applied or saved last. The delayed reselection at the end runs in either case.
void NBHourlyForecastViewController::applyLayoutModel(const NBHourlyForecastViewControllerLayoutModel& model)
{
    if (m_currentLayoutModel != model) {
        // Reads the hour from the layout store and not from `model`. The two agree because
        // `stripViewCellWillBePlacedInStrip` passes in the model it has just read from that store.
        selectPersistedIndexPath();
        if (model.extremesType() != m_graph->selectedQuantity()) {
            m_graph->selectQuantity(model.extremesType());
            // Strip texts and graph bars both depend on the quantity, so both collections have to
            // be reloaded.
            m_strip->reloadData();
            m_graph->reloadData();
        }
        // The mode is compared first because `toggleDisplayMode` also writes the user's preference
        // and hands the hour over, neither of which should happen when the mode stays the same.
        if (model.isOnDetailsView() != isOnDetailsView())
            toggleDisplayMode(model.isOnDetailsView() ? Mode::Details : Mode::Graph, false);
        m_currentLayoutModel = model;
    }
    auto card = self();
    // The block holds the card strongly, so the card lives at least until the delay is over. The
    // centred cell is selected first because the slider is then set from the strip.
    plat::dispatchAfter(ReselectDelay, [card] {
        card->selectCenteredCell();
        card->syncSliderValueWithSelectedCellOfCollectionView();
    });
}

void NBHourlyForecastViewController::updateFonts()
{
    if (!isViewLoaded())
        return;
    if (auto title = titleLabel())
        title->setFont(NBFont::stripElementTitleFont());
    m_strip->updateFonts();
}

void NBHourlyForecastViewController::contentSizeCategoryDidChange()
{
    // This runs even without a loaded view; `updateFonts` does its own check for one.
    m_dayLabels.forgetSizes();
    updateFonts();
}

// Graph, quantity and slider.

bool NBHourlyForecastViewController::insufficentDataForGraph() const { return m_graph->hasInsufficientData(); }
std::vector<IndexPath> NBHourlyForecastViewController::indexPathsForPaddingCells() const { return m_graph->indexPathsForPaddingCells(); }

void NBHourlyForecastViewController::configureHourlyGraphCell(NBBarGraphCollectionViewCell& cell, const IndexPath& indexPath)
{
    m_graph->configureCell(cell, indexPath);
}

void NBHourlyForecastViewController::configureHourlyForecastCell(NBHourlyForecastCell& cell, const IndexPath& indexPath)
{
    m_strip->configureCell(cell, indexPath);
}

// The graph goes first: it takes the new choice from the selector and returns the quantity that is
// saved at the end. The strip then needs only its visible cells redone, since the others are
// configured when they scroll into view.
void NBHourlyForecastViewController::extremesSegmentedControlValueChanged()
{
    const auto quantity = m_graph->quantityDidChange();
    m_strip->reconfigureVisibleCells();
    selectCenteredCell();
    preferences()->setHourlyForecastExtremesType(quantity);
}

void NBHourlyForecastViewController::startedSliding() { m_graph->startSliding(); }
void NBHourlyForecastViewController::sliderValueChanged() { m_graph->sliderValueChanged(); }
void NBHourlyForecastViewController::finishedSliding() { m_graph->finishedSliding(); }
void NBHourlyForecastViewController::syncCollectionViewWithSlider() { m_graph->syncStripWithSlider(); }
void NBHourlyForecastViewController::syncSliderValueWithSelectedCellOfCollectionView() { m_graph->syncSliderWithStrip(); }

plat::Rect NBHourlyForecastViewController::rectForCircleOnSliderRelativeToView(const plat::View& target) const { return m_graph->thumbBand(target); }

// Collection views: the strip's and the graph's questions go to their helpers.

std::size_t NBHourlyForecastViewController::numberOfSections(plat::CollectionView& view)
{
    // Whatever is not the graph is treated as the strip, here and in the other layout and data
    // questions below. A third collection using this card as its data source would therefore get
    // the strip's answers.
    return isGraph(view) ? m_graph->numberOfSections() : m_strip->numberOfSections();
}

std::size_t NBHourlyForecastViewController::numberOfItemsInSection(plat::CollectionView& view, std::size_t section)
{
    return isGraph(view) ? m_graph->numberOfItemsInSection(section) : m_strip->numberOfItemsInSection(section);
}

std::shared_ptr<plat::CollectionViewCell> NBHourlyForecastViewController::cellForItemAtIndexPath(plat::CollectionView& view, const IndexPath& indexPath)
{
    return isGraph(view) ? m_graph->cellForItemAtIndexPath(view, indexPath) : m_strip->cellForItemAtIndexPath(view, indexPath);
}

std::shared_ptr<plat::CollectionReusableView> NBHourlyForecastViewController::viewForSupplementaryElementOfKind(plat::CollectionView& view,
    const std::string& kind, const IndexPath& indexPath)
{
    if (kind != NBHourlyForecastCollectionViewLayout::DayLabelKind)
        return nullptr;
    // The static cast relies on `viewDidLoad` having registered a factory that makes this class
    // for the identifier.
    auto label = std::static_pointer_cast<NBHourlyForecastDayLabelView>(
        view.dequeueReusableSupplementaryViewOfKind(kind, DayLabelReuseIdentifier, indexPath));
    const bool graph = isGraph(view);
    label->setDayString(m_dayLabels.text(indexPath.section, graph ? NBHourlyForecastDayLabels::Style::Graph : NBHourlyForecastDayLabels::Style::Strip));
    auto layout = std::dynamic_pointer_cast<NBHourlyForecastCollectionViewLayout>(view.collectionViewLayout());
    // Only the graph's labels are anchored. The strip, or a graph with another kind of layout,
    // gets `None`.
    label->setAnchorPoint(graph && layout ? anchorPointForDayLabelInSection(view, *layout, indexPath.section) : Geometry::Anchor::None);
    return label;
}

std::optional<plat::Size> NBHourlyForecastViewController::sizeForItemAtIndexPath(plat::CollectionView& view, plat::CollectionViewLayout&, const IndexPath&)
{
    // Bars are sized from the width of the graph's view, while strip cells have a fixed size.
    if (isGraph(view))
        return m_graph->itemSize(view.bounds().size.width);
    return plat::Size { Geometry::StripItemWidth, Geometry::StripItemHeight };
}

std::optional<double> NBHourlyForecastViewController::minimumLineSpacingForSectionAtIndex(plat::CollectionView& view, plat::CollectionViewLayout& layout,
    std::size_t)
{
    if (isGraph(view))
        return m_graph->barSpacing();
    auto flow = dynamic_cast<plat::CollectionViewFlowLayout*>(&layout);
    return flow ? flow->minimumLineSpacing() : 0;
}

std::optional<plat::EdgeInsets> NBHourlyForecastViewController::insetForSectionAtIndex(plat::CollectionView& view, plat::CollectionViewLayout& layout,
    std::size_t section)
{
    // The insets start from the flow layout's own, so a layout of another kind has nothing to
    // adjust and gets no answer.
    auto flow = dynamic_cast<plat::CollectionViewFlowLayout*>(&layout);
    if (!flow)
        return std::nullopt;
    // Two neighbouring days stand one line spacing apart.
    const double half = (isGraph(view) ? m_graph->barSpacing() : flow->minimumLineSpacing()) / 2;
    auto inset = flow->sectionInset();
    // With a spacing of 10, one day's right inset of 5 and the next day's left inset of 5 add up
    // to 10. The outer edges of the first and last day get 0, so a single day has no side insets.
    // Writing `section + 1 >=` avoids subtracting from an unsigned count that may be zero.
    inset.left = section == 0 ? 0 : half;
    inset.right = section + 1 >= view.numberOfSections() ? 0 : half;
    return inset;
}

plat::Size NBHourlyForecastViewController::referenceSizeForDayLabelInSection(plat::CollectionView& view, NBHourlyForecastCollectionViewLayout&,
    std::size_t section)
{
    return m_dayLabels.referenceSize(section, isGraph(view) ? NBHourlyForecastDayLabels::Style::Graph : NBHourlyForecastDayLabels::Style::Strip);
}

Geometry::Anchor NBHourlyForecastViewController::anchorPointForDayLabelInSection(plat::CollectionView&, NBHourlyForecastCollectionViewLayout&,
    std::size_t section)
{
    return m_graph->anchorForDayLabelInSection(section);
}

void NBHourlyForecastViewController::didScrollSelectionToItemAtIndexPath(plat::CollectionView& view, NBSelectionIndicatorFlowLayout&,
    const std::optional<IndexPath>& indexPath)
{
    // The graph's selection is of no interest here, as the selected hour is kept by the strip.
    if (isStrip(view))
        m_strip->didScrollSelectionToItemAtIndexPath(indexPath);
}

bool NBHourlyForecastViewController::shouldSelectItemAtIndexPath(plat::CollectionView& view, const IndexPath& indexPath)
{
    // A tap on the hour that is already selected opens its details.
    auto selected = view.indexPathsForSelectedItems();
    // The check for empty has to come first, because `back()` on an empty vector is undefined.
    // Returning false leaves the existing selection alone, so `didSelectItemAtIndexPath` does not
    // follow and the strip is not scrolled.
    if (!selected.empty() && selected.back() == indexPath) {
        toggleDisplayMode(Mode::Details, true);
        return false;
    }
    return true;
}

void NBHourlyForecastViewController::didSelectItemAtIndexPath(plat::CollectionView& view, const IndexPath& indexPath)
{
    if (!isStrip(view))
        return;
    // The slider is moved directly because the scroll started below is not a drag, and
    // `scrollViewDidScroll` would not bring the slider along.
    if (auto index = hours().flatIndexForIndexPath(indexPath))
        m_graph->moveSliderToTappedHour(*index);
    scrollToCenterItemAtIndexPath(indexPath, true);
    captureScreenView();
}

void NBHourlyForecastViewController::scrollViewDidScroll(plat::ScrollView& view)
{
    // The slider follows the strip only while the user's finger or its momentum moves it. Scrolls
    // started by code are left out; otherwise a strip moved by the slider would in turn move the
    // slider.
    if (isStrip(view) && (view.isDragging() || view.isDecelerating()))
        syncSliderValueWithSelectedCellOfCollectionView();
}

void NBHourlyForecastViewController::scrollViewDidEndScrollingAnimation(plat::ScrollView& view)
{
    if (isStrip(view))
        m_strip->didEndScrollingAnimation();
}

void NBHourlyForecastViewController::scrollViewDidEndDragging(plat::ScrollView&, bool willDecelerate)
{
    // A drag that goes on under its own momentum is reported by `scrollViewDidEndDecelerating`
    // instead, so one gesture is not captured twice.
    if (!willDecelerate)
        captureScreenView();
}

void NBHourlyForecastViewController::scrollViewDidEndDecelerating(plat::ScrollView&) { captureScreenView(); }
