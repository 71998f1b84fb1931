/*
 * Keeps one process-wide table of day-sky luminances and derives from it the sky for a weather
 * icon. A lookup goes through table(), which on the first use finds the shipped file, reads it and
 * parses it; the result then stays until it is replaced or forgotten. Writing and parsing share
 * one line format, and a single bad row refuses the whole text, so a row's position can serve as
 * its icon.
 */
#include "Animations/NBSkyBrightness.h"

#include "Platform/Foundation/Container.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/Resources.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace {

struct SkyBrightnessState {
    NBSkyBrightness::Table table;
    bool loaded { false };
};

SkyBrightnessState& skyBrightnessState()
{
    static SkyBrightnessState state;
    return state;
}

bool isFraction(double value)
{
    return value >= 0 && value <= 1;
}

}

NBSky NBSkyBrightness::daySky(int icon)
{
    const auto& rows = table();
    if (icon < 0 || std::size_t(icon) >= rows.size())
        return NBSky::Day;
    // As the cards scroll up the scene fades its weather out (`fadeConditionsToAlpha`): the texts of
    // a page meet its plain day field as well as the weather across it.
    const double field = NBSky::Day.darkest();
    const Ground& ground = rows[std::size_t(icon)];
    // Widens the measured ground to take in the plain field: with a field of 0.3, a ground of 0.4
    // to 0.6 becomes 0.3 to 0.6, while one of 0.2 to 0.5 stays as it is.
    return NBSky::day(std::min(ground.darkest, field), std::max(ground.brightest, field));
}

std::string NBSkyBrightness::text(const Table& table)
{
    std::string out = "# How bright the scene's day sky shows in each weather, as the scene draws it: for each icon\n"
                      "# of iconArray.plist, the relative luminance of the darkest and of the brightest ground a\n"
                      "# word meets on it. Written by veldrin-scene --sky-brightness; write it again when the\n"
                      "# scene's pictures or the icon table change.\n"
                      "# icon\tdarkest\tbrightest\n";
    char line[64];
    for (std::size_t icon = 0; icon < table.size(); ++icon) {
        // Three decimals, so 0.1234 reads back as 0.123; rounding cannot put the two values in the
        // wrong order.
        std::snprintf(line, sizeof line, "%zu\t%.3f\t%.3f\n", icon, table[icon].darkest, table[icon].brightest);
        out += line;
    }
    return out;
}

std::optional<NBSkyBrightness::Table> NBSkyBrightness::tableFromText(std::string_view text)
{
    Table table;
    std::istringstream lines { std::string(text) };
    std::string line;
    while (std::getline(lines, line)) {
        if (line.empty() || line.front() == '#')
            continue;
        std::istringstream fields(line);
        std::size_t icon = 0;
        Ground ground;
        std::string rest;
        if (!(fields >> icon >> ground.darkest >> ground.brightest) || (fields >> rest))
            return std::nullopt;
        // The icon must equal the number of rows read so far: after rows 0 and 1 only 2 is
        // accepted, so a gap, a duplicate or a swap refuses the table.
        if (icon != table.size() || !isFraction(ground.darkest) || !isFraction(ground.brightest) || ground.brightest < ground.darkest)
            return std::nullopt;
        table.push_back(ground);
    }
    // A text of nothing but comments and blank lines ends here.
    if (table.empty())
        return std::nullopt;
    return table;
}

std::optional<NBSkyBrightness::Table> NBSkyBrightness::readTable(const std::filesystem::path& file)
{
    auto bytes = plat::files::read(file, 1 << 20);
    auto table = bytes ? tableFromText(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size())) : std::nullopt;
    if (!table)
        plat::log::error("the sky brightness table " + file.string() + (bytes ? " is malformed" : " is missing or unreadable")
            + ": texts over the scene take the clear day's colours by day");
    return table;
}

const NBSkyBrightness::Table& NBSkyBrightness::table()
{
    auto& state = skyBrightnessState();
    if (!state.loaded) {
        // Set before reading, so a failed load is not tried and logged again at each use; the
        // table then stays empty and daySky falls back to the clear day.
        state.loaded = true;
        auto path = plat::resources::pathForResource("SkyBrightness", "txt");
        if (!path)
            plat::log::error("no sky brightness table SkyBrightness.txt: texts over the scene take the clear day's colours by day");
        else if (auto table = readTable(*path))
            state.table = std::move(*table);
    }
    return state.table;
}

void NBSkyBrightness::setTable(Table table)
{
    auto& state = skyBrightnessState();
    state.table = std::move(table);
    // Without this the next table() would read the shipped file over the given table.
    state.loaded = true;
}

void NBSkyBrightness::unloadTable()
{
    auto& state = skyBrightnessState();
    state.table.clear();
    state.loaded = false;
}
