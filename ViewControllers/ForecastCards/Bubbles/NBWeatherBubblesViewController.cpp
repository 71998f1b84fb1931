/*
 * Runs the card that shows a horizontal row of weather bubbles with an extra cell for adding more
 * at its end. The ordered list of bubbles is the card's main state: it is filled from the stored
 * layout model, changed by dragging, deleting and the options overlay, and handed back to the
 * layout models when the strip asks for it. Fetched conditions supply the values when the cells
 * are configured. At most one index path is in the edit state, and taps, moves and scrolling clear
 * it. Changes to the list must keep step with what the collection view has been told.
 */
#include "ViewControllers/ForecastCards/Bubbles/NBWeatherBubblesViewController.h"

#include "AppShell/Launch/NBFactoryProtocols.h"
#include "UIToolkit/NBPresentationController.h"
#include "AppShell/Strips/NBSpringyReorderableCollectionViewFlowLayout.h"
#include "Locations/NBUserLocation.h"
#include "NBKit/Services/NBCurrentConditionsService.h"
#include "UIToolkit/NBFont.h"
#include "UIToolkit/NBSeparatorView.h"
#include "UIToolkit/NBTintedLabel.h"
#include "UIToolkit/NBViewAdditions.h"
#include "ViewControllers/MapOverlay/NBMapOverlayViewController.h"
#include "ViewControllers/ForecastCards/NBCardNibParts.h"
#include "ViewControllers/ForecastCards/NBCardServices.h"
#include "ViewControllers/ForecastCards/NBLayoutModelsDataSource.h"
#include "ViewControllers/NBPlainPanelSky.h"

#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Resources.h"
#include "Platform/Graphics/Image.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/CollectionView.h"
#include "Platform/UI/CollectionViewLayoutAttributes.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/LongPressGestureRecognizer.h"
#include "Platform/UI/NibRegistry.h"

#include <algorithm>
#include <cmath>
#include <set>

using plat::IndexPath;

namespace {

// The tap-detecting window's notification (posted by the app shell's window).
constexpr const char* tapNotification = "NBTapDetectingWindowDidDetectTapNotification";
constexpr const char* tappedViewKey = "NBTapDetectingWindowTappedViewKey";


// Known kinds only, each once, in their order.
std::vector<NBWeatherBubble> checkedBubbles(const std::vector<NBWeatherBubble>& bubbles)
{
    // The first of several equal kinds keeps its place: with 4, 1, 4 handed in, and both kinds
    // known, the result is 4, 1.
    std::vector<NBWeatherBubble> checked;
    std::set<std::int32_t> seen;
    for (const auto& bubble : bubbles) {
        if (NBWeatherBubble::isKnownType(bubble.type()) && seen.insert(bubble.type()).second)
            checked.push_back(bubble);
    }
    return checked;
}

}

