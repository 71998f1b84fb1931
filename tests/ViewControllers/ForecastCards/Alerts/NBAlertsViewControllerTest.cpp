/*
 * Feeds the alerts page canned requests through its data-retrieval callback and reads the outcome
 * back from its table. The fixture builds the page through its factory for location key "1000" at
 * 320 by 568 points, and the helpers that answer or tap lay it out again, so counts, heights and
 * cells come from a settled table. The tests follow sequences of answers, the opening and closing
 * of rows, the cache of measured heights and a change of location. Requests are created already
 * finished or not started, so no test here waits for a network.
 */
#include "ViewControllers/ForecastCards/Alerts/NBAlertsViewController.h"

#include "ViewControllers/ForecastCards/Alerts/NBAlertsTableViewCell.h"
#include "ViewControllers/ForecastCards/Alerts/NBAlertsViewControllerFactory.h"
#include "ViewControllers/ForecastCards/Alerts/NBNoAlertsTableViewCell.h"

#include "Platform/Foundation/Resources.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/Label.h"
#include "UIToolkit/NBTintedLabel.h"
#include "tests/AppShell/AppShellTest.h"
#include "tests/ViewControllers/ForecastCards/Alerts/NBAlertsTestSupport.h"

using namespace veldrin::test;

namespace {

// Long enough to wrap over several lines at 320 points, so an open row is clearly taller than a
// closed one; the height test asks for more than 40 points of growth.
const std::string LongText = "Damaging winds of 60 to 70 miles per hour are expected through the evening, with gusts "
                             "strong enough to bring down trees and power lines. Secure outdoor objects and stay away "
                             "from windows; travel will be difficult for high-profile vehicles.";

class NBAlertsViewControllerTest : public AppShellTest {
protected:
    void SetUp() override
    {
        // The base comes up before the page and goes down after it, so the page is created and
        // released while the shell's environment exists.
        AppShellTest::SetUp();
        // The cast yields null if the factory hands back some other controller, and the assertion
        // then ends the set-up before the pointer is used.
        page = std::dynamic_pointer_cast<NBAlertsViewController>(NBAlertsViewControllerFactory::create()->viewControllerWithUserLocation(alertsLocation()));
        ASSERT_TRUE(page);
        page->view()->setFrame({ 0, 0, 320, 568 });
        layout();
    }
    void TearDown() override
    {
        page.reset();
        AppShellTest::TearDown();
    }

    // The page's view goes first because its pass can resize the table, whose rows are then laid
    // out at the final width.
    void layout()
    {
        page->view()->layoutIfNeeded();
        page->alertsTableView()->layoutIfNeeded();
    }
    // Calls the completion callback directly with a single service. A failure travels inside that
    // service, as its error, so the second argument is the same for good and bad answers.
    void answer(const std::shared_ptr<NBNetworkService>& service)
    {
        page->dataRetrievalDidCompleteWithServices({ service }, std::nullopt);
        layout();
    }
    std::size_t rows() const { return page->alertsTableView()->numberOfRowsInSection(0); }
    // Index paths are written row first and section second, so { row, 0 } means a row of section
    // 0. The height is the one the table has given the row.
    double rowHeight(std::size_t row) const { return page->alertsTableView()->rectForRowAtIndexPath({ row, 0 }).size.height; }
    /// The text of the one-row message, "" when the first row is no such row.
    std::string messageRow() const
    {
        // The cast tells a message row from an alert row. The case without rows also comes through
        // here and expects "".
        auto cell = std::dynamic_pointer_cast<NBNoAlertsTableViewCell>(page->alertsTableView()->cellForRowAtIndexPath({ 0, 0 }));
        return cell ? cell->noAlertsLabel()->text() : "";
    }
    // Null when the row holds another kind of cell. Fetch the cell again after a tap, since a
    // reload may put a different one in the row.
    std::shared_ptr<NBAlertsTableViewCell> alertCell(std::size_t row) const
    {
        return std::dynamic_pointer_cast<NBAlertsTableViewCell>(page->alertsTableView()->cellForRowAtIndexPath({ row, 0 }));
    }
    // Goes straight to the selection callback without a touch. A second tap on the same row closes
    // it again.
    void tapRow(std::size_t row)
    {
        page->didSelectRowAtIndexPath(*page->alertsTableView(), { row, 0 });
        layout();
    }

