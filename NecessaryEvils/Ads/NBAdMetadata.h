#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class NBUserLocation;
namespace plat {
class ViewController;
}

/// The targeting values of one ad request: the place (from the location's service record), the
/// weather the result cache already holds for it (nothing is fetched), the section of the screen
/// on display and the kind of location. Each getter answers its default word when the value is
/// unknown; "lang" is always the device's first preferred language.
///
/// The position goes out rounded to two decimals (about a kilometre): ads need the area, not
/// the user's door.
class NBAdMetadata {
public:
    NBAdMetadata(const std::shared_ptr<NBUserLocation>& location, const plat::ViewController* viewController);

    std::string country() const { return m_country.value_or("countryDefault"); }
    std::string state() const { return m_state.value_or("stateDefault"); }
    std::string city() const { return m_city.value_or("cityDefault"); }
    std::string zip() const { return m_zip.value_or("zipDefault"); }
    std::string latitude() const { return m_latitude.value_or("latDefault"); }
    std::string longitude() const { return m_longitude.value_or("longDefault"); }
    std::string language() const;
    std::string currentWeatherIcon() const { return m_currentWeatherIcon.value_or("cuwxDefault"); }
    std::string currentTemperature() const { return m_currentTemperature.value_or("cuhiDefault"); }
    std::string dayOneForecastWeatherIcon() const { return m_dayOneForecastWeatherIcon.value_or("fc1wxDefault"); }
    std::string section() const { return m_section.value_or("sectionDefault"); }
    std::string locationType() const { return m_locationType.value_or("latlontypedefault"); }

    /// Sets `section` from the screen: its exact class name in the section table, then the
    /// adjustments of the hourly card and the generic pager.
    void determineSection(const plat::ViewController* viewController);

    /// The twelve pairs in the order a request sends them.
    std::vector<std::pair<std::string, std::string>> targetingPairs() const;
    std::string description() const;

    /// The section table, by exact class name; one for the process.
    static const std::map<std::string, std::string>& viewControllersToScreenNames();
    /// A coordinate as it goes out: two decimals, no trailing zeros, never "-0".
    static std::string coarseCoordinate(double degrees);

private:
    std::optional<std::string> m_country, m_state, m_city, m_zip, m_latitude, m_longitude;
    std::optional<std::string> m_currentWeatherIcon, m_currentTemperature, m_dayOneForecastWeatherIcon;
    std::optional<std::string> m_section, m_locationType;
};
