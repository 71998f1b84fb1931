// The app: parses the command line into settings and the platform's presenter options, then runs
// the application with NBAppDelegate, headless or in a window.

#include "AppShell/Launch/NBAppDelegate.h"
#include "AppShell/Launch/NBClientSettings.h"
#include "NBKit/Services/NBServiceSettings.h"
#include "NBKit/Tiles/NBTileServiceSettings.h"
#include "NecessaryEvils/NBNecessaryEvilsInstallation.h"
#include "Platform/Foundation/Container.h"
#include "Platform/Foundation/ScriptFile.h"
#include "Platform/Foundation/StartupTrace.h"
#include "Platform/Foundation/TextUtilities.h"
#include "Platform/Foundation/URL.h"
#include "Platform/Location/LocationSimulator.h"
#include "Platform/Services/PushClient.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/Presenter.h"

#include <cstdio>
#include <filesystem>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

// The exit status for an unusable command line, and for a location script refused once the run has
// begun. A failed shutdown gives 1 instead.
constexpr int UsageError = 2;

// Returns the status as well as printing, so main can report a problem and leave in one statement.
int usage(const std::string& message)
{
    std::fprintf(stderr, "veldrin: %s\n", message.c_str());
    return UsageError;
}

void printUsage()
{
    // The single %s takes the presenter's own help text, so the options it shares with other
    // programs are not described here. A literal percent sign added to this text has to be written
    // twice.
    std::printf("usage: veldrin [options]\n"
                "The weather app: a page of weather cards for every place you keep, over an animated sky.\n"
                "  --home DIR             the app's container (default $XDG_DATA_HOME/veldrin/veldrin)\n"
                "  --service URL          the weather service\n"
                "  --tiles URL            the map-tile service\n"
                "  --location LAT,LON     the device's position, fixed\n"
                "  --location-script FILE the device's position, as a script of fixes\n"
                "%s"
                "  --open-url URL         open a deep link at launch\n"
                "  --idiom phone|pad      start as a phone or a tablet\n"
                "  --orientation portrait|landscape\n"
                "                         a tablet's orientation at launch (default landscape)\n"
                "  --model IDENTIFIER     the device's model (iPhone7,2; iPad4,1 for a tablet)\n"
                "  --trace-startup        print each step of the launch with its time\n"
                "  -h, --help             print this and exit\n",
        plat::Presenter::sharedOptionsHelp().c_str());
}

// Looks only at the environment and opens no connection. A variable set to an empty string counts
// as unset, so an empty DISPLAY with no WAYLAND_DISPLAY gives false.
bool hasDisplay()
{
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

// The script commands that belong to the app: a GPS position, and a push notification.
void addAppCommands(plat::Presenter::Options& options)
{
    // The script splits latitude and longitude into two arguments, while parseCoordinate takes one
    // string, so they are joined again: 51.5 and -0.1 become "51.5,-0.1", the form --location
    // takes.
    options.handlers["location"] = [](const plat::ScriptRunner::Command& command) {
        auto coordinate = plat::LocationSimulator::parseCoordinate(command.arguments.at(0) + "," + command.arguments.at(1));
        if (!coordinate) {
            std::fprintf(stderr, "veldrin: script line %d: not a position\n", command.line);
            return;
        }
        plat::LocationSimulator::shared().setPosition(*coordinate);
    };
    // A notification that is refused is reported with its script line, and the script carries on.
    options.handlers["push"] = [](const plat::ScriptRunner::Command& command) {
        std::string error;
        if (!plat::PushClient::shared()->receiveNotificationJSON(command.arguments.at(0), &error))
            std::fprintf(stderr, "veldrin: script line %d: %s\n", command.line, error.c_str());
    };
}

// The checks of those commands, made when the script is read: a line that could not be played
// ends the run before it starts, as a bad option does.
void addAppCommandChecks(plat::Presenter::Options& options)
{
    // An empty result accepts the line and a string refuses it with that message. The parse is the
    // same as the handler's, so the two agree on what a position is.
    options.checks["location"] = [](const plat::ScriptRunner::Command& command) -> std::optional<std::string> {
        if (plat::LocationSimulator::parseCoordinate(command.arguments.at(0) + "," + command.arguments.at(1)))
            return std::nullopt;
        return "a location is a latitude from -90 to 90 and a longitude from -180 to 180";
    };
    // Only parses the payload and drops the result; delivery waits for the handler to run.
    options.checks["push"] = [](const plat::ScriptRunner::Command& command) -> std::optional<std::string> {
        std::string error;
        if (plat::PushClient::payloadFromJSON(command.arguments.at(0), &error))
            return std::nullopt;
        return error;
    };
}

}

