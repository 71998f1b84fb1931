#include "ViewControllers/ForecastCards/Bubbles/NBWeatherBubble.h"

#include "Platform/Foundation/Resources.h"

#include <array>

const std::string& NBWeatherBubble::title() const
{
    // Built once, when a title is first asked for, in the language the app started in.
    static const std::array<std::string, KindCount> titles = [] {
        constexpr const char* keys[KindCount] = { "Map_Abbr5", "Humidity_Abbr10", "UV_Abbr10", "WindSpeed_Abbr14", "WindGusts_Abbr14",
            "Wind_Abbr10", "CloudCover_Abbr14", "DewPoint_Abbr10", "Pressure_Abbr14", "Visibility_Abbr14" };
        std::array<std::string, KindCount> table;
        for (std::size_t i = 0; i < table.size(); ++i)
            table[i] = plat::resources::localizedString(keys[i]);
        return table;
    }();
    static const std::string none;
    return isKnownType(m_type) ? titles[static_cast<std::size_t>(m_type)] : none;
}