// The card's nib, as code: the title, the row of bubbles under it with the scroll hints at its
// ends, the separator at the bottom.
void NBWeatherBubblesViewController::registerNib()
{
    plat::NibRegistry::registerNib(ClassName, [](plat::Nib& nib) {
        auto owner = nib.owner<NBWeatherBubblesViewController>();
        const double rowHeight = NBWeatherBubbleCell::CellSize.height;
        const double height = CollectionViewTop + rowHeight + BottomMargin;
        auto view = plat::View::create({ 0, 0, NibWidth, height });

        auto title = nb_addCardTitleLabel(*view, NBCardTitleFrame);

        auto layout = NBSpringyReorderableCollectionViewFlowLayout::create();
        layout->setScrollDirection(plat::CollectionViewScrollDirection::Horizontal);
        layout->setItemSize(NBWeatherBubbleCell::CellSize);
        // horizontalInsetForWidth divides the width by the item width alone, so any spacing
        // between the slots would make its inset too large for the row.
        layout->setMinimumLineSpacing(0);
        layout->setMinimumInteritemSpacing(0);
        auto collection = plat::CollectionView::create({ 0, CollectionViewTop, NibWidth, rowHeight }, layout);
        collection->setAutoresizingMask(plat::AutoresizingFlexibleWidth);
        collection->setShowsHorizontalScrollIndicator(false);
        collection->setAlwaysBounceHorizontal(true);
        view->addSubview(collection);

        // The hints stand beside the rings, halfway down them, each in the middle of the room
        // between the card's edge and the outside of the nearest whole ring's stroke (the row's
        // inset, then the ring's margin in its slot): whole bubbles may fill the width, and then
        // that room is all there is.
        const auto cell = NBWeatherBubbleCell::CellSize;
        // With a row inset of 10, a slot of 80, a ring of 64 and a stroke of 2, the room would be
        // 10 + 8 − 1 = 17. A hint 7 wide would then start at 5.
        const double room = horizontalInsetForWidth(NibWidth, cell.width) + (cell.width - NBWeatherBubbleCell::RingDiameter) / 2
            - NBWeatherBubbleCell::RingLineWidth / 2;
        auto hints = nb_addScrollHints(*view, CollectionViewTop + 32 - NBScrollHints::Size.height / 2, (room - NBScrollHints::Size.width) / 2);

        auto separator = nb_addStripSeparator(*view, { 15, height - 1, NibWidth - 30, 1 });

        nib.addTopLevelObject(view);
        // Without an owner the view is still built and handed out as a top-level object; just the
        // wiring to a controller is left out.
        if (!owner)
            return;
        owner->m_currentlyLabel = title;
        owner->m_collectionView = collection;
        owner->m_leftScrollingIndicator = hints.left;
        owner->m_rightScrollingIndicator = hints.right;
        owner->m_stripSeparatorView = separator;
        owner->setView(view);
    });
}

NBWeatherBubblesViewController::NBWeatherBubblesViewController(CreationKey key)
    : NBStripViewCellViewController(key)
{
    // The static initialiser runs once, with the first controller made, and registers both nibs
    // before any view or cell is loaded from them.
    static const bool registered = (registerNib(), NBWeatherBubbleCell::registerNib(), true);
    (void)registered;
}

NBWeatherBubblesViewController::~NBWeatherBubblesViewController() = default;

std::shared_ptr<NBSpringyReorderableCollectionViewFlowLayout> NBWeatherBubblesViewController::layout() const
{
    auto view = collectionView();
    // The result is null when the view is not there or has another kind of layout, so callers
    // check it before using the long press recogniser.
    return view ? std::dynamic_pointer_cast<NBSpringyReorderableCollectionViewFlowLayout>(view->collectionViewLayout()) : nullptr;
}

std::shared_ptr<NBLayoutModelsDataSource> NBWeatherBubblesViewController::layoutModels() const
{
    // A data source set on the controller goes before the shared one.
    return m_layoutModels ? m_layoutModels : NBLayoutModelsDataSource::sharedDataSource();
}

double NBWeatherBubblesViewController::horizontalInsetForWidth(double width, double itemWidth)
{
    // Written as a negated comparison so that a NaN width is turned away too, along with zero and
    // negative ones, before the division.
    if (!(itemWidth > 0) || !(width > 0))
        return 0;
    // Half of what is left over beside the whole items: for a width of 320 and items of 75, four
    // fit, 20 points remain and the inset is 10.
    return (width - itemWidth * std::floor(width / itemWidth)) / 2;
}

// MARK: Card

