// The inline tips: the seen flags and the tips file, the listener that picks a tip when a drag of
// the cards ends, the overlay with its circles cut from a screenshot, and the progress bar.

#include "ViewControllers/Onboarding/NBInlineTutorialViewController.h"
#include "ViewControllers/Onboarding/NBInlineTutorialsPreferences.h"
#include "ViewControllers/Onboarding/NBInlineTutorialsScrollListenerDelegate.h"
#include "ViewControllers/Onboarding/NBProgressBar.h"
#include "ViewControllers/Onboarding/NBTipTextView.h"

#include "AppShell/Strips/NBScrollListenerController.h"
#include "AppShell/Strips/NBStripViewController.h"
#include "Locations/NBUserLocation.h"
#include "Locations/Preferences/NBUserPreferences.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/Resources.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Graphics/Image.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Layer.h"
#include "Platform/UI/ScreenRenderer.h"
#include "Platform/UI/ShapeLayer.h"
#include "Platform/UI/Window.h"
#include "UIToolkit/NBColor.h"
#include "UIToolkit/NBImageAdditions.h"
#include "ViewControllers/ForecastCards/Daily/NBDailyForecastViewController.h"
#include "ViewControllers/ForecastCards/Hourly/NBHourlyForecastViewController.h"
#include "ViewControllers/ForecastCards/Landing/NBLandingScreenViewController.h"
#include "AppShell/Navigation/NBLocationBarViewController.h"
#include "Platform/Graphics/Blur.h"
#include "tests/AppShell/AppShellTest.h"
#include "tests/AppShell/Refresh/NBRefreshTestSupport.h"
#include "tests/EndToEnd/EndToEndSupport.h"
#include "tests/AppShell/Strips/NBStripTestSupport.h"
#include "tests/Support/TemporaryDirectory.h"
#include "tests/Support/TestOutput.h"

#include <fstream>

using namespace veldrin::test;

namespace inline_tips_test {

using Prefs = NBInlineTutorialsPreferences;

// A fresh container, tips read anew, for each test.
class TipsTest : public AppShellTest {
protected:
    // The shared preferences are dropped after the base setup, so the next call to preferences()
    // builds them from this test's own state and not from what an earlier test left in memory.
    void SetUp() override
    {
        AppShellTest::SetUp();
        Prefs::resetShared();
        NBUserPreferences::resetShared();
    }
    void TearDown() override
    {
        // The listener of the broken-file test writes to a vector local to that test, and its
        // search folder is a temporary one. An ASSERT there can leave the test before the listener
        // is removed, so both are put back here, where they are reached in either case.
        plat::log::setListener({});
        plat::resources::setSearchFolders({});
        Prefs::resetShared();
        NBUserPreferences::resetShared();
        AppShellTest::TearDown();
    }
    // Asks for the shared object at each call instead of keeping it, so a test that calls
    // resetShared() gets the newly read one from its next call.
    static std::shared_ptr<Prefs> preferences() { return Prefs::sharedInlineTutorialsPreferences(); }
};

// A presenter that keeps what it was asked and each overlay's completion, to run when the test
// dismisses it.
class TipPresenter final : public NBPresentationController {
public:
    // The arguments of one overlay request. The completion is kept here unrun, which lets a test
    // look at the state while the tip is up.
    struct Presentation {
        std::shared_ptr<NBPresentableViewController> overlay;
        int type;
        unsigned options;
        std::function<void()> completion;
    };
    void overlayViewController(std::shared_ptr<NBPresentableViewController> overlay, int type, unsigned options, std::function<void()> completion) override
    {
        presented.push_back({ std::move(overlay), type, options, std::move(completion) });
    }
    void dismissViewController() override
    {
        // Each call is counted, even with nothing presented. The last overlay's completion is
        // moved out before it runs, so a second dismissal runs nothing again and a completion that
        // presents another overlay does not disturb the function being run. The entry itself stays
        // in the list, so its size is the number of tips shown so far, not of those still up.
        ++dismissals;
        if (!presented.empty() && presented.back().completion)
            std::exchange(presented.back().completion, {})();
    }
    void dismissViewControllerWithManualCleanup() override { }
    void setDelegate(std::weak_ptr<NBPresentationControllerDelegate>) override { }
    void setBrandingView(std::weak_ptr<plat::View>) override { }
    void setAlertView(std::weak_ptr<plat::View>) override { }
    // This list is apart from the recorded presentations: overlayViewController() does not add to
    // it, so it stays empty however many tips were asked for.
    const std::vector<std::shared_ptr<NBPresentableViewController>>& presentedStack() const override { return stack; }

