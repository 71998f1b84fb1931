/*
 * Parses small text scripts with ScriptRunner and plays them against the shared Application,
 * checking error messages, the app's state and what real controls, recognizers and scroll views
 * report. The parse tests look only at the returned script or at the Error. The play tests build a
 * window, call launch, start the script with a callback that sets a flag, and then move the manual
 * clock by hand with advance. Script time is therefore virtual, and the expected moments follow
 * from the durations in the script. The application is shared by all tests here, so the fixture
 * resets it after each one.
 */
#include "Platform/UI/ScriptRunner.h"

#include "Platform/Foundation/Log.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/Control.h"
#include "Platform/UI/LongPressGestureRecognizer.h"
#include "Platform/UI/PanGestureRecognizer.h"
#include "Platform/UI/ScrollView.h"
#include "Platform/UI/TextField.h"
#include "Platform/UI/Window.h"
#include "tests/Support/ManualClockTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <mutex>
#include <string_view>

using namespace plat;

namespace {

class ScriptRunnerTest : public veldrin::test::ManualClockTest {
protected:
    // Application::shared() outlives a test, so a delegate or state set by one would otherwise
    // meet the next. The reset comes first, while the base fixture's own set-up is still in place.
    void TearDown() override
    {
        Application::shared().resetForTesting();
        ManualClockTest::TearDown();
    }
};

// A failed parse yields nothing that tests true and fills the Error with a message that starts
// with the 1-based number of the offending line.
TEST_F(ScriptRunnerTest, RejectsBadLinesWithTheirNumber)
{
    struct Case {
        const char* script;
        const char* message;
    };
    for (auto [script, message] : { Case { "wait 1\nfly 2 3", "line 2: unknown command \"fly\"" },
             Case { "tap 10", "line 1: tap needs 2 numbers" }, Case { "tap 10 ten", "line 1: \"ten\" is not a number" },
             Case { "screenshot", "line 1: screenshot needs an argument" }, Case { "background now", "line 1: unexpected \"now\" after background" },
             Case { "wait -1", "line 1: a negative time" }, Case { "wait 1\nwait 1e308", "line 2: a time longer than 3600 seconds" },
             Case { "drag 1 2 3 4 3601", "line 1: a time longer than 3600 seconds" },
             Case { "longpress 1 2 1e9", "line 1: a time longer than 3600 seconds" } }) {
        SCOPED_TRACE(script);
        Error error;
        EXPECT_FALSE(ScriptRunner::parse(script, &error));
        EXPECT_EQ(error.localizedDescription(), message);
    }
    // Comments and blank lines give no command but still count as lines: the comment is 1, the
    // blank 2, wait 3, open-url 4 and push 5. The indent before wait and the carriage return after
    // the URL are dropped, while the spaces inside the push payload stay, so it remains one
    // argument.
    auto ok = ScriptRunner::parse("# a comment\n\n  wait 0.5\nopen-url NimbrixApp://precipio\r\npush {\"aps\": {\"alert\": \"Storm\"}}\n");
    ASSERT_TRUE(ok);
    ASSERT_EQ(ok->commands().size(), 3u);
    EXPECT_EQ(ok->commands()[1].arguments, std::vector<std::string> { "NimbrixApp://precipio" });
    EXPECT_EQ(ok->commands()[2].arguments, std::vector<std::string> { "{\"aps\": {\"alert\": \"Storm\"}}" });
    EXPECT_EQ(ok->commands()[2].line, 5);
}

// The app's own commands are checked by the app when the script is read, so a line it could not
// play fails the script before the run; text quoted from a bad line shows its control characters
// escaped rather than raw.
TEST_F(ScriptRunnerTest, TheAppsChecksAndEscapedQuotesRefuseBadLinesBeforeThePlay)
{
    // Keyed by command name. A check returns the reason for refusing a line, to which the parser
    // adds the "line N: " prefix, or nullopt to accept it. The location check reads only the first
    // number: 1000 is beyond 90 and is refused, 59.9 passes.
    const std::map<std::string, ScriptRunner::Check> checks {
        { "location", [](const ScriptRunner::Command& c) -> std::optional<std::string> {
             if (std::fabs(std::stod(c.arguments.at(0))) > 90)
                 return "off the globe";
             return std::nullopt;
         } },
        { "push", [](const ScriptRunner::Command& c) -> std::optional<std::string> {
             if (c.arguments.at(0).back() != '}')
                 return "not an object";
             return std::nullopt;
         } },
    };
    // The script is a string_view because one case holds a NUL byte, where a plain C string would
    // end. Its length of 16 is 7 for "wait 1\n", 3 for "ta" and the NUL, and 6 for "p 1 2\n".
    struct Case {
        std::string_view script;
        const char* message;
    };
    // The doubled backslashes in the messages stand for visible text: byte 0x1b must come out as
    // the four characters \x1b. A quote mark inside quoted text is escaped as well, so the end of
    // the quotation stays unambiguous.
    const Case cases[] = {
        { "wait 1\nlocation 1000 1000\n", "line 2: off the globe" },
        { "push {\"aps\": {}}\npush {garbage\n", "line 2: not an object" },
        { std::string_view("wait 1\nta\0p 1 2\n", 16), "line 2: unknown command \"ta\\x00p\"" },
        { "tap 1 \x1b[2J\n", "line 1: \"\\x1b[2J\" is not a number" },
        { "background \"now\"\x07\n", "line 1: unexpected \"\\\"now\\\"\\x07\" after background" },
    };
    for (const auto& c : cases) {
        // The message labels the case because it is printable, unlike the scripts with raw control
        // bytes.
        SCOPED_TRACE(c.message);
        Error error;
        EXPECT_FALSE(ScriptRunner::parse(c.script, &error, checks));
        EXPECT_EQ(error.localizedDescription(), c.message);
    }
    // The error pointer may be null when the caller does not want the message.
    EXPECT_TRUE(ScriptRunner::parse("location 59.9 10.7\npush {}\n", nullptr, checks));
    EXPECT_TRUE(ScriptRunner::parse("location 1000 1000\n")) << "only the app knows its commands' bounds";
}

// A URL the app does not open is said in the log, not dropped without a word.
TEST_F(ScriptRunnerTest, AURLTheAppDoesNotOpenIsAWarning)
{
    struct Delegate : ApplicationDelegate {
        bool openURL(Application&, const std::string& url, const std::string&) override { return url == "NimbrixApp://precipio"; }
    };
    Application::shared().setDelegate(std::make_shared<Delegate>());
    auto window = Window::create({ 0, 0, 320, 568 });
    window->makeKeyAndVisible();
    Application::shared().launch();
    // Guards warnings, so the listener may be called on a thread other than the test's.
    std::mutex mutex;
    std::vector<std::string> warnings;
    log::setListener([&](log::Level level, const std::string& message) {
        std::lock_guard lock(mutex);
        if (level == log::Level::Warning)
            warnings.push_back(message);
    });
    auto script = ScriptRunner::parse("open-url NimbrixApp://precipio\nopen-url NimbrixApp://elsewhere\n");
    ASSERT_TRUE(script);
    bool finished = false;
    script->start([&] { finished = true; });
    advance(0.1);
    EXPECT_TRUE(finished);
    // Called directly, without a script: the refusal shows in the result as well as in the log.
    EXPECT_FALSE(ScriptRunner::deliverIncomingURL("other:\x1b]0;title"));
    // Flushing comes before the listener is removed, so messages still under way reach it. The
    // listener refers to the locals mutex and warnings and has to be gone before they are.
    log::flush();
    log::setListener({});
    std::lock_guard lock(mutex);
    // One warning comes from the second open-url and one from the direct call; the URL the
    // delegate accepts adds none.
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_NE(warnings[0].find("open-url: the app does not open \"NimbrixApp://elsewhere\""), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[1].find("\"other:\\x1b]0;title\""), std::string::npos) << warnings[1];
}

TEST_F(ScriptRunnerTest, PlaysCommandsInTimeThroughTheRealApp)
{
    auto window = Window::create({ 0, 0, 320, 568 });
    window->makeKeyAndVisible();
    auto button = std::make_shared<Control>(Rect(0, 0, 100, 100));
    window->addSubview(button);
    std::vector<std::string> events;
    button->addTarget([&](Control&) { events.push_back("tapped"); }, ControlEventTouchUpInside);
    auto press = LongPressGestureRecognizer::create([&](GestureRecognizer& r) {
        // Only the start is recorded; the recognizer's other states would add entries and upset
        // the exact comparison at the end.
        if (r.state() == GestureRecognizer::State::Began)
            events.push_back("long press");
    });
    press->setMinimumPressDuration(0.5);
    auto pad = View::create({ 0, 200, 320, 300 });
    pad->addGestureRecognizer(press);
    window->addSubview(pad);
    Application::shared().launch();

    // No handler is set for location, and the script must still play on past it. The tap after
    // quit is there to show that quit ends the play.
    auto script = ScriptRunner::parse("tap 50 50\nwait 1\nlongpress 100 300 0.8\nbackground\npush {}\nlocation 59.9 10.7\nforeground\nquit\ntap 50 50\n");
    ASSERT_TRUE(script);
    script->setHandler("push", [&](const ScriptRunner::Command& c) { events.push_back("push " + c.arguments[0]); });
    bool finished = false;
    script->start([&] { finished = true; });
    advance(0.5);
    EXPECT_EQ(events, std::vector<std::string> { "tapped" });
    advance(1.0); // 1.6 s: the press began at 1.1 s and is not due before 1.6 s
    EXPECT_EQ(events.size(), 1u);
    advance(0.2);
    EXPECT_EQ(events.back(), "long press");
    // At 1.7 s in all the press has outlasted its 0.5 s minimum, but the 0.8 s hold is not over,
    // so background has not been played yet.
    EXPECT_EQ(Application::shared().state(), Application::State::Active);
    advance(1);
    EXPECT_TRUE(finished);
    EXPECT_TRUE(script->isFinished());
    // A single "tapped" proves that the tap behind quit was never played.
    EXPECT_EQ(events, (std::vector<std::string> { "tapped", "long press", "push {}" }));
    EXPECT_EQ(Application::shared().state(), Application::State::Active); // background, then foreground
}

// These commands need no handler from the test: the drag reaches a real pan recognizer, and the
// other two reach the application's delegate.
TEST_F(ScriptRunnerTest, PlaysDragsURLsAndMemoryWarningsItself)
{
    struct Delegate : ApplicationDelegate {
        std::vector<std::string> calls;
        bool openURL(Application&, const std::string& url, const std::string&) override
        {
            calls.push_back("open " + url);
            return true;
        }
        void didReceiveMemoryWarning(Application&) override { calls.push_back("memory warning"); }
    };
    auto delegate = std::make_shared<Delegate>();
    Application::shared().setDelegate(delegate);
    auto window = Window::create({ 0, 0, 320, 568 });
    window->makeKeyAndVisible();
    std::vector<std::string> pan;
    auto recognizer = PanGestureRecognizer::create([&](GestureRecognizer& r) {
        if (r.state() == GestureRecognizer::State::Began)
            pan.push_back("began");
        else if (r.state() == GestureRecognizer::State::Ended)
            pan.push_back("ended");
    });
    window->addGestureRecognizer(recognizer);
    Application::shared().launch();

    auto script = ScriptRunner::parse("drag 10 10 200 10 0.5\nopen-url NimbrixApp://precipio\nmemory-warning\n");
    ASSERT_TRUE(script);
    bool finished = false;
    script->start([&] { finished = true; });
    // 0.4 s is inside the 0.5 s drag: the pan has begun but not ended. The next 0.2 s pass its
    // end, and both remaining commands play within that same step.
    advance(0.4);
    EXPECT_EQ(pan, std::vector<std::string> { "began" });
    EXPECT_TRUE(delegate->calls.empty()); // the next command waits for the drag to end
    advance(0.2);
    EXPECT_EQ(pan, (std::vector<std::string> { "began", "ended" }));
    EXPECT_EQ(delegate->calls, (std::vector<std::string> { "open NimbrixApp://precipio", "memory warning" }));
    EXPECT_TRUE(finished);
}

// The tap at (100, 30) falls inside the field, which spans x 10 to 310 and y 10 to 50, and gives
// it the keyboard.
TEST_F(ScriptRunnerTest, TypesIntoTheFieldWithTheKeyboardAndPressesReturn)
{
    auto window = Window::create({ 0, 0, 320, 568 });
    window->makeKeyAndVisible();
    auto field = TextField::create({ 10, 10, 300, 40 });
    window->addSubview(field);
    std::vector<std::string> events;
    field->addTarget([&](Control&) { events.push_back("changed " + field->text()); }, ControlEventEditingChanged);
    field->addTarget([&](Control&) { events.push_back("return"); }, ControlEventEditingDidEndOnExit);
    Application::shared().launch();

    // Keys typed while no field has the keyboard fall on nothing; then the field takes it.
    auto script = ScriptRunner::parse("type lost\nreturn\ntap 100 30\ntype  Zürich, \"Old\" & #1 \nreturn\n");
    ASSERT_TRUE(script);
    // Index 3 is the second type command. Spaces around the text are trimmed, and a # that does
    // not start the line is ordinary text, not a comment.
    EXPECT_EQ(script->commands()[3].arguments, std::vector<std::string> { "Zürich, \"Old\" & #1" });
    bool finished = false;
    script->start([&] { finished = true; });
    advance(1);
    EXPECT_TRUE(finished);
    // The whole text arrives as one change, and the earlier "lost" and its return leave no event.
    EXPECT_EQ(events, (std::vector<std::string> { "changed Zürich, \"Old\" & #1", "return" }));

    Error error;
    EXPECT_FALSE(ScriptRunner::parse("return now", &error));
    EXPECT_FALSE(ScriptRunner::parse("type", &error));
    // The same Error served both parses, so this message belongs to the second one.
    EXPECT_EQ(error.localizedDescription(), "line 1: type needs an argument");
}

// The arguments are x, y and an accessibility identifier; the view's top is to end up at that y in
// the window.
TEST_F(ScriptRunnerTest, ScrollsTheViewInSightToAHeightHoweverFarItIs)
{
    auto window = Window::create({ 0, 0, 320, 568 });
    window->makeKeyAndVisible();
    // A neighbouring page beside the screen and a hidden view carry the same identifier first.
    auto beside = ScrollView::create({ 320, 0, 320, 568 });
    beside->setContentSize({ 320, 3000 });
    auto twin = View::create({ 0, 0, 320, 200 });
    twin->setAccessibilityIdentifier("Card");
    beside->addSubview(twin);
    window->addSubview(beside);
    auto page = ScrollView::create({ 0, 0, 320, 568 });
    page->setContentSize({ 320, 3000 });
    auto hidden = View::create({ 0, 0, 320, 200 });
    hidden->setAccessibilityIdentifier("Card");
    hidden->setHidden(true);
    page->addSubview(hidden);
    // The only "Card" that is neither hidden nor off the screen, though it is added last.
    auto card = View::create({ 0, 1500, 320, 200 });
    card->setAccessibilityIdentifier("Card");
    page->addSubview(card);
    window->addSubview(page);
    Application::shared().launch();

    // Far down (several drags), then past the end of the content (it stops at the end), then a
    // view nowhere: each is reported at the next command, which waits for the drags to end.
    auto script = ScriptRunner::parse("scroll-to 160 100 Card\npush 1\nscroll-to 160 -1000 Card\npush 2\n"
                                      "scroll-to 160 100 Nowhere\npush 3\n");
    ASSERT_TRUE(script);
    EXPECT_EQ(script->commands()[0].arguments, (std::vector<std::string> { "160", "100", "Card" }));
    struct Seen {
        double top;
        bool moving;
    };
    std::vector<Seen> seen;
    script->setHandler("push", [&](const ScriptRunner::Command&) {
        // Measured in window coordinates, so the value falls as the page scrolls down. Both flags
        // are needed, since a page can go on decelerating after the finger has lifted.
        seen.push_back({ card->convertPointTo({}, nullptr).y, page->isDragging() || page->isDecelerating() });
    });
    bool finished = false;
    script->start([&] { finished = true; });
    // At most 40 virtual seconds, so a script that never finishes fails the test instead of
    // hanging it.
    for (int i = 0; i < 400 && !finished; ++i)
        advance(0.1);
    ASSERT_TRUE(finished);
    ASSERT_EQ(seen.size(), 3u);
    // Needs an offset of 1500 - 100 = 1400, well within the page's largest offset.
    EXPECT_NEAR(seen[0].top, 100, 0.5);
    EXPECT_FALSE(seen[0].moving) << "held still before the lift: no flick carries it on";
    // The largest offset is 3000 - 568 = 2432, which leaves the card's top at -932; the requested
    // -1000 would need 2500.
    EXPECT_NEAR(seen[1].top, 1500 - (3000 - 568), 0.5);
    // An unknown identifier moves nothing, and the script still goes on to its next command.
    EXPECT_NEAR(seen[2].top, seen[1].top, 0.5);
    EXPECT_EQ(beside->contentOffset().y, 0);

    Error error;
    EXPECT_FALSE(ScriptRunner::parse("scroll-to 160 100", &error));
    EXPECT_EQ(error.localizedDescription(), "line 1: scroll-to needs an argument");
}

TEST_F(ScriptRunnerTest, ScrollToMovesAwayFromWhatKeepsTheTouch)
{
    auto window = Window::create({ 0, 0, 320, 568 });
    window->makeKeyAndVisible();
    auto page = ScrollView::create({ 0, 0, 320, 568 });
    page->setContentSize({ 320, 2000 });
    // Bringing the top from 800 to 100 takes an offset of 700, and the content allows 2000 - 568 =
    // 1432, so only the catcher can stand in the way.
    auto card = View::create({ 0, 800, 320, 200 });
    card->setAccessibilityIdentifier("Card");
    page->addSubview(card);
    window->addSubview(page);
    // Where a drag centred on the screen begins, a press that begins at once and keeps the touch.
    auto catcher = View::create({ 0, 400, 320, 80 });
    auto press = LongPressGestureRecognizer::create();
    // Zero duration makes the press begin on touch, and the movement allowance, far larger than
    // the screen, keeps a drag from cancelling it.
    press->setMinimumPressDuration(0);
    press->setAllowableMovement(10000);
    catcher->addGestureRecognizer(press);
    // Added to the window after the page, so it lies on top and stays put while the page scrolls.
    window->addSubview(catcher);
    Application::shared().launch();

    auto script = ScriptRunner::parse("scroll-to 160 100 Card\n");
    ASSERT_TRUE(script);
    bool finished = false;
    script->start([&] { finished = true; });
    for (int i = 0; i < 200 && !finished; ++i)
        advance(0.1);
    ASSERT_TRUE(finished);
    // The card gets here only if the page itself was dragged, so a drag must have started outside
    // the catcher's band from y 400 to 480.
    EXPECT_NEAR(card->convertPointTo({}, nullptr).y, 100, 0.5);
}

}