void NBWeatherBubblesViewController::viewDidLoad()
{
    NBStripViewCellViewController::viewDidLoad();
    auto self = std::static_pointer_cast<NBWeatherBubblesViewController>(shared_from_this());
    std::weak_ptr weakSelf = self;
    // The edit state ends on a tap outside the edited bubble, wherever in the window it falls.
    m_tapObservation = plat::NotificationCenter::defaultCenter().addObserver(tapNotification, [weakSelf](const plat::Notification& notification) {
        auto self = weakSelf.lock();
        if (!self)
            return;
        auto tapped = notification.value<std::shared_ptr<plat::View>>(tappedViewKey);
        // A notification without a view is passed on as null, which windowTapped treats as a tap
        // outside the edited bubble.
        self->windowTapped(tapped ? *tapped : nullptr);
    });
    m_contentSizeObservation = plat::NotificationCenter::defaultCenter().addObserver(plat::Application::ContentSizeCategoryDidChangeNotification,
        [weakSelf](const plat::Notification&) {
            if (auto self = weakSelf.lock())
                self->updateFonts();
        });

    m_hasAnimatedWeatherBubbles = false;
    view()->setBackgroundColor(plat::Color::clear());
    if (auto title = currentlyLabel()) {
        title->setUseShadow(false);
        title->setText(plat::resources::localizedString("Currently_Abbr20"));
    }
    updateFonts();
    if (auto collection = collectionView()) {
        // The cell nib is registered before the data source is set, as cellForItemAtIndexPath
        // dequeues by this identifier.
        collection->registerNib(NBWeatherBubbleCell::NibName, NBWeatherBubbleCell::ReuseIdentifier);
        collection->setScrollsToTop(false);
        collection->setBackgroundColor(plat::Color::clear());
        double inset = horizontalInsetForWidth(collection->bounds().width(), layout() ? layout()->itemSize().width : 0);
        collection->setContentInset({ .left = inset, .right = inset });
        // An offset of −inset is the resting place at the left end: the first bubble then stands
        // one inset in from the edge instead of touching it.
        collection->setContentOffset({ -inset, 0 });
        collection->setDataSource(std::weak_ptr<plat::CollectionViewDataSource>(self));
        collection->setDelegate(std::weak_ptr<plat::CollectionViewDelegate>(std::static_pointer_cast<plat::ReorderableCollectionViewDelegate>(self)));
    }
    // The stored bubbles come last, since applying them reloads the collection view, which by now
    // has its data source and insets.
    if (auto model = layoutModels()->weatherBubblesViewControllerLayoutModel())
        applyLayoutModel(*model);
}

NBServiceList NBWeatherBubblesViewController::dataRetrievalServices()
{
    auto location = userLocation();
    // Conditions are asked for by location key, so without a location or a key there is nothing to
    // request.
    if (!location || !location->key())
        return {};
    return { NBCurrentConditionsService::serviceWithLocationKey(*location->key(), false) };
}

void NBWeatherBubblesViewController::dataRetrievalDidCompleteWithServices(const NBServiceList& services, const std::optional<plat::Error>& error)
{
    (void)error;
    // A service that failed, or has nothing at all (nothing fetched, nothing stored), keeps the
    // values shown. A list without a record shows the blanks.
    auto records = nb_newestRecordOfServices<NBCurrentConditionsService, std::vector<NBCurrentConditions>>(services);
    // No result at all and an empty result differ here: the first leaves m_currentConditions as it
    // was, the second clears it below.
    if (!records)
        return;
    // Of several records the last one is shown.
    m_currentConditions = records->empty() ? std::nullopt : std::optional(records->back());
    reloadBubbles();
}

void NBWeatherBubblesViewController::stripViewCellWillBePlacedInStrip()
{
    NBStripViewCellViewController::stripViewCellWillBePlacedInStrip();
    // Each placing in the strip lets the entry animation play once more.
    m_hasAnimatedWeatherBubbles = false;
    // An unloaded view needs nothing here, because viewDidLoad applies the stored model itself.
    if (!isViewLoaded())
        return;
    if (auto model = layoutModels()->weatherBubblesViewControllerLayoutModel())
        applyLayoutModel(*model);
}

