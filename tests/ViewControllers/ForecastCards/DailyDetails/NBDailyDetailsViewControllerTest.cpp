#include "ViewControllers/ForecastCards/DailyDetails/NBDailyDetailsViewController.h"

#include "Locations/NBUserLocation.h"
#include "Platform/Foundation/Locale.h"
#include "Platform/Net/HTTPTransport.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/Button.h"
#include "AppShell/Refresh/NBRefreshableHelper.h"
#include "Platform/UI/CollectionView.h"
#include "Platform/UI/CollectionViewLayoutAttributes.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/ScrollView.h"
#include "Platform/UI/TouchScript.h"
#include "Platform/UI/Window.h"
#include "ViewControllers/ForecastCards/DailyDetails/NBDailyDetailsDayCell.h"
#include "tests/Locations/LocationsTestSupport.h"
#include "tests/Support/FakeTransport.h"
#include "tests/ViewControllers/ForecastCards/DailyDetails/NBDailyDetailsTestSupport.h"

#include <gtest/gtest.h>

using namespace veldrin::test;

namespace {

using Model = NBDailyDetailsViewControllerLayoutModel;

std::shared_ptr<NBUserLocation> detailsLocation(const std::string& key = "347810")
{
    auto location = std::make_shared<NBUserLocation>();
    location->setLocation(makeLocation(key, 39.74, -104.99, "US", std::nullopt, "Denver " + key));
    return location;
}

/// A page on a 320 × 568 window. Its fetches meet no network: only the answers a test hands it
/// arrive.
class NBDailyDetailsViewControllerTest : public LocationsTest {
protected:
    void SetUp() override
    {
        LocationsTest::SetUp();
        plat::Application::shared().resetForTesting();
        realTransport = plat::HTTPTransport::shared();
        auto offline = plat::FakeTransport::create();
        offline->setDefaultAnswer({ .errorCode = -1009 });
        plat::HTTPTransport::setShared(offline);
        page = makePage();
    }
    void TearDown() override
    {
        if (window)
            window->setRootViewController(nullptr);
        window.reset();
        page.reset();
        plat::Locale::resetConfiguration();
        plat::Application::shared().resetForTesting();
        LocationsTest::TearDown();
        plat::HTTPTransport::setShared(realTransport);
    }

    std::shared_ptr<NBDailyDetailsViewController> makePage()
    {
        if (window)
            window->setRootViewController(nullptr);
        auto made = NBDailyDetailsViewController::create(detailsLocation(), {});
        made->setAnalytics(analytics);
        window = plat::Window::create({ 0, 0, 320, 568 });
        window->setRootViewController(made);
        window->makeKeyAndVisible();
        plat::Window::layoutVisibleWindows();
        return made;
    }
    void answer(std::vector<NBDailyForecast> days)
    {
        page->dataRetrievalDidCompleteWithServices({ answeredDays(std::move(days)) }, std::nullopt);
        settle();
    }
    void settle()
    {
        plat::Window::layoutVisibleWindows();
        advance(0.5);
    }
    plat::CollectionView& strip() const { return *page->daySelectorCollectionView(); }
    /// The item under the indicator, as the layout finds it.
    std::optional<std::size_t> itemUnderIndicator() const
    {
        auto path = page->daySelectorLayout()->indexPathOfItemAtSelectionIndicator();
        return path ? std::optional(path->item) : std::nullopt;
    }
    std::optional<plat::DateComponents> shownDate() const { return page->currentlySelectedDateComponents(); }
    std::string risingText() const { return page->detailsDataView()->timeOfRisingLabel()->text(); }
    std::string temperatureText() const { return page->detailsDataView()->temperatureLabel()->text(); }

    std::shared_ptr<plat::HTTPTransport> realTransport;
    std::shared_ptr<RecordingDetailsAnalytics> analytics = std::make_shared<RecordingDetailsAnalytics>();
    std::shared_ptr<plat::Window> window;
    std::shared_ptr<NBDailyDetailsViewController> page;
};

TEST_F(NBDailyDetailsViewControllerTest, TheStripShowsAtMostTwentyFiveDaysAndAnAnswerWithoutDaysEmptiesIt)
{
    struct Case {
        int days;
        std::size_t items;
    };
    for (const Case& c : { Case { 30, 25 }, Case { 10, 10 }, Case { 0, 0 } }) {
        SCOPED_TRACE(c.days);
        answer(detailsDays(c.days));
        EXPECT_EQ(strip().numberOfItemsInSection(0), c.items);
        EXPECT_EQ(page->forecasts().has_value(), c.items > 0);
        EXPECT_EQ(temperatureText(), c.items ? "8°/-2°" : "--°/--°");
        EXPECT_EQ(page->currentLayoutModel().has_value(), c.items > 0);
    }
    // The cells name the weekday and the date in the forecast's zone.
    answer(detailsDays(10));
    auto cell = std::dynamic_pointer_cast<NBDailyDetailsDayCell>(strip().cellForItemAtIndexPath({ .item = 1 }));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->dayLabel()->text(), "Wed");
    EXPECT_EQ(cell->dateLabel()->text(), "12/10");
}

