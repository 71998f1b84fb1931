#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {
class Gazetteer;
struct GazetteerPlace;
}

namespace weather {

/// A gazetteer place as the weather service names it: its location key and the codes of its
/// region, country and administrative area.
struct ServicePlace {
    const plat::GazetteerPlace* place { nullptr };
    std::string key;            // decimal location key
    std::string regionId;       // "NAM", "EUR", ...
    std::string adminId;        // "CO" for Colorado; the country code where the place has no state
    std::string adminName;
    std::string adminType;      // "State", "Province", "Country" ...
    std::string slug;           // the name for web addresses: "tromso"
};

/// The service's view of the gazetteer. Immutable; safe from any thread.
class PlaceDirectory {
public:
    explicit PlaceDirectory(std::shared_ptr<const plat::Gazetteer>);

    std::optional<ServicePlace> byKey(std::string_view key) const;
    /// Places by name, best first. "Boulder, CO" or "Boulder, Colorado" narrows by state or
    /// country after the comma.
    std::vector<ServicePlace> search(std::string_view text, std::size_t limit) const;
    std::optional<ServicePlace> nearest(double latitude, double longitude) const;

    /// Where the minute-by-minute forecast is offered: the United States without Alaska and
    /// Hawaii, Canada, Japan, the United Kingdom and Ireland.
    static bool offersMinuteForecast(const ServicePlace&);

    const plat::Gazetteer& gazetteer() const { return *m_gazetteer; }

private:
    ServicePlace describe(const plat::GazetteerPlace&) const;

    std::shared_ptr<const plat::Gazetteer> m_gazetteer;
};

}
