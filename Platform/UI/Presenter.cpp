#include "Platform/UI/Presenter.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/StartupTrace.h"
#include "Platform/Foundation/TextUtilities.h"
#include "Platform/Graphics/Font.h"
#include "Platform/Graphics/Image.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/ScreenRenderer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace plat {

namespace {

/// "<letters><digits>,<digits>": what the device's code reads a model's family and generation from.
bool isModelIdentifier(const std::string& text)
{
    auto at = text.begin();
    auto run = [&](auto is) {
        auto start = at;
        while (at != text.end() && is(static_cast<unsigned char>(*at)))
            ++at;
        return at != start;
    };
    auto isLetter = [](unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    auto isDigit = [](unsigned char c) { return c >= '0' && c <= '9'; };
    if (!run(isLetter) || !run(isDigit) || at == text.end() || *at++ != ',')
        return false;
    return run(isDigit) && at == text.end();
}

}

bool Presenter::asksForHelp(const std::vector<std::string>& arguments)
{
    return std::any_of(arguments.begin(), arguments.end(), [](const std::string& argument) { return argument == "--help" || argument == "-h"; });
}

std::string Presenter::sharedOptionsHelp()
{
    return "  --window               open a window (the default without --script and --screenshot)\n"
           "  --script FILE          play a script of touches and events\n"
           "  --screenshot FILE      run headless and write the screen to a PNG at the end\n"
           "  --clock EPOCH          headless: run on a manual clock from EPOCH (seconds since 1970)\n"
           "  --verbose              log what the program does that is worth knowing\n";
}

std::optional<Presenter::Options> Presenter::parseArguments(std::vector<std::string>& arguments, std::string* error)
{
    Options options;
    std::vector<std::string> rest;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= arguments.size()) {
                if (error)
                    *error = argument + " needs a value";
                return std::nullopt;
            }
            return arguments[++i];
        };
        if (argument == "--window") {
            options.windowed = true;
        } else if (argument == "--verbose") {
            options.verbose = true;
        } else if (argument == "--clock") {
            auto v = value();
            if (!v)
                return std::nullopt;
            double epoch = 0;
            auto [end, failure] = std::from_chars(v->data(), v->data() + v->size(), epoch);
            if (v->empty() || failure != std::errc() || end != v->data() + v->size() || !std::isfinite(epoch)) {
                if (error)
                    *error = "--clock needs seconds since 1970, not " + quotedForMessage(*v);
                return std::nullopt;
            }
            // The calendars and the clock's frames are sound within the years a date can be
            // written in; further on, times lose their seconds and the dates their meaning.
            if (epoch < 0 || epoch > LatestClockEpoch) {
                if (error)
                    *error = "--clock needs a time from 1970 to the end of 9999, not " + quotedForMessage(*v);
                return std::nullopt;
            }
            options.clockEpoch = epoch;
        } else if (argument == "--idiom") {
            auto v = value();
            if (!v)
                return std::nullopt;
            if (*v != "phone" && *v != "pad") {
                if (error)
                    *error = "--idiom is phone or pad, not " + quotedForMessage(*v);
                return std::nullopt;
            }
            options.idiom = *v == "pad" ? UserInterfaceIdiom::Pad : UserInterfaceIdiom::Phone;
        } else if (argument == "--orientation") {
            auto v = value();
            if (!v)
                return std::nullopt;
            if (*v != "portrait" && *v != "landscape") {
                if (error)
                    *error = "--orientation is portrait or landscape, not " + quotedForMessage(*v);
                return std::nullopt;
            }
            options.portrait = *v == "portrait";
        } else if (argument == "--model") {
            auto v = value();
            if (!v)
                return std::nullopt;
            if (!isModelIdentifier(*v)) {
                if (error)
                    *error = "--model is a family, a generation, a comma and a number, such as iPhone3,1; not " + quotedForMessage(*v);
                return std::nullopt;
            }
            options.model = *v;
        } else if (argument == "--script" || argument == "--screenshot" || argument == "--open-url") {
            auto v = value();
            if (!v)
                return std::nullopt;
            if (argument == "--script")
                options.script = *v;
            else if (argument == "--screenshot")
                options.screenshot = *v;
            else
                options.openURLs.push_back(*v);
        } else {
            rest.push_back(argument);
        }
    }
    if (options.portrait == false && options.idiom.value_or(UserInterfaceIdiom::Phone) == UserInterfaceIdiom::Phone) {
        if (error)
            *error = "--orientation landscape needs --idiom pad: the phone interface is portrait only";
        return std::nullopt;
    }
    arguments = std::move(rest);
    return options;
}

void Presenter::configureDevice(const Options& options)
{
    if (!options.idiom && !options.portrait && !options.model)
        return;
    auto configuration = Device::current().configuration();
    if (options.idiom || options.portrait) {
        bool pad = options.idiom == UserInterfaceIdiom::Pad;
        bool portrait = !pad || options.portrait.value_or(false);
        auto chosen = pad ? Device::Configuration::tablet() : Device::Configuration::phone();
        if (pad && portrait)
            chosen.screenSize = { chosen.screenSize.height, chosen.screenSize.width };
        // The mail account is the container's setting, applied before: the idiom does not change it.
        chosen.hasMailAccount = configuration.hasMailAccount;
        configuration = std::move(chosen);
        Application::shared().setStatusBarOrientation(portrait ? 1 : 3);
    }
    if (options.model)
        configuration.model = *options.model;
    Device::configure(std::move(configuration));
}

