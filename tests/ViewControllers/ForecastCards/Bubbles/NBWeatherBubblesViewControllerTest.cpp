#include "ViewControllers/ForecastCards/Bubbles/NBWeatherBubblesViewController.h"
#include "ViewControllers/MapOverlay/NBMapOverlayViewController.h"

#include "AppShell/Launch/NBFactoryProtocols.h"
#include "AppShell/Launch/NBStripViewCellViewControllerAssembly.h"
#include "AppShell/Navigation/NBTapDetectingWindow.h"
#include "UIToolkit/NBPresentationController.h"
#include "AppShell/Strips/NBSpringyReorderableCollectionViewFlowLayout.h"
#include "Locations/NBUserLocation.h"
#include "Locations/Preferences/NBUserPreferences.h"
#include "NBKit/Services/NBCurrentConditionsService.h"
#include "UIToolkit/NBTintedLabel.h"
#include "ViewControllers/ForecastCards/NBCardNibParts.h"
#include "ViewControllers/ForecastCards/NBLayoutModelsDataSource.h"
#include "ViewControllers/NBViewControllersInstallation.h"

#include "Platform/Foundation/PropertyList.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Graphics/AttributedString.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/CollectionView.h"
#include "Platform/UI/CollectionViewLayoutAttributes.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Layer.h"
#include "Platform/UI/LongPressGestureRecognizer.h"
#include "Platform/UI/TouchScript.h"
#include "tests/AppShell/AppShellTest.h"
#include "tests/ViewControllers/ForecastCards/Bubbles/NBWeatherBubblesTestSupport.h"
#include "tests/ViewControllers/ForecastCards/RecordingPresentationController.h"

using namespace veldrin::test;
using plat::IndexPath;

namespace {

NBCurrentConditions humid(int humidity)
{
    NBCurrentConditions conditions;
    conditions.setRelativeHumidity(humidity);
    return conditions;
}

std::shared_ptr<NBNetworkService> answeredConditions(std::vector<NBCurrentConditions> records)
{
    auto service = NBCurrentConditionsService::serviceWithLocationKey("K", false);
    service->setResult(NBEntity::make(std::move(records)));
    return service;
}

std::shared_ptr<NBNetworkService> failedConditions()
{
    auto service = NBCurrentConditionsService::serviceWithLocationKey("K", false);
    service->setError(plat::Error::make("NBNetworkService", 2, "cannot connect"));
    return service;
}

/// The map overlay's factory as the app has it until the maps arrive: asked, it makes none.
class RecordingMapFactory : public NBMapOverlayViewControllerFactory {
public:
    std::shared_ptr<NBMapOverlayViewController> mapOverlayViewControllerWithUserLocation(const std::shared_ptr<NBUserLocation>& location) override
    {
        asked.push_back(location);
        return nullptr;
    }
    std::vector<std::shared_ptr<NBUserLocation>> asked;
};

}

/// A card 320 points wide at the top of a tap-detecting window: the bubbles 80 points apart from
/// x = 0, their rings' centres 72 points down.
class NBWeatherBubblesViewControllerTest : public AppShellTest {
protected:
    static constexpr double RingY = 40 + 32;

    void SetUp() override
    {
        AppShellTest::SetUp();
        openStore();
        window = NBTapDetectingWindow::create({ 0, 0, 320, 568 });
        window->makeKeyAndVisible();
        card = makeCard();
    }
    void TearDown() override
    {
        card.reset();
        window.reset();
        plat::UserDefaults::closeAll();
        AppShellTest::TearDown();
    }

    void openStore()
    {
        store = plat::UserDefaults::open(home->path() / "layout.plist");
        layoutModels = NBLayoutModelsDataSource::createWithPreferences(NBUserPreferences::createWithStore(store));
    }

    std::shared_ptr<NBWeatherBubblesViewController> makeCard()
    {
        auto location = std::make_shared<NBUserLocation>();
        location->setLocation(makeLocation("1001"));
        auto made = NBStripViewCellViewController::create<NBWeatherBubblesViewController>(nullptr, presenter, {}, location);
        made->setLayoutModelsDataSource(layoutModels);
        made->setMapOverlayViewControllerFactory(mapFactory);
        made->view()->setFrame({ 0, 0, 320, made->view()->frame().height() });
        made->stripViewCellWillBePlacedInStrip();
        window->addSubview(made->view());
        window->layoutIfNeeded();
        plat::RunLoop::main().runUntilIdle();
        return made;
    }

