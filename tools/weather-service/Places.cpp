/*
 * Turns gazetteer records into the keys, codes and names the weather service uses, and looks
 * places up by key, by name or by position. Each lookup finds its records in its own way, then
 * passes them to describe, which fills in region, administrative area and slug with the help of
 * the fixed tables here. A lookup that finds nothing gives nullopt or an empty list. The
 * minute-forecast test reads the adminId that describe chose, so changing that choice can change
 * where the forecast is offered.
 */
#include "tools/weather-service/Places.h"

#include "Platform/Location/Gazetteer.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace weather {

namespace {

// One table serves three countries and is keyed by name alone, so the caller has to check the
// country as well. England has no entry; describe supplies its code.
const std::map<std::string, std::string, std::less<>>& postalCodes()
{
    static const std::map<std::string, std::string, std::less<>> codes {
        { "Alabama", "AL" }, { "Alaska", "AK" }, { "Arizona", "AZ" }, { "Arkansas", "AR" }, { "California", "CA" },
        { "Colorado", "CO" }, { "Connecticut", "CT" }, { "Delaware", "DE" }, { "District of Columbia", "DC" },
        { "Florida", "FL" }, { "Georgia", "GA" }, { "Hawaii", "HI" }, { "Idaho", "ID" }, { "Illinois", "IL" },
        { "Indiana", "IN" }, { "Iowa", "IA" }, { "Kansas", "KS" }, { "Kentucky", "KY" }, { "Louisiana", "LA" },
        { "Maine", "ME" }, { "Maryland", "MD" }, { "Massachusetts", "MA" }, { "Michigan", "MI" },
        { "Minnesota", "MN" }, { "Mississippi", "MS" }, { "Missouri", "MO" }, { "Montana", "MT" },
        { "Nebraska", "NE" }, { "Nevada", "NV" }, { "New Hampshire", "NH" }, { "New Jersey", "NJ" },
        { "New Mexico", "NM" }, { "New York", "NY" }, { "North Carolina", "NC" }, { "North Dakota", "ND" },
        { "Ohio", "OH" }, { "Oklahoma", "OK" }, { "Oregon", "OR" }, { "Pennsylvania", "PA" },
        { "Rhode Island", "RI" }, { "South Carolina", "SC" }, { "South Dakota", "SD" }, { "Tennessee", "TN" },
        { "Texas", "TX" }, { "Utah", "UT" }, { "Vermont", "VT" }, { "Virginia", "VA" }, { "Washington", "WA" },
        { "West Virginia", "WV" }, { "Wisconsin", "WI" }, { "Wyoming", "WY" },
        // Canada
        { "Alberta", "AB" }, { "British Columbia", "BC" }, { "Manitoba", "MB" }, { "New Brunswick", "NB" },
        { "Newfoundland and Labrador", "NL" }, { "Northwest Territories", "NT" }, { "Nova Scotia", "NS" },
        { "Nunavut", "NU" }, { "Ontario", "ON" }, { "Prince Edward Island", "PE" }, { "Quebec", "QC" },
        { "Saskatchewan", "SK" }, { "Yukon Territory", "YT" },
        // United Kingdom
        { "Scotland", "SCT" }, { "Wales", "WLS" }, { "Northern Ireland", "NIR" },
    };
    return codes;
}

// A name that is not in the table, an empty one included, gives "WLD".
std::string regionIdFor(std::string_view regionName)
{
    static const std::map<std::string, std::string, std::less<>> ids {
        { "Africa", "AFR" }, { "Antarctica", "ANT" }, { "Asia", "ASI" }, { "Atlantic", "ATL" },
        { "Australasia and Oceania", "OCN" }, { "Central and South America", "SAM" }, { "Europe", "EUR" },
        { "Middle East", "MEA" }, { "North America", "NAM" },
    };
    auto it = ids.find(regionName);
    return it == ids.end() ? "WLD" : it->second;
}

std::string trimmedWhitespace(std::string_view text)
{
    // The cast is needed because std::isspace is undefined for a negative char, which a byte of
    // non-ASCII text can be.
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return std::string(text);
}

}

PlaceDirectory::PlaceDirectory(std::shared_ptr<const plat::Gazetteer> gazetteer)
    : m_gazetteer(std::move(gazetteer))
{
}

