/*
 * Turns a widget executable's command line into a configured run of the widget host. The options
 * are checked first, and a bad one returns before anything is set up for the run. Then the
 * container, the service address and the storyboard are put in place, and the presenter runs a
 * launch step that sets the analytics endpoint and gives the application its delegate. The
 * location simulator is a shared object: the options, the script's location command and the launch
 * step all set positions on it.
 */
#include "Widgets/NBWidgetMain.h"

#include "NBKit/Services/NBServiceSettings.h"
#include "Platform/Foundation/Container.h"
#include "Platform/Foundation/Resources.h"
#include "Platform/Foundation/ScriptFile.h"
#include "Platform/Foundation/TextUtilities.h"
#include "Platform/Foundation/URL.h"
#include "Platform/Location/LocationSimulator.h"
#include "Platform/Services/Analytics.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/Presenter.h"
#include "Platform/UI/Storyboard.h"
#include "Platform/UI/WidgetHost.h"
#include "Widgets/NBWidgetAnalytics.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <vector>

namespace {

constexpr int UsageError = 2;
constexpr double WidgetSettleSeconds = 3;

// A variable that is set but empty counts as no display.
bool hasDisplay()
{
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

}

int nb_widgetMain(int argc, char** argv, const NBWidgetDescription& widget)
{
    // Answers the status as well as printing the message, so a failed check is a single return
    // statement.
    auto usage = [&](const std::string& message) {
        std::fprintf(stderr, "%s: %s\n", widget.programName.c_str(), message.c_str());
        return UsageError;
    };
    std::vector<std::string> arguments(argv + 1, argv + argc);
    // Comes before the checks, so help is printed and answered with 0 even beside a bad option.
    if (plat::Presenter::asksForHelp(arguments)) {
        std::printf("usage: %s [options]\n"
                    "%s\n"
                    "  --home DIR             the widget's container (default $XDG_DATA_HOME/veldrin/%s)\n"
                    "  --service URL          the weather service\n"
                    "  --location LAT,LON     the device's position, fixed\n"
                    "  --location-script FILE the device's position, as a script of fixes\n"
                    "%s"
                    "  -h, --help             print this and exit\n",
            widget.programName.c_str(), widget.summary.c_str(), widget.programName.c_str(), plat::Presenter::sharedOptionsHelp().c_str());
        return 0;
    }
    std::string error;
    // The loop below refuses every argument it does not know, so it relies on this call taking the
    // presenter's own options out of the list.
    auto options = plat::Presenter::parseArguments(arguments, &error);
    if (!options)
        return usage(error);
    if (!options->openURLs.empty())
        return usage("--open-url does not apply to a widget");

    std::optional<std::string> home, service, location, locationScript;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // Maps an option to the variable that receives its value; the argument after it is then
        // consumed, whatever it looks like. A repeated option keeps its last value: "--home a
        // --home b" gives b.
        std::optional<std::string>* target = argument == "--home" ? &home
            : argument == "--service"                           ? &service
            : argument == "--location"                          ? &location
            : argument == "--location-script"                   ? &locationScript
                                                                : nullptr;
        if (!target)
            return usage("unknown option " + plat::quotedForMessage(argument));
        if (i + 1 >= arguments.size())
            return usage(argument + " needs a value");
        *target = arguments[++i];
    }
    if (location && locationScript)
        return usage("--location and --location-script exclude each other");
    // A service the widget cannot reach would fail every request of the run.
    if (service && !plat::URL::isHTTPServiceBase(*service))
        return usage("--service is an http or https URL with a host, not " + plat::quotedForMessage(*service));
    // Must come before the display check, which reads windowed: a plain start without options
    // needs a display too.
    if (!options->script && !options->screenshot)
        options->windowed = true;
    // A screenshot without a script waits for the whole first appearance: a fix, the location
    // lookup, a reverse geocoding and four fetches, not only the app's half second of launch.
    options->settleSeconds = WidgetSettleSeconds;
    if (options->windowed && !hasDisplay())
        return usage("no display to open a window on; run headless with --screenshot FILE");

