#include "tools/weather-service/AnswerSupport.h"

#include "Platform/Location/Gazetteer.h"

#include <cmath>

namespace weather::detail {

namespace {

constexpr UnixTime locationLifetime = 24 * 3600;

double elevationMeters(const plat::GazetteerPlace& place)
{
    return WeatherModel::terrainElevationMeters(place.latitude, place.longitude);
}

json area(const std::string& id, const std::string& name)
{
    return json { { "ID", id }, { "LocalizedName", name }, { "EnglishName", name } };
}

json timeZone(const plat::GazetteerPlace& place, UnixTime now)
{
    ZoneMoment zone = localtime::zoneAt(place.timeZone, now, place.countryCode);
    json value {
        { "Code", zone.abbreviation },
        { "Name", place.timeZone },
        { "GmtOffset", zone.offsetSeconds / 3600.0 },
        { "IsDaylightSaving", zone.isDaylightSaving },
    };
    value["NextOffsetChange"] = zone.nextOffsetChange ? json(localtime::formatUTC(*zone.nextOffsetChange)) : json(nullptr);
    return value;
}

json details(const ServicePlace& sp)
{
    const auto& place = *sp.place;
    std::string country = place.countryCode;
    char station[8];
    std::snprintf(station, sizeof station, "%c%03u", country.empty() ? 'X' : country[0], place.key % 1000);
    json sources = json::array();
    for (auto [type, id] : { std::pair { "AirQuality", 1 }, { "Alerts", 2 }, { "CurrentConditions", 3 },
             { "DailyForecast", 4 }, { "HourlyForecast", 5 }, { "MinuteCast", 6 } })
        sources.push_back(json { { "DataType", type }, { "Source", "Veldrin Synthetic Weather" }, { "SourceId", id } });
    return json {
        { "Key", sp.key },
        { "StationCode", station },
        { "StationGmtOffset", 0.0 },
        { "BandMap", country + "1" },
        { "Climo", station },
        { "LocalRadar", "" },
        { "MediaRegion", nullptr },
        { "Metar", station },
        { "NXMetro", "" },
        { "NXState", "" },
        { "Population", 10000 + (place.key % 90000) },
        { "PrimaryWarningCountyCode", sp.adminId + "C" + std::to_string(place.key % 1000) },
        { "PrimaryWarningZoneCode", sp.adminId + "Z" + std::to_string(place.key % 1000) },
        { "Satellite", country == "US" ? "CONUS" : "WORLD" },
        { "Synoptic", std::to_string(place.key % 100000) },
        { "MarineStation", "" },
        { "MarineStationGMTOffset", nullptr },
        { "VideoCode", "" },
        { "DMA", area(std::to_string(500 + place.key % 400), sp.adminName) },
        { "Sources", sources },
        { "CanonicalPostalCode", "" },
        { "CanonicalLocationKey", sp.key },
    };
}

}

json locationJson(const AnswerContext& context, const ServicePlace& sp, bool full, bool withDetails)
{
    const auto& place = *sp.place;
    json value {
        { "Version", 1 },
        { "Key", sp.key },
        { "Type", "City" },
        { "Rank", 35 + static_cast<int>(place.key % 50) },
        { "LocalizedName", place.name },
    };
    if (full)
        value["EnglishName"] = place.name;
    if (full)
        value["PrimaryPostalCode"] = "";
    if (full)
        value["Region"] = area(sp.regionId, place.regionName);
    value["Country"] = area(place.countryCode, place.countryName);
    json admin = area(sp.adminId, sp.adminName);
    if (full) {
        admin["Level"] = 1;
        admin["LocalizedType"] = sp.adminType;
        admin["EnglishType"] = sp.adminType;
        admin["CountryID"] = place.countryCode;
    }
    value["AdministrativeArea"] = admin;
    if (!full)
        return value;
    value["TimeZone"] = timeZone(place, context.now);
    value["GeoPosition"] = json {
        { "Latitude", place.latitude },
        { "Longitude", place.longitude },
        { "Elevation", heightPair(elevationMeters(place)) },
    };
    value["IsAlias"] = false;
    value["SupplementalAdminAreas"] = json::array();
    if (withDetails)
        value["Details"] = details(sp);
    return value;
}

}

namespace weather::answers {

using namespace detail;

Answer locationSearch(const AnswerContext& context, std::string_view query, bool autocomplete, bool withDetails)
{
    std::string reference = autocomplete ? "/locations/v1/cities/autocomplete" : "/locations/v1/cities/search";
    if (query.empty())
        return error(400, "400", "The parameter q is required", reference);
    json list = json::array();
    // Autocomplete answers are short: names and codes only, no details.
    for (const auto& place : context.places.search(query, autocomplete ? 10 : 25))
        list.push_back(locationJson(context, place, !autocomplete, withDetails && !autocomplete));
    return jsonAnswer(list, context.now + locationLifetime);
}

Answer locationByKey(const AnswerContext& context, std::string_view key, bool withDetails)
{
    Answer failure;
    auto place = placeForKey(context, key, failure, "/locations/v1/" + std::string(key));
    if (!place)
        return failure;
    return jsonAnswer(locationJson(context, *place, true, withDetails), context.now + locationLifetime);
}

Answer geopositionSearch(const AnswerContext& context, std::string_view query, bool withDetails)
{
    auto coordinate = parseCoordinate(query);
    if (!coordinate)
        return error(400, "400", "Invalid geoposition: " + std::string(query), "/locations/v1/cities/geoposition/search");
    auto place = context.places.nearest(coordinate->first, coordinate->second);
    if (!place)
        return error(404, "404", "No location found near " + std::string(query), "/locations/v1/cities/geoposition/search");
    return jsonAnswer(locationJson(context, *place, true, withDetails), context.now + locationLifetime);
}

}
