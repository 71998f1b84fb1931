#include "AppShell/Strips/NBWeatherStripViewController.h"

#include "AppShell/Strips/NBResizableViewControllerDelegate.h"
#include "AppShell/Strips/NBScrollListenerController.h"
#include "AppShell/Strips/NBStripViewController.h"
#include "Locations/Preferences/NBUserPreferences.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/UI/ScrollView.h"
#include "Platform/UI/TouchScript.h"
#include "Platform/UI/Window.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "UIToolkit/NBColor.h"
#include "UIToolkit/NBGradientView.h"
#include "UIToolkit/NBSkyTextHalo.h"
#include "UIToolkit/NBTintedLabel.h"
#include "tests/AppShell/AppShellTest.h"
#include "tests/AppShell/Navigation/NBQuietScene.h"
#include "tests/AppShell/Strips/NBTestCard.h"
#include "tests/AppShell/Strips/NBWeatherStripTestCards.h"

#include <cmath>
#include <map>

using namespace veldrin::test;
using Numbers = std::vector<std::int64_t>;

namespace {

/// The scene behind the pages, as far as a page talks to it: it keeps the conditions alphas, and
/// shows the sky given for each location's key (the night's for any other), counting the readings
/// (the app's scene reads a location's stored forecast for each).
class FakeScene final : public NBQuietScene {
public:
    std::vector<double> conditionsAlphas;
    std::map<std::string, NBSky> skies;
    mutable int skyReadings { 0 };

    void fadeConditionsToAlpha(double alpha) override { conditionsAlphas.push_back(alpha); }
    NBSky skyForLocation(const NBUserLocation& location) const override
    {
        ++skyReadings;
        auto found = skies.find(location.key().value_or(""));
        return found == skies.end() ? NBSky::Night : found->second;
    }
    /// Says the scene showed the sky of the location of `key` anew.
    static void showedSky(const std::string& key)
    {
        plat::NotificationCenter::defaultCenter().post(NBAnimationViewController::SkyDidChangeNotification, nullptr,
            { { NBAnimationViewController::SkyLocationKeyKey, key } });
    }
};

class RecordingListener final : public NBScrollListenerControllerDelegate {
public:
    std::vector<double> scrolledTo;
    std::vector<double> restedAt;

    unsigned implementedCalls() const override { return DragTo | EndDraggingAt; }
    void heardStripViewControllerDragTo(NBScrollListenerController&, NBStripViewController&, plat::Point offset) override
    {
        scrolledTo.push_back(offset.y);
    }
    void heardStripViewControllerEndDraggingAt(NBScrollListenerController&, NBStripViewController&, plat::Point offset) override
    {
        restedAt.push_back(offset.y);
    }
};

}

class NBWeatherStripViewControllerTest : public AppShellTest {
protected:
    void SetUp() override
    {
        AppShellTest::SetUp();
        cards = std::make_shared<NBWeatherStripTestCardFactory>();
        scene = std::make_shared<FakeScene>();
        listener = std::make_shared<RecordingListener>();
        listeners = NBScrollListenerController::create({ listener });
        zurich = makeTestUserLocation("ZRH");
        bern = makeTestUserLocation("BRN");
    }

    void TearDown() override
    {
        if (window)
            window->setRootViewController(nullptr);
        window.reset();
        AppShellTest::TearDown();
    }

    std::shared_ptr<NBWeatherStripViewController> makePage(std::shared_ptr<NBUserLocation> location)
    {
        return NBWeatherStripViewController::create(
            {
                .stripViewCellViewControllerFactory = cards,
                .stripViewController = NBStripViewController::create(),
                .animationViewController = scene,
                .refreshController = nullptr,
                .scrollListenerController = listeners,
            },
            std::move(location));
    }