void Presenter::playFrames(ManualClock& clock, TimeInterval patience, const std::function<bool()>& done)
{
    auto& loop = RunLoop::main();
    // Frame boundaries are counted from the start rather than summed, so rounding never drifts and
    // a time a whole number of frames after the start (0.5 s, 0.05 s) is exactly a boundary.
    const TimeInterval start = clock.mediaTime();
    bool toldOfAbandonedWork = false;
    for (std::uint64_t frame = 1;; ++frame) {
        if (std::size_t abandoned = loop.settle(patience); abandoned && !toldOfAbandonedWork) {
            toldOfAbandonedWork = true;
            std::fprintf(stderr, "clock: %zu piece(s) of outside work still running after %g s are no longer waited for\n",
                abandoned, patience);
        }
        if (done())
            return;
        clock.advance(start + double(frame) / FramesPerSecond - clock.mediaTime());
    }
}

void Presenter::awaitLaunchAnswers(const Options& options)
{
    // On the real clock the settling time can run out while the launch's answers are still on
    // their way (a slow machine, a debug build): the screenshot would show half-filled cards. Wait
    // for them, then give what they started (a card fading in, the next request of a chain) the
    // settling time again; a few rounds, so a refresh that keeps asking can't hold the run open.
    auto& loop = RunLoop::main();
    for (int round = 0; round < 4 && loop.outstandingOutsideWork(); ++round) {
        loop.settle(options.outsideWorkPatience);
        loop.scheduleAfter(options.settleSeconds, [&loop] { loop.stop(); });
        loop.run();
    }
}

int Presenter::run(const Options& options, const std::function<void()>& setup)
{
    if (options.verbose)
        log::setThreshold(log::Level::Info);
    if (options.windowed)
        prepareWindowEnvironment();
#if defined(__GLIBC__)
    // Every thread allocates from the one heap, before the first worker starts. A worker thread
    // (parsing, the network, the tile renderers) would otherwise get a heap of its own, whose
    // free top glibc never trims below the frame limit (malloc_trim trims the main heap's top
    // only): after a round of the screens one kept 6-12 MiB resident, free.
    mallopt(M_ARENA_MAX, 1);
#endif
    // Read while the app is being built.
    Font::startLoadingSystemFonts();
    auto& loop = RunLoop::main();
    std::optional<ScriptRunner> script;
    if (options.script) {
        Error error;
        script = ScriptRunner::load(*options.script, &error, options.checks);
        if (!script) {
            std::fprintf(stderr, "%s\n", error.localizedDescription().c_str());
            return 1;
        }
    }
    // Before setup: timers keep the time base they were scheduled on.
    std::shared_ptr<ManualClock> clock;
    if (options.clockEpoch && !options.windowed) {
        clock = ManualClock::create(Date::fromTimeIntervalSince1970(*options.clockEpoch));
        loop.setClock(clock);
        loop.setDefersOutsidePosts(true);
    }
    configureDevice(options);
    std::shared_ptr<OpeningWindow> window;
    if (options.windowed)
        window = openWindow();
    if (setup)
        setup();
    Application::shared().launch();
    StartupTrace::mark("app delegate launched");
    for (auto& url : options.openURLs)
        ScriptRunner::deliverIncomingURL(url);

    bool failed = false;
    auto screen = std::make_shared<ScreenRenderer>();
    auto shoot = [screen, &failed, &options](const std::filesystem::path& file) {
        Error error;
        auto frame = screen->render();
        if (!frame || !frame->writePNG(file, &error)) {
            std::fprintf(stderr, "screenshot %s: %s\n", file.c_str(), error.localizedDescription().c_str());
            failed = true;
            return;
        }
        if (options.screenshotWritten)
            options.screenshotWritten(file, *frame);
        // Headless, a frame is drawn when it is written.
        StartupTrace::finish("first frame drawn");
    };
    bool quitting = false;
    auto quit = [&] {
        quitting = true;
        if (!clock)
            loop.stop();
    };

    if (script) {
        script->setHandler("screenshot", [&](const ScriptRunner::Command& c) { shoot(c.arguments.at(0)); });
        script->setHandler("quit", [&](const ScriptRunner::Command&) { quit(); });
        for (auto& [name, handler] : options.handlers)
            script->setHandler(name, handler);
        script->start([&, windowed = options.windowed] {
            if (!windowed)
                quit();
        });
    } else if (!options.windowed && (options.screenshot || clock)) {
        loop.scheduleAfter(options.settleSeconds, quit);
    }

    if (options.windowed) {
        if (!runWindowed(options, *window, failed))
            return 1;
    } else if (clock) {
        playFrames(*clock, options.outsideWorkPatience, [&] { return quitting; });
        loop.setDefersOutsidePosts(false);
    } else {
        loop.run();
        if (options.screenshot && !script)
            awaitLaunchAnswers(options);
    }
    if (options.screenshot)
        shoot(*options.screenshot);
    Application::shared().terminate();
    return failed ? 1 : 0;
}

}