    std::vector<Presentation> presented;
    int dismissals { 0 };
    std::vector<std::shared_ptr<NBPresentableViewController>> stack;
};

// A page of the given cards, their views loaded at once.
class PageSource final : public NBStripViewControllerDataSource {
public:
    explicit PageSource(std::vector<std::shared_ptr<plat::ViewController>> cards) : m_cards(std::move(cards)) { }
    std::shared_ptr<plat::ViewController> viewControllerAtIndex(NBStripViewController&, std::size_t index) override
    {
        // Past the last card the answer is null: with two cards, index 2 gives null instead of
        // reading beyond the vector.
        return index < m_cards.size() ? m_cards[index] : nullptr;
    }
    // The tests measure where cards lie right after reloadData(), which needs the views to exist
    // by then.
    bool stripViewControllerShouldLoadViewsImmediately(NBStripViewController&) override { return true; }

private:
    std::vector<std::shared_ptr<plat::ViewController>> m_cards;
};

}

using inline_tips_test::Prefs;

class NBInlineTutorialsPreferencesTest : public inline_tips_test::TipsTest { };

TEST_F(NBInlineTutorialsPreferencesTest, ReadsTheShippedTipsAndCountsWhatWasSeen)
{
    auto tips = preferences();
    // The optionals are checked with ASSERT because the next lines dereference two of them.
    ASSERT_TRUE(tips->locationBarTip() && tips->hourlyDetailsTip() && tips->dailyForecastTip() && tips->precipioTip());
    const auto locationBar = *tips->locationBarTip();
    ASSERT_EQ(locationBar.tips().size(), 2u);
    EXPECT_EQ(locationBar.tips()[0], "Tap the name of the place to open or close your list of locations.") << "localized when read";
    ASSERT_FALSE(tips->hourlyDetailsTip()->circles().empty());

    EXPECT_EQ(tips->numberOfCompletedTips(), 0);
    // The total is 3 although four tips are read from the file: the location bar, hourly and daily
    // tips make up the count wherever these tests reach 3.
    EXPECT_EQ(tips->totalNumberOfTips(), 3);
    // Each of these setters does two things, marking its own tip and raising the count by one, so
    // two calls give a count of 2 and leave the daily tip unseen.
    tips->setHasViewedHourlyDetailsTip();
    tips->setHasViewedLocationBarTip();
    EXPECT_TRUE(tips->hasViewedHourlyDetailsTip());
    EXPECT_TRUE(tips->hasViewedLocationBarTip());
    EXPECT_FALSE(tips->hasViewedDailyForecastTip());
    EXPECT_EQ(tips->numberOfCompletedTips(), 2);

    // Turned off, every tip counts as seen; turned on, every tip may show again.
    tips->enableTips(false);
    EXPECT_TRUE(tips->hasViewedDailyForecastTip() && tips->hasViewedPrecipioTip());
    // Turning tips off moves the count from 2 to the full total and turning them on takes it to 0,
    // so the flags and the count change together.
    EXPECT_EQ(tips->numberOfCompletedTips(), 3);
    tips->enableTips(true);
    EXPECT_FALSE(tips->hasViewedLocationBarTip() || tips->hasViewedHourlyDetailsTip() || tips->hasViewedDailyForecastTip() || tips->hasViewedPrecipioTip());
    EXPECT_EQ(tips->numberOfCompletedTips(), 0);

    // A count that is not a whole number reads as none, and counting goes on from there.
    plat::UserDefaults::standard()->setString(Prefs::NumberOfCompletedTipsKey, "two");
    EXPECT_EQ(tips->numberOfCompletedTips(), 0);
    tips->completedTip();
    EXPECT_EQ(tips->numberOfCompletedTips(), 1);
}

