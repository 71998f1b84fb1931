#include "Platform/UI/ScriptRunner.h"

#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/ScriptFile.h"
#include "Platform/Foundation/TextUtilities.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/Device.h"
#include "Platform/UI/ScrollView.h"
#include "Platform/UI/TextField.h"
#include "Platform/UI/TouchScript.h"
#include "Platform/UI/Window.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <sstream>

namespace plat {

namespace {

std::optional<double> number(const std::string& text)
{
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

double argument(const ScriptRunner::Command& command, std::size_t index) { return *number(command.arguments.at(index)); }

Point point(const ScriptRunner::Command& command, std::size_t index) { return { argument(command, index), argument(command, index + 1) }; }

// What a script could not do: said on stderr, and the script goes on.
void reportToUser(const std::string& message) { std::fprintf(stderr, "script: %s\n", message.c_str()); }

// Every command, for the parser and the player alike.
struct CommandKind {
    const char* name;
    int numbers { 0 };               // leading numeric arguments
    bool restOfLine { false };       // one free-text argument after them
    bool lastNumberIsTime { false }; // must not be negative
    bool endsScript { false };
    // Plays the command and answers how long the script waits before the next one; null for the
    // commands only a handler plays.
    TimeInterval (*play)(const ScriptRunner::Command&) { nullptr };
    // For a command whose length only shows while it plays: it calls `next` once, when it is done.
    void (*playThen)(const ScriptRunner::Command&, std::function<void()> next) { nullptr };
    // Checks the arguments beyond their count and form: the problem, or none.
    std::optional<std::string> (*check)(const ScriptRunner::Command&) { nullptr };
};

// The interface orientations a `rotate` names, as the application counts them.
std::optional<int> orientationNamed(const std::string& name)
{
    if (name == "portrait")
        return 1;
    if (name == "upside-down")
        return 2;
    if (name == "landscape-right")
        return 3;
    if (name == "landscape-left")
        return 4;
    return std::nullopt;
}

// scroll-to: the drags that bring a view to a given height on the screen.
namespace scrollTo {

// A finger's pace, the stillness before it lifts (so the scroll view sees no flick and stops
// where the finger left it), and the pause before the result is measured.
constexpr double Speed = 300;
constexpr TimeInterval HoldStill = 0.15;
constexpr TimeInterval Settle = 0.25;
// Content that moved the finger's distance lands within a point; the rest is the scroll view's own
// (rubber band, an inset that changed). The finger keeps a tenth of the scroll view's visible
// height away from its edges, clear of the bars that sit over them, and moves at most 0.6 of it.
constexpr double Tolerance = 0.5;
constexpr double Margin = 0.1;
constexpr double Reach = 0.6;
constexpr int MostDrags = 12;
constexpr int MostWaits = 40;
// Where the drags are centred, as fractions of the visible height: a drag that began on something
// that keeps the touch (a control, a horizontal strip) is tried again lower, then higher.
constexpr double Centres[] = { 0.5, 0.75, 0.25 };

// The first view in sight with the identifier, depth first: not hidden, not transparent, and its
// middle inside the screen's width (neighbouring pages keep their views beside the screen).
std::shared_ptr<View> viewInSight(const std::shared_ptr<View>& view, const std::string& id, const Rect& screen)
{
    if (view->isHidden() || view->alpha() < 0.01)
        return nullptr;
    if (view->accessibilityIdentifier() == id) {
        Rect frame = view->convertRectTo(view->bounds(), nullptr);
        double middle = frame.origin.x + frame.size.width / 2;
        if (middle >= screen.origin.x && middle < screen.origin.x + screen.size.width)
            return view;
    }
    for (auto& subview : view->subviews()) {
        if (auto found = viewInSight(subview, id, screen))
            return found;
    }
    return nullptr;
}

std::shared_ptr<ScrollView> verticalScrollViewAround(const View& view)
{
    for (auto above = view.superview(); above; above = above->superview()) {
        if (auto scrollView = std::dynamic_pointer_cast<ScrollView>(above); scrollView && scrollView->scrollsVertically())
            return scrollView;
    }
    return nullptr;
}

struct Progress {
    ScriptRunner::Command command;
    std::function<void()> next;
    std::optional<double> lastTop;
    int drags { 0 };
    int waits { 0 };
    std::size_t centre { 0 };
};

void pass(const std::shared_ptr<Progress>& progress)
{
    const ScriptRunner::Command& c = progress->command;
    const std::string& id = c.arguments.at(2);
    auto where = [&] { return "line " + std::to_string(c.line) + ": " + quotedForMessage(id); };
    auto window = Window::keyWindow();
    auto view = window ? viewInSight(window, id, window->bounds()) : nullptr;
    auto scrollView = view ? verticalScrollViewAround(*view) : nullptr;
    if (!scrollView) {
        reportToUser(where() + (view ? " is in no scroll view that scrolls up and down" : " is not in sight"));
        return progress->next();
    }
    // A bounce back from past the end is measured once it is over.
    if ((scrollView->isDragging() || scrollView->isDecelerating()) && progress->waits < MostWaits) {
        ++progress->waits;
        RunLoop::main().scheduleAfter(Settle, [progress] { pass(progress); });
        return;
    }
    double top = view->convertPointTo(view->bounds().origin, nullptr).y;
    double distance = top - argument(c, 1);
    if (std::fabs(distance) <= Tolerance)
        return progress->next();
    if (progress->lastTop && std::fabs(*progress->lastTop - top) <= Tolerance)
        ++progress->centre;
    if (progress->centre == std::size(Centres) || progress->drags == MostDrags) {
        char stop[32];
        std::snprintf(stop, sizeof stop, "%.1f", top);
        reportToUser(where() + " stops at y " + stop + ", not " + c.arguments.at(1));
        return progress->next();
    }
    progress->lastTop = top;
    ++progress->drags;

    Rect lane = scrollView->convertRectTo(scrollView->bounds(), nullptr);
    double laneTop = std::max(lane.origin.y, 0.0);
    double laneBottom = std::min(lane.origin.y + lane.size.height, window->bounds().size.height);
    double height = std::max(0.0, laneBottom - laneTop);
    double centre = laneTop + height * Centres[progress->centre];
    double room = 2 * std::min(centre - (laneTop + height * Margin), laneBottom - height * Margin - centre);
    double reach = std::clamp(room, 0.0, height * Reach);
    double step = std::clamp(distance, -reach, reach);
    Point from { argument(c, 0), centre + step / 2 };
    Point to { from.x, centre - step / 2 };
    TimeInterval duration = std::fabs(step) / Speed;
    TouchScript::drag(window, from, to, duration, 0, false);
    RunLoop::main().scheduleAfter(duration + HoldStill, [progress, to] {
        TouchScript::lift(Window::keyWindow(), to);
        RunLoop::main().scheduleAfter(Settle, [progress] { pass(progress); });
    });
}

}

constexpr CommandKind commandKinds[] = {
    { .name = "wait", .numbers = 1, .lastNumberIsTime = true, .play = [](const ScriptRunner::Command& c) { return argument(c, 0); } },
    { .name = "tap", .numbers = 2,
        .play = [](const ScriptRunner::Command& c) {
            TouchScript::tap(Window::keyWindow(), point(c, 0));
            return 0.1;
        } },
    { .name = "drag", .numbers = 5, .lastNumberIsTime = true,
        .play = [](const ScriptRunner::Command& c) {
            TouchScript::drag(Window::keyWindow(), point(c, 0), point(c, 2), argument(c, 4));
            return argument(c, 4) + 0.01;
        } },
    // A drag whose finger stays down, so a screenshot can show what a held control shows; `lift`
    // ends it.
    { .name = "drag-hold", .numbers = 5, .lastNumberIsTime = true,
        .play = [](const ScriptRunner::Command& c) {
            TouchScript::drag(Window::keyWindow(), point(c, 0), point(c, 2), argument(c, 4), 0, false);
            return argument(c, 4) + 0.01;
        } },
    { .name = "lift", .numbers = 2,
        .play = [](const ScriptRunner::Command& c) {
            TouchScript::lift(Window::keyWindow(), point(c, 0));
            return 0.1;
        } },
    // Two fingers about X Y spread to SCALE times their distance (below 1: together) in SECONDS.
    { .name = "pinch", .numbers = 4, .lastNumberIsTime = true,
        .play = [](const ScriptRunner::Command& c) {
            TouchScript::pinch(Window::keyWindow(), point(c, 0), argument(c, 2), argument(c, 3));
            return argument(c, 3) + 0.01;
        } },
    { .name = "longpress", .numbers = 3, .lastNumberIsTime = true,
        .play = [](const ScriptRunner::Command& c) {
            TouchScript::longPress(Window::keyWindow(), point(c, 0), argument(c, 2));
            return argument(c, 2) + 0.01;
        } },
    // The keyboard stand-in: typed text goes to the text field that has the keyboard, as the
    // keyboard's keys would send it; with no such field the keys fall on nothing.
    { .name = "type", .restOfLine = true,
        .play = [](const ScriptRunner::Command& c) {
            if (auto field = TextField::currentFirstResponder())
                field->insertText(c.arguments.at(0));
            else
                reportToUser("line " + std::to_string(c.line) + ": no text field has the keyboard");
            return 0.1;
        } },
    { .name = "return",
        .play = [](const ScriptRunner::Command& c) {
            if (auto field = TextField::currentFirstResponder())
                field->pressReturn();
            else
                reportToUser("line " + std::to_string(c.line) + ": no text field has the keyboard");
            return 0.1;
        } },
    // Drags the vertical scroll view around the view with the identifier, along x = X, until the
    // view's top is at y = Y on the screen: however far the content above it has pushed it.
    { .name = "scroll-to", .numbers = 2, .restOfLine = true,
        .playThen = [](const ScriptRunner::Command& c, std::function<void()> next) {
            scrollTo::pass(std::make_shared<scrollTo::Progress>(scrollTo::Progress { .command = c, .next = std::move(next) }));
        } },
    { .name = "screenshot", .restOfLine = true },
    { .name = "background",
        .play = [](const ScriptRunner::Command&) {
            Application::shared().enterBackground();
            return 0.0;
        } },
    { .name = "foreground",
        .play = [](const ScriptRunner::Command&) {
            Application::shared().enterForeground();
            return 0.0;
        } },
    { .name = "open-url", .restOfLine = true,
        .play = [](const ScriptRunner::Command& c) {
            ScriptRunner::deliverIncomingURL(c.arguments.at(0));
            return 0.0;
        } },
    { .name = "push", .restOfLine = true },
    { .name = "location", .numbers = 2 },
    { .name = "memory-warning",
        .play = [](const ScriptRunner::Command&) {
            Application::shared().simulateMemoryWarning();
            return 0.0;
        } },
    { .name = "rotate", .restOfLine = true,
        .play = [](const ScriptRunner::Command& c) {
            Application::shared().rotateToInterfaceOrientation(*orientationNamed(c.arguments.at(0)));
            return 0.0;
        },
        .check = [](const ScriptRunner::Command& c) -> std::optional<std::string> {
            if (orientationNamed(c.arguments.at(0)))
                return std::nullopt;
            return "rotate is portrait, landscape-left, landscape-right or upside-down, not " + quotedForMessage(c.arguments.at(0));
        } },
    // The device's tilt as its motion sensors would report it; views with motion effects follow.
    { .name = "tilt", .numbers = 2,
        .play = [](const ScriptRunner::Command& c) {
            Device::setViewerOffset(point(c, 0));
            for (auto& window : Window::windows())
                View::applyMotionEffectsInTree(*window);
            return 0.0;
        },
        .check = [](const ScriptRunner::Command& c) -> std::optional<std::string> {
            if (std::fabs(argument(c, 0)) <= 1 && std::fabs(argument(c, 1)) <= 1)
                return std::nullopt;
            return "a tilt is two numbers from -1 to 1";
        } },
    { .name = "quit", .endsScript = true },
};

const CommandKind* commandKind(const std::string& name)
{
    for (auto& kind : commandKinds) {
        if (name == kind.name)
            return &kind;
    }
    return nullptr;
}

}

std::optional<ScriptRunner> ScriptRunner::parse(std::string_view text, Error* error, const std::map<std::string, Check>& checks)
{
    ScriptRunner runner;
    std::istringstream lines { std::string(text) };
    std::string line;
    int lineNumber = 0;
    auto fail = [&](const std::string& message) {
        if (error)
            *error = Error::make(ErrorDomain, 1, "line " + std::to_string(lineNumber) + ": " + message);
        return std::nullopt;
    };
    while (std::getline(lines, line)) {
        ++lineNumber;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#')
            continue;
        std::istringstream words(line.substr(start));
        Command command;
        command.line = lineNumber;
        words >> command.name;
        const CommandKind* kind = commandKind(command.name);
        if (!kind)
            return fail("unknown command " + quotedForMessage(command.name));
        for (int i = 0; i < kind->numbers; ++i) {
            std::string word;
            if (!(words >> word))
                return fail(command.name + " needs " + std::to_string(kind->numbers) + " numbers");
            if (!number(word))
                return fail(quotedForMessage(word) + " is not a number");
            command.arguments.push_back(word);
        }
        std::string rest;
        std::getline(words, rest);
        std::size_t first = rest.find_first_not_of(" \t");
        rest = first == std::string::npos ? std::string() : rest.substr(first);
        while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t'))
            rest.pop_back();
        if (kind->restOfLine) {
            if (rest.empty())
                return fail(command.name + " needs an argument");
            command.arguments.push_back(rest);
        } else if (!rest.empty()) {
            return fail("unexpected " + quotedForMessage(rest) + " after " + command.name);
        }
        if (kind->check) {
            if (auto problem = kind->check(command))
                return fail(*problem);
        }
        // The app's own commands are checked by the app, so a line it could not play ends the
        // script here rather than being skipped with a message while the run goes on.
        if (auto check = checks.find(command.name); check != checks.end() && check->second) {
            if (auto problem = check->second(command))
                return fail(*problem);
        }
        if (kind->lastNumberIsTime && argument(command, command.arguments.size() - 1) < 0)
            return fail("a negative time");
        // A script ends: a wait past the bound would hold the app for ever.
        if (kind->lastNumberIsTime && !ScriptFile::isAllowedTime(argument(command, command.arguments.size() - 1)))
            return fail("a time longer than " + std::to_string(static_cast<int>(ScriptFile::MaximumSeconds)) + " seconds");
        runner.m_commands.push_back(std::move(command));
    }
    return runner;
}

std::optional<ScriptRunner> ScriptRunner::load(const std::filesystem::path& file, Error* error, const std::map<std::string, Check>& checks)
{
    std::string problem;
    auto text = ScriptFile::read(file, &problem);
    if (!text) {
        if (error)
            *error = Error::make(ErrorDomain, 2, problem);
        return std::nullopt;
    }
    auto runner = parse(*text, error, checks);
    if (!runner && error)
        *error = Error::make(ErrorDomain, error->code, file.string() + ": " + error->localizedDescription());
    return runner;
}

bool ScriptRunner::deliverIncomingURL(const std::string& url)
{
    if (Application::shared().handleIncomingURL(url))
        return true;
    log::warning("open-url: the app does not open " + quotedForMessage(url));
    return false;
}

void ScriptRunner::start(std::function<void()> finished)
{
    m_state = std::make_shared<State>();
    m_state->commands = m_commands;
    m_state->handlers = m_handlers;
    m_state->onFinished = std::move(finished);
    auto state = m_state;
    RunLoop::main().post([state] { step(state); });
}

void ScriptRunner::step(const std::shared_ptr<State>& state)
{
    auto finish = [&] {
        if (state->finished)
            return;
        state->finished = true;
        if (auto done = std::move(state->onFinished))
            done();
    };
    if (state->next >= state->commands.size())
        return finish();
    const Command command = state->commands[state->next++];
    const CommandKind& kind = *commandKind(command.name); // the parser let only known ones in
    TimeInterval duration = 0;
    auto handler = state->handlers.find(command.name);
    if (handler != state->handlers.end() && handler->second) {
        handler->second(command);
    } else if (kind.playThen) {
        return kind.playThen(command, [state] { RunLoop::main().post([state] { step(state); }); });
    } else if (kind.play) {
        duration = kind.play(command);
    } else if (!kind.endsScript) {
        reportToUser("line " + std::to_string(command.line) + ": nothing handles \"" + command.name + "\"; skipped");
    }
    if (kind.endsScript)
        return finish();
    RunLoop::main().scheduleAfter(duration, [state] { step(state); });
}

}
