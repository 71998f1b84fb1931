#include "Platform/UI/Presenter.h"

#include "Platform/Foundation/RunLoop.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/ScreenRenderer.h"

#include <cstdio>
#include <memory>

namespace plat {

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
    arguments = std::move(rest);
    return options;
}

int Presenter::run(const Options& options, const std::function<void()>& setup)
{
    auto& loop = RunLoop::main();
    std::optional<ScriptRunner> script;
    if (options.script) {
        Error error;
        script = ScriptRunner::load(*options.script, &error);
        if (!script) {
            std::fprintf(stderr, "%s\n", error.localizedDescription().c_str());
            return 1;
        }
    }
    if (setup)
        setup();
    Application::shared().launch();
    for (auto& url : options.openURLs)
        Application::shared().handleIncomingURL(url);

    bool failed = false;
    auto screen = std::make_shared<ScreenRenderer>();
    auto shoot = [screen, &failed](const std::filesystem::path& file) {
        Error error;
        if (!screen->writePNG(file, &error)) {
            std::fprintf(stderr, "screenshot %s: %s\n", file.c_str(), error.localizedDescription().c_str());
            failed = true;
        }
    };
    bool quitting = false;
    auto quit = [&] {
        quitting = true;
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
    } else if (!options.windowed && options.screenshot) {
        loop.scheduleAfter(options.settleSeconds, quit);
    }

    if (options.windowed) {
        if (!runWindowed(options, failed))
            return 1;
    } else {
        loop.run();
    }
    (void)quitting;
    if (options.screenshot)
        shoot(*options.screenshot);
    Application::shared().terminate();
    return failed ? 1 : 0;
}

}