// The remembered date selects its day; the indicator, still in the middle by default, moves to
// the day's place in its group of five.
TEST_F(NBDailyDetailsViewControllerTest, TheIndicatorStandsOnTheDaysPlaceInItsGroupOfFive)
{
    struct Case {
        int day;   // -1: a date the forecast does not hold
        int count;
        std::size_t item;
        std::int64_t indicatorOffset;
    };
    const Case cases[] = {
        { 0, 25, 0, -2 },
        { 7, 10, 7, 0 },
        { 9, 10, 9, 2 },
        { 13, 25, 13, 1 },
        { 24, 25, 24, 2 },
        { -1, 10, 0, -2 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.day);
        page = makePage();
        // A model without a slot leaves the layout in its middle default until the days arrive.
        page->applyLayoutModel(Model(c.day < 0 ? detailsDate(40) : detailsDate(c.day), Model::Day, std::nullopt, 0));
        EXPECT_TRUE(page->daySelectorLayout()->isUsingFixedSelectorPositionMode());
        answer(detailsDays(c.count));
        EXPECT_EQ(page->selectedDayIndex(), c.item);
        EXPECT_EQ(itemUnderIndicator(), c.item);
        EXPECT_EQ(page->daySelectorLayout()->selectionIndexOffset(), c.indicatorOffset);
        auto model = page->currentLayoutModel();
        ASSERT_TRUE(model);
        EXPECT_EQ(model->selectionIndicatorPosition(), c.indicatorOffset + 2);
    }
}

// The layout's middle default has no slot number: a slot asked for while the layout is in it is
// taken without arithmetic on the default, and no slot asked for leaves it there.
TEST_F(NBDailyDetailsViewControllerTest, ASlotAppliedInTheMiddleDefaultIsTakenAndNoneLeavesIt)
{
    page->applyLayoutModel(Model(detailsDate(6), Model::Night, std::nullopt, 0));
    EXPECT_TRUE(page->daySelectorLayout()->isUsingFixedSelectorPositionMode());
    EXPECT_FALSE(page->currentLayoutModel()) << "no days, no model";
    EXPECT_EQ(page->dayIndexForDateComponents(detailsDate(6)), std::nullopt);

    page->applyLayoutModel(Model(detailsDate(6), Model::Night, 3, 0));
    EXPECT_EQ(page->daySelectorLayout()->selectionIndexOffset(), 1);
    answer(detailsDays(25));
    auto model = page->currentLayoutModel();
    ASSERT_TRUE(model);
    EXPECT_EQ(*model, Model(detailsDate(6), Model::Night, 3, 0));
    EXPECT_EQ(itemUnderIndicator(), 6u);
}

