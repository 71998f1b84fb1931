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

    static void expectWithin(const plat::View& row, const plat::Rect& area, const char* what)
    {
        const plat::Rect shown = row.convertRectTo(row.bounds(), nullptr);
        EXPECT_GE(shown.minY(), area.minY() - 0.5) << what << " starts under the button bar";
        EXPECT_LE(shown.maxY(), area.maxY() + 0.5) << what << " ends " << shown.maxY() - area.maxY() << " points under the band";
    }

    /// The graph the bar's button brings on top, once it holds `rows` (a number of its rows) of
    /// at least one; none when it never comes.
    template<typename Graph>
    std::shared_ptr<Graph> graphBroughtOnTop(void (NBNavigationContainerViewController::*press)(NBNavigationButtonsViewController&, plat::Button&),
        plat::Button& button, std::size_t (*rows)(const Graph&))
    {
        auto reader = tablet();
        (reader.container().*press)(reader.bar(), button);
        pass(1);
        auto graph = reader.template screen<Graph>();
        if (!graph || !runUntil([&] {
                pass(0.1);
                return rows(*graph) > 0;
            }, 30.0))
            return nullptr;
        return graph;
    }
};

TEST_P(NBTabletGraphsEndToEndTest, TheLastRowOfEachGraphScrollsWholeIntoViewAboveTheBand)
{
    launch();
    auto& bar = tablet().bar();
    ASSERT_TRUE(runUntil([&] {
        pass(0.1);
        return !locations().userLocations().empty();
    }, 30.0));

    {
        SCOPED_TRACE("the hourly graph");
        auto hourly = graphBroughtOnTop<NBHourlyForecastGraphViewController>(&NBNavigationContainerViewController::didPressHourlyButton,
            *bar.hourlyButton(), [](const NBHourlyForecastGraphViewController& graph) { return graph.hourlyForecasts().size(); });
        ASSERT_TRUE(hourly);
        auto& table = *hourly->hourlyTableView();
        scrollToTheEnd(table);
        auto cell = table.cellForRowAtIndexPath({ hourly->hourlyForecasts().size() - 1, 0 });
        ASSERT_TRUE(cell) << "the last hour is on screen";
        expectWithin(*cell, clearArea(), "the last hour's row");
    }
    {
        SCOPED_TRACE("the daily graph");
        auto daily = graphBroughtOnTop<NBDailyGraphViewController>(&NBNavigationContainerViewController::didPressDailyButton, *bar.dailyButton(),
            [](const NBDailyGraphViewController& graph) { return graph.dailyForecasts().size(); });
        ASSERT_TRUE(daily);
        auto& days = *daily->dailyCollectionView();
        scrollToTheEnd(days);
        const plat::IndexPath last { daily->dailyForecasts().size() - 1, 0 };
        auto cell = days.cellForItemAtIndexPath(last);
        ASSERT_TRUE(cell) << "the last day is on screen";
        expectWithin(*cell, clearArea(), "the last day's row");

        // The last day opened: its details, taller, come whole into view too.
        const plat::Rect row = cell->convertRectTo(cell->bounds(), nullptr);
        plat::TouchScript::tap(m_delegate->window(), { row.midX(), row.midY() });
        pass(2);
        ASSERT_EQ(daily->selection(), last);
        scrollToTheEnd(days);
        auto opened = days.cellForItemAtIndexPath(last);
        ASSERT_TRUE(opened) << "the opened day is on screen";
        expectWithin(*opened, clearArea(), "the opened last day");
    }
}

INSTANTIATE_TEST_SUITE_P(Orientations, NBTabletGraphsEndToEndTest,
    ::testing::Values(GraphsOrientation { "lying", { 1024, 768 } }, GraphsOrientation { "standing", { 768, 1024 } }),
    [](const ::testing::TestParamInfo<GraphsOrientation>& info) { return std::string(info.param.name); });
