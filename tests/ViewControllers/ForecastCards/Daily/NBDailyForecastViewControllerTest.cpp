/*
 * Runs the daily card as a strip would and checks its height, its stored layout and what a tap on
 * a row opens. The fixture gives the card a layout store in the test's home directory and
 * recorders for resize messages, presentations and pager requests, which the tests read back.
 * Section 0 of the collection holds the toggle and, while open, the picker; section 1 holds the
 * days. The tests call the card's own callbacks in place of the collection view, the picker and
 * the fetch, and move the clock on where a resize has to finish.
 */
#include "ViewControllers/ForecastCards/Daily/NBDailyForecastViewController.h"

#include "AppShell/Launch/NBFactoryProtocols.h"
#include "UIToolkit/NBPresentationController.h"
#include "AppShell/Strips/NBResizableViewControllerDelegate.h"
#include "Locations/NBUserLocation.h"
#include "Locations/Preferences/NBUserPreferences.h"
#include "UIToolkit/NBApplicationAdditions.h"
#include "NBKit/Services/NBDailyForecastService.h"
#include "ViewControllers/ForecastCards/Daily/NBDailyForecastCollectionViewLayout.h"
#include "ViewControllers/ForecastCards/NBDailyDetailsViewControllerLayoutModel.h"
#include "ViewControllers/ForecastCards/NBLayoutModelsDataSource.h"

#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/TimeZone.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/UI/Application.h"
#include "tests/ViewControllers/ForecastCards/RecordingPresentationController.h"
#include "tests/AppShell/AppShellTest.h"
#include "tests/ViewControllers/ForecastCards/NBForecastCardsTestSupport.h"

using namespace veldrin::test;

namespace {

// Noon on Tuesday 9 December 2014 in London.
constexpr double TuesdayNoon = 1418126400;

NBDailyForecast dayAt(double seconds)
{
    NBDailyForecast day;
    day.setDate(at(seconds));
    day.setTimeZone(plat::TimeZone::named("Europe/London"));
    return day;
}

/// `count` days from Tuesday.
std::vector<NBDailyForecast> daysFromTuesday(int count)
{
    // Steps of 86400 seconds keep each day at noon, because London changes no clocks in the
    // stretch used here: the longest list, 25 days, ends on 2 January 2015.
    std::vector<NBDailyForecast> forecasts;
    for (int day = 0; day < count; ++day)
        forecasts.push_back(dayAt(TuesdayNoon + day * 86400.0));
    return forecasts;
}

/// The pager factory as the app has it until the pager arrives: it answers none.
class RecordingPagerFactory : public NBDailyDetailsPagingViewControllerFactory {
public:
    std::shared_ptr<NBDailyDetailsPagingViewController> dailyDetailsPagingViewControllerWithUserLocation(const std::shared_ptr<NBUserLocation>&,
        const std::shared_ptr<NBDailyDetailsViewControllerLayoutModel>& model) override
    {
        // The model is kept before the null answer goes back, so a test can see what was asked for
        // even though nothing is presented.
        models.push_back(model);
        return nullptr;
    }
    std::vector<std::shared_ptr<NBDailyDetailsViewControllerLayoutModel>> models;
};

class TestDailyCard : public NBDailyForecastViewController {
public:
    explicit TestDailyCard(CreationKey key)
        : NBDailyForecastViewController(key)
    {
    }
    std::shared_ptr<NBPresentableViewController> makeDailyDetailsOverlay(const std::shared_ptr<NBDailyDetailsViewControllerLayoutModel>& model) override
    {
        // The base method runs even when its result is dropped, so whatever it does with the model
        // still happens before a test overlay replaces the answer.
        auto made = NBDailyForecastViewController::makeDailyDetailsOverlay(model);
        return withOverlays ? std::make_shared<TestOverlay>() : made;
    }
    bool withOverlays { false };
};

/// Writes down the strip's resize messages.
class RecordingResizeDelegate : public NBResizableViewControllerDelegate {
public:
    RecordingResizeDelegate()
        : NBResizableViewControllerDelegate(nullptr)
    {
    }
    void viewControllerWillResize(const std::shared_ptr<plat::ViewController>&, plat::Size delta, bool adjustScroll, plat::TimeInterval duration) override
    {
        // The height is cut to a whole number and the duration to three characters: 395 points
        // over 0.3 seconds, which to_string writes as 0.300000, become "will 395 0.3". An expected
        // text without "scroll" therefore also checks that the strip was not asked to adjust its
        // scrolling.
        events.push_back("will " + std::to_string(int(delta.height)) + (adjustScroll ? " scroll " : " ") + std::to_string(duration).substr(0, 3));
    }
    void viewControllerDidResize(const std::shared_ptr<plat::ViewController>&, plat::Size delta) override
    {
        events.push_back("did " + std::to_string(int(delta.height)));
    }
    std::vector<std::string> events;
};

/// Forwards to the card and notes the card's height whenever the day rows are counted, so a
/// test sees whether the card had grown before rows were inserted.
class CountingDataSource : public plat::CollectionViewDataSource {
public:
    std::shared_ptr<NBDailyForecastViewController> card;
    std::vector<std::pair<double, std::size_t>> heightsAndCounts;
    std::size_t numberOfSections(plat::CollectionView& view) override { return card->numberOfSections(view); }
    std::size_t numberOfItemsInSection(plat::CollectionView& view, std::size_t section) override
    {
        auto count = card->numberOfItemsInSection(view, section);
        // The height is read from the live view at the moment the days are counted, so the first
        // pair after an update tells whether the card or its rows changed first.
        if (section == 1)
            heightsAndCounts.push_back({ card->view()->frame().size.height, count });
        return count;
    }
    std::shared_ptr<plat::CollectionViewCell> cellForItemAtIndexPath(plat::CollectionView& view, const plat::IndexPath& path) override
    {
        return card->cellForItemAtIndexPath(view, path);
    }
};

class NBDailyForecastViewControllerTest : public AppShellTest {
protected:
    void SetUp() override
    {
        AppShellTest::SetUp();
        layoutModels = NBLayoutModelsDataSource::createWithPreferences(NBUserPreferences::createWithStore(plat::UserDefaults::open(home->path() / "layout.plist")));
        card = makeCard();
    }
    void TearDown() override
    {
        // The card goes first, while the stores and the base fixture it was built on still stand.
        card.reset();
        plat::UserDefaults::closeAll();
        AppShellTest::TearDown();
    }