void NBWeatherBubblesViewController::stripViewCellPersistLayout()
{
    NBStripViewCellViewController::stripViewCellPersistLayout();
    // The list is first filled when the view loads, so persisting before that would replace the
    // stored bubbles with an empty list.
    if (!isViewLoaded())
        return;
    NBWeatherBubblesViewControllerLayoutModel model(m_weatherBubbles);
    // The copy is kept before the model is moved from in the next statement. It makes
    // applyLayoutModel see the model just stored as the current one and skip a needless reload.
    m_currentLayoutModel = model;
    layoutModels()->persistWeatherBubblesViewControllerLayoutModel(std::make_shared<const NBWeatherBubblesViewControllerLayoutModel>(std::move(model)));
}

void NBWeatherBubblesViewController::setPercentOnScreen(float percent)
{
    NBStripViewCellViewController::setPercentOnScreen(percent);
    if (!isViewLoaded() || percent < EntryAnimationThreshold || m_hasAnimatedWeatherBubbles)
        return;
    auto collection = collectionView();
    if (!collection)
        return;
    // Set before the delay starts, so later calls with a growing percentage do not start a second
    // slide.
    m_hasAnimatedWeatherBubbles = true;
    // The row stays out of sight during the delay; otherwise it would show at rest and then jump
    // away to slide in.
    collection->setHidden(true);
    // The bubbles slide in from the right once the card has come far enough into view.
    std::weak_ptr<plat::CollectionView> weakCollection = collection;
    // The collection view is held weakly, because the card may be gone by the time the delay ends.
    plat::dispatchAfter(EntryAnimationDelay, [weakCollection] {
        auto collection = weakCollection.lock();
        if (!collection)
            return;
        collection->setHidden(false);
        double y = collection->contentOffset().y;
        // An offset of minus the full width pushes the content that far right: at a width of 320
        // the point 0 stands at 320, just past the right edge, and the animation brings it back.
        collection->setContentOffset({ -collection->bounds().width(), y });
        plat::View::animate(EntryAnimationDuration, [collection, y] { collection->setContentOffset({ 0, y }); });
    });
}

std::shared_ptr<plat::View> NBWeatherBubblesViewController::reorderHandle() const { return currentlyLabel(); }

void NBWeatherBubblesViewController::updateFonts()
{
    if (!isViewLoaded())
        return;
    if (auto title = currentlyLabel())
        title->setFont(NBFont::stripElementTitleFont());
}

// MARK: Own operations

void NBWeatherBubblesViewController::applyLayoutModel(const NBWeatherBubblesViewControllerLayoutModel& model)
{
    // The comparison is with the model last applied or persisted, not with m_weatherBubbles.
    // Changes made to the list since then stay when the same model comes again.
    if (m_currentLayoutModel == model)
        return;
    m_weatherBubbles = checkedBubbles(model.weatherBubbles());
    reloadBubbles();
    updateScrollingIndicators();
    m_currentLayoutModel = model;
}

void NBWeatherBubblesViewController::reloadBubbles()
{
    auto collection = collectionView();
    if (!collection)
        return;
    // A reload asks the data source afresh for the count and the cells, so m_weatherBubbles and
    // m_currentConditions must be up to date before this is called.
    collection->reloadData();
    // The hints read the new content width.
    collection->layoutIfNeeded();
    updateScrollingIndicators();
}

void NBWeatherBubblesViewController::updateScrollingIndicators()
{
    if (auto collection = collectionView())
        nb_updateScrollHints(*collection, leftScrollingIndicator().get(), rightScrollingIndicator().get());
}

void NBWeatherBubblesViewController::turnOffEditMode()
{
    // This clears the delete state of the cell; the lines after it undo the press duration that
    // willBeginDraggingItemAtIndexPath set.
    setIndexPathBeingEdited(std::nullopt);
    if (auto flow = layout())
        flow->longPressGestureRecognizer()->setMinimumPressDuration(PressDuration);
}

