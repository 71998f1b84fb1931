#pragma once

#include "UIToolkit/NBSky.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// How bright the scene's day sky shows in each weather: for each row of the weather-icon table
/// ("iconArray.plist"), the darkest and the brightest ground a text meets on it (`NBSky`), as the
/// scene draws it. The day sky's field is one colour all day long, so the weather alone decides.
/// The table is measured on the scene itself: `veldrin-scene --sky-brightness` writes the shipped
/// "SkyBrightness.txt", and a test of the tool measures again, so the table keeps up with the
/// scene's pictures and the icon table.
///
/// The shipped table is read at the first use; a missing or malformed one is logged once and
/// every weather reads as the clear day. Main thread only.
class NBSkyBrightness {
public:
    /// One weather's day sky: relative luminances, 0 black to 1 white.
    struct Ground {
        double darkest { 0 };
        double brightest { 0 };
        bool operator==(const Ground&) const = default;
    };
    /// By icon.
    using Table = std::vector<Ground>;

    /// The day sky a page's texts lie on under the weather of `icon`: its ground, and the plain day
    /// field the scene shows behind the weather, which it fades out as the cards scroll up; the
    /// clear day's for an icon the table lacks.
    static NBSky daySky(int icon);

    /// The table written as the shipped file holds it (a line per icon: the icon, the darkest and
    /// the brightest ground; "#" begins a comment line), and read back: none, when `text` is not
    /// such a table (an icon missing or out of order, a luminance out of 0…1, a sky darker at its
    /// brightest than at its darkest).
    static std::string text(const Table& table);
    static std::optional<Table> tableFromText(std::string_view text);
    /// Reads a table file; none, with one logged error, when it is missing or malformed.
    static std::optional<Table> readTable(const std::filesystem::path& file);

    /// The process-wide table, read at the first use.
    static const Table& table();
    /// Replaces the process-wide table (tests).
    static void setTable(Table table);
    /// Forgets it, so that the next use reads the shipped one again (tests).
    static void unloadTable();
};