    std::shared_ptr<TestDailyCard> makeCard()
    {
        // The layout store and the pager factory are set before the view loads and before placing,
        // since placing applies the stored layout. The member layoutModels is read at each call,
        // so a test can swap it and make a second card, which reports to the same resize and
        // presenter records.
        auto made = NBStripViewCellViewController::create<TestDailyCard>(resize, presenter, {}, std::make_shared<NBUserLocation>());
        made->setLayoutModelsDataSource(layoutModels);
        made->setDailyDetailsPagingViewControllerFactory(pagerFactory);
        made->view();
        made->stripViewCellWillBePlacedInStrip();
        plat::RunLoop::main().runUntilIdle();
        return made;
    }

    double height() const { return card->view()->frame().size.height; }
    std::size_t dayRows() const { return card->collectionView()->numberOfItemsInSection(1); }

    std::shared_ptr<NBLayoutModelsDataSource> layoutModels;
    std::shared_ptr<RecordingResizeDelegate> resize { std::make_shared<RecordingResizeDelegate>() };
    std::shared_ptr<RecordingPresentationController> presenter { std::make_shared<RecordingPresentationController>() };
    std::shared_ptr<RecordingPagerFactory> pagerFactory { std::make_shared<RecordingPagerFactory>() };
    std::shared_ptr<TestDailyCard> card;
};

// Without the rows the content takes 32 + 50 + 4 * 3 + 3 + 15 = 112 points, so five rows of 76
// give 492 and five of 55 give 387. The accessibility size gets the same 84-point rows as extra
// large.
TEST_F(NBDailyForecastViewControllerTest, DayRowsAreAsTallAsTheTextSizeAsks)
{
    struct Case {
        plat::ContentSizeCategory category;
        double row;
        double content;
    };
    // Toggle 32, picker 50, five rows, four gaps of 3, insets 3 and 15.
    const Case cases[] = {
        { plat::ContentSizeCategory::Small, 55, 387 },
        { plat::ContentSizeCategory::Large, 76, 492 },
        { plat::ContentSizeCategory::ExtraLarge, 84, 532 },
        { plat::ContentSizeCategory::AccessibilityLarge, 84, 532 },
    };
    EXPECT_EQ(NBDailyForecastViewController::dayRowHeightForContentSize(7), 76);
    for (auto& c : cases) {
        SCOPED_TRACE(plat::contentSizeCategoryName(c.category));
        resize->events.clear();
        plat::Application::shared().setPreferredContentSizeCategory(c.category);
        plat::RunLoop::main().runUntilIdle();
        advance(0.5);
        auto size = card->layout()->collectionViewContentSizeForNumberOfDays(5, true);
        EXPECT_EQ(size.height, c.content);
        EXPECT_EQ(NBDailyForecastViewController::dayRowHeightForContentSize(nb_applicationContentSize()), c.row);
        EXPECT_EQ(height(), NBDailyForecastViewController::CollectionViewTop + c.content + NBDailyForecastViewController::BottomMargin);
    }
}

TEST_F(NBDailyForecastViewControllerTest, PlacingAppliesTheSharedLayoutAndPersistingStoresTheCardsOwn)
{
    // The defaults: five days with the picker open, on the large text size.
    EXPECT_EQ(card->numberOfDaysToDisplay(), 5);
    EXPECT_TRUE(card->isShowingNumberOfDaysSlider());
    EXPECT_EQ(height(), 40 + 492 + 7);
    // From the nib's toggle row alone (40 + 32 + 3 + 15 + 7).
    EXPECT_EQ(resize->events.back(), "did " + std::to_string(492 - 32 - 18));

    card->numberOfDaysSelectorCellDidChangeSelectedNumberOfDays(*NBNumberOfDaysSelectorCell::create(), 10);
    advance(0.5);
    card->stripViewCellPersistLayout();
    EXPECT_EQ(*layoutModels->dailyForecastViewControllerLayoutModel(), NBDailyForecastViewControllerLayoutModel(10, true));
    EXPECT_EQ(card->currentLayoutModel(), NBDailyForecastViewControllerLayoutModel(10, true));

    // Another holder over the same preferences reads the stored layout.
    layoutModels = NBLayoutModelsDataSource::createWithPreferences(NBUserPreferences::createWithStore(plat::UserDefaults::open(home->path() / "layout.plist")));
    auto other = makeCard();
    EXPECT_EQ(other->numberOfDaysToDisplay(), 10);
    EXPECT_EQ(other->collectionView()->numberOfItemsInSection(1), 10u);

    // Placing again with an equal layout changes nothing and tells nobody.
    resize->events.clear();
    other->stripViewCellWillBePlacedInStrip();
    EXPECT_TRUE(resize->events.empty());
}

TEST_F(NBDailyForecastViewControllerTest, TheCardGrowsBeforeRowsAppearAndShrinksAfterTheyGo)
{
    auto counting = std::make_shared<CountingDataSource>();
    counting->card = card;
    auto collection = card->collectionView();
    collection->setDataSource(counting);
    // Layout settles the counts for the new data source, so the records cleared next will hold
    // only what the change causes.
    collection->layoutIfNeeded();
    double before = height();
    resize->events.clear();
    counting->heightsAndCounts.clear();

    card->numberOfDaysSelectorCellDidChangeSelectedNumberOfDays(*NBNumberOfDaysSelectorCell::create(), 10);
    // Five more rows with their gaps need 5 * (76 + 3) = 395 points. The first count after the
    // change must see ten rows and the grown height together; had the rows come first, the pair
    // would hold the old height.
    EXPECT_EQ(height(), before + 395);
    ASSERT_FALSE(counting->heightsAndCounts.empty());
    EXPECT_EQ(counting->heightsAndCounts.front(), std::pair(before + 395, std::size_t(10))) << "rows came before the room for them";
    // The clock has not moved since the change, so the resize has been announced but not finished,
    // and no "did" message follows yet.
    EXPECT_EQ(resize->events, std::vector<std::string> { "will 395 0.3" });
    EXPECT_EQ(collection->lastUpdateItems().size(), 5u);
    advance(0.5);

    // The same count again does nothing.
    resize->events.clear();
    card->numberOfDaysSelectorCellDidChangeSelectedNumberOfDays(*NBNumberOfDaysSelectorCell::create(), 10);
    EXPECT_TRUE(resize->events.empty());

    // Closing the picker deletes its row at the old height, then gives back 50.
    counting->heightsAndCounts.clear();
    double open = height();
    std::vector<bool> toggles;
    card->onNumberOfDaysSelectorToggled = [&](bool expanded) { toggles.push_back(expanded); };
    // Item 0 of section 0 is the toggle. The tap removes the picker below it, so the section goes
    // from two items to one and the card from 934 points to 884.
    card->didSelectItemAtIndexPath(*collection, { .item = 0, .section = 0 });
    EXPECT_EQ(collection->numberOfItemsInSection(0), 1u);
    ASSERT_FALSE(counting->heightsAndCounts.empty());
    EXPECT_EQ(counting->heightsAndCounts.front().first, open) << "the card shrank before the row went";
    EXPECT_EQ(height(), open - 50);
    EXPECT_EQ(resize->events, std::vector<std::string> { "will -50 0.3" });

    card->didSelectItemAtIndexPath(*collection, { .item = 0, .section = 0 });
    EXPECT_EQ(collection->numberOfItemsInSection(0), 2u);
    EXPECT_EQ(height(), open);
    EXPECT_EQ(toggles, (std::vector<bool> { false, true }));
}

// The night half opens from 19:00 on the row's day until just before 05:00 on the next. The hour
// alone does not decide: Monday 20:00 and Thursday 03:00 lie in the same hours but belong to other
// nights, so Tuesday's row opens on its day half.
TEST_F(NBDailyForecastViewControllerTest, TheDetailsOpenOnTheNightHalfInTheEveningAndTheSmallHours)
{
    struct Case {
        const char* when;
        double now;
        bool night;
    };
    // Midnight in London, which keeps UTC in December, so offsets in hours read as local times: 27
    // hours on is Wednesday 03:00.
    const double tuesday = TuesdayNoon - 12 * 3600;
    const Case cases[] = {
        { "Tuesday 17:00", tuesday + 17 * 3600, false },
        { "Tuesday 18:59", tuesday + 18 * 3600 + 59 * 60, false },
        { "Tuesday 19:00", tuesday + 19 * 3600, true },
        { "Tuesday 23:59", tuesday + 23 * 3600 + 59 * 60, true },
        { "Wednesday 03:00", tuesday + 27 * 3600, true },
        { "Wednesday 04:59", tuesday + 28 * 3600 + 59 * 60, true },
        { "Wednesday 05:00", tuesday + 29 * 3600, false },
        { "Monday 20:00", tuesday - 4 * 3600, false },
        { "Thursday 03:00", tuesday + 51 * 3600, false },
    };
    auto london = *plat::TimeZone::named("Europe/London");
    for (auto& c : cases) {
        SCOPED_TRACE(c.when);
        EXPECT_EQ(NBDailyForecastViewController::opensNightHalf(at(TuesdayNoon), at(c.now), london), c.night);
    }
}

TEST_F(NBDailyForecastViewControllerTest, ARowTapAsksThePagerFactoryAndPresentsWhatItMakes)
{
    // Three days arrive while the card shows five rows, so items 3 and 4 have no day behind them.
    // The last tap relies on that.
    card->dataRetrievalDidCompleteWithServices({ answeredDays(daysFromTuesday(3)) }, std::nullopt);
    auto collection = card->collectionView();
    // One clock gives two answers: at 20:00 on Tuesday the Tuesday row opens on its night, and the
    // Wednesday row on its day because that evening is still to come.
    clock->setNow(at(TuesdayNoon + 8 * 3600)); // Tuesday 20:00

    // The app's factory has no pager yet: it is asked, nothing is presented.
    card->didSelectItemAtIndexPath(*collection, { .item = 0, .section = 1 });
    ASSERT_EQ(pagerFactory->models.size(), 1u);
    auto& model = *pagerFactory->models[0];
    EXPECT_EQ(model.currentDay().month, 12);
    EXPECT_EQ(model.currentDay().day, 9);
    EXPECT_EQ(model.currentHalfDayForecastType(), NBDailyDetailsViewControllerLayoutModel::Night);
    EXPECT_EQ(model.selectionIndicatorPosition(), std::nullopt);
    EXPECT_TRUE(presenter->presented.empty());

    card->withOverlays = true;
    card->didSelectItemAtIndexPath(*collection, { .item = 1, .section = 1 });
    ASSERT_EQ(presenter->presented.size(), 1u);
    EXPECT_EQ(presenter->presented[0].type, 2);
    EXPECT_EQ(presenter->presented[0].options, 8u);
    EXPECT_EQ(pagerFactory->models.back()->currentDay().day, 10);
    EXPECT_EQ(pagerFactory->models.back()->currentHalfDayForecastType(), NBDailyDetailsViewControllerLayoutModel::Day);

    // A row past the forecast's days opens nothing.
    card->didSelectItemAtIndexPath(*collection, { .item = 4, .section = 1 });
    // Both records are as long as after the second tap, so the card stopped before it asked the
    // factory.
    EXPECT_EQ(presenter->presented.size(), 1u);
    EXPECT_EQ(pagerFactory->models.size(), 2u);
}

// Failure comes in two forms: with an error for the whole retrieval, and with no such error, where
// only the service itself tells of it. Either way the 25 days of the first answer must stay, so
// the card cannot go by the error argument alone.
TEST_F(NBDailyForecastViewControllerTest, AFailedFetchKeepsTheRowsShown)
{
    card->dataRetrievalDidCompleteWithServices({ answeredDays(daysFromTuesday(25)) }, std::nullopt);
    ASSERT_TRUE(card->forecastSummary());
    card->dataRetrievalDidCompleteWithServices({ failedDays() }, plat::Error::make("NBNetworkService", 2, "cannot connect"));
    ASSERT_TRUE(card->forecastSummary());
    EXPECT_EQ(card->forecastSummary()->dailyForecasts().size(), 25u);
    card->dataRetrievalDidCompleteWithServices({ failedDays() }, std::nullopt);
    EXPECT_EQ(card->forecastSummary()->dailyForecasts().size(), 25u);
}

}