bool NBWeatherBubblesViewController::isWeatherBubbleSelectableAtIndex(std::size_t index) const
{
    // The index just past the bubbles is the add cell. With four bubbles, 4 can be chosen and 5 is
    // out of range; from 0 to 3 only a map bubble can be, and not while it is being edited.
    if (index == m_weatherBubbles.size())
        return true;
    if (index > m_weatherBubbles.size())
        return false;
    return m_weatherBubbles[index].type() == NBWeatherBubble::Map && m_indexPathBeingEdited != IndexPath { .item = index, .section = 0 };
}

void NBWeatherBubblesViewController::setIndexPathBeingEdited(std::optional<IndexPath> indexPath)
{
    auto collection = collectionView();
    // The old cell is switched off before the new one is switched on, so giving the same path
    // again leaves it on. The collection view may have no cell for a path; cellForItemAtIndexPath
    // sets the delete state from the stored path when it makes one.
    if (m_indexPathBeingEdited && collection) {
        if (auto cell = std::dynamic_pointer_cast<NBWeatherBubbleCell>(collection->cellForItemAtIndexPath(*m_indexPathBeingEdited)))
            cell->setDeleteEnabled(false);
    }
    m_indexPathBeingEdited = indexPath;
    if (indexPath && collection) {
        if (auto cell = std::dynamic_pointer_cast<NBWeatherBubbleCell>(collection->cellForItemAtIndexPath(*indexPath)))
            cell->setDeleteEnabled(true);
    }
}

void NBWeatherBubblesViewController::windowTapped(const std::shared_ptr<plat::View>& tappedView)
{
    if (!m_indexPathBeingEdited)
        return;
    // The tapped view may be the cell itself or something inside it, so the ancestors are searched
    // only when the first cast fails.
    auto cell = std::dynamic_pointer_cast<NBWeatherBubbleCell>(tappedView);
    if (!cell && tappedView)
        cell = nb_firstAncestorOfClass<NBWeatherBubbleCell>(*tappedView);
    // A tap within the cell that shows its delete state keeps the edit state, so that its delete
    // control can be used. A tap in another bubble ends it like one outside the row.
    if (!cell || !cell->isDeleteEnabled())
        turnOffEditMode();
}

// MARK: Collection view

std::size_t NBWeatherBubblesViewController::numberOfItemsInSection(plat::CollectionView&, std::size_t section)
{
    // The extra item is the add cell. Since it always follows the bubbles, an item number below
    // the list's size is also an index into the list.
    return section == 0 ? m_weatherBubbles.size() + 1 : 0;
}

std::shared_ptr<plat::CollectionViewCell> NBWeatherBubblesViewController::cellForItemAtIndexPath(plat::CollectionView& view, const IndexPath& path)
{
    auto cell = std::dynamic_pointer_cast<NBWeatherBubbleCell>(view.dequeueReusableCellWithReuseIdentifier(NBWeatherBubbleCell::ReuseIdentifier, path));
    // A cell of another class, or none, gives null instead of being configured.
    if (!cell)
        return nullptr;
    cell->setDelegate(std::weak_ptr<NBWeatherCellDelegate>(std::static_pointer_cast<NBWeatherBubblesViewController>(shared_from_this())));
    cell->setArrowType(NBWeatherBubbleCell::ArrowType::None);
    // Cells are reused, so both branches set the content afresh: a cell that showed a bubble may
    // come back as the add cell, which is why that one clears its title.
    if (path.item < m_weatherBubbles.size()) {
        // Without conditions a null pointer is passed, and the cell is still configured for its
        // kind of bubble.
        cell->configureWithWeatherBubble(m_weatherBubbles[path.item], m_currentConditions ? &*m_currentConditions : nullptr);
    } else {
        cell->configureWithValueString(AddCellText, std::nullopt, std::nullopt);
        cell->setTitleString(std::nullopt);
    }
    // Set for every cell, as a reused one may still have the delete state of another bubble. With
    // nothing being edited the comparison is false.
    cell->setDeleteEnabled(path == m_indexPathBeingEdited);
    return cell;
}