    std::vector<std::int64_t> storedTypes() const
    {
        std::vector<std::int64_t> types;
        if (auto array = store->arrayForKey(NBUserPreferences::WeatherBubbleTypesKey))
            for (const auto& value : *array)
                types.push_back(value.integerValue());
        return types;
    }

    std::shared_ptr<plat::CollectionView> row() const { return card->collectionView(); }
    std::shared_ptr<NBWeatherBubbleCell> bubble(std::size_t item) const
    {
        row()->layoutIfNeeded();
        return std::dynamic_pointer_cast<NBWeatherBubbleCell>(row()->cellForItemAtIndexPath({ .item = item, .section = 0 }));
    }
    std::string innerText(std::size_t item) const
    {
        auto cell = bubble(item);
        if (!cell)
            return "<not on screen>";
        cell->layoutIfNeeded();
        return cell->innerLabel()->attributedText() ? cell->innerLabel()->attributedText()->string() : "";
    }
    plat::Point ring(std::size_t item) const { return { 40 + 80.0 * item - row()->contentOffset().x, RingY }; }

    /// Holds a finger on a bubble until the long press picks it up, then carries it to `to`.
    void pressAndDrag(plat::Point from, plat::Point to)
    {
        window->touchDown(from);
        advance(0.6);
        for (int i = 1; i <= 12; ++i) {
            double t = i / 12.0;
            window->touchMove({ from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t });
            advance(plat::TouchScript::moveInterval);
        }
        window->touchUp(to);
        advance(0.5);
    }

    /// Scrolls the row and lets its springy items settle in their slots.
    void scrollTo(double x)
    {
        row()->setContentOffset({ x, 0 });
        advance(3);
        window->layoutIfNeeded();
    }

    double pressDuration() const { return card->layout()->longPressGestureRecognizer()->minimumPressDuration(); }

    std::shared_ptr<plat::UserDefaults> store;
    std::shared_ptr<NBLayoutModelsDataSource> layoutModels;
    std::shared_ptr<NBTapDetectingWindow> window;
    std::shared_ptr<RecordingPresentationController> presenter { std::make_shared<RecordingPresentationController>() };
    std::shared_ptr<RecordingMapFactory> mapFactory { std::make_shared<RecordingMapFactory>() };
    std::shared_ptr<NBWeatherBubblesViewController> card;
};

TEST_F(NBWeatherBubblesViewControllerTest, TheDefaultRowShowsNineBubblesAndThePlusWithBlanksUntilDataArrives)
{
    EXPECT_EQ(typesOf(card->weatherBubbles()), (std::vector<std::int32_t> { 0, 1, 2, 3, 4, 5, 6, 7, 8 }));
    ASSERT_EQ(row()->numberOfItemsInSection(0), 10u);
    EXPECT_EQ(card->currentlyLabel()->text(), "Currently");
    EXPECT_EQ(card->reorderHandle().get(), card->currentlyLabel().get());
    EXPECT_EQ(innerText(0), "Map");
    EXPECT_EQ(innerText(1), "- -");
    EXPECT_EQ(bubble(1)->titleString(), "Humidity");

    // Nine bubbles and the plus are wider than the card: only the right hint shows.
    EXPECT_TRUE(card->leftScrollingIndicator()->isHidden());
    EXPECT_FALSE(card->rightScrollingIndicator()->isHidden());
    scrollTo(480);
    EXPECT_FALSE(card->leftScrollingIndicator()->isHidden());
    EXPECT_TRUE(card->rightScrollingIndicator()->isHidden());
    EXPECT_EQ(innerText(9), "+") << "the full-width plus, drawn as the plain one";
    ASSERT_TRUE(bubble(9));
    EXPECT_EQ(bubble(9)->texts().valueString, "\uFF0B");
    EXPECT_EQ(bubble(9)->titleString(), std::nullopt);

    // Whole bubbles are centred: none fit loosely in 320 points, 27.5 on each side in 375.
    EXPECT_EQ(row()->contentInset().left, 0);
    EXPECT_EQ(NBWeatherBubblesViewController::horizontalInsetForWidth(375, 80), 27.5);
    EXPECT_EQ(NBWeatherBubblesViewController::horizontalInsetForWidth(320, 0), 0);
}