// The order of the steps matters: options are parsed first, then the container is chosen, then the
// settings that depend on it are applied, and only then does the presenter run.
int main(int argc, char** argv)
{
    std::vector<std::string> arguments(argv + 1, argv + argc);
    // Asked before any parsing, so a request for help is answered even when another option is
    // wrong.
    if (plat::Presenter::asksForHelp(arguments)) {
        printUsage();
        return 0;
    }
    std::string error;
    // The presenter has to take its own options out of the arguments here, because the loop below
    // refuses whatever it does not know itself.
    auto options = plat::Presenter::parseArguments(arguments, &error);
    if (!options)
        return usage(error);

    std::optional<std::string> home, service, tiles, location, locationScript;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--trace-startup") {
            plat::StartupTrace::enable();
            continue;
        }
        // Each option that takes a value maps to the variable that receives it, and null means
        // unknown. The next word is taken as the value, so a repeated option keeps its last one.
        std::optional<std::string>* target = argument == "--home" ? &home
            : argument == "--service"                           ? &service
            : argument == "--tiles"                             ? &tiles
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
    // A service the app cannot reach would fail every request of the run.
    for (auto [option, url] : { std::pair { "--service", &service }, { "--tiles", &tiles } }) {
        // The first star reaches the optional and the second its string. An option that was not
        // given is empty and passes unchecked.
        if (*url && !plat::URL::isHTTPServiceBase(**url))
            return usage(std::string(option) + " is an http or https URL with a host, not " + plat::quotedForMessage(**url));
    }

    // With neither a script nor a screenshot to produce, a run without a window would have nothing
    // to do. This only turns the window on, so a choice already made by the presenter's options
    // stands.
    if (!options->script && !options->screenshot)
        options->windowed = true;
    // Checked after the default above, so a plain launch on a machine without a display also ends
    // here with advice.
    if (options->windowed && !hasDisplay())
        return usage("no display to open a window on; run headless with --screenshot FILE");
    plat::StartupTrace::mark("options parsed");

    // Must come before the settings below, which are kept in the container. Without --home the
    // default home for "veldrin" is used.
    if (!plat::Container::setCurrentIfWritable(home ? std::filesystem::path(*home) : plat::Container::defaultHome("veldrin"), "veldrin", &error))
        return usage("cannot keep the app's data: " + error);
    // Without the option nothing is set, and the service address stays as it was; the tile service
    // works the same way.
    if (service)
        NBServiceSettings::setBaseURL(*service);
    if (tiles)
        NBTileServiceSettings::setBaseURL(*tiles);
    // The mail account and the network's reachability, as the container's settings give them.
    NBClientSettings::applyDeviceSettings();
    plat::StartupTrace::mark("container opened");
    auto& simulator = plat::LocationSimulator::shared();
    if (location) {
        auto coordinate = plat::LocationSimulator::parseCoordinate(*location);
        if (!coordinate)
            return usage("--location wants LAT,LON, not " + plat::quotedForMessage(*location));
        simulator.setFixedPosition(*coordinate);
    }
    // Read before the run, so an unreadable file ends the program before anything is drawn.
    std::optional<std::string> locationScriptText;
    // The assignment sits inside the condition: the file is read only when the option was given,
    // and an empty result means the read failed and error says why.
    if (locationScript && !(locationScriptText = plat::ScriptFile::read(*locationScript, &error)))
        return usage(error);
    addAppCommands(*options);
    addAppCommandChecks(*options);

    // The callback sets the location script before the delegate, so the script is in place by the
    // time the delegate is installed. It uses main's variables by reference, which live until run
    // returns.
    int status = plat::Presenter::run(*options, [&] {
        // A location script runs on the app's clock, so it is installed once the run loop has it.
        if (locationScriptText && !simulator.setScript(*locationScriptText, &error)) {
            // The callback has no status to return, so a script that was readable but is not valid
            // ends the process from here.
            std::fprintf(stderr, "veldrin: %s: %s\n", locationScript->c_str(), error.c_str());
            std::exit(UsageError);
        }
        plat::Application::shared().setDelegate(makeAppDelegate());
    });
    // The app goes before the static objects it uses do.
    if (!plat::Application::shared().shutDown())
        return 1;
    // Reached only after a successful shutdown, so a failed one hides the status of the run.
    return status;
}