    auto& simulator = plat::LocationSimulator::shared();
    if (location) {
        auto coordinate = plat::LocationSimulator::parseCoordinate(*location);
        if (!coordinate)
            return usage("--location wants LAT,LON, not " + plat::quotedForMessage(*location));
        simulator.setFixedPosition(*coordinate);
    }
    // Read before the run, so an unreadable file ends the program before anything is drawn; the
    // script itself is installed once the run loop has its clock.
    std::optional<std::string> locationScriptText;
    // The file is read only when the option was given. A failed read gives no text and leaves the
    // reason in error.
    if (locationScript && !(locationScriptText = plat::ScriptFile::read(*locationScript, &error)))
        return usage(error);

    // The widget's own container: it never reads the app's.
    if (!plat::Container::setCurrentIfWritable(home ? std::filesystem::path(*home) : plat::Container::defaultHome(widget.programName), widget.programName, &error))
        return usage("cannot keep the widget's data: " + error);
    // Must be set before the launch step, because NBWidgetAnalytics::endpoint builds its default
    // from this base.
    if (service)
        NBServiceSettings::setBaseURL(*service);
    // The host is given only the storyboard's name, so the storyboard has to be registered before
    // the run.
    widget.registerStoryboard();

    // Plays one location command of a script. Its two arguments are joined with a comma so that
    // the parser behind --location reads them as well: 48.1 and 11.5 become "48.1,11.5".
    options->handlers["location"] = [name = widget.programName](const plat::ScriptRunner::Command& command) {
        auto coordinate = plat::LocationSimulator::parseCoordinate(command.arguments.at(0) + "," + command.arguments.at(1));
        if (!coordinate) {
            std::fprintf(stderr, "%s: script line %d: not a position\n", name.c_str(), command.line);
            return;
        }
        plat::LocationSimulator::shared().setPosition(*coordinate);
    };
    // Checked when the script is read: a position that could not be played ends the run before it
    // starts, as a bad option does.
    options->checks["location"] = [](const plat::ScriptRunner::Command& command) -> std::optional<std::string> {
        if (plat::LocationSimulator::parseCoordinate(command.arguments.at(0) + "," + command.arguments.at(1)))
            return std::nullopt;
        return "a location is a latitude from -90 to 90 and a longitude from -180 to 180";
    };

    // The launch step borrows the locals by reference, so they have to outlive the run.
    int status = plat::Presenter::run(*options, [&] {
        if (locationScriptText && !simulator.setScript(*locationScriptText, &error)) {
            std::fprintf(stderr, "%s: %s: %s\n", widget.programName.c_str(), locationScript->c_str(), error.c_str());
            // The launch step returns nothing, so a location script that cannot be installed ends
            // the process here, with the status a bad option gives.
            std::exit(UsageError);
        }
        // Set ahead of the delegate, so that the endpoint is in place before the widget's
        // controller can send a hit.
        plat::Analytics::shared()->setEndpoint(NBWidgetAnalytics::endpoint());
        plat::Application::shared().setDelegate(plat::WidgetHost::create({
            .storyboardName = widget.storyboardName,
            .displayName = plat::resources::localizedString(widget.displayNameKey),
        }));
    });
    // The widget goes before the static objects it uses do.
    if (!plat::Application::shared().shutDown())
        return 1;
    // The run's own status counts only after an orderly shutdown; a failed one answers 1 instead.
    return status;
}

void nb_registerWidgetStoryboard(const std::string& storyboardName, const std::string& sceneName,
    std::function<std::shared_ptr<plat::ViewController>()> make)
{
    plat::StoryboardDefinition definition;
    definition.initialScene = sceneName;
    // The definition keeps its own copy of make and calls it whenever the scene is built, so make
    // must stay callable long after this function returns. The scene's context is not passed on.
    definition.scenes[sceneName].make = [make = std::move(make)](plat::StoryboardSceneContext&) { return make(); };
    plat::Storyboard::registerStoryboard(storyboardName, std::move(definition));
}