TEST_F(NBDailyDetailsViewControllerTest, AppliesAndReadsBackTheLayoutModel)
{
    answer(detailsDays(25));
    struct Case {
        const char* what;
        std::optional<Model> applied;
        Model read;
    };
    const Case cases[] = {
        { "every value", Model(detailsDate(12), Model::Night, 4, 30), Model(detailsDate(12), Model::Night, 4, 30) },
        { "no slot keeps the indicator", Model(detailsDate(3), Model::Day, std::nullopt, 0), Model(detailsDate(3), Model::Day, 4, 0) },
        { "slot 0 near the start", Model(detailsDate(1), Model::Day, 0, 12), Model(detailsDate(1), Model::Day, 0, 12) },
        { "a date not held: the first day", Model(detailsDate(30), Model::Night, 2, 5), Model(detailsDate(0), Model::Night, 2, 5) },
        { "none: first day, day half, first slot, top", std::nullopt, Model(detailsDate(0), Model::Day, 0, 0) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        page->applyLayoutModel(c.applied);
        settle();
        auto read = page->currentLayoutModel();
        ASSERT_TRUE(read);
        EXPECT_EQ(*read, c.read);
        EXPECT_EQ(itemUnderIndicator(), page->selectedDayIndex());
        EXPECT_EQ(risingText().rfind(c.read.currentHalfDayForecastType() ? "Moonrise" : "Sunrise", 0), 0u);
    }
    EXPECT_TRUE(analytics->screenViews.empty()) << "what the page scrolls itself is no screen view";
}

// A refresh keeps the date: the same answer keeps its item; after midnight, with the first day
// gone, the date is found one item further left.
TEST_F(NBDailyDetailsViewControllerTest, ARefreshKeepsTheSelectedDate)
{
    answer(detailsDays(25));
    page->applyLayoutModel(Model(detailsDate(2), Model::Night, 2, 0));
    settle();
    page->refreshImmediately();
    EXPECT_EQ(page->initialSelectedDate(), detailsDate(2));
    answer(detailsDays(25));
    EXPECT_EQ(shownDate(), detailsDate(2));
    EXPECT_EQ(page->selectedDayIndex(), 2u);

    answer(detailsDays(25, 1));
    EXPECT_EQ(shownDate(), detailsDate(2));
    EXPECT_EQ(page->selectedDayIndex(), 1u);
    EXPECT_EQ(itemUnderIndicator(), 1u);
    EXPECT_EQ(page->selectedHalfDayForecastType(), Model::Night);

    // Once the date has left the list, the first day.
    answer(detailsDays(25, 3));
    EXPECT_EQ(shownDate(), detailsDate(3));
}

// A fetch that failed or brought nothing leaves the page as it is, whatever was stored.
TEST_F(NBDailyDetailsViewControllerTest, AFetchWithoutAnAnswerKeepsWhatThePageShows)
{
    answer(detailsDays(25));
    page->applyLayoutModel(Model(detailsDate(4), Model::Day, std::nullopt, 0));
    auto failed = NBDailyForecastService::serviceWithLocationKey("K", 25);
    failed->setError(plat::Error::make("NBNetworkService", 0, "offline"));
    struct Case {
        const char* what;
        NBServiceList services;
        std::optional<plat::Error> error;
    };
    const Case cases[] = {
        { "the service failed", { failed }, plat::Error::make("NBNetworkService", 0, "offline") },
        { "nothing stored yet", { NBDailyForecastService::serviceWithLocationKey("K", 25) }, std::nullopt },
        { "no services", {}, std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        page->dataRetrievalDidCompleteWithServices(c.services, c.error);
        settle();
        ASSERT_TRUE(page->forecasts());
        EXPECT_EQ(page->forecasts()->size(), 25u);
        EXPECT_EQ(shownDate(), detailsDate(4));
    }
    // The page's own fetch, offline.
    page->refreshImmediately();
    EXPECT_TRUE(runUntil([&] { return !page->refreshableHelper()->isRefreshing(); }));
    settle();
    EXPECT_EQ(shownDate(), detailsDate(4));
}

// The layout telling of no item under the indicator changes nothing.
TEST_F(NBDailyDetailsViewControllerTest, NoItemUnderTheIndicatorChangesNothing)
{
    answer(detailsDays(10));
    page->applyLayoutModel(Model(detailsDate(3), Model::Day, std::nullopt, 0));
    auto before = temperatureText() + risingText();
    page->didScrollSelectionToItemAtIndexPath(strip(), *page->daySelectorLayout(), std::nullopt);
    EXPECT_EQ(page->selectedDayIndex(), 3u);
    EXPECT_EQ(shownDate(), detailsDate(3));
    EXPECT_EQ(temperatureText() + risingText(), before);
}

// Screen views: one when the user settles the strip on another day, none for what the page
// scrolls itself, for a settle on the day already reported, or for the details scrolling.
TEST_F(NBDailyDetailsViewControllerTest, AScreenViewWhenTheUserSettlesOnAnotherDay)
{
    answer(detailsDays(25));
    page->applyLayoutModel(Model(detailsDate(2), Model::Day, 2, 0));
    settle();
    EXPECT_TRUE(analytics->screenViews.empty());

    // A tap on the next day moves the indicator there.
    auto attributes = strip().layoutAttributesForItemAtIndexPath({ .item = 3 });
    auto point = strip().convertPointTo(attributes->center(), nullptr);
    plat::TouchScript::tap(window, point);
    settle();
    EXPECT_EQ(page->selectedDayIndex(), 3u);
    EXPECT_EQ(analytics->screenViews, (std::vector<std::string> { "Daily Details Overlay Day selected:3" }));

    // A slow drag two days on comes to rest on day 5; one back and forth again rests on it.
    plat::TouchScript::drag(window, { 200, point.y }, { 72, point.y }, 1.5);
    settle();
    advance(2);
    ASSERT_EQ(page->selectedDayIndex(), 5u);
    plat::TouchScript::drag(window, { 200, point.y }, { 190, point.y }, 1);
    settle();
    advance(2);
    EXPECT_EQ(page->selectedDayIndex(), 5u);
    EXPECT_EQ(analytics->screenViews, (std::vector<std::string> { "Daily Details Overlay Day selected:3", "Daily Details Overlay Day selected:5" }));

    // The details scrolled by the finger: no screen view.
    plat::TouchScript::drag(window, { 160, 500 }, { 160, 450 }, 0.5);
    advance(2);
    EXPECT_EQ(analytics->screenViews.size(), 2u);
}

TEST_F(NBDailyDetailsViewControllerTest, TheHalfStaysAsDaysChange)
{
    answer(detailsDays(10));
    page->detailsDataView()->nightButton()->sendActionsForControlEvents(plat::ControlEventTouchUpInside);
    EXPECT_EQ(page->selectedHalfDayForecastType(), Model::Night);
    EXPECT_EQ(risingText(), "Moonrise: 1:05\u202FPM");
    page->didSelectItemAtIndexPath(strip(), { .item = 1 });
    settle();
    EXPECT_EQ(page->selectedDayIndex(), 1u);
    EXPECT_EQ(page->selectedHalfDayForecastType(), Model::Night);
    EXPECT_EQ(risingText(), "Moonrise: 1:05\u202FPM");
    EXPECT_TRUE(page->detailsDataView()->nightButton()->isSelected());
}

TEST_F(NBDailyDetailsViewControllerTest, ScrollingIndicatorsShowWhereMoreDaysLie)
{
    answer(detailsDays(25));
    struct Case {
        int day;
        bool leftHidden, rightHidden;
    };
    for (const Case& c : { Case { 0, true, false }, Case { 12, false, false }, Case { 24, false, true } }) {
        SCOPED_TRACE(c.day);
        page->applyLayoutModel(Model(detailsDate(c.day), Model::Day, c.day == 24 ? 4 : 0, 0));
        settle();
        EXPECT_EQ(page->leftScrollingIndicator()->isHidden(), c.leftHidden);
        EXPECT_EQ(page->rightScrollingIndicator()->isHidden(), c.rightHidden);
    }
}

// In a right-to-left language the strip lists the days backwards; the page selects the item that
// shows the wanted date, and reads back the date it shows, through a refresh too.
TEST_F(NBDailyDetailsViewControllerTest, RightToLeftSelectsAndReadsTheDateShown)
{
    plat::Locale::setPreferredLanguages({ "ar" });
    page = makePage();
    answer(detailsDays(10));
    auto first = std::dynamic_pointer_cast<NBDailyDetailsDayCell>(strip().cellForItemAtIndexPath({ .item = 9 }));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->dateLabel()->text(), "12/9") << "the first day at the right end";
    EXPECT_EQ(page->selectedDayIndex(), 9u);
    EXPECT_EQ(shownDate(), detailsDate(0));

    page->applyLayoutModel(Model(detailsDate(2), Model::Night, 1, 0));
    settle();
    EXPECT_EQ(page->selectedDayIndex(), 7u);
    EXPECT_EQ(itemUnderIndicator(), 7u);
    EXPECT_EQ(shownDate(), detailsDate(2));
    EXPECT_EQ(page->currentLayoutModel(), Model(detailsDate(2), Model::Night, 1, 0));
    EXPECT_EQ(page->dayIndexForDateComponents(detailsDate(2)), 2u) << "the forecast's own position";

    answer(detailsDays(10));
    EXPECT_EQ(shownDate(), detailsDate(2));
    answer(detailsDays(10, 1));
    EXPECT_EQ(shownDate(), detailsDate(2));
    EXPECT_EQ(page->selectedDayIndex(), 8u);
}

TEST_F(NBDailyDetailsViewControllerTest, AnotherLocationDropsTheDaysOfThePrevious)
{
    answer(detailsDays(10));
    page->setUserLocation(detailsLocation());
    EXPECT_TRUE(page->forecasts()) << "the same location again";
    page->setUserLocation(detailsLocation("12345"));
    EXPECT_FALSE(page->forecasts());
    EXPECT_EQ(strip().numberOfItemsInSection(0), 0u);
    EXPECT_EQ(temperatureText(), "--°/--°");
    EXPECT_EQ(page->refreshKey(), "12345");
}

}