    std::shared_ptr<NBAlertsViewController> page;
};

TEST_F(NBAlertsViewControllerTest, RowsSayWhatTheServiceSaidAndAFailureNeverReadsAsAllClear)
{
    const std::string none = NBNoAlertsTableViewCell::NoAlertsText;
    // This text is looked up in the resources before it is compared, while the one above is
    // compared as the constant stands.
    const std::string unavailable = plat::resources::localizedString(NBNoAlertsTableViewCell::UnavailableText);
    using Step = std::shared_ptr<NBNetworkService> (*)();
    // Captures nothing, so it converts to the plain function pointer in Step. Each call builds a
    // fresh service, and no case sees a request that an earlier one has used.
    auto two = [] { return alertsAnswered({ alertTitled("High Wind Warning"), alertTitled("Flood Watch") }); };
    auto empty = [] { return alertsAnswered({}); };
    auto failed = [] { return alertsFailed(); };
    auto unstarted = [] { return alertsUnstarted(); };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::size_t rows;
        std::string message; // of the first row, when it is a message
        NBAlertsViewController::AlertsState state;
    };
    using State = NBAlertsViewController::AlertsState;
    // Zero rows mean that no answer has come yet, one message row means an answer without alerts
    // or a failure with nothing to fall back on. Once an answer has loaded, a later failure keeps
    // it: two alerts and then a failure still give 2 rows and Loaded.
    const Case cases[] = {
        { "nothing stored, nothing fetched yet", { unstarted }, 0, "", State::Unknown },
        { "two alerts", { unstarted, two }, 2, "", State::Loaded },
        { "none", { unstarted, empty }, 1, none, State::Loaded },
        { "a failure with nothing shown", { unstarted, failed }, 1, unavailable, State::Unavailable },
        { "a failure after two alerts", { two, failed }, 2, "", State::Loaded },
        { "a failure after none", { empty, failed }, 1, none, State::Loaded },
        { "an answer after a failure", { failed, empty }, 1, none, State::Loaded },
    };
    // If both texts were equal, the message checks below could not tell a failure from an all
    // clear.
    EXPECT_NE(unavailable, none);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new location starts from nothing known.
        page->setUserLocation(alertsLocation(c.name));
        // Setting "1000" twice in a row would keep the previous case's alerts, because the same
        // key counts as the same location. The detour over a key made from the case's name forces
        // a real change.
        page->setUserLocation(alertsLocation());
        for (auto step : c.steps)
            answer(step());
        EXPECT_EQ(page->alertsState(), c.state);
        EXPECT_EQ(rows(), c.rows);
        EXPECT_EQ(messageRow(), c.message);
        if (!c.message.empty()) {
            EXPECT_EQ(rowHeight(0), NBAlertsViewController::NoAlertsRowHeight);
        }
    }
}

TEST_F(NBAlertsViewControllerTest, AnAlertRowShowsTitleSummaryAndOnlyWhenExpandedTheFullText)
{
    struct Case {
        const char* name;
        NBAlert alert;
        std::string title, summary, collapsedText, expandedText;
    };
    // Missing titles and summaries turn into "--", but a missing full text stays empty, so opening
    // such a row adds no placeholder.
    const Case cases[] = {
        { "complete", alertTitled("High Wind Warning", "Until 6 PM", "Secure outdoor objects."), "High Wind Warning", "Until 6 PM", "",
            "Secure outdoor objects." },
        { "no affected area", alertTitled("Flood Watch", {}, {}, false), "Flood Watch", "--", "", "" },
        { "no description, no summary, no text", alertTitled(std::nullopt, std::nullopt, std::nullopt), "--", "--", "", "" },
    };
    // All three alerts go in as one answer, so the row number is also the index of the case.
    answer(alertsAnswered({ cases[0].alert, cases[1].alert, cases[2].alert }));
    ASSERT_EQ(rows(), 3u);
    for (std::size_t row = 0; row < 3; ++row) {
        const auto& c = cases[row];
        SCOPED_TRACE(c.name);
        auto cell = alertCell(row);
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->alertLabel()->text(), c.title);
        EXPECT_EQ(cell->summaryTextLabel()->text(), c.summary);
        EXPECT_EQ(cell->fullAlertText()->text(), c.collapsedText);
        tapRow(row);
        // The cell is fetched anew because the tap may have replaced the one held from before.
        cell = alertCell(row);
        EXPECT_EQ(cell->fullAlertText()->text(), c.expandedText);
        EXPECT_EQ(cell->summaryTextLabel()->text(), c.summary);
    }
    EXPECT_EQ(page->expandedRows(), (std::set<std::size_t> { 0, 1, 2 })) << "several rows may be open at once";
    // The label carries no number, even with three alerts listed.
    EXPECT_EQ(page->numberOfAlertsLabel()->text(), "Alerts");
}