bool NBWeatherBubblesViewController::shouldHighlightItemAtIndexPath(plat::CollectionView&, const IndexPath& path)
{
    // Highlighting follows the same rule as selecting, so a bubble that does nothing when tapped
    // does not light up either.
    return isWeatherBubbleSelectableAtIndex(path.item);
}

bool NBWeatherBubblesViewController::shouldSelectItemAtIndexPath(plat::CollectionView&, const IndexPath& path)
{
    return isWeatherBubbleSelectableAtIndex(path.item);
}

void NBWeatherBubblesViewController::didSelectItemAtIndexPath(plat::CollectionView& view, const IndexPath& path)
{
    // The selection is dropped at once: a cell works as a button here and should not stay selected
    // behind the overlay.
    view.deselectItemAtIndexPath(path, true);
    auto protector = shared_from_this();
    if (path.item == m_weatherBubbles.size()) {
        // The overlay gets the list in the card's order and shows these kinds first, switched on.
        auto options = NBWeatherBubblesOptionsViewController::createWithSelectedBubbles(m_weatherBubbles);
        options->setDelegate(std::weak_ptr<NBWeatherBubblesOptionsViewControllerDelegate>(
            std::static_pointer_cast<NBWeatherBubblesViewController>(shared_from_this())));
        // The sky is given before the overlay is presented, so its panel is right from the moment
        // its view loads.
        options->setPanelSky(nb_plainPanelSky(userLocation()));
        presentOverlay(options, OptionsPresentationOptions);
        return;
    }
    if (path.item < m_weatherBubbles.size() && m_weatherBubbles[path.item].type() == NBWeatherBubble::Map)
        presentOverlay(makeMapOverlay(), MapPresentationOptions);
}

std::shared_ptr<NBPresentableViewController> NBWeatherBubblesViewController::makeMapOverlay()
{
    auto factory = m_mapOverlayFactory.lock();
    // The factory is held weakly; when it is gone the result is null and presentOverlay does
    // nothing.
    return factory ? factory->mapOverlayViewControllerWithUserLocation(userLocation()) : nullptr;
}

void NBWeatherBubblesViewController::presentOverlay(std::shared_ptr<NBPresentableViewController> overlay, unsigned options)
{
    auto presenter = presentationController();
    // A missing overlay or presenter is passed over silently, so callers need not check for
    // either.
    if (overlay && presenter)
        presenter->overlayViewController(std::move(overlay), OverlayPresentationType, options);
}

// MARK: Reordering

bool NBWeatherBubblesViewController::canMoveItemAtIndexPath(plat::CollectionView&, const IndexPath& path)
{
    // The add cell is not in the list, so it cannot be dragged.
    return path.section == 0 && path.item < m_weatherBubbles.size();
}

bool NBWeatherBubblesViewController::canMoveItemAtIndexPathToIndexPath(plat::CollectionView&, const IndexPath&, const IndexPath& toIndexPath)
{
    // Nor can a bubble be dropped on the add cell's place, which keeps that cell at the end of the
    // row.
    return toIndexPath.section == 0 && toIndexPath.item < m_weatherBubbles.size();
}

void NBWeatherBubblesViewController::willMoveItemAtIndexPath(plat::CollectionView&, const IndexPath& from, const IndexPath& toIndexPath)
{
    // A move the card would not allow is refused here too, whoever asks for it.
    std::size_t count = m_weatherBubbles.size();
    if (from.section != 0 || toIndexPath.section != 0 || from.item >= count || toIndexPath.item >= count)
        return;
    auto bubble = m_weatherBubbles[from.item];
    m_weatherBubbles.erase(m_weatherBubbles.begin() + static_cast<long>(from.item));
    // The target index counts in the list after the removal. Moving item 0 to 2 in A, B, C, D
    // first leaves B, C, D and then gives B, C, A, D. The check above keeps the target below the
    // old count, so the insertion point is at most the end of the shortened list.
    m_weatherBubbles.insert(m_weatherBubbles.begin() + static_cast<long>(toIndexPath.item), bubble);
    // The dragged bubble stays the one in the edit state.
    if (m_indexPathBeingEdited == from)
        m_indexPathBeingEdited = toIndexPath;
    // Tells didEndDraggingItemAtIndexPath that this drag changed the order.
    m_moved = true;
}

