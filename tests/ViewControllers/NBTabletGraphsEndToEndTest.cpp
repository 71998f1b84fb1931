// The tablet's graphs in the app its own composition root makes, against the weather-service
// executable: each graph dragged to its end shows its last row whole, between the button bar and
// the ad-and-branding band, with the tablet lying and standing.
#include "Platform/UI/CollectionView.h"
#include "Platform/UI/Device.h"
#include "Platform/UI/TableView.h"
#include "Platform/UI/TableViewCell.h"
#include "Platform/UI/TouchScript.h"
#include "Platform/UI/Window.h"
#include "AppShell/Navigation/NBTapDetectingWindow.h"
#include "tests/ViewControllers/AppLaunchEndToEndTest.h"
#include "tests/ViewControllers/TabletScreenReader.h"

#include <ostream>
#include <string>

using namespace veldrin::test;

namespace {

struct GraphsOrientation {
    const char* name;
    /// The screen the app starts on.
    plat::Size screen;
};

void PrintTo(const GraphsOrientation& orientation, std::ostream* out) { *out << orientation.name; }

}

class NBTabletGraphsEndToEndTest : public AppLaunchEndToEndTest, public ::testing::WithParamInterface<GraphsOrientation> {
protected:
    void SetUp() override
    {
        AppLaunchEndToEndTest::SetUp();
        configureTablet(GetParam().screen);
    }


    /// Where the screens may show a row whole, in the window: below the button bar and above the
    /// ad-and-branding band.
    plat::Rect clearArea()
    {
        auto& container = tablet().container();
        const plat::Rect bar = container.navigationButtonsViewController()->view()->convertRectTo(
            container.navigationButtonsViewController()->view()->bounds(), nullptr);
        const plat::Rect band = container.adAndBrandingContainerView()->convertRectTo(container.adAndBrandingContainerView()->bounds(), nullptr);
        return { 0, bar.maxY(), band.width(), band.minY() - bar.maxY() };
    }

    /// Drags `scroller` up with a finger, as a user does, until it goes no further, and lets it
    /// come to rest.
    void scrollToTheEnd(plat::ScrollView& scroller)
    {
        const plat::Rect frame = scroller.convertRectTo(scroller.bounds(), nullptr);
        const plat::Point from { frame.midX(), frame.maxY() - 40 }, to { frame.midX(), frame.minY() + 40 };
        double before = -1;
        for (int drag = 0; drag < 40 && scroller.contentOffset().y != before; ++drag) {
            before = scroller.contentOffset().y;
            plat::TouchScript::drag(m_delegate->window(), from, to, 0.2);
            pass(3);
        }
        scroller.layoutIfNeeded();
    }

    static void expectWithin(const plat::Rect& row, const plat::Rect& area, const char* what)
    {
        EXPECT_GE(row.minY(), area.minY() - 0.5) << what << " starts under the button bar";
        EXPECT_LE(row.maxY(), area.maxY() + 0.5) << what << " ends " << row.maxY() - area.maxY() << " points under the band";
    }
};

TEST_P(NBTabletGraphsEndToEndTest, TheLastRowOfEachGraphScrollsWholeIntoViewAboveTheBand)
{
    launch();
    auto reader = tablet();
    auto& container = reader.container();
    auto& bar = reader.bar();
    ASSERT_TRUE(runUntil([&] {
        pass(0.1);
        return !locations().userLocations().empty();
    }, 30.0));

    {
        SCOPED_TRACE("the hourly graph");
        container.didPressHourlyButton(bar, *bar.hourlyButton());
        pass(1);
        auto hourly = reader.screen<NBHourlyForecastGraphViewController>();
        ASSERT_TRUE(hourly);
        ASSERT_TRUE(runUntil([&] {
            pass(0.1);
            return !hourly->hourlyForecasts().empty();
        }, 30.0));
        auto& table = *hourly->hourlyTableView();
        scrollToTheEnd(table);
        const std::size_t last = hourly->hourlyForecasts().size() - 1;
        auto cell = table.cellForRowAtIndexPath({ last, 0 });
        ASSERT_TRUE(cell) << "the last hour is on screen";
        expectWithin(cell->convertRectTo(cell->bounds(), nullptr), clearArea(), "the last hour's row");
    }
    {
        SCOPED_TRACE("the daily graph");
        container.didPressDailyButton(bar, *bar.dailyButton());
        pass(1);
        auto daily = reader.screen<NBDailyGraphViewController>();
        ASSERT_TRUE(daily);
        ASSERT_TRUE(runUntil([&] {
            pass(0.1);
            return !daily->dailyForecasts().empty();
        }, 30.0));
        auto& days = *daily->dailyCollectionView();
        scrollToTheEnd(days);
        const std::size_t last = daily->dailyForecasts().size() - 1;
        std::shared_ptr<plat::CollectionViewCell> cell;
        for (const auto& shown : days.visibleCells()) {
            if (auto path = days.indexPathForCell(*shown); path && path->item == last)
                cell = shown;
        }
        ASSERT_TRUE(cell) << "the last day is on screen";
        expectWithin(cell->convertRectTo(cell->bounds(), nullptr), clearArea(), "the last day's row");

        // The last day opened: its details, taller, come whole into view too.
        const plat::Rect row = cell->convertRectTo(cell->bounds(), nullptr);
        plat::TouchScript::tap(m_delegate->window(), { row.midX(), row.midY() });
        pass(2);
        ASSERT_EQ(daily->selection(), (plat::IndexPath { last, 0 }));
        scrollToTheEnd(days);
        auto opened = days.cellForItemAtIndexPath({ last, 0 });
        ASSERT_TRUE(opened) << "the opened day is on screen";
        expectWithin(opened->convertRectTo(opened->bounds(), nullptr), clearArea(), "the opened last day");
    }
}

INSTANTIATE_TEST_SUITE_P(Orientations, NBTabletGraphsEndToEndTest,
    ::testing::Values(GraphsOrientation { "lying", { 1024, 768 } }, GraphsOrientation { "standing", { 768, 1024 } }),
    [](const ::testing::TestParamInfo<GraphsOrientation>& info) { return std::string(info.param.name); });
