// veldrin-scene: draws one location's weather layer over its sky, as the app's scene shows it,
// for one weather icon by day or by night after some seconds of simulated time; or every icon on
// one labelled contact sheet; or writes the table of how bright each icon's day sky shows, which
// the app ships as Resources/SkyBrightness.txt. Needs no weather service; the random source is
// seeded, so a run draws the same pixels every time.
//
//   veldrin-scene --icon N [--night] [--seconds S] [--blur] --screenshot FILE.png
//   veldrin-scene [--seconds S] --contact-sheet FILE.png
//   veldrin-scene --sky-brightness FILE.txt

#include "tools/scene-preview/ScenePreview.h"

#include "Platform/Foundation/Container.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Graphics/Image.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

int sceneUsage(const std::string& problem)
{
    std::fprintf(stderr, "veldrin-scene: %s (usage: veldrin-scene --icon 0-44 [--night] [--seconds S] [--blur] --screenshot FILE.png"
                         " | [--seconds S] --contact-sheet FILE.png | --sky-brightness FILE.txt)\n",
        problem.c_str());
    return 2;
}

std::optional<double> sceneNumber(const std::string& text)
{
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || !(value >= 0) || value > 1e6)
        return std::nullopt;
    return value;
}

}

int main(int argc, char** argv)
{
    std::optional<int> icon;
    bool night = false, blur = false;
    double seconds = 10;
    std::string screenshot, sheet, brightness;
    for (int index = 1; index < argc; ++index) {
        const std::string option = argv[index];
        if (option == "--night") {
            night = true;
            continue;
        }
        if (option == "--blur") {
            blur = true;
            continue;
        }
        if (option != "--icon" && option != "--seconds" && option != "--screenshot" && option != "--contact-sheet" && option != "--sky-brightness")
            return sceneUsage("unknown option " + option);
        if (index + 1 >= argc)
            return sceneUsage(option + " needs a value");
        const std::string value = argv[++index];
        if (option == "--icon") {
            auto number = sceneNumber(value);
            if (!number || *number != int(*number) || *number > 44)
                return sceneUsage("the icon must be a whole number from 0 to 44, not " + value);
            icon = int(*number);
        } else if (option == "--seconds") {
            auto number = sceneNumber(value);
            if (!number || *number > 3600)
                return sceneUsage("the seconds must be a number from 0 to 3600, not " + value);
            seconds = *number;
        } else if (option == "--screenshot") {
            screenshot = value;
        } else if (option == "--sky-brightness") {
            brightness = value;
        } else {
            sheet = value;
        }
    }
    if (!brightness.empty()) {
        if (!screenshot.empty() || !sheet.empty())
            return sceneUsage("--sky-brightness draws no picture");
        if (!plat::files::writeAtomically(brightness, NBSkyBrightness::text(scenepreview::daySkyBrightness()))) {
            std::fprintf(stderr, "veldrin-scene: cannot write %s\n", brightness.c_str());
            return 1;
        }
        return 0;
    }
    if (screenshot.empty() == sheet.empty())
        return sceneUsage("give either --screenshot or --contact-sheet");
    if (!screenshot.empty() && !icon)
        return sceneUsage("--screenshot needs --icon");

    std::shared_ptr<const plat::Image> image;
    if (!sheet.empty()) {
        image = scenepreview::contactSheet(seconds);
    } else {
        scenepreview::WeatherPreview preview(*icon, night, blur);
        preview.advance(seconds);
        image = preview.render();
    }
    const std::string& file = sheet.empty() ? screenshot : sheet;
    plat::Error error;
    if (!image || !image->writePNG(file, &error)) {
        std::fprintf(stderr, "veldrin-scene: cannot write %s: %s\n", file.c_str(), error.localizedDescription().c_str());
        return 1;
    }
    return 0;
}