void NBWeatherBubblesViewController::willBeginDraggingItemAtIndexPath(plat::CollectionView&, plat::CollectionViewLayout&, const IndexPath& path)
{
    // Picking up a bubble also puts it in the edit state, so one long press serves both moving and
    // deleting.
    if (path.item < m_weatherBubbles.size())
        setIndexPathBeingEdited(path);
    if (auto flow = layout())
        flow->longPressGestureRecognizer()->setMinimumPressDuration(EditingPressDuration);
}

void NBWeatherBubblesViewController::willEndDraggingItemAtIndexPath(plat::CollectionView& view, plat::CollectionViewLayout&, const IndexPath&)
{
    // Any auto-scroll stops where it is.
    view.setContentOffset(view.contentOffset(), true);
}

void NBWeatherBubblesViewController::didEndDraggingItemAtIndexPath(plat::CollectionView&, plat::CollectionViewLayout&, const IndexPath&)
{
    // A press that moved nothing leaves the bubble in the edit state, ready to be deleted; one
    // that changed the order was meant as a move and ends it.
    if (m_moved)
        turnOffEditMode();
    // Cleared after every drag, so an earlier move does not end the edit state of the next press.
    m_moved = false;
}

// MARK: Scrolling

void NBWeatherBubblesViewController::scrollViewDidScroll(plat::ScrollView&)
{
    // Scrolling takes the delete state off the edited bubble. The check spares the cell lookup on
    // the many calls that come during a scroll.
    if (m_indexPathBeingEdited)
        setIndexPathBeingEdited(std::nullopt);
    updateScrollingIndicators();
}