ServicePlace PlaceDirectory::describe(const plat::GazetteerPlace& place) const
{
    ServicePlace result;
    // The result points at the record instead of copying it, so it must not outlive that record.
    result.place = &place;
    result.key = std::to_string(place.key);
    result.regionId = regionIdFor(place.regionName);
    // Each byte of the folded name that is not a letter or digit becomes one hyphen; two in a row
    // give two hyphens.
    for (char c : plat::Gazetteer::foldForSearch(place.name))
        result.slug += std::isalnum(static_cast<unsigned char>(c)) ? c : '-';
    if (place.adminName.empty()) {
        // The gazetteer has no state for this place: the country stands in for it.
        result.adminId = place.countryCode;
        result.adminName = place.countryName;
        result.adminType = "Country";
        return result;
    }
    result.adminName = place.adminName;
    auto& codes = postalCodes();
    // The order of these cases matters: Scotland is found in the table and gives "SCT", and only
    // then does the rest of GB fall to "ENG". The country check keeps an area elsewhere that
    // shares a name with a table entry from taking its code.
    if (auto it = codes.find(place.adminName); it != codes.end() && (place.countryCode == "US" || place.countryCode == "CA" || place.countryCode == "GB"))
        result.adminId = it->second;
    else if (place.countryCode == "GB")
        result.adminId = "ENG";
    else if (place.adminCode.size() > 2 && place.adminCode.find('|') == std::string::npos)
        result.adminId = place.adminCode.substr(2);   // the state's number within its country
    else
        result.adminId = place.countryCode;
    result.adminType = place.countryCode == "US" ? "State" : (place.countryCode == "CA" ? "Province" : "Region");
    return result;
}

std::optional<ServicePlace> PlaceDirectory::byKey(std::string_view key) const
{
    // Checking length and digits first means std::stoull cannot throw: ten digits fit easily in 64
    // bits. Leading zeros pass, so "007" looks up key 7.
    if (key.empty() || key.size() > 10 || !std::all_of(key.begin(), key.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    auto number = std::stoull(std::string(key));
    // Ten digits can still exceed 32 bits; without this test 4294967296 would wrap to key 0 in the
    // cast below.
    if (number > 0xffffffffull)
        return std::nullopt;
    auto* place = m_gazetteer->findByKey(static_cast<std::uint32_t>(number));
    if (!place)
        return std::nullopt;
    return describe(*place);
}

std::vector<ServicePlace> PlaceDirectory::search(std::string_view text, std::size_t limit) const
{
    // Only the first comma splits the text, so "Boulder, CO" gives "Boulder" and "CO", and any
    // later comma stays in the qualifier. Without a comma the whole text is the name.
    std::string name = trimmedWhitespace(text.substr(0, text.find(',')));
    std::string qualifier = text.find(',') == std::string_view::npos ? "" : trimmedWhitespace(text.substr(text.find(',') + 1));
    std::string foldedQualifier = plat::Gazetteer::foldForSearch(qualifier);

    std::vector<ServicePlace> results;
    // Ask for more than needed when a qualifier will filter some out.
    auto candidates = m_gazetteer->search(name, qualifier.empty() ? limit : std::max<std::size_t>(limit * 20, 200));
    for (auto* place : candidates) {
        ServicePlace described = describe(*place);
        if (!foldedQualifier.empty()) {
            auto matches = [&](const std::string& candidate) {
                // A prefix is enough, so "Colo" matches "Colorado". Empty fields are passed over.
                return !candidate.empty() && plat::Gazetteer::foldForSearch(candidate).starts_with(foldedQualifier);
            };
            if (!matches(described.adminId) && !matches(described.adminName) && !matches(place->countryCode)
                && !matches(place->countryName))
                continue;
        }
        results.push_back(std::move(described));
        // Candidates keep the order the gazetteer gave them, so stopping here keeps the earliest
        // matches.
        if (results.size() == limit)
            break;
    }
    return results;
}

std::optional<ServicePlace> PlaceDirectory::nearest(double latitude, double longitude) const
{
    auto* place = m_gazetteer->nearest(latitude, longitude);
    if (!place)
        return std::nullopt;
    return describe(*place);
}

// Reads through place.place, so it needs a described place, not a default-made one whose pointer
// is null.
bool PlaceDirectory::offersMinuteForecast(const ServicePlace& place)
{
    const std::string& country = place.place->countryCode;
    if (country == "US")
        return place.adminId != "AK" && place.adminId != "HI";
    return country == "CA" || country == "JP" || country == "GB" || country == "IE";
}

}