// Whole bubbles fill the 320 points, so the hints have only the room between the card's edges and
// the outsides of the nearest rings' strokes: each stands halfway down the rings in the middle of
// that room, touching neither.
TEST_F(NBWeatherBubblesViewControllerTest, TheHintsStandInTheMiddleOfTheRoomBesideTheRings)
{
    scrollTo(80);
    ASSERT_FALSE(card->leftScrollingIndicator()->isHidden());
    ASSERT_FALSE(card->rightScrollingIndicator()->isHidden());
    const double outerRadius = NBWeatherBubbleCell::RingDiameter / 2 + NBWeatherBubbleCell::RingLineWidth / 2;
    const auto left = card->leftScrollingIndicator()->frame();
    const auto right = card->rightScrollingIndicator()->frame();
    struct Side {
        const char* name;
        plat::Rect hint;
        double fromEdge, fromRing;
    };
    const Side sides[] = {
        { "left", left, left.minX(), ring(1).x - outerRadius - left.maxX() },
        { "right", right, 320 - right.maxX(), right.minX() - (ring(4).x + outerRadius) },
    };
    for (const auto& side : sides) {
        SCOPED_TRACE(side.name);
        EXPECT_GT(side.fromRing, 0);
        EXPECT_NEAR(side.fromEdge, side.fromRing, 1e-9);
        EXPECT_EQ(side.hint.size, NBScrollHints::Size);
        EXPECT_EQ(side.hint.midY(), RingY);
    }
}

TEST_F(NBWeatherBubblesViewControllerTest, EachServiceIsJudgedByItsOwnErrorAndAnEmptyAnswerShowsBlanks)
{
    // A failed fetch with nothing stored leaves the blanks without touching the record.
    card->dataRetrievalDidCompleteWithServices({ failedConditions() }, plat::Error::make("NBNetworkService", 2, "cannot connect"));
    EXPECT_FALSE(card->currentConditions());
    EXPECT_EQ(innerText(1), "- -");

    card->dataRetrievalDidCompleteWithServices({ answeredConditions({ humid(40), humid(65) }) }, std::nullopt);
    ASSERT_TRUE(card->currentConditions());
    EXPECT_EQ(innerText(1), "65%") << "the last record";

    struct Case {
        const char* what;
        NBServiceList services;
        std::optional<plat::Error> error;
    };
    const Case keeps[] = {
        { "a failed service", { failedConditions() }, plat::Error::make("NBNetworkService", 2, "cannot connect") },
        { "a failed service, no overall error", { failedConditions() }, std::nullopt },
        { "nothing fetched or stored", { NBCurrentConditionsService::serviceWithLocationKey("K", false) }, std::nullopt },
        { "no services", {}, std::nullopt },
    };
    for (const auto& c : keeps) {
        SCOPED_TRACE(c.what);
        card->dataRetrievalDidCompleteWithServices(c.services, c.error);
        EXPECT_EQ(innerText(1), "65%");
    }

    // An answer without any record: nothing to show, and no crash reading its last record.
    card->dataRetrievalDidCompleteWithServices({ answeredConditions({}) }, std::nullopt);
    EXPECT_FALSE(card->currentConditions());
    EXPECT_EQ(innerText(1), "- -");
    EXPECT_EQ(innerText(0), "Map");
}