void NBWeatherBubblesViewController::scrollViewWillEndDragging(plat::ScrollView&, plat::Point velocity, plat::Point& targetContentOffset)
{
    auto collection = collectionView();
    if (!collection)
        return;
    // The place where the scroll view would come to rest by itself. The rest of the method either
    // leaves it alone or moves it to the nearest bubble edge or to the row's end.
    const double proposed = targetContentOffset.x;
    const double v = velocity.x;
    const std::size_t count = collection->numberOfItemsInSection(0);
    // The bubbles trail a scroll on their springs, so where they stand as the finger lifts is up
    // to a bubble behind where they rest: the slot under a point comes from the resting frames.
    auto slotAt = [&](double x) -> std::optional<plat::IndexPath> {
        // A slot takes in its left edge but not its right one, so a point where two slots meet
        // belongs to the second alone.
        for (std::size_t item = 0; item < count; ++item) {
            auto attributes = collection->layoutAttributesForItemAtIndexPath({ .item = item, .section = 0 });
            if (attributes && attributes->frame().minX() <= x && x < attributes->frame().maxX())
                return plat::IndexPath { .item = item, .section = 0 };
        }
        return std::nullopt;
    };
    const double contentWidth = collection->collectionViewLayout() ? collection->collectionViewLayout()->collectionViewContentSize().width : 0;
    // The proposed offset may lie on no slot, for instance in the inset before the first bubble,
    // where it is negative.
    auto path = slotAt(proposed);
    if (!path) {
        // Without a direction there is nowhere to look: the flick rests where it was going.
        if (!(v != 0) || !std::isfinite(v) || !std::isfinite(proposed))
            return;
        // The search goes on in the direction of the flick, so it cannot settle on a bubble behind
        // the movement.
        const double step = FlickSearchStep * (v > 0 ? 1 : -1);
        for (double x = proposed + step; !path; x += step) {
            // Leaving the content ends the search and keeps the proposed offset; without this
            // check the loop would have no end where no slot is found.
            if (x < 0 || x > contentWidth)
                return;
            path = slotAt(x);
        }
    }
    auto attributes = collection->layoutAttributesForItemAtIndexPath(*path);
    if (!attributes)
        return;
    auto frame = attributes->frame();
    // Past the middle of a slot the next one is taken. With slots of 75, an offset of 160 lies in
    // the slot from 150 to 225 and stays with it, while 200 is past 187.5 and goes on to 225. The
    // last slot has no next one and keeps its own frame.
    if (proposed > frame.midX() && path->item + 1 < count) {
        if (auto next = collection->layoutAttributesForItemAtIndexPath({ .item = path->item + 1, .section = path->section }))
            frame = next->frame();
    }
    // The row's end need not fall on a slot (the insets are set for the width the card loaded
    // at): a flick the scroll view stopped at the end rests there, the right hint hidden, and a
    // slot near the end that cannot come to the left edge gives the end rather than a place past it.
    const auto inset = collection->contentInset();
    // The largest offset the row allows. Eight slots of 75 with insets of 10 in a width of 320
    // give 600 + 10 − 320 = 290. A row shorter than the view would give less than the left resting
    // place, so the result is never below −inset.
    const double end = std::max(-inset.left, contentWidth + inset.right - collection->bounds().width());
    // The half point absorbs rounding in the proposed offset.
    if (std::fabs(proposed - end) < 0.5) {
        targetContentOffset.x = end;
        return;
    }
    // Subtracting the inset leaves the bubble one inset in from the edge, as at the start of the
    // row: a slot at 225 with an inset of 10 gives 215.
    targetContentOffset.x = std::min(frame.minX() - inset.left, end);
}

// MARK: Delegates

void NBWeatherBubblesViewController::didSelectDeleteOnWeatherCell(NBWeatherBubbleCell& cell)
{
    // The edit state is cleared while its path still points at this cell; after the removal the
    // same path would mean the bubble that moved up into its place.
    setIndexPathBeingEdited(std::nullopt);
    auto collection = collectionView();
    if (!collection)
        return;
    auto path = collection->indexPathForCell(cell);
    // The path is missing when the collection view no longer has the cell, and the add cell's
    // index lies past the list; neither has a bubble to remove.
    if (!path || path->item >= m_weatherBubbles.size())
        return;
    // The list shrinks before the collection view is told, because the counts must agree: five
    // bubbles make six items, and after one deletion the data source must report five.
    m_weatherBubbles.erase(m_weatherBubbles.begin() + static_cast<long>(path->item));
    collection->deleteItemsAtIndexPaths({ *path });
}

void NBWeatherBubblesViewController::weatherBubblesOptionsViewController(NBWeatherBubblesOptionsViewController&,
    const std::vector<NBWeatherBubble>& selectedBubbles)
{
    auto selected = checkedBubbles(selectedBubbles);
    // Bubbles already on the card keep their order, and new ones go to the end. With 4, 1 on the
    // card and 1, 7 chosen, the list becomes 4, 1, 7, and then 1, 7 once the dropped kind is
    // erased below.
    for (const auto& bubble : selected) {
        if (std::find(m_weatherBubbles.begin(), m_weatherBubbles.end(), bubble) == m_weatherBubbles.end())
            m_weatherBubbles.push_back(bubble);
    }
    std::erase_if(m_weatherBubbles, [&](const NBWeatherBubble& bubble) { return std::find(selected.begin(), selected.end(), bubble) == selected.end(); });
    // The number of items may have changed in several places at once, so the whole row is
    // reloaded. The new list goes to the layout models when stripViewCellPersistLayout is called.
    reloadBubbles();
}