// The measurement count makes the height cache visible: a rise means that a row was measured, an
// unchanged count means that the stored height was used.
TEST_F(NBAlertsViewControllerTest, ExpandingMeasuresEachRowOnceAndKeepsTheHeightsUntilSomethingChanges)
{
    answer(alertsAnswered({ alertTitled("High Wind Warning", "Until 6 PM", LongText), alertTitled("Flood Watch", "Until Tuesday", LongText) }));
    const double collapsed = rowHeight(0);
    EXPECT_GT(collapsed, 40);
    EXPECT_EQ(page->measurementCount(), 2u);

    // Open: the row grows by its full text; a second tap closes it from the cache.
    tapRow(0);
    const double expanded = rowHeight(0);
    EXPECT_GT(expanded, collapsed + 40);
    EXPECT_EQ(rowHeight(1), collapsed);
    // Two closed rows made 2 measurements; only the open state of row 0 is new, which makes 3.
    EXPECT_EQ(page->measurementCount(), 3u);
    tapRow(0);
    EXPECT_EQ(rowHeight(0), collapsed);
    tapRow(0);
    EXPECT_EQ(rowHeight(0), expanded);
    EXPECT_EQ(page->measurementCount(), 3u) << "each row and state measured once";

    // The same alerts again keep the heights and the open rows; new ones are measured anew.
    tapRow(1);
    // Taken after row 1 has opened, so that its own measurement is not mistaken for one caused by
    // the next answer.
    const auto measured = page->measurementCount();
    // These are newly built alerts with equal content, so the page has to compare what they say
    // and not which objects they are.
    answer(alertsAnswered({ alertTitled("High Wind Warning", "Until 6 PM", LongText), alertTitled("Flood Watch", "Until Tuesday", LongText) }));
    EXPECT_EQ(page->measurementCount(), measured);
    EXPECT_EQ(page->expandedRows(), (std::set<std::size_t> { 0, 1 }));
    EXPECT_EQ(rowHeight(0), expanded);
    // Only the body text of the first alert differs. That must count as a change, or the row would
    // keep the height of the long text.
    answer(alertsAnswered({ alertTitled("High Wind Warning", "Until 6 PM", "Short."), alertTitled("Flood Watch", "Until Tuesday", LongText) }));
    EXPECT_LT(rowHeight(0), expanded);
    EXPECT_GT(page->measurementCount(), measured);

    // A larger text size: fonts change, the open row keeps its text at a new, taller height.
    answer(alertsAnswered({ alertTitled("High Wind Warning", "Until 6 PM", LongText), alertTitled("Flood Watch", "Until Tuesday", LongText) }));
    const double before = rowHeight(0);
    plat::Application::shared().setPreferredContentSizeCategory(plat::ContentSizeCategory::ExtraExtraLarge);
    // Lets queued work run, so the page can react to the new text size before it is laid out.
    plat::RunLoop::main().runUntilIdle();
    layout();
    EXPECT_GT(rowHeight(0), before);
    EXPECT_EQ(alertCell(0)->fullAlertText()->text(), LongText);

    // A narrower table measures again.
    const auto beforeWidth = page->measurementCount();
    page->view()->setFrame({ 0, 0, 240, 568 });
    // The reload makes the table ask for the heights again at 240 points; heights stored for 320
    // points no longer fit the wrapped text.
    page->alertsTableView()->reloadData();
    layout();
    EXPECT_GT(page->measurementCount(), beforeWidth);
    EXPECT_GT(rowHeight(0), before);
}

TEST_F(NBAlertsViewControllerTest, ANewLocationStartsCollapsedWithoutThePreviousLocationsAlerts)
{
    answer(alertsAnswered({ alertTitled("High Wind Warning"), alertTitled("Flood Watch") }));
    tapRow(0);
    tapRow(1);

    // The same location again (a normalisation): the alerts stay, every row closes.
    page->setUserLocation(alertsLocation());
    layout();
    EXPECT_TRUE(page->expandedRows().empty());
    // Same key, so both alerts stay although the rows have closed.
    EXPECT_EQ(rows(), 2u);
    ASSERT_TRUE(alertCell(0));
    EXPECT_EQ(alertCell(0)->fullAlertText()->text(), "");

    // Another location: nothing of the first one stands for it, and its failure says so.
    tapRow(0);
    page->setUserLocation(alertsLocation("2000", "Denver"));
    layout();
    EXPECT_TRUE(page->expandedRows().empty());
    EXPECT_EQ(rows(), 0u);
    // For the first location a failure after two alerts would have left them standing. Here the
    // key is new and nothing has loaded for it, so the failure has to show.
    answer(alertsFailed("2000"));
    EXPECT_EQ(page->alertsState(), NBAlertsViewController::AlertsState::Unavailable);
    EXPECT_EQ(page->dataRetrievalServices().size(), 1u);
    // The page must also have swapped its request, or the next fetch would ask for the alerts of
    // "1000".
    EXPECT_EQ(std::dynamic_pointer_cast<NBAlertService>(page->dataRetrievalServices()[0])->locationKey(), "2000");
}

}