    /// The page alone on a 320 × 568 screen.
    void putOnScreen(const std::shared_ptr<NBWeatherStripViewController>& page)
    {
        if (!window) {
            window = plat::Window::create({ 0, 0, 320, 568 });
            window->makeKeyAndVisible();
        }
        window->setRootViewController(page);
        plat::Window::layoutVisibleWindows();
    }
    /// On screen, its strip loaded as the page strip loads a page it places, and the main queue
    /// run once, as the app's loop runs it next (the cards below the first screen are placed then).
    void show(const std::shared_ptr<NBWeatherStripViewController>& page)
    {
        putOnScreen(page);
        page->stripViewController()->reloadData();
        plat::RunLoop::main().runUntilIdle();
    }

    static void storeOrder(const Numbers& order)
    {
        plat::PropertyList::Array array;
        for (auto number : order)
            array.emplace_back(number);
        NBUserPreferences::sharedUserPreferences()->store()->setArray(NBUserPreferences::ViewControllerOrderKey, array);
    }
    static Numbers storedOrder()
    {
        Numbers numbers;
        auto array = NBUserPreferences::sharedUserPreferences()->store()->arrayForKey(NBUserPreferences::ViewControllerOrderKey);
        for (auto& element : array.value_or(plat::PropertyList::Array {}))
            numbers.push_back(std::int64_t(element.numberValue().value_or(-1)));
        return numbers;
    }

    static std::shared_ptr<NBWeatherStripTestCard> testCard(const std::shared_ptr<plat::ViewController>& child)
    {
        return std::dynamic_pointer_cast<NBWeatherStripTestCard>(child);
    }
    /// The card numbers in the strip's order.
    static Numbers numbersInStrip(const NBWeatherStripViewController& page)
    {
        Numbers numbers;
        for (auto& child : page.stripViewController()->viewControllersInStrip())
            numbers.push_back(testCard(child)->cardNumber);
        return numbers;
    }
    static std::shared_ptr<NBWeatherStripTestCard> card(const NBWeatherStripViewController& page, std::int64_t number)
    {
        auto found = page.orderTagToViewControllers().find(number);
        return found == page.orderTagToViewControllers().end() ? nullptr : testCard(found->second);
    }

    std::shared_ptr<NBWeatherStripTestCardFactory> cards;
    std::shared_ptr<FakeScene> scene;
    std::shared_ptr<RecordingListener> listener;
    std::shared_ptr<NBScrollListenerController> listeners;
    std::shared_ptr<NBUserLocation> zurich;
    std::shared_ptr<NBUserLocation> bern;
    std::shared_ptr<plat::Window> window;
};

