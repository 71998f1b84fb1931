#pragma once

#include "Platform/Foundation/Date.h"
#include "Platform/UI/Device.h"
#include "Platform/UI/ScriptRunner.h"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace plat {

class Image;
class ManualClock;

/// Runs an executable's main loop and shows its screen, in one of two ways with the same code:
/// headless (frames are rendered only when a PNG is asked for: the `screenshot` script command or
/// `--screenshot`) or windowed (an SDL2 window the size of the screen; the mouse is the finger,
/// the keyboard types into the text field that edits, and while none does B/F send the app to the
/// background and foreground, M posts a memory warning, Escape closes what is open on top, and Q,
/// or Escape with nothing open, quits: `WindowInput`; the window iconified or unmapped is the
/// background too, and covered all over it draws nothing: `WindowVisibility`).
///
/// Headless with a clock (`--clock EPOCH`) the run is reproducible: the main run loop runs on a
/// manual clock started at EPOCH, and time moves only in frames (`FramesPerSecond`). Before each
/// frame the loop settles (`RunLoop::settle`): it runs the main queue and waits in real time until
/// no work queued on other dispatch queues and no HTTP transfer is outstanding, running what they
/// post in the order their work began. Timers, including the script's own steps, fire at their
/// exact times inside a frame; blocks other threads post meanwhile wait for the next settle. So the
/// main thread sees the same things at the same virtual times in every run, however fast the
/// threads and the local service answer. Work outstanding for longer than
/// `Options::outsideWorkPatience` real seconds is no longer waited for (said once on stderr).
class Presenter {
public:
    /// Steps of the headless clock.
    static constexpr int FramesPerSecond = 60;
    /// How long a headless run with a clock waits for one piece of outside work, in real seconds:
    /// generous, so a slow answer of the local service is never skipped, and finite, so a dead one
    /// costs this once rather than at every frame.
    static constexpr TimeInterval DefaultOutsideWorkPatience = 10.0;
    /// The latest `--clock`: 9999-12-31 23:59:59 UTC.
    static constexpr double LatestClockEpoch = 253402300799;

    struct Options {
        bool windowed { false };
        std::optional<std::filesystem::path> script;
        /// Written when the script ends (at once after launch without one); windowed: on quit.
        std::optional<std::filesystem::path> screenshot;
        std::vector<std::string> openURLs;
        /// The app's own script commands ("push", "location").
        std::map<std::string, ScriptRunner::Handler> handlers;
        /// The checks of those commands' arguments, made when the script is read: a line the app
        /// could not play fails the script before the run.
        std::map<std::string, ScriptRunner::Check> checks;
        /// Headless without a script: how long launch work may run before the screenshot (on the
        /// real clock, longer while answers the launch asked for are outstanding, up to
        /// `outsideWorkPatience` each). With a clock the run then always ends, after this much
        /// virtual time.
        double settleSeconds { 0.5 };
        /// `--clock EPOCH`: headless, run on a manual clock starting at this wall time (seconds
        /// since 1970) and moved in frames, with outside work settled before each (see above).
        /// Windowed runs ignore it: the window follows real time.
        std::optional<double> clockEpoch;
        /// Headless with a clock, or for a screenshot without a script: real seconds a piece of
        /// outside work is waited for.
        TimeInterval outsideWorkPatience { DefaultOutsideWorkPatience };
        /// `--verbose`: the run's log shows the info level too (`log::setThreshold`).
        bool verbose { false };
        /// `--idiom phone|pad`: the device the app runs on; none leaves the device as configured.
        std::optional<UserInterfaceIdiom> idiom;
        /// `--orientation portrait|landscape` (pad only; a tablet starts in landscape).
        std::optional<bool> portrait;
        /// `--model IDENTIFIER`: the model the device reports, "<family><generation>,<n>" (such
        /// as iPhone3,1, a phone of an older generation); none keeps the idiom's own.
        std::optional<std::string> model;
        /// Told of every screenshot once its PNG is written (the script's and the final one),
        /// with the very frame the PNG holds, for a program that measures what it shows.
        std::function<void(const std::filesystem::path& file, const Image& frame)> screenshotWritten;
    };

    /// The device and the interface orientation the options ask for, applied by `run` before the
    /// app is built: a tablet is 1024 × 768 points in landscape (interface orientation 3) or
    /// 768 × 1024 in portrait (1), at scale 2; then the model, when one is asked for. Nothing
    /// changes when no option was given.
    static void configureDevice(const Options& options);

    /// Takes the presenter's options out of `arguments` (`--window`, `--script FILE`,
    /// `--screenshot FILE`, `--open-url URL`, `--clock EPOCH`, `--verbose`, `--idiom phone|pad`,
    /// `--orientation portrait|landscape`, `--model IDENTIFIER`) and leaves the rest; none with
    /// `error` filled when an option lacks its value, `--clock` is not a number of seconds from
    /// 1970 to `LatestClockEpoch`, an idiom
    /// or orientation is unknown, a model is not of the form above, or a phone is asked to start
    /// in landscape (its interface is portrait only).
    static std::optional<Options> parseArguments(std::vector<std::string>& arguments, std::string* error = nullptr);

    /// Whether `arguments` ask for the program's usage (`--help` or `-h`), which a program prints on
    /// standard output before anything else is parsed, and exits 0.
    static bool asksForHelp(const std::vector<std::string>& arguments);
    /// The usage lines of the options every program takes from the presenter (`--window`,
    /// `--script`, `--screenshot`, `--clock`, `--verbose`), one option a line, for a program's
    /// `--help` to print among its own.
    static std::string sharedOptionsHelp();

    /// `setup` builds the app (its delegate and key window); then the application launches, the
    /// incoming URLs are delivered, and the script plays. Answers the exit status: 0, or 1 when
    /// the script cannot be read or a screenshot cannot be written. Main thread only. With a
    /// clock, the manual clock stays installed on the main run loop afterwards.
    static int run(const Options& options, const std::function<void()>& setup);

    /// Readies the process's environment for the window, before it has a second thread (the
    /// environment is not safe to change later).
    static void prepareWindowEnvironment();
    /// The window of the windowed loop, while it opens (see `openWindow`).
    struct OpeningWindow;
    /// Begins opening the window, the size of the screen, on a thread of its own, so SDL's start
    /// (the display connection and the libraries it loads) runs while the app is built and its
    /// first frame drawn.
    static std::shared_ptr<OpeningWindow> openWindow();
    /// The windowed loop (SDL2) in the window `opening` opens. The loop runs at once; the window is
    /// waited for only when the first frame is ready to be shown. Answers false when it could not
    /// be opened.
    static bool runWindowed(const Options& options, OpeningWindow& opening, bool& failed);

private:
    /// Moves `clock` frame by frame, settling before each frame and once more at the end, until
    /// `done()` holds.
    static void playFrames(ManualClock& clock, TimeInterval patience, const std::function<bool()>& done);
    /// Headless on the real clock, before the screenshot: runs the loop on while outside work the
    /// launch began is outstanding.
    static void awaitLaunchAnswers(const Options& options);
};

}