TEST_F(NBInlineTutorialsPreferencesTest, ABrokenTipsFileGivesNoTipAndNamesWhatIsWrong)
{
    // Only the opening of the document; each case that uses it adds its content and the closing
    // plist tag.
    const char* header = R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0">)";
    // One tips file and what reading it must give. No value in file means that none is written,
    // logged is a part of the one error line expected, and an empty hourlyCircles also means that
    // no hourly tip is expected at all.
    struct Case {
        const char* name;
        std::optional<std::string> file;
        const char* logged;
        bool locationBarTip;
        std::size_t hourlyTips;
        std::vector<plat::Point> hourlyCircles;
    };
    const Case cases[] = {
        { "missing", std::nullopt, "\"InlineTutorials.plist\" is missing", false, 0, {} },
        { "not a property list", std::string("tips"), "is not a dictionary", false, 0, {} },
        { "a list, not a dictionary", std::string(header) + "<array/></plist>", "is not a dictionary", false, 0, {} },
        { "an entry that is no tip",
            std::string(header) + "<dict><key>com.nimbrix.inline.tutorials.location.bar.tip</key><string>x</string>"
                "<key>com.nimbrix.inline.tutorials.hourly.details.tip</key><dict><key>circles</key><array>"
                "<dict><key>x</key><integer>12</integer></dict><dict><key>y</key><real>7.5</real></dict><string>bad</string>"
                "</array></dict></dict></plist>",
            "\"com.nimbrix.inline.tutorials.location.bar.tip\"", false, 0, { { 12, 0 }, { 0, 7.5 } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Made inside the loop, so each case has a folder of its own and cannot read the file of
        // the case before.
        TemporaryDirectory folder;
        if (c.file)
            std::ofstream(folder.path() / "InlineTutorials.plist") << *c.file;
        plat::resources::setSearchFolders({ folder.path() });
        std::vector<std::string> errors;
        // Must be in place before preferences() is called below, since that call reads the file
        // and logs. Lines of other levels are passed over, so they do not upset the count of
        // errors.
        plat::log::setListener([&](plat::log::Level level, const std::string& line) {
            if (level == plat::log::Level::Error)
                errors.push_back(line);
        });
        // Without this the object built for the previous case would be handed out again and the
        // new file would not be read.
        Prefs::resetShared();
        auto tips = preferences();
        plat::log::setListener({});
        // One fault gives one line. In the last case the location bar entry is the one reported;
        // the string among the circles is dropped without an error, so three entries become two
        // circles.
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors.front().find(c.logged), std::string::npos) << errors.front();
        EXPECT_EQ(tips->locationBarTip().has_value(), c.locationBarTip);
        auto hourly = tips->hourlyDetailsTip();
        EXPECT_EQ(hourly.has_value(), !c.hourlyCircles.empty());
        if (hourly) {
            EXPECT_EQ(hourly->tips().size(), c.hourlyTips) << "a missing list is an empty one";
            // An ASSERT, because the loop below indexes both lists by the expected size.
            ASSERT_EQ(hourly->circles().size(), c.hourlyCircles.size());
            for (std::size_t i = 0; i < c.hourlyCircles.size(); ++i)
                EXPECT_EQ(hourly->circles()[i].position(), c.hourlyCircles[i]) << "a missing coordinate reads as 0";
        }
    }
}

class NBProgressBarTest : public ::testing::Test { };

TEST_F(NBProgressBarTest, SegmentsShareTheWidthAndTheFirstOnesAreWhite)
{
    // The segments are pairs of left and right edges in points. The test compares the right edges
    // of the tip's segment and of the last one, and the left edge of the row.
    struct Case {
        double width;
        int tip;
        int total;
        std::vector<std::pair<double, double>> segments;
    };
    // Each segment gets the width divided by the total, less a gap of 3, cut to whole points: 280
    // / 3 is 93.33, less 3 is 90.33, so 90. The next one starts at 93. The gap is also taken after
    // the last segment, which is why four segments in 100 points end at 97 and not at 100.
    const Case cases[] = {
        { 280, 2, 3, { { 0, 90 }, { 93, 183 }, { 186, 276 } } },
        { 100, 1, 4, { { 0, 22 }, { 25, 47 }, { 50, 72 }, { 75, 97 } } },
        // A width that does not divide: the segment is truncated to whole points.
        { 281.9, 3, 3, { { 0, 90 }, { 93, 183 }, { 186, 276 } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " " + std::to_string(c.tip) + "/" + std::to_string(c.total));
        auto bar = NBProgressBar::create({ 0, 0, c.width, 4 });
        bar->setTipNumber(c.tip, c.total);
        auto completed = bar->completedProgressBarLayer();
        auto incomplete = bar->incompleteProgressBarLayer();
        ASSERT_TRUE(completed && incomplete);
        // The grey row first, the white row above it.
        const auto& sublayers = bar->layer()->sublayers();
        ASSERT_EQ(sublayers.size(), 2u);
        EXPECT_EQ(sublayers[0], incomplete);
        EXPECT_EQ(sublayers[1], completed);
        EXPECT_EQ(completed->strokeColor(), plat::Color::white());
        EXPECT_EQ(incomplete->strokeColor(), plat::Color::fromWhite(0.6, 1));
        // The white row ends where the tip's last segment ends; the grey one where the last does.
        auto end = [](const plat::ShapeLayer& layer) { return layer.path() ? layer.path()->bounds().maxX() : 0.0; };
        // Tips are numbered from 1 and the list from 0: tip 2 of 3 reads the second pair and must
        // end at 183.
        EXPECT_DOUBLE_EQ(end(*completed), c.segments[std::size_t(c.tip) - 1].second);
        EXPECT_DOUBLE_EQ(end(*incomplete), c.segments.back().second);
        EXPECT_DOUBLE_EQ(bar->path(c.total).bounds().minX(), 0);
    }
    // Nothing to draw for no tips.
    auto empty = NBProgressBar::create({ 0, 0, 100, 4 });
    empty->setTipNumber(0, 0);
    // The total set before decides here, not the number asked for: after a total of 0 even a
    // request for three segments gives an empty path.
    EXPECT_TRUE(empty->path(3).isEmpty());
}

// The listener over a page of test cards and a real hourly and daily card.
class NBInlineTutorialsScrollListenerDelegateTest : public inline_tips_test::TipsTest {
protected:
    void SetUp() override
    {
        TipsTest::SetUp();
        listener = NBInlineTutorialsScrollListenerDelegate::create();
        presenter = std::make_shared<inline_tips_test::TipPresenter>();
        listener->setPresentationController(presenter);
        // Drags reach the listener through this controller, as dragEndsAt() sends them, and not by
        // a direct call.
        fanOut = NBScrollListenerController::create({ listener });
        auto location = std::make_shared<NBUserLocation>();
        location->setLocation(makeLocation("1001"));
        source = std::make_shared<NBStripTestDataSource>();
        strip = NBStripViewController::create();
        window = plat::Window::create({ 0, 0, 320, 568 });
        window->makeKeyAndVisible();
        // The strip goes into a visible window and is laid out before any page is shown, because
        // the tests check card positions in window coordinates on a screen 568 points high.
        window->setRootViewController(strip);
        plat::Window::layoutVisibleWindows();
        // Real cards are needed for the card tips: a page of test cards alone, dragged to 0,
        // brings up no tip.
        hourly = NBStripViewCellViewController::create<NBHourlyForecastViewController>(nullptr, nullptr, {}, location);
        daily = NBStripViewCellViewController::create<NBDailyForecastViewController>(nullptr, nullptr, {}, location);
    }
    void TearDown() override
    {
        // The strip is taken out of the window and the window let go while the base fixture is
        // still standing; the base is torn down last.
        window->setRootViewController(nullptr);
        window.reset();
        TipsTest::TearDown();
    }

    // The page: test cards of the given lengths with the real cards at their places.
    void showPage(std::vector<std::shared_ptr<plat::ViewController>> cards)
    {
        // Held by the fixture, so the page lives on after this call whether or not the strip keeps
        // it alive.
        page = std::make_shared<inline_tips_test::PageSource>(std::move(cards));
        strip->setDataSource(page);
        strip->reloadData();
    }
    // Plays the end of a drag in two steps. The offset comes first, because it decides which cards
    // are in view and how far one has to move to its line; the call then sets the listener off.
    // Without the first step the cards would still stand where the previous drag left them.
    void dragEndsAt(double y)
    {
        strip->scrollView()->setContentOffset({ 0, y });
        fanOut->didEndDraggingAt(*strip, { 0, y }, false);
    }


    std::shared_ptr<NBInlineTutorialsScrollListenerDelegate> listener;
    std::shared_ptr<inline_tips_test::TipPresenter> presenter;
    std::shared_ptr<NBScrollListenerController> fanOut;
    std::shared_ptr<NBStripTestDataSource> source;
    std::shared_ptr<inline_tips_test::PageSource> page;
    std::shared_ptr<NBStripViewController> strip;
    std::shared_ptr<plat::Window> window;
    std::shared_ptr<NBHourlyForecastViewController> hourly;
    std::shared_ptr<NBDailyForecastViewController> daily;
};

TEST_F(NBInlineTutorialsScrollListenerDelegateTest, TheLocationBarTipShowsForADragEndingFiftyToThreeHundredPointsDown)
{
    showPage({ NBStripTestCard::create("A", 600), NBStripTestCard::create("B", 600) });
    // The range takes in 50 and leaves out 300, so 49 and 300 lie just outside it and 50 and 299.5
    // just inside. This page has no hourly or daily card, so no other tip can step in.
    for (double y : { 0.0, 49.0, 300.0, 400.0 }) {
        SCOPED_TRACE(y);
        dragEndsAt(y);
        EXPECT_TRUE(presenter->presented.empty());
        EXPECT_FALSE(preferences()->hasViewedLocationBarTip());
    }
    for (double y : { 50.0, 299.5 }) {
        SCOPED_TRACE(y);
        // Clears the flag and the count left by the previous turn; otherwise the second offset
        // would show nothing, and the count could not be 1 both times.
        preferences()->enableTips(true);
        dragEndsAt(y);
        ASSERT_FALSE(presenter->presented.empty());
        const auto& shown = presenter->presented.back();
        EXPECT_EQ(shown.type, NBPresentationController::Fade);
        EXPECT_EQ(shown.options, 51u) << "hide the bar, open the list, screenshot, blur";
        auto overlay = std::dynamic_pointer_cast<NBInlineTutorialViewController>(shown.overlay);
        ASSERT_TRUE(overlay);
        EXPECT_EQ(overlay->inlineTutorial().tips(), preferences()->locationBarTip()->tips());
        // The tip counts as seen from the moment it is shown, before it is dismissed.
        EXPECT_TRUE(preferences()->hasViewedLocationBarTip());
        EXPECT_EQ(preferences()->numberOfCompletedTips(), 1);

        // While it shows, the strip is locked and drags change nothing.
        EXPECT_TRUE(listener->isShowingTip());
        EXPECT_FALSE(strip->scrollView()->isScrollEnabled());
        EXPECT_FALSE(strip->view()->isUserInteractionEnabled());
        std::size_t shownCount = presenter->presented.size();
        // The tip is made unseen again on purpose. The seen flag can then no longer hold it back,
        // so only the lock of the showing tip explains why the second drag brings nothing.
        preferences()->enableTips(true);
        dragEndsAt(y);
        EXPECT_EQ(presenter->presented.size(), shownCount);
        // This runs the recorded completion, which unlocks the strip. Without it the next offset
        // in the loop would be ignored as well.
        presenter->dismissViewController();
        EXPECT_FALSE(listener->isShowingTip());
        EXPECT_TRUE(strip->scrollView()->isScrollEnabled());
    }
}

TEST_F(NBInlineTutorialsScrollListenerDelegateTest, ACardsTipScrollsItToItsLineAndShowsWhenTheScrollHasEnded)
{
    // Marked by hand, as this test does not show that tip; together with the daily and hourly tips
    // it brings the count at the end to 3.
    preferences()->setHasViewedLocationBarTip();
    // Without an hourly card in view the daily card's tip comes first.
    showPage({ NBStripTestCard::create("A", 540), daily, hourly });
    // At offset 0 the daily card starts at 540 on a screen of 568, so its top 28 points are in
    // view, while the hourly card below it is still off the screen.
    dragEndsAt(0);
    ASSERT_TRUE(presenter->presented.empty()) << "nothing before the scroll has ended";
    // The tip is chosen, marked and locked as soon as the drag ends; only its overlay waits for
    // the scroll.
    EXPECT_TRUE(listener->isShowingTip());
    EXPECT_TRUE(preferences()->hasViewedDailyForecastTip());
    EXPECT_FALSE(preferences()->hasViewedHourlyDetailsTip());
    // The strip glides the card up over the scroll's time, and the tip waits for it.
    advance(NBInlineTutorialsScrollListenerDelegate::ScrollDuration / 2);
    EXPECT_TRUE(presenter->presented.empty()) << "the tip waits for the scroll";
    // Reads the offset as drawn in mid-scroll. The way leads from 0 to 540 - 78 = 462, and the
    // bounds of 50 and 412 only ask that it is well under way, whatever the easing.
    const double shownY = strip->scrollView()->layer()->presentationLayer()->bounds().origin.y;
    EXPECT_GT(shownY, 50);
    EXPECT_LT(shownY, 540 - 78 - 50);
    advance(NBInlineTutorialsScrollListenerDelegate::ScrollDuration / 2);
    ASSERT_EQ(presenter->presented.size(), 1u);
    // 53 differs from the 51 of the location bar tip in having 4 in place of 2: this tip wants the
    // list closed, the other one wants it open.
    EXPECT_EQ(presenter->presented[0].options, 53u) << "the list closed";
    // The daily card was 540 points down: the strip moved it up to 78.
    EXPECT_DOUBLE_EQ(strip->scrollView()->contentOffset().y, 540 - 78);
    // Converting to nullptr gives window coordinates, so this checks where the card lies on the
    // screen and not its place within the strip.
    EXPECT_DOUBLE_EQ(daily->view()->convertRectTo(daily->view()->bounds(), nullptr).origin.y, 78);
    presenter->dismissViewController();

    // With the list open the line is 203; the hourly card is in view now.
    NBUserPreferences::sharedUserPreferences()->setLocationListShowing(true);
    // The drag ends where the strip already stands. The daily tip is seen by now, so the choice
    // falls on the hourly card.
    dragEndsAt(strip->scrollView()->contentOffset().y);
    advance(NBInlineTutorialsScrollListenerDelegate::ScrollDuration);
    ASSERT_EQ(presenter->presented.size(), 2u);
    EXPECT_TRUE(preferences()->hasViewedHourlyDetailsTip());
    EXPECT_DOUBLE_EQ(hourly->view()->convertRectTo(hourly->view()->bounds(), nullptr).origin.y, 203);
    presenter->dismissViewController();

    // Every tip seen: nothing more.
    dragEndsAt(0);
    // A card's tip comes only after its scroll, so time has to pass before the unchanged number of
    // presentations says anything.
    advance(1);
    EXPECT_EQ(presenter->presented.size(), 2u);
    EXPECT_EQ(preferences()->numberOfCompletedTips(), 3);
}

class NBInlineTutorialViewControllerTest : public inline_tips_test::TipsTest {
protected:
    void TearDown() override
    {
        // The window is made by the tests themselves, so it can still be null here if one of them
        // made none.
        if (window)
            window->setRootViewController(nullptr);
        window.reset();
        TipsTest::TearDown();
    }
    std::shared_ptr<plat::Window> window;
};

TEST_F(NBInlineTutorialViewControllerTest, CirclesAreCutWhereTheyAreShownAndSkipMarksEveryTipSeen)
{
    // A screenshot of four coloured quarters, so a circle shows which part it was cut from.
    window = plat::Window::create({ 0, 0, 320, 568 });
    window->setTintColor(NBColor::appTintColor());
    window->makeKeyAndVisible();
    auto backdrop = plat::View::create({ 0, 0, 320, 568 });
    auto quarter = [&](plat::Rect frame, plat::Color color) {
        auto view = plat::View::create(frame);
        view->setBackgroundColor(color);
        backdrop->addSubview(view);
    };
    // The screen is split at half its width, 160, and half its height, 284.
    quarter({ 0, 0, 160, 284 }, plat::Color::fromRGB(1, 0, 0));
    quarter({ 160, 0, 160, 284 }, plat::Color::fromRGB(0, 1, 0));
    quarter({ 0, 284, 160, 284 }, plat::Color::fromRGB(0, 0, 1));
    quarter({ 160, 284, 160, 284 }, plat::Color::fromRGB(1, 1, 0));
    window->addSubview(backdrop);
    // Taken before the overlay is added to the window, so the overlay is not in the picture its
    // circles are cut from.
    auto screenshot = nb_screenshot();
    ASSERT_TRUE(screenshot);

    plat::PropertyList::Dictionary circleEntries {
        { "tips", plat::PropertyList::Array { "Skip All Tutorials" } },
        { "circles", plat::PropertyList::Array {
            plat::PropertyList::Dictionary { { "x", 200.0 }, { "y", 300.0 } },
            plat::PropertyList::Dictionary { { "x", 250.0 }, { "y", -35.0 } } } },
    };
    // Puts the count at 1 before the overlay is made, the same number that the label is expected
    // to show further down.
    preferences()->setHasViewedLocationBarTip();
    auto overlay = NBInlineTutorialViewController::create(NBInlineTutorial(circleEntries));
    auto presenter = std::make_shared<inline_tips_test::TipPresenter>();
    overlay->setPresentationController(presenter);
    // Handed over before view() is called here, because the circles get their images from it.
    overlay->setScreenshot(screenshot);
    EXPECT_EQ(overlay->isOpaque(), false);
    window->addSubview(overlay->view());

    const auto& circles = overlay->tipCircleImageViews();
    ASSERT_EQ(circles.size(), 2u);
    // The yellow quarter at (200, 300), placed there; the green one reaching past the top and the
    // right edge keeps its place and shows only its part inside, the rest clear.
    EXPECT_EQ(circles[0]->frame(), (plat::Rect { 200, 300, 135, 135 }));
    EXPECT_EQ(circles[1]->frame(), (plat::Rect { 250, -35, 135, 135 }));
    // Image points are relative to the circle's own frame: (10, 10) is (210, 310) on the screen,
    // in the yellow quarter. That point lies in the corner, outside the round shape, and still has
    // colour: the image is square, and the rounding comes from the layer's corner radius.
    EXPECT_EQ(circles[0]->image()->colorAt({ 10, 10 }), plat::Color::fromRGB(1, 1, 0));
    EXPECT_EQ(circles[0]->image()->colorAt({ 125, 10 }).alpha, 0) << "right of the screen";
    // (10, 45) is (260, 10) on the screen and so green. The two clear points below are at (260,
    // -25), above the top, and at (340, 10), past the right edge.
    EXPECT_EQ(circles[1]->image()->colorAt({ 10, 45 }), plat::Color::fromRGB(0, 1, 0));
    EXPECT_EQ(circles[1]->image()->colorAt({ 10, 10 }).alpha, 0) << "above the screen";
    EXPECT_EQ(circles[1]->image()->colorAt({ 90, 45 }).alpha, 0) << "right of the screen";
    for (const auto& circle : circles) {
        EXPECT_EQ(circle->layer()->borderWidth(), 2);
        EXPECT_EQ(circle->layer()->borderColor(), NBColor::appTintColor());
        EXPECT_EQ(circle->layer()->cornerRadius(), 135.0 / 2);
    }

    // The circles spring in from twice their size.
    overlay->viewWillAppear(false);
    EXPECT_EQ(circles[0]->layer()->presentationLayer()->transform(), plat::AffineTransform::makeScale(2, 2));
    advance(NBInlineTutorialViewController::CircleSpringDuration / 2);
    // Only a change from 2 is asked for, since a spring can swing past its end and its exact value
    // halfway is not fixed here.
    EXPECT_LT(circles[0]->layer()->presentationLayer()->transform().a, 2);
    advance(NBInlineTutorialViewController::CircleSpringDuration / 2);
    EXPECT_FALSE(circles[0]->layer()->hasAnimations());
    EXPECT_EQ(circles[0]->layer()->presentationLayer()->transform(), plat::AffineTransform::identity());

    // Texts, number and the hint that has nowhere to point.
    ASSERT_TRUE(overlay->tipTextView());
    EXPECT_EQ(overlay->tipTextView()->tipNumber()->text(), "Tip 1");
    // Two line breaks follow the tip's text, even when it is the last one.
    EXPECT_EQ(overlay->tipTextView()->tipsLabel()->text(), "Skip All Tutorials\n\n");
    EXPECT_TRUE(overlay->skipHintLabel()->isHidden());
    EXPECT_EQ(overlay->skipButton()->titleForState(plat::ControlStateNormal), "Skip All Tutorials");

    // Close dismisses; skip marks every tip seen, then dismisses.
    overlay->closeButton()->sendActionsForControlEvents(plat::ControlEventTouchUpInside);
    EXPECT_EQ(presenter->dismissals, 1);
    // Closing leaves the other tips open to show later; the daily one is still unseen.
    EXPECT_FALSE(preferences()->hasViewedDailyForecastTip());
    overlay->skipButton()->sendActionsForControlEvents(plat::ControlEventTouchUpInside);
    EXPECT_EQ(presenter->dismissals, 2);
    EXPECT_TRUE(preferences()->hasViewedDailyForecastTip() && preferences()->hasViewedHourlyDetailsTip());
    // The location bar tip was counted before, so skipping fills the count up to the total of 3
    // and does not add to it beyond that.
    EXPECT_EQ(preferences()->numberOfCompletedTips(), 3);
}

#ifdef VELDRIN_WEATHER_SERVICE_EXE

// Real cards filled by the weather-service stand-in, under the location bar, with each tip's
// overlay over them: pictures for a person to look at.
TEST_F(NBInlineTutorialViewControllerTest, TheTipsOverTheLandingAndHourlyCardsLeavePicturesToLookAt)
{
    // Done before the cards are made, so that what they ask for goes to the service started for
    // the test.
    connectToWeatherService(clock);
    window = plat::Window::create({ 0, 0, 320, 568 });
    window->setTintColor(NBColor::appTintColor());
    window->setBackgroundColor(NBColor::daySkyColor());
    window->makeKeyAndVisible();
    auto location = std::make_shared<NBUserLocation>();
    location->setLocation(makeLocation(MumbaiKey, 19.07, 72.88, "IN", std::nullopt, "Mumbai"));
    auto answers = std::make_shared<NBRefreshRecordingDelegate>();
    auto landing = NBStripViewCellViewController::create<NBLandingScreenViewController>(nullptr, nullptr, answers, location);
    auto hourly = NBStripViewCellViewController::create<NBHourlyForecastViewController>(nullptr, nullptr, answers, location);
    auto strip = NBStripViewController::create();
    auto page = std::make_shared<inline_tips_test::PageSource>(std::vector<std::shared_ptr<plat::ViewController>> { landing, hourly });
    strip->setDataSource(page);
    window->setRootViewController(strip);
    plat::Window::layoutVisibleWindows();
    strip->reloadData();
    auto bar = NBLocationBarViewController::create();
    bar->view()->setFrame({ 0, 0, 320, NBLocationBarViewController::BarHeight });
    bar->setUserLocation(location);
    // Added after the strip has become the root, so the bar lies on top of the cards.
    window->addSubview(bar->view());
    landing->stripViewCellWillBePlacedInStrip();
    hourly->stripViewCellWillBePlacedInStrip();
    // Both conditions are needed: two answers alone do not show that the hourly card has hours to
    // draw. The wait gives up after 30 seconds and the test stops there, since pictures of empty
    // cards would be of no use.
    ASSERT_TRUE(runUntil([&] { return answers->answers.size() >= 2 && !hourly->hours().conditions().empty(); }, 30.0));
    advance(1);

    // Lays one tip over the present screen, checks its first circle and writes a picture. An
    // ASSERT in here leaves only this lambda, so the test still goes on to the next tip.
    auto show = [&](NBInlineTutorial tip, const char* file) {
        // Raises the count before the overlay is made, as a tip shown by the listener is counted:
        // 1 for the first picture, 2 for the second.
        preferences()->completedTip();
        auto screenshot = nb_screenshot();
        ASSERT_TRUE(screenshot);
        // What the presenter lays under a tip: the screen blurred and darkened.
        plat::BlurOptions blur;
        blur.radius = 10;
        blur.tintColor = plat::Color::fromWhite(0, 0.55);
        auto backdrop = plat::ImageView::create(plat::blurredImage(*screenshot, blur));
        backdrop->setFrame({ 0, 0, 320, 568 });
        auto overlay = NBInlineTutorialViewController::create(std::move(tip));
        overlay->setScreenshot(screenshot);
        // The order matters: the blurred screen goes below and the overlay with its sharp circles
        // above it.
        window->addSubview(backdrop);
        window->addSubview(overlay->view());
        overlay->viewWillAppear(false);
        // Lets the spring finish, so the picture shows the circles at their final size.
        advance(NBInlineTutorialViewController::CircleSpringDuration);
        ASSERT_FALSE(overlay->tipCircleImageViews().empty());
        // A circle shows the screen as it was where it lies, not the veil.
        const auto& circle = overlay->tipCircleImageViews().front();
        plat::Point inside { circle->frame().midX(), circle->frame().midY() };
        // The centre is taken to the image by subtracting the frame's origin: for a frame at (200,
        // 300) and 135 wide, (267.5, 367.5) on the screen is (67.5, 67.5) in the image.
        EXPECT_EQ(circle->image()->colorAt({ inside.x - circle->frame().minX(), inside.y - circle->frame().minY() }),
            screenshot->colorAt(inside));
        EXPECT_TRUE(plat::ScreenRenderer().writePNG(testOutputFolder("NBInlineTutorialViewControllerTest") / file));
        // Both views go, so that the next screenshot shows the bare cards and not the tip before
        // it.
        overlay->view()->removeFromSuperview();
        backdrop->removeFromSuperview();
    };
    show(*preferences()->locationBarTip(), "tip-location-bar.png");
    // The hourly tip scrolls its card to 78 points from the top first.
    auto listener = NBInlineTutorialsScrollListenerDelegate::create();
    double dy = listener->amountToMoveScrollViewBasedOnViewControllerPosition(*hourly);
    // The amount is how far the card has to move down the screen, so it is negative for a card
    // below its line. A card at 540 bound for 78 gives -462, and taking that from an offset of 0
    // scrolls the strip to 462.
    strip->scrollView()->setContentOffset({ 0, strip->scrollView()->contentOffset().y - dy });
    advance(1);
    show(*preferences()->hourlyDetailsTip(), "tip-hourly.png");
}

#endif