TEST_F(NBWeatherBubblesViewControllerTest, OnlyTheMapAndThePlusReactToTaps)
{
    // Humidity neither highlights nor opens anything.
    window->touchDown(ring(1));
    EXPECT_FALSE(bubble(1)->isHighlighted());
    window->touchUp(ring(1));
    advance(0.5);
    EXPECT_TRUE(presenter->presented.empty());
    EXPECT_TRUE(mapFactory->asked.empty());

    // The map asks the factory for the card's location; it makes none yet, so nothing opens.
    plat::TouchScript::tap(window, ring(0));
    advance(0.5);
    ASSERT_EQ(mapFactory->asked.size(), 1u);
    EXPECT_EQ(mapFactory->asked[0], card->userLocation());
    EXPECT_TRUE(presenter->presented.empty());
    EXPECT_TRUE(row()->indexPathsForSelectedItems().empty()) << "deselected after the tap";

    // The plus opens the options with the shown bubbles first, faded in without the location bar.
    plat::TouchScript::tap(window, ring(3));
    scrollTo(480);
    plat::TouchScript::tap(window, ring(9));
    advance(0.5);
    ASSERT_EQ(presenter->presented.size(), 1u);
    EXPECT_EQ(presenter->presented[0].type, 3);
    EXPECT_EQ(presenter->presented[0].options, 589u);
    auto options = std::dynamic_pointer_cast<NBWeatherBubblesOptionsViewController>(presenter->presented[0].overlay);
    ASSERT_TRUE(options);
    EXPECT_EQ(typesOf(options->orderedBubbles()), (std::vector<std::int32_t> { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 }));
    EXPECT_EQ(options->numberOfInitiallySelectedBubbles(), 9u);
    EXPECT_EQ(options->delegate(), card);
    // The card's location has no stored forecast: the scene shows its first sky, the day's, and
    // the options lie on the panel of the day.
    EXPECT_EQ(options->panelSky(), NBSky::Day);

    // The map in the edit state cannot be opened.
    EXPECT_TRUE(card->isWeatherBubbleSelectableAtIndex(0));
    card->setIndexPathBeingEdited(IndexPath { .item = 0, .section = 0 });
    EXPECT_FALSE(card->isWeatherBubbleSelectableAtIndex(0));
    EXPECT_TRUE(card->isWeatherBubbleSelectableAtIndex(9));
    EXPECT_FALSE(card->isWeatherBubbleSelectableAtIndex(10));
}

TEST_F(NBWeatherBubblesViewControllerTest, ALongPressEntersTheEditStateAndATapElsewhereOrAScrollLeavesIt)
{
    EXPECT_EQ(pressDuration(), 0.5);
    pressAndDrag(ring(2), ring(2));
    ASSERT_EQ(card->indexPathBeingEdited(), (IndexPath { .item = 2, .section = 0 }));
    EXPECT_TRUE(bubble(2)->isDeleteEnabled());
    EXPECT_EQ(innerText(2), "Move");
    EXPECT_EQ(pressDuration(), 0.2);

    // A tap inside the edited bubble keeps it; one on another bubble or elsewhere ends it.
    plat::TouchScript::tap(window, { ring(2).x, ring(2).y + 20 });
    advance(0.3);
    EXPECT_TRUE(card->indexPathBeingEdited());
    plat::TouchScript::tap(window, { 160, 400 });
    advance(0.3);
    EXPECT_FALSE(card->indexPathBeingEdited());
    EXPECT_FALSE(bubble(2)->isDeleteEnabled());
    EXPECT_EQ(pressDuration(), 0.5);

    // Any scroll ends it too, and leaves the press duration as it was.
    pressAndDrag(ring(1), ring(1));
    ASSERT_TRUE(card->indexPathBeingEdited());
    row()->setContentOffset({ 10, 0 });
    EXPECT_FALSE(card->indexPathBeingEdited());
    EXPECT_EQ(pressDuration(), 0.2);
}

TEST_F(NBWeatherBubblesViewControllerTest, TheDeleteButtonRemovesTheBubbleAtOnce)
{
    pressAndDrag(ring(1), ring(1));
    ASSERT_TRUE(bubble(1)->isDeleteEnabled());
    // The button sits on the top left of the enlarged ring.
    plat::TouchScript::tap(window, { 80 + 13, 40 + 10 });
    advance(0.5);
    EXPECT_EQ(typesOf(card->weatherBubbles()), (std::vector<std::int32_t> { 0, 2, 3, 4, 5, 6, 7, 8 }));
    EXPECT_EQ(row()->numberOfItemsInSection(0), 9u);
    EXPECT_FALSE(card->indexPathBeingEdited());
    EXPECT_EQ(innerText(1), "- -");
    EXPECT_EQ(bubble(1)->titleString(), "UV Index");
}