TEST_F(NBWeatherStripViewControllerTest, CardsAppearInTheSavedOrderRepairedAndAreMadeOncePerNumber)
{
    struct Case {
        const char* name;
        std::optional<Numbers> stored;
        Numbers shown;
    };
    const Case cases[] = {
        { "nothing stored", std::nullopt, { 0, 1, 2, 3, 4, 5, 6 } },
        { "an empty order", Numbers {}, { 0, 1, 2, 3, 4, 5, 6 } },
        { "a number that is no card", Numbers { 9, 3, 1 }, { 3, 1, 0, 2, 4, 5, 6 } },
        { "repeats", Numbers { 2, 2, 6, 0, 6 }, { 2, 6, 0, 1, 3, 4, 5 } },
        { "a full custom order", Numbers { 6, 5, 4, 3, 2, 1, 0 }, { 6, 5, 4, 3, 2, 1, 0 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NBUserPreferences::sharedUserPreferences()->store()->removeObjectForKey(NBUserPreferences::ViewControllerOrderKey);
        if (c.stored)
            storeOrder(*c.stored);
        cards->constructions.clear();
        auto page = makePage(zurich);
        EXPECT_TRUE(cards->constructions.empty()) << "no card before the strip asks";
        EXPECT_FALSE(page->viewControllers());
        show(page);

        EXPECT_EQ(numbersInStrip(*page), c.shown);
        EXPECT_EQ(cards->constructions, c.shown) << "one card per number, in order";
        ASSERT_TRUE(page->viewControllers());
        EXPECT_EQ(page->viewControllers()->size(), 7u);
        for (auto& made : *page->viewControllers()) {
            EXPECT_EQ(made->userLocation(), zurich);
            EXPECT_EQ(made->resizeDelegate(), page->resizeDelegate());
            EXPECT_EQ(page->cardNumberOf(*made), testCard(made)->cardNumber);
        }
    }
}

TEST_F(NBWeatherStripViewControllerTest, ADeclinedCardIsLeftOutOfThePageAndOfTheSavedOrder)
{
    cards->declined = { 4 };
    auto page = makePage(zurich);
    show(page);
    auto& strip = *page->stripViewController();
    EXPECT_EQ(numbersInStrip(*page), (Numbers { 0, 1, 2, 3, 5, 6 }));
    EXPECT_FALSE(page->orderTagToViewControllers().contains(4));

    // Past the last card there is none, however far.
    for (std::size_t index : { 6u, 7u, 100u }) {
        SCOPED_TRACE(index);
        EXPECT_FALSE(page->viewControllerAtIndex(strip, index));
    }
    // The map moves to the top: the saved order holds the six cards there are.
    page->movedViewControllerAtIndex(strip, 5, 0);
    EXPECT_EQ(storedOrder(), (Numbers { 6, 0, 1, 2, 3, 5 }));
    // Indexes that are not in the page change nothing.
    page->movedViewControllerAtIndex(strip, 6, 0);
    page->movedViewControllerAtIndex(strip, 0, 6);
    EXPECT_EQ(storedOrder(), (Numbers { 6, 0, 1, 2, 3, 5 }));
}

TEST_F(NBWeatherStripViewControllerTest, ARecycledPageRebindsItsCardsInsteadOfMakingNewOnes)
{
    auto page = makePage(zurich);
    // Before the cards exist a new location is only stored; the cards are then made with it.
    page->setUserLocation(bern);
    show(page);
    EXPECT_EQ(cards->constructions.size(), 7u);
    for (auto& made : *page->viewControllers()) {
        EXPECT_EQ(made->userLocation(), bern);
        EXPECT_EQ(testCard(made)->rebinds, 0);
    }

    // Reloads and activations keep the cards.
    page->stripViewController()->reloadData();
    page->updateSizeAndPlacementOfViewControllers();
    page->setUserLocation(zurich);
    page->stripViewController()->reloadData();
    page->setUserLocation(bern);
    EXPECT_EQ(cards->constructions.size(), 7u);
    for (auto& made : *page->viewControllers()) {
        EXPECT_EQ(made->userLocation(), bern);
        EXPECT_EQ(made->refreshKey(), bern->key());
        EXPECT_EQ(testCard(made)->rebinds, 2);
    }

    // The location already shown rebinds nothing.
    page->setUserLocation(bern);
    EXPECT_EQ(testCard(page->viewControllers()->front())->rebinds, 2);
    EXPECT_EQ(page->userLocation(), bern);
}

TEST_F(NBWeatherStripViewControllerTest, TheCardsBelowTheFirstScreenArePlacedOnTheNextTurnOfTheMainQueue)
{
    auto page = makePage(zurich);
    putOnScreen(page);
    page->stripViewController()->reloadData();
    // The landing card fills the first screen: placed and shown at once. The cards below it are
    // in the strip at their estimated places, their views not loaded.
    auto landing = card(*page, 0);
    EXPECT_EQ(landing->hooks, (std::vector<std::string> { "place", "activate" }));
    EXPECT_EQ(numbersInStrip(*page), (Numbers { 0, 1, 2, 3, 4, 5, 6 }));
    for (std::int64_t number = 1; number < 7; ++number) {
        SCOPED_TRACE(number);
        EXPECT_TRUE(card(*page, number)->hooks.empty());
        EXPECT_FALSE(card(*page, number)->isViewLoaded());
    }

    plat::RunLoop::main().runUntilIdle();
    EXPECT_EQ(landing->hooks, (std::vector<std::string> { "place", "activate" }));
    for (std::int64_t number = 1; number < 7; ++number) {
        SCOPED_TRACE(number);
        EXPECT_EQ(card(*page, number)->hooks, (std::vector<std::string> { "place" }));
    }
    // From then on a reload places every card at once.
    page->stripViewController()->reloadData();
    EXPECT_EQ(card(*page, 6)->hooks, (std::vector<std::string> { "place", "place" }));

    // A page that goes before its turn comes leaves nothing to do.
    auto shortLived = makePage(bern);
    putOnScreen(shortLived);
    shortLived->stripViewController()->reloadData();
    std::weak_ptr<NBWeatherStripViewController> gone = shortLived;
    putOnScreen(page);
    shortLived.reset();
    EXPECT_TRUE(gone.expired());
    plat::RunLoop::main().runUntilIdle();
}

TEST_F(NBWeatherStripViewControllerTest, APageBesideTheOneInViewKeepsToItsFirstScreenUntilItSlidesIn)
{
    auto page = makePage(zurich);
    putOnScreen(page);
    // Where the paging strip lays the next location's page: just right of the window.
    page->view()->setFrame({ { 320, 0 }, { 320, 568 } });
    page->stripViewController()->reloadData();
    plat::RunLoop::main().runUntilIdle();
    // Its first screen is ready to slide in; the cards below it wait, their views not loaded.
    EXPECT_FALSE(page->placesEveryCard());
    EXPECT_EQ(card(*page, 0)->hooks, (std::vector<std::string> { "place", "activate" }));
    for (std::int64_t number = 1; number < 7; ++number) {
        SCOPED_TRACE(number);
        EXPECT_TRUE(card(*page, number)->hooks.empty());
        EXPECT_FALSE(card(*page, number)->isViewLoaded());
    }
    // Neither does data preloading for a neighbour load them.
    page->preloadDataOnViewControllers();
    EXPECT_FALSE(card(*page, 3)->isViewLoaded());

    // Its first pixel column comes into view and the page is activated: the rest follow on the
    // next turn, as on the page the app opened with.
    page->view()->setFrame({ { 319, 0 }, { 320, 568 } });
    page->updateSizeAndPlacementOfViewControllers();
    EXPECT_FALSE(card(*page, 6)->isViewLoaded());
    plat::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(page->placesEveryCard());
    for (std::int64_t number = 1; number < 7; ++number) {
        SCOPED_TRACE(number);
        EXPECT_EQ(card(*page, number)->hooks, (std::vector<std::string> { "place" }));
    }
}

TEST_F(NBWeatherStripViewControllerTest, EstimatesTheHeightOfEachCardByTheNumberItWasMadeFor)
{
    struct Case {
        std::int64_t number;
        double height;
    };
    const Case cases[] = { { 0, 568 }, { 1, 250 }, { 2, 350 }, { 3, 375 }, { 4, 500 }, { 5, 300 }, { 6, 400 } };
    auto page = makePage(zurich);
    show(page);
    auto& strip = *page->stripViewController();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(NBWeatherStripViewController::estimatedHeightForCardNumber(c.number), c.height);
        EXPECT_EQ(page->estimatedSizeForViewController(strip, *card(*page, c.number)), (plat::Size { 320, c.height }));
    }
    // Anything else takes no room; neither does a number that is no card.
    auto stranger = NBStripViewCellViewController::createWithUserLocation<NBTestCard>(zurich);
    EXPECT_EQ(page->estimatedSizeForViewController(strip, *stranger), (plat::Size { 320, 0 }));
    EXPECT_EQ(page->estimatedSizeForViewController(strip, *plat::ViewController::create()), (plat::Size { 320, 0 }));
    EXPECT_EQ(NBWeatherStripViewController::estimatedHeightForCardNumber(7), 0);
    EXPECT_EQ(NBWeatherStripViewController::estimatedHeightForCardNumber(-1), 0);

    // The cards lie end to end at those heights.
    EXPECT_EQ(card(*page, 1)->view()->frame().y(), 568);
    EXPECT_EQ(card(*page, 6)->view()->frame().y(), 568 + 250 + 350 + 375 + 500 + 300);
    EXPECT_EQ(strip.scrollView()->contentSize().height, 568 + 250 + 350 + 375 + 500 + 300 + 400);
}

TEST_F(NBWeatherStripViewControllerTest, ReorderingAsksTheCardAndAPlainChildCountsAsReorderableWithoutHandle)
{
    auto page = makePage(zurich);
    show(page);
    auto& strip = *page->stripViewController();
    auto daily = card(*page, 4);
    daily->reorderable = false;
    EXPECT_FALSE(page->isViewControllerReorderable(strip, *daily));
    EXPECT_TRUE(page->isViewControllerReorderable(strip, *card(*page, 3)));
    EXPECT_EQ(page->reorderHandleForViewController(strip, *daily), daily->reorderHandle());
    EXPECT_TRUE(daily->reorderHandle());

    auto plain = plat::ViewController::create();
    EXPECT_TRUE(page->isViewControllerReorderable(strip, *plain));
    EXPECT_FALSE(page->reorderHandleForViewController(strip, *plain));
}

TEST_F(NBWeatherStripViewControllerTest, ADraggedCardSavesTheOrderAtOnceAndTheOtherPageTakesItWhenActivated)
{
    // The two short cards on top, so one drag on screen passes one over the other.
    storeOrder({ 1, 5, 0, 2, 3, 4, 6 });
    auto left = makePage(zurich);
    auto right = makePage(bern);
    show(right);
    show(left);
    ASSERT_EQ(numbersInStrip(*left), (Numbers { 1, 5, 0, 2, 3, 4, 6 }));

    plat::TouchScript::drag(window, { 160, 20 }, { 160, 320 }, 1.5);
    advance(3.0);
    EXPECT_EQ(numbersInStrip(*left), (Numbers { 5, 1, 0, 2, 3, 4, 6 }));
    EXPECT_EQ((*left->viewControllers())[0], card(*left, 5)) << "the page follows the strip";
    EXPECT_EQ(storedOrder(), (Numbers { 5, 1, 0, 2, 3, 4, 6 })) << "saved at once";

    // The other page keeps its order until it is activated.
    EXPECT_EQ(numbersInStrip(*right), (Numbers { 1, 5, 0, 2, 3, 4, 6 }));
    left->persistSizeAndPlacementOfViewControllers();
    putOnScreen(right);
    EXPECT_EQ(numbersInStrip(*right), (Numbers { 1, 5, 0, 2, 3, 4, 6 }));
    right->updateSizeAndPlacementOfViewControllers();
    EXPECT_EQ(numbersInStrip(*right), (Numbers { 5, 1, 0, 2, 3, 4, 6 }));
    EXPECT_EQ((*right->viewControllers())[0], card(*right, 5));
    EXPECT_EQ(card(*right, 1)->view()->frame().y(), 300) << "laid out in the new order";
    EXPECT_EQ(cards->constructions.size(), 14u);
}

TEST_F(NBWeatherStripViewControllerTest, TheDataSourceHooksReachTheCards)
{
    auto page = makePage(zurich);
    show(page);
    auto landing = card(*page, 0);
    auto lookingAhead = card(*page, 1);
    // Placed, all of them; only the landing card fills the screen.
    EXPECT_EQ(landing->hooks, (std::vector<std::string> { "place", "activate" }));
    EXPECT_EQ(lookingAhead->hooks, (std::vector<std::string> { "place" }));

    // Activation: placed again, out of presentation and in again where visible.
    page->updateSizeAndPlacementOfViewControllers();
    EXPECT_EQ(landing->hooks, (std::vector<std::string> { "place", "activate", "place", "deactivate", "activate" }));
    EXPECT_EQ(lookingAhead->hooks, (std::vector<std::string> { "place", "place" }));

    page->preloadDataOnViewControllers();
    page->persistSizeAndPlacementOfViewControllers();
    for (auto& made : *page->viewControllers()) {
        EXPECT_EQ(testCard(made)->count("load"), 1);
        EXPECT_EQ(testCard(made)->count("persist"), 1);
    }
    EXPECT_EQ(storedOrder(), (Numbers { 0, 1, 2, 3, 4, 5, 6 }));

    page->stripViewController()->removeViewControllerFromStrip(lookingAhead, true);
    EXPECT_EQ(lookingAhead->hooks.back(), "tear down");

    // The page's refreshables are its cards, whether shown or not.
    EXPECT_EQ(page->childRefreshables().size(), 6u);
}

// The cards' texts lie on the sky the scene shows behind the page's location: the page bears it,
// tells each card as it is placed, tells every text again when the scene says that location's sky
// changed (and no other's), and takes its new location's sky when it is rebound.
TEST_F(NBWeatherStripViewControllerTest, ThePageBearsTheSkyTheSceneShowsForItsLocation)
{
    const std::string zurichKey = zurich->key().value(), bernKey = bern->key().value();
    scene->skies = { { zurichKey, NBSky::Day }, { bernKey, NBSky::Night } };
    auto page = makePage(zurich);
    EXPECT_EQ(page->sky(), NBSky::Day);
    show(page);
    auto landing = card(*page, 0);
    ASSERT_TRUE(landing);
    EXPECT_EQ(landing->skyChanges, 1) << "told as it was placed";
    auto title = NBTintedLabel::create();
    title->setKeepsHalo(true);
    landing->view()->setTintColor(NBColor::appTintColor());
    landing->view()->addSubview(title);
    EXPECT_EQ(title->textColor(), NBSkyTextHalo::colorOnSky(NBColor::appTintColor(), NBSky::Day)) << "a text finds the page's sky";

    scene->skies.insert_or_assign(zurichKey, NBSky::Night);
    FakeScene::showedSky(bernKey);
    EXPECT_EQ(page->sky(), NBSky::Day) << "another location's sky";
    FakeScene::showedSky(zurichKey);
    EXPECT_EQ(page->sky(), NBSky::Night);
    EXPECT_EQ(title->textColor(), NBSkyTextHalo::colorOnSky(NBColor::appTintColor(), NBSky::Night)) << "the texts follow";
    EXPECT_EQ(landing->skyChanges, 2);
    FakeScene::showedSky(zurichKey);
    EXPECT_EQ(landing->skyChanges, 2) << "the same sky again tells nobody";

    scene->skies.insert_or_assign(bernKey, NBSky::Day);
    page->setUserLocation(bern);
    EXPECT_EQ(page->sky(), NBSky::Day) << "rebound, the new location's sky";
    EXPECT_EQ(title->textColor(), NBSkyTextHalo::colorOnSky(NBColor::appTintColor(), NBSky::Day));

    auto alone = NBWeatherStripViewController::create({ .stripViewController = NBStripViewController::create() }, zurich);
    EXPECT_EQ(alone->sky(), NBSky::Night) << "without a scene, the night's colours, which read on any sky";
}

// The scene reads a location's sky from its stored forecast, and the pages beside the first are
// made, loaded and laid out before the first frame: a page reads its sky when a text first asks for
// it, then again only when the scene shows that location's sky anew.
TEST_F(NBWeatherStripViewControllerTest, ThePageReadsItsSkyWhenATextFirstAsksForIt)
{
    const std::string zurichKey = zurich->key().value();
    scene->skies = { { zurichKey, NBSky::Day } };
    auto page = makePage(bern);
    page->setUserLocation(zurich);
    show(page);
    FakeScene::showedSky(zurichKey);
    auto landing = card(*page, 0);
    ASSERT_TRUE(landing);
    EXPECT_EQ(scene->skyReadings, 0) << "made, rebound, shown with its cards and told of its sky, and no text asked";
    EXPECT_EQ(landing->skyChanges, 1) << "its card told as it was placed all the same";

    EXPECT_EQ(nb_skyOfView(*landing->view()), NBSky::Day) << "the first text to ask reads it";
    EXPECT_EQ(nb_skyOfView(*landing->view()), NBSky::Day);
    EXPECT_EQ(scene->skyReadings, 1) << "once for every text";

    scene->skies.insert_or_assign(zurichKey, NBSky::Night);
    FakeScene::showedSky(zurichKey);
    EXPECT_EQ(scene->skyReadings, 2) << "read again as the scene shows it anew";
    EXPECT_EQ(landing->skyChanges, 2) << "and the texts told";
    EXPECT_EQ(nb_skyOfView(*landing->view()), NBSky::Night);
    EXPECT_EQ(scene->skyReadings, 2);
}

TEST_F(NBWeatherStripViewControllerTest, APageWithoutCardsSavesNothingAndActivatesNothing)
{
    storeOrder({ 6, 5, 4, 3, 2, 1, 0 });
    auto page = makePage(zurich);
    page->updateSizeAndPlacementOfViewControllers();
    page->persistSizeAndPlacementOfViewControllers();
    page->preloadDataOnViewControllers();
    EXPECT_EQ(storedOrder(), (Numbers { 6, 5, 4, 3, 2, 1, 0 })) << "the user's order survives";
    EXPECT_FALSE(page->viewControllers());

    // The strip's first request still makes the cards.
    show(page);
    EXPECT_EQ(numbersInStrip(*page), (Numbers { 6, 5, 4, 3, 2, 1, 0 }));
}

TEST_F(NBWeatherStripViewControllerTest, KeepsThePercentOnScreenOfThePresentedCards)
{
    auto page = makePage(zurich);
    show(page);
    page->updateSizeAndPlacementOfViewControllers();
    EXPECT_EQ(card(*page, 0)->percentOnScreen(), 100);
    EXPECT_EQ(card(*page, 1)->percentOnScreen(), 0);

    // Half the landing card up: the looking-ahead card (250 high) is wholly in view, the
    // bubbles (at 818) show 34 of their 350 points.
    page->stripViewController()->scrollView()->setContentOffset({ 0, 284 });
    EXPECT_EQ(card(*page, 0)->percentOnScreen(), 50);
    EXPECT_EQ(card(*page, 1)->percentOnScreen(), 100);
    EXPECT_FLOAT_EQ(card(*page, 2)->percentOnScreen(), float(100.0 * 34 / 350));
    EXPECT_EQ(card(*page, 3)->percentOnScreen(), 0);
}

TEST_F(NBWeatherStripViewControllerTest, FadesTheSceneConditionsWithTheScrollAndNotBeforeThePageHasAHeight)
{
    auto page = makePage(zurich);
    show(page);
    struct Case {
        double y;
        double alpha;
    };
    // 1 − 2y/h with h = 568, unclamped.
    const Case cases[] = { { 142, 0.5 }, { 284, 0 }, { 568, -1 }, { -71, 1.25 }, { 0, 1 } };
    auto scrollView = page->stripViewController()->scrollView();
    listener->scrolledTo.clear();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.y);
        scene->conditionsAlphas.clear();
        scrollView->setContentOffset({ 0, c.y });
        ASSERT_EQ(scene->conditionsAlphas.size(), 1u);
        EXPECT_FLOAT_EQ(float(scene->conditionsAlphas[0]), float(c.alpha));
    }
    EXPECT_EQ(listener->scrolledTo, (std::vector<double> { 142, 284, 568, -71, 0 })) << "every scroll to the listeners";

    // A page without height yet: no fade at all.
    scene->conditionsAlphas.clear();
    page->view()->setFrame({ 0, 0, 320, 0 });
    page->view()->layoutIfNeeded();
    ASSERT_EQ(scrollView->frame().height(), 0);
    scrollView->setContentOffset({ 0, 40 });
    page->didScrollToContentOffset(*page->stripViewController(), { 0, 50 }, NBStripScrollDirection::Forward);
    EXPECT_TRUE(scene->conditionsAlphas.empty());

    // Without a scene the scroll still reaches the listeners.
    auto sceneless = NBWeatherStripViewController::create(
        { .stripViewCellViewControllerFactory = cards, .stripViewController = NBStripViewController::create(), .scrollListenerController = listeners },
        zurich);
    show(sceneless);
    listener->scrolledTo.clear();
    sceneless->stripViewController()->scrollView()->setContentOffset({ 0, 10 });
    EXPECT_EQ(listener->scrolledTo, (std::vector<double> { 10 }));
}

