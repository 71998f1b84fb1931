#pragma once

#include "Platform/Foundation/Error.h"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

/// Plays a script of user actions, one command a line, on the main run loop:
///   wait S · tap X Y · drag X1 Y1 X2 Y2 S · drag-hold X1 Y1 X2 Y2 S · lift X Y ·
///   longpress X Y S · pinch X Y SCALE S · scroll-to X Y ID · type TEXT · return ·
///   screenshot FILE · background · foreground · open-url URL · push JSON · location LAT LON ·
///   memory-warning · rotate portrait|landscape-left|landscape-right|upside-down · tilt H V · quit
/// Points are screen points, times seconds. `type` inserts the rest of the line (spaces at its
/// ends dropped) into the text field that has the keyboard in one insertion (one
/// editing-changed, as a fast typist's burst arrives); `return` presses the
/// return key there. `scroll-to` finds the view in sight whose accessibility identifier is ID
/// and drags the nearest scroll view around it that scrolls up and down, with a finger at x = X
/// held still before it lifts, until the view's top is at y = Y (within half a point); it takes
/// as long as its drags, and it reports a view it cannot find or bring there and goes on.
/// `rotate` turns the interface (`Application::rotateToInterfaceOrientation`); `tilt` sets the
/// device's viewer offset (each of H and V from -1 to 1) that motion effects follow.
/// Blank lines and lines starting with "#" are skipped.
/// Touches go to the key window through real hit testing. Commands that belong to the app
/// ("push", "location") and "screenshot" and "quit" are handed to handlers the executable sets;
/// a command without a handler is reported and skipped. The app checks the arguments of its own
/// commands when the script is read (`Check`), as the player checks its own. A URL the app does
/// not open (`open-url`) is a warning in the log. Texts quoted in messages have their control
/// characters escaped.
class ScriptRunner {
public:
    static constexpr const char* ErrorDomain = "plat.script";

    struct Command {
        std::string name;
        std::vector<std::string> arguments;
        int line { 0 };
    };
    using Handler = std::function<void(const Command&)>;
    /// What is wrong with a command's arguments; none when they can be played.
    using Check = std::function<std::optional<std::string>(const Command&)>;

    /// Checks every line first: an unknown command or a bad argument fails the whole script, with
    /// the line number in the error's message. A time (a wait, a gesture's length) is at most
    /// `ScriptFile::MaximumSeconds`. `checks` are the app's, by command name.
    static std::optional<ScriptRunner> parse(std::string_view text, Error* error = nullptr,
        const std::map<std::string, Check>& checks = {});
    /// Reads the file within `ScriptFile`'s bounds, then parses it; a folder, an unreadable file or
    /// one past the bounds fails.
    static std::optional<ScriptRunner> load(const std::filesystem::path& file, Error* error = nullptr,
        const std::map<std::string, Check>& checks = {});

    /// Hands `url` to the application as another app opening it would (`open-url`, and the
    /// presenter's `--open-url`); false, with a warning in the log, when the app does not open it.
    static bool deliverIncomingURL(const std::string& url);

    const std::vector<Command>& commands() const { return m_commands; }
    void setHandler(const std::string& name, Handler handler) { m_handlers[name] = std::move(handler); }

    /// Runs the commands in turn, each after the previous one's time is up; `finished` runs after
    /// the last (a "quit" ends the script early).
    void start(std::function<void()> finished);
    bool isFinished() const { return m_state && m_state->finished; }

private:
    struct State {
        std::vector<Command> commands;
        std::map<std::string, Handler> handlers;
        std::function<void()> onFinished;
        std::size_t next { 0 };
        bool finished { false };
    };
    static void step(const std::shared_ptr<State>& state);

    std::vector<Command> m_commands;
    std::map<std::string, Handler> m_handlers;
    std::shared_ptr<State> m_state;
};

}
