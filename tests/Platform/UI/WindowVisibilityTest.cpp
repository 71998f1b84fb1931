#include "Platform/UI/WindowVisibility.h"

#include "Platform/UI/Application.h"
#include "Platform/UI/DisplayLink.h"
#include "tests/Support/ManualClockTest.h"

#include <SDL_video.h>

#include <gtest/gtest.h>

using namespace plat;

namespace {

struct LifeCycleRecorder : ApplicationDelegate {
    std::vector<std::string> events;
    void didEnterBackground(Application&) override { events.push_back("background"); }
    void willEnterForeground(Application&) override { events.push_back("foreground"); }
};

// What the platform receives from the window system: an SDL window event, or an X visibility
// report handed over by SDL.
struct Received {
    enum class Kind { SDLWindowEvent, XVisibility, Key } kind;
    int value;
};
// The states of an X visibility report (Xlib's VisibilityUnobscured ..., whose header's macros
// would reach the test files batched with this one).
constexpr int VisibilityPartiallyObscured = 1;
constexpr int VisibilityFullyObscured = 2;

Received sdlEvent(SDL_WindowEventID id) { return { Received::Kind::SDLWindowEvent, id }; }
Received xVisibility(int state) { return { Received::Kind::XVisibility, state }; }
// The user's own `b` key (the app sent to the background with its window on screen).
Received backgroundKey() { return { Received::Kind::Key, 0 }; }

class WindowVisibilityTest : public veldrin::test::ManualClockTest {
protected:
    void SetUp() override
    {
        ManualClockTest::SetUp();
        startAfresh();
    }
    void TearDown() override
    {
        link->invalidate();
        visibility.reset();
        app.resetForTesting();
        ManualClockTest::TearDown();
    }

    // A launched app with its window on screen, and an animation running.
    void startAfresh()
    {
        visibility = std::make_unique<WindowVisibility>();
        app.resetForTesting();
        recorder = std::make_shared<LifeCycleRecorder>();
        app.setDelegate(recorder);
        app.launch();
        if (link)
            link->invalidate();
        ticks = 0;
        link = DisplayLink::create([this](DisplayLink&) { ++ticks; });
    }

    // Feeds one report as the presenter does; answers whether the window must be drawn anew.
    bool feed(const Received& received)
    {
        std::optional<WindowVisibility::Change> change;
        switch (received.kind) {
        case Received::Kind::SDLWindowEvent: change = WindowVisibility::fromSDLWindowEvent(std::uint8_t(received.value)); break;
        case Received::Kind::XVisibility: change = WindowVisibility::fromXVisibility(received.value); break;
        case Received::Kind::Key: app.enterBackground(); return false;
        }
        return change && visibility->apply(*change);
    }

    // The frames an animation driven by a display link (a scene, a tween) runs in half a second.
    int framesInHalfASecond()
    {
        int before = ticks;
        advance(0.5 + 1e-9);
        return ticks - before;
    }

    Application& app = Application::shared();
    std::shared_ptr<LifeCycleRecorder> recorder;
    std::unique_ptr<WindowVisibility> visibility;
    int ticks = 0;
    std::shared_ptr<DisplayLink> link;
};

}

