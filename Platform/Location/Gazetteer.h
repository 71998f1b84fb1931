#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

/// One populated place of the gazetteer (a city, not a weather station).
struct GazetteerPlace {
    /// Stable numeric key: derived from country code, name and coordinates, so it is the same on
    /// every run and every machine that has the same gazetteer file. Never 0.
    std::uint32_t key { 0 };
    std::string name;           // English name as the file gives it ("Tromsø")
    std::string regionName;     // the file's continent-sized region, "Europe"
    std::string countryName;    // "Norway"
    std::string countryCode;    // ISO 3166 alpha-2, "NO"
    std::string adminName;      // state/province, empty where the file has none ("Colorado")
    std::string adminCode;      // the file's FIPS code of that state ("US08"), empty where none
    double latitude { 0 };
    double longitude { 0 };
    std::string timeZone;       // IANA identifier: the place's own, its state's or its country's
};

/// A read-only index of the places in libgweather's Locations.xml: look-up by key, search by name
/// prefix (case- and accent-insensitive: "tromso" finds "Tromsø") and the nearest place to a
/// coordinate. Immutable once loaded, so it is safe to share between threads.
class Gazetteer {
public:
    /// The file Debian's libgweather-4-common installs.
    static std::filesystem::path defaultPath();

    /// Reads a gazetteer file; nullptr when it is missing or not a gazetteer.
    static std::shared_ptr<const Gazetteer> load(const std::filesystem::path& file);

    /// The default file, read once on first use (thread-safe); nullptr when it is missing.
    static std::shared_ptr<const Gazetteer> shared();

    /// All places, in file order.
    const std::vector<GazetteerPlace>& places() const { return m_places; }

    const GazetteerPlace* findByKey(std::uint32_t key) const;

    /// Places whose name, or a word of it, starts with `prefix`, compared after folding case and
    /// accents. Whole-name matches come first (exact ones before prefixes), then word matches;
    /// file order within each group. An empty prefix finds nothing.
    std::vector<const GazetteerPlace*> search(std::string_view prefix, std::size_t limit = 10) const;

    /// The place closest to the coordinate (great-circle distance); nullptr only when empty.
    const GazetteerPlace* nearest(double latitude, double longitude) const;

    /// Great-circle distance in kilometres.
    static double distanceKm(double lat1, double lon1, double lat2, double lon2);

    /// Lower case without accents, for comparing names ("Tromsø" -> "tromso"); UTF-8 in and out.
    static std::string foldForSearch(std::string_view text);

private:
    Gazetteer() = default;
    void index();

    std::vector<GazetteerPlace> m_places;
    std::vector<std::string> m_foldedNames;              // parallel to m_places
    std::vector<std::pair<std::uint32_t, std::uint32_t>> m_byKey;   // (key, index), sorted
};

}