TEST_F(NBWeatherStripViewControllerTest, LetGoAboveAnUpdatingRefreshControlThePageStaysOpen)
{
    struct Case {
        const char* name;
        std::optional<double> updatingHeight;
        double y;
        double topInset;
    };
    const Case cases[] = {
        { "updating, pulled down", 60, -90, 80 },
        { "not updating, pulled down", std::nullopt, -90, 0 },
        { "updating, at the top", 60, 0, 0 },
        { "updating, scrolled", 60, 30, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto page = makePage(zurich);
        page->setUpdatingRefreshControlHeight([&] { return c.updatingHeight; });
        show(page);
        auto scrollView = page->stripViewController()->scrollView();
        scrollView->setContentInset({ 0, 3, 4, 5 });
        scrollView->setContentOffset({ 0, c.y });
        listener->restedAt.clear();
        page->didEndDraggingAt(*page->stripViewController(), { 0, c.y }, false);
        EXPECT_EQ(scrollView->contentInset().top, c.topInset);
        EXPECT_EQ(scrollView->contentInset().left, 3);
        EXPECT_EQ(scrollView->contentInset().bottom, 4);
        EXPECT_EQ(scrollView->contentInset().right, 5);
        EXPECT_EQ(scrollView->contentOffset().y, c.y) << "the offset stays";
        EXPECT_EQ(listener->restedAt, (std::vector<double> { c.y }));
    }
}

TEST_F(NBWeatherStripViewControllerTest, ThePageHoldsTheStripInItsFadeViewBelowTheLocationBar)
{
    auto page = makePage(zurich);
    show(page);
    auto fadeView = page->fadeView();
    ASSERT_TRUE(fadeView);
    EXPECT_EQ(fadeView->superview(), page->view());
    EXPECT_EQ(page->stripViewController()->view()->superview(), fadeView);
    EXPECT_EQ(page->stripViewController()->parentViewController(), page);
    EXPECT_EQ(fadeView->topStops(), NBGradientView::Stops(std::vector<double> { 54, 60 }));
    EXPECT_EQ(fadeView->bottomStops(), NBGradientView::Stops(std::vector<double> { 8, 0 }));

    page->view()->setFrame({ 0, 0, 320, 480 });
    page->view()->layoutIfNeeded();
    EXPECT_EQ(fadeView->frame(), (plat::Rect { 0, 0, 320, 480 }));
    EXPECT_EQ(page->stripViewController()->view()->frame(), (plat::Rect { 0, 0, 320, 480 }));
}

TEST_F(NBWeatherStripViewControllerTest, AReleasedPageReleasesItsStripResizeDelegateAndCards)
{
    std::weak_ptr<NBWeatherStripViewController> weakPage;
    std::weak_ptr<NBStripViewController> weakStrip;
    std::weak_ptr<NBResizableViewControllerDelegate> weakResizeDelegate;
    {
        auto page = makePage(zurich);
        show(page);
        page->updateSizeAndPlacementOfViewControllers();
        page->stripViewController()->scrollView()->setContentOffset({ 0, 300 });
        advance(1.0);
        weakPage = page;
        weakStrip = page->stripViewController();
        weakResizeDelegate = page->resizeDelegate();
        EXPECT_EQ(cards->alive(), 7);
        window->setRootViewController(nullptr);
    }
    advance(1.0);
    EXPECT_TRUE(weakPage.expired());
    EXPECT_TRUE(weakStrip.expired());
    EXPECT_TRUE(weakResizeDelegate.expired());
    EXPECT_EQ(cards->alive(), 0);
}