TEST_F(NBWeatherBubblesViewControllerTest, ADragMovesABubbleButNeverPastThePlus)
{
    // Humidity (1) carried onto the wind speed (3): the others shift, the edit state ends at the drop.
    pressAndDrag(ring(1), ring(3));
    EXPECT_EQ(typesOf(card->weatherBubbles()), (std::vector<std::int32_t> { 0, 2, 3, 1, 4, 5, 6, 7, 8 }));
    EXPECT_FALSE(card->indexPathBeingEdited());
    EXPECT_EQ(pressDuration(), 0.5);
    EXPECT_EQ(bubble(3)->titleString(), "Humidity");

    // The plus stays put and last.
    auto& view = *row();
    const IndexPath plus { .item = 9, .section = 0 };
    EXPECT_FALSE(card->canMoveItemAtIndexPath(view, plus));
    EXPECT_TRUE(card->canMoveItemAtIndexPath(view, { .item = 8, .section = 0 }));
    EXPECT_FALSE(card->canMoveItemAtIndexPathToIndexPath(view, { .item = 2, .section = 0 }, plus));
    EXPECT_TRUE(card->canMoveItemAtIndexPathToIndexPath(view, { .item = 2, .section = 0 }, { .item = 8, .section = 0 }));
    card->willMoveItemAtIndexPath(view, { .item = 2, .section = 0 }, plus);
    card->willMoveItemAtIndexPath(view, plus, { .item = 0, .section = 0 });
    EXPECT_EQ(typesOf(card->weatherBubbles()), (std::vector<std::int32_t> { 0, 2, 3, 1, 4, 5, 6, 7, 8 })) << "refused moves change nothing";

    // Dragged onto the plus, the last bubble stays before it.
    scrollTo(480);
    pressAndDrag(ring(7), ring(9));
    EXPECT_EQ(typesOf(card->weatherBubbles()), (std::vector<std::int32_t> { 0, 2, 3, 1, 4, 5, 6, 8, 7 }));
    EXPECT_EQ(innerText(9), "+");
}

TEST_F(NBWeatherBubblesViewControllerTest, TheOptionsAnswerMergesAndIsStoredOnlyWhenTheLayoutIsPersisted)
{
    const std::vector<std::int64_t> defaults { 0, 1, 2, 3, 4, 5, 6, 7, 8 };
    ASSERT_EQ(storedTypes(), defaults);
    auto options = NBWeatherBubblesOptionsViewController::createWithSelectedBubbles(card->weatherBubbles());

    // Visibility added at the end, the UV index gone, the rest in their order.
    card->weatherBubblesOptionsViewController(*options, bubbles({ 0, 1, 3, 4, 5, 6, 7, 8, 9 }));
    EXPECT_EQ(typesOf(card->weatherBubbles()), (std::vector<std::int32_t> { 0, 1, 3, 4, 5, 6, 7, 8, 9 }));
    EXPECT_EQ(innerText(2), "- -");
    scrollTo(480);
    ASSERT_TRUE(bubble(8));
    EXPECT_EQ(bubble(8)->titleString(), "Visibility");
    EXPECT_EQ(storedTypes(), defaults) << "nothing stored before the layout is persisted";

    card->stripViewCellPersistLayout();
    EXPECT_EQ(storedTypes(), (std::vector<std::int64_t> { 0, 1, 3, 4, 5, 6, 7, 8, 9 }));
    EXPECT_EQ(card->currentLayoutModel()->weatherBubbles(), card->weatherBubbles());

    // Persisting the same again writes nothing (a value put behind the store's back survives).
    store->setObject(NBUserPreferences::WeatherBubbleTypesKey, plat::PropertyList(plat::PropertyList::Array { plat::PropertyList(5) }));
    card->stripViewCellPersistLayout();
    EXPECT_EQ(storedTypes(), (std::vector<std::int64_t> { 5 }));
    store->setObject(NBUserPreferences::WeatherBubbleTypesKey,
        plat::PropertyList(plat::PropertyList::Array { plat::PropertyList(0), plat::PropertyList(1), plat::PropertyList(3), plat::PropertyList(4),
            plat::PropertyList(5), plat::PropertyList(6), plat::PropertyList(7), plat::PropertyList(8), plat::PropertyList(9) }));

    // A second page placed afterwards shows the new order; so does the app after a relaunch.
    auto second = makeCard();
    EXPECT_EQ(typesOf(second->weatherBubbles()), (std::vector<std::int32_t> { 0, 1, 3, 4, 5, 6, 7, 8, 9 }));
    store->synchronize();
    plat::UserDefaults::closeAll();
    openStore();
    auto relaunched = makeCard();
    EXPECT_EQ(typesOf(relaunched->weatherBubbles()), (std::vector<std::int32_t> { 0, 1, 3, 4, 5, 6, 7, 8, 9 }));

    // Everything switched off leaves the plus alone.
    card->weatherBubblesOptionsViewController(*options, {});
    scrollTo(0);
    EXPECT_EQ(row()->numberOfItemsInSection(0), 1u);
    EXPECT_EQ(innerText(0), "+");
}

