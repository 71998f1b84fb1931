#pragma once

#include "Platform/UI/ScriptRunner.h"

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace plat {

/// Runs an executable's main loop and shows its screen, in one of two ways with the same code:
/// headless (frames are rendered only when a PNG is asked for: the `screenshot` script command or
/// `--screenshot`) or windowed (an SDL2 window the size of the screen; the mouse is the finger,
/// B/F send the app to the background and foreground, M posts a memory warning, Q or Escape
/// quits).
class Presenter {
public:
    struct Options {
        bool windowed { false };
        std::optional<std::filesystem::path> script;
        /// Written when the script ends (at once after launch without one); windowed: on quit.
        std::optional<std::filesystem::path> screenshot;
        std::vector<std::string> openURLs;
        /// The app's own script commands ("push", "location").
        std::map<std::string, ScriptRunner::Handler> handlers;
        /// Headless without a script: how long launch work may run before the screenshot.
        double settleSeconds { 0.5 };
    };

    /// Takes the presenter's options out of `arguments` (`--window`, `--script FILE`,
    /// `--screenshot FILE`, `--open-url URL`) and leaves the rest; none with `error` filled when an
    /// option lacks its value.
    static std::optional<Options> parseArguments(std::vector<std::string>& arguments, std::string* error = nullptr);

    /// `setup` builds the app (its delegate and key window); then the application launches, the
    /// incoming URLs are delivered, and the script plays. Answers the exit status: 0, or 1 when
    /// the script cannot be read or a screenshot cannot be written. Main thread only.
    static int run(const Options& options, const std::function<void()>& setup);

    /// The windowed loop (SDL2); answers false when no window can be opened.
    static bool runWindowed(const Options& options, bool& failed);
};

}
