#pragma once

#include <functional>
#include <memory>
#include <string>

namespace plat {
class ViewController;
}

/// What tells one widget executable from the other.
struct NBWidgetDescription {
    /// The executable's name, for messages and its default container.
    std::string programName;
    /// The widget's storyboard and the code that registers it.
    std::string storyboardName;
    std::function<void()> registerStoryboard;
    /// The string-table key of the name shown above the widget.
    std::string displayNameKey;
    /// What the widget shows, in one line, for `--help`.
    std::string summary;
};

/// A widget executable's whole run: parses the command line (`--home DIR`, `--service URL`,
/// `--location LAT,LON` or `--location-script FILE`, and the presenter's `--window`, `--script
/// FILE`, `--screenshot FILE`, `--clock EPOCH`), sets up the widget's own container, weather
/// service and analytics, and runs the widget in the Today-view stand-in, headless or windowed.
/// A bad command line, a malformed `--location` or an unreadable `--location-script` ends it with
/// a message on standard error and status 2; `--help` or `-h` prints the options and exits 0.
int nb_widgetMain(int argc, char** argv, const NBWidgetDescription& widget);

/// Registers `storyboardName` as a storyboard of one scene, `sceneName`, the initial one, whose
/// controller `make` builds: a widget's principal controller. Register each name once.
void nb_registerWidgetStoryboard(const std::string& storyboardName, const std::string& sceneName,
    std::function<std::shared_ptr<plat::ViewController>()> make);