TEST_F(NBWeatherBubblesViewControllerTest, UnknownAndRepeatedKindsNeverReachTheRowOrTheOptions)
{
    card->applyLayoutModel(NBWeatherBubblesViewControllerLayoutModel(bubbles({ 3, 3, 42, 1, -5, 9, 1 })));
    EXPECT_EQ(typesOf(card->weatherBubbles()), (std::vector<std::int32_t> { 3, 1, 9 }));
    EXPECT_EQ(row()->numberOfItemsInSection(0), 4u);
    card->didSelectItemAtIndexPath(*row(), { .item = 3, .section = 0 });
    ASSERT_EQ(presenter->presented.size(), 1u);
    auto options = std::dynamic_pointer_cast<NBWeatherBubblesOptionsViewController>(presenter->presented[0].overlay);
    options->view();
    EXPECT_EQ(options->optionsButtons().size(), 10u);
    EXPECT_EQ(typesOf(options->selectedBubblesArray()), (std::vector<std::int32_t> { 3, 1, 9 }));

    // An answer with strays adds none of them.
    card->weatherBubblesOptionsViewController(*options, bubbles({ 3, 1, 9, 9, 11 }));
    EXPECT_EQ(typesOf(card->weatherBubbles()), (std::vector<std::int32_t> { 3, 1, 9 }));
}