// Iconified or unmapped, the window sends the app to the background and nothing animates; covered
// all over, the app stays active but draws nothing. Each case ends with the window away or unseen,
// then the last steps bring it back.
TEST_F(WindowVisibilityTest, TheWindowsStatesDriveTheLifeCycleAndTheFrames)
{
    struct Case {
        const char* name;
        std::vector<Received> away;
        Application::State stateAway;
        std::vector<Received> back;
        std::vector<std::string> lifeCycle;
    };
    const Case cases[] = {
        // A window manager iconifies a window by unmapping it and marking it hidden.
        { "iconified", { sdlEvent(SDL_WINDOWEVENT_HIDDEN), sdlEvent(SDL_WINDOWEVENT_MINIMIZED) }, Application::State::Background,
            { sdlEvent(SDL_WINDOWEVENT_SHOWN), sdlEvent(SDL_WINDOWEVENT_RESTORED), sdlEvent(SDL_WINDOWEVENT_EXPOSED) },
            { "background", "foreground" } },
        // Taken off the screen: unmapped, as a window manager does with another workspace's windows.
        { "unmapped", { sdlEvent(SDL_WINDOWEVENT_HIDDEN) }, Application::State::Background,
            { sdlEvent(SDL_WINDOWEVENT_SHOWN), sdlEvent(SDL_WINDOWEVENT_EXPOSED) }, { "background", "foreground" } },
        { "covered all over", { xVisibility(VisibilityFullyObscured) }, Application::State::Active, { xVisibility(VisibilityPartiallyObscured) },
            {} },
        // An exposed window shows, whether or not the server said it was uncovered first.
        { "covered, then exposed", { xVisibility(VisibilityFullyObscured) }, Application::State::Active,
            { sdlEvent(SDL_WINDOWEVENT_EXPOSED) }, {} },
        // Sent to the background by the user before it was iconified: it stays there.
        { "iconified in the background", { backgroundKey(), sdlEvent(SDL_WINDOWEVENT_HIDDEN), sdlEvent(SDL_WINDOWEVENT_MINIMIZED) },
            Application::State::Background, { sdlEvent(SDL_WINDOWEVENT_SHOWN), sdlEvent(SDL_WINDOWEVENT_RESTORED) }, { "background" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startAfresh();
        ASSERT_EQ(framesInHalfASecond(), 30);
        for (auto& received : c.away)
            EXPECT_FALSE(feed(received));
        EXPECT_FALSE(visibility->showsFrames());
        EXPECT_EQ(app.state(), c.stateAway);
        EXPECT_EQ(framesInHalfASecond(), 0);
        bool redraw = false;
        for (auto& received : c.back)
            redraw = feed(received) || redraw;
        EXPECT_TRUE(redraw) << "a window that shows again is drawn anew";
        EXPECT_TRUE(visibility->showsFrames());
        EXPECT_EQ(framesInHalfASecond(), 30);
        EXPECT_EQ(recorder->events, c.lifeCycle);
        EXPECT_EQ(app.state(), c.lifeCycle.size() == 1 ? Application::State::Background : Application::State::Active);
    }
}

// A window both iconified and unmapped is back only when it is neither; moves, focus and the
// pointer say nothing of it. A link resumed while nothing shows waits for the window too.
TEST_F(WindowVisibilityTest, TheWindowIsBackOnlyWhenNothingKeepsItAway)
{
    feed(sdlEvent(SDL_WINDOWEVENT_HIDDEN));
    feed(sdlEvent(SDL_WINDOWEVENT_MINIMIZED));
    for (auto id : { SDL_WINDOWEVENT_MOVED, SDL_WINDOWEVENT_FOCUS_GAINED, SDL_WINDOWEVENT_ENTER, SDL_WINDOWEVENT_SIZE_CHANGED })
        EXPECT_FALSE(WindowVisibility::fromSDLWindowEvent(id));
    EXPECT_FALSE(feed(sdlEvent(SDL_WINDOWEVENT_SHOWN)));
    EXPECT_EQ(app.state(), Application::State::Background);
    link->setPaused(true);
    link->setPaused(false);
    EXPECT_EQ(framesInHalfASecond(), 0);
    EXPECT_TRUE(feed(sdlEvent(SDL_WINDOWEVENT_RESTORED)));
    EXPECT_EQ(app.state(), Application::State::Active);
    EXPECT_EQ(framesInHalfASecond(), 30);

    // Gone, the tracker lets the links fire again.
    feed(xVisibility(VisibilityFullyObscured));
    EXPECT_TRUE(DisplayLink::isDisplaySuspended());
    visibility.reset();
    EXPECT_FALSE(DisplayLink::isDisplaySuspended());
    EXPECT_EQ(framesInHalfASecond(), 30);
}