TEST_F(NBWeatherBubblesViewControllerTest, AFlickComesToRestWithAWholeBubbleAtTheLeftEdge)
{
    auto& view = *row();
    struct Case {
        const char* what;
        double velocity;
        double proposed;
        double rests;
    };
    // Items 80 wide from 0; the plus (9) spans 720–800, so the row's end rests at 480.
    const Case cases[] = {
        { "before a bubble's middle", 1, 100, 80 },
        { "past a bubble's middle: the next", 1, 130, 160 },
        { "past the plus's middle: the row's end, not past it", 1, 770, 480 },
        { "past the end, flicked on", 2, 810, 810 },
        { "past the end, flicked back: beyond the content, left alone", -2, 810, 810 },
        { "before the start, flicked back", -2, -30, -30 },
        { "past the end without velocity", 0, 810, 810 },
        { "far past the end, very fast", 9000, 50000, 50000 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        plat::Point target { c.proposed, 7 };
        card->scrollViewWillEndDragging(view, { c.velocity, 0 }, target);
        EXPECT_EQ(target.x, c.rests);
        EXPECT_EQ(target.y, 7) << "the y is left alone";
    }

    // Wider than the width the card loaded at, the row's end (440) falls inside the sixth slot:
    // a flick that reaches it rests there, not a slot short with the right hint showing.
    card->view()->setFrame({ 0, 0, 360, card->view()->frame().height() });
    window->layoutIfNeeded();
    ASSERT_EQ(view.maximumContentOffset().x, 440);
    plat::Point end { 440, 0 };
    card->scrollViewWillEndDragging(view, { 1, 0 }, end);
    EXPECT_EQ(end.x, 440);
    scrollTo(end.x);
    EXPECT_TRUE(card->rightScrollingIndicator()->isHidden());

}

TEST_F(NBWeatherBubblesViewControllerTest, AQuickSwipeRestsAtTheRowsEndWithItsHintHidden)
{
    // The bubbles trail a scroll on their springs, so when the finger lifts they stand up to a
    // bubble behind their slots; where the row rests comes from the slots and the row's ends.
    struct Case {
        const char* what;
        double startOffset;
        double fromX, toX;
        int moves;
        double rests;
        bool leftHintHidden, rightHintHidden;
    };
    const Case cases[] = {
        { "a quick swipe to the end", 0, 300, 20, 18, 480, false, true },
        { "a flick to the end", 0, 300, 24, 6, 480, false, true },
        { "a quick swipe back to the start", 480, 20, 300, 18, 0, true, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        scrollTo(c.startOffset);
        window->touchDown({ c.fromX, RingY });
        for (int i = 1; i <= c.moves; ++i) {
            window->touchMove({ c.fromX + (c.toX - c.fromX) * i / c.moves, RingY });
            advance(plat::TouchScript::moveInterval);
        }
        // As the finger lifts, the scroll's end at the row's end stays there.
        for (double proposed : { 0.0, 80.0, 400.0, 480.0 }) {
            plat::Point target { proposed, 0 };
            card->scrollViewWillEndDragging(*row(), { c.toX < c.fromX ? 2.0 : -2.0, 0 }, target);
            EXPECT_EQ(target.x, proposed) << "while the bubbles trail the scroll";
        }
        window->touchUp({ c.toX, RingY });
        // The deceleration runs frame by frame, as the display drives it.
        for (int frame = 0; frame < 240; ++frame)
            advance(1.0 / 60);
        window->layoutIfNeeded();
        EXPECT_NEAR(row()->contentOffset().x, c.rests, 0.5);
        EXPECT_EQ(card->leftScrollingIndicator()->isHidden(), c.leftHintHidden);
        EXPECT_EQ(card->rightScrollingIndicator()->isHidden(), c.rightHintHidden);
    }
}

TEST_F(NBWeatherBubblesViewControllerTest, TheBubblesSlideInOncePerPlacementWhenATenthIsOnScreen)
{
    auto& view = *row();
    card->setPercentOnScreen(9.5);
    EXPECT_FALSE(card->hasAnimatedWeatherBubbles());
    EXPECT_FALSE(view.isHidden());

    card->setPercentOnScreen(10);
    EXPECT_TRUE(card->hasAnimatedWeatherBubbles());
    EXPECT_TRUE(view.isHidden());
    advance(0.2);
    EXPECT_FALSE(view.isHidden());
    EXPECT_EQ(view.contentOffset().x, 0) << "the model value";
    advance(0.25);
    double midway = view.layer()->presentationLayer()->bounds().minX();
    EXPECT_LT(midway, -10);
    EXPECT_GT(midway, -320);
    advance(0.3);
    EXPECT_EQ(view.layer()->presentationLayer()->bounds().minX(), 0);

    card->setPercentOnScreen(60);
    EXPECT_FALSE(view.isHidden()) << "once";

    card->stripViewCellWillBePlacedInStrip();
    EXPECT_FALSE(card->hasAnimatedWeatherBubbles());
    card->setPercentOnScreen(60);
    EXPECT_TRUE(view.isHidden()) << "again after a new placement";
    advance(1);

    // Not before the view is loaded.
    auto unloaded = NBStripViewCellViewController::create<NBWeatherBubblesViewController>(nullptr, presenter, {}, std::make_shared<NBUserLocation>());
    unloaded->setPercentOnScreen(100);
    EXPECT_FALSE(unloaded->hasAnimatedWeatherBubbles());
    EXPECT_FALSE(unloaded->isViewLoaded());
}

class NBWeatherBubblesCardInstallationTest : public AppCompositionTest { };

TEST_F(NBWeatherBubblesCardInstallationTest, TheCardFactoryMakesTheBubblesCardAsItsSecondKindWithTheMapFactory)
{
    installViewControllers(*factory);
    auto cards = factory->assemblyAs<NBStripViewCellViewControllerAssembly, NBStripViewCellViewControllerFactory>().lock();
    ASSERT_TRUE(cards);
    auto location = std::make_shared<NBUserLocation>();
    location->setLocation(makeLocation("1001"));
    auto card = std::dynamic_pointer_cast<NBWeatherBubblesViewController>(cards->weatherBubblesViewControllerWithUserLocation(location, {}));
    ASSERT_TRUE(card);
    EXPECT_EQ(card->userLocation(), location);
    EXPECT_EQ(card->refreshKey(), "1001");
    EXPECT_TRUE(card->refreshDelegate());
    EXPECT_TRUE(card->presentationController());
    ASSERT_TRUE(card->mapOverlayViewControllerFactory()) << "the view-controller assembly";
    auto overlay = card->mapOverlayViewControllerFactory()->mapOverlayViewControllerWithUserLocation(location);
    ASSERT_TRUE(overlay) << "the radar overlay screen";
    EXPECT_EQ(overlay->userLocation(), location);
}
