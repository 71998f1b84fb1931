/*
 * Answers location queries by text, by key and by coordinate. Each finds its places through the
 * context and hands them to locationJson, which writes one place into a shared JsonWriter, with
 * small helpers adding the nested objects. Two flags set how much is written: `full` for
 * everything beyond names and codes, and `withDetails` for the large details object. Successful
 * answers expire a day after the context's current time.
 */
#include "tools/weather-service/AnswerSupport.h"

#include "Platform/Location/Gazetteer.h"

#include <cmath>

namespace weather::detail {

namespace {

constexpr UnixTime locationLifetime = 24 * 3600;

double elevationMeters(const plat::GazetteerPlace& place)
{
    // The height is the weather model's terrain at the place's coordinates, not a figure from the
    // gazetteer entry.
    return WeatherModel::terrainElevationMeters(place.latitude, place.longitude);
}

// Leaves its object open so the caller can add members, as the administrative area does with
// CountryID and Level. Every call therefore needs its own endObject afterwards, or the nesting
// breaks.
void area(JsonWriter& out, const std::string& id, const std::string& name)
{
    out.beginObject().field("EnglishName", name).field("ID", id).field("LocalizedName", name);
}

void timeZone(JsonWriter& out, const plat::GazetteerPlace& place, UnixTime now)
{
    ZoneMoment zone = localtime::zoneAt(place.timeZone, now, place.countryCode);
    // The offset is given in hours as a double, so 19800 seconds becomes 5.5. The last key is
    // written alone because its value may be a string or null.
    out.beginObject()
        .field("Code", zone.abbreviation)
        .field("GmtOffset", zone.offsetSeconds / 3600.0)
        .field("IsDaylightSaving", zone.isDaylightSaving)
        .field("Name", place.timeZone)
        .key("NextOffsetChange");
    zone.nextOffsetChange ? out.value(localtime::formatUTC(*zone.nextOffsetChange)) : out.value(nullptr);
    out.endObject();
}

void details(JsonWriter& out, const AnswerContext& context, const ServicePlace& sp)
{
    const auto& place = *sp.place;
    std::string country = place.countryCode;
    char station[8];
    // The code is the country's first letter and the last three digits of the key, padded with
    // zeros: key 12345 in "US" gives "U345". The modulus keeps it to four characters, well inside
    // the buffer. Places whose keys differ by 1000 can share a code.
    std::snprintf(station, sizeof station, "%c%03u", country.empty() ? 'X' : country[0], place.key % 1000);
    out.beginObject()
        .field("BandMap", country + "1")
        .field("CanonicalLocationKey", sp.key)
        .field("CanonicalPostalCode", "")
        .field("Climo", std::string_view(station));
    out.key("DMA");
    // The identifier falls between 500 and 899; key 12345 gives 500 + 345 = 845.
    area(out, std::to_string(500 + place.key % 400), sp.adminName);
    out.endObject();
    out.field("Key", sp.key)
        .field("LocalRadar", "")
        .field("MarineStation", "")
        .field("MarineStationGMTOffset", nullptr)
        .field("MediaRegion", nullptr)
        .field("Metar", std::string_view(station))
        .field("NXMetro", "")
        .field("NXState", "")
        .field("Population", 10000 + (place.key % 90000))
        .field("PrimaryWarningCountyCode", sp.adminId + "C" + std::to_string(place.key % 1000))
        .field("PrimaryWarningZoneCode", sp.adminId + "Z" + std::to_string(place.key % 1000))
        .field("Satellite", country == "US" ? "CONUS" : "WORLD");
    // A data partner supplies the weather itself; air quality and alerts keep their source.
    const std::string weather = weatherSource(context, sp);
    out.key("Sources").beginArray();
    // The first entry spells out std::pair because the list's element type is deduced from it; the
    // others convert to it. The numbers also choose the source below, 1 and 2 keeping their own,
    // so renumbering an entry can change who it is credited to.
    for (auto [type, id] : { std::pair { "AirQuality", 1 }, { "Alerts", 2 }, { "CurrentConditions", 3 },
             { "DailyForecast", 4 }, { "HourlyForecast", 5 }, { "Precipio", 6 } })
        out.beginObject()
            .field("DataType", type)
            .field("Source", id <= 2 ? std::string("Veldrin Synthetic Weather") : weather)
            .field("SourceId", id)
            .endObject();
    out.endArray();
    out.field("StationCode", std::string_view(station))
        .field("StationGmtOffset", 0.0)
        .field("Synoptic", std::to_string(place.key % 100000))
        .field("VideoCode", "")
        .endObject();
}

}

void locationJson(JsonWriter& out, const AnswerContext& context, const ServicePlace& sp, bool full, bool withDetails)
{
    const auto& place = *sp.place;
    out.beginObject();
    out.key("AdministrativeArea");
    area(out, sp.adminId, sp.adminName);
    if (full)
        out.field("CountryID", place.countryCode).field("EnglishType", sp.adminType).field("Level", 1).field("LocalizedType", sp.adminType);
    out.endObject();
    out.key("Country");
    area(out, place.countryCode, place.countryName);
    out.endObject();
    // Details need both flags, so a short answer leaves them out whatever `withDetails` says.
    if (withDetails && full) {
        out.key("Details");
        details(out, context, sp);
    }
    if (full) {
        out.field("EnglishName", place.name);
        out.key("GeoPosition").beginObject().key("Elevation");
        heightPair(out, elevationMeters(place));
        out.field("Latitude", place.latitude).field("Longitude", place.longitude).endObject();
        out.field("IsAlias", false);
    }
    out.field("Key", sp.key).field("LocalizedName", place.name);
    if (full) {
        out.field("PrimaryPostalCode", "");
        out.key("Region");
        area(out, sp.regionId, place.regionName);
        out.endObject();
    }
    // The rank lies between 35 and 84; key 12345 gives 80. In a full answer Region has been
    // written before it although Rank sorts first, which is harmless because the writer puts
    // members in key order.
    out.field("Rank", 35 + static_cast<int>(place.key % 50));
    if (full) {
        out.key("SupplementalAdminAreas").beginArray().endArray();
        out.key("TimeZone");
        timeZone(out, place, context.now);
    }
    out.field("Type", "City").field("Version", 1);
    out.endObject();
}

}

namespace weather::answers {

using namespace detail;

Answer locationSearch(const AnswerContext& context, std::string_view query, bool autocomplete, bool withDetails)
{
    std::string reference = autocomplete ? "/locations/v1/cities/autocomplete" : "/locations/v1/cities/search";
    // An empty query is an error, while a query that matches nothing is a normal answer with an
    // empty array.
    if (query.empty())
        return error(400, "400", "The parameter q is required", reference);
    JsonWriter out;
    out.beginArray();
    // Autocomplete answers are short: names and codes only, no details.
    for (const auto& place : context.places.search(query, autocomplete ? 10 : 25))
        locationJson(out, context, place, !autocomplete, withDetails && !autocomplete);
    out.endArray();
    return jsonAnswer(out, context.now + locationLifetime);
}

Answer locationByKey(const AnswerContext& context, std::string_view key, bool withDetails)
{
    Answer failure;
    // On failure `failure` is returned as placeForKey left it, so the error's wording and status
    // are decided there; the path is passed along for that purpose.
    auto place = placeForKey(context, key, failure, "/locations/v1/" + std::string(key));
    if (!place)
        return failure;
    JsonWriter out;
    locationJson(out, context, *place, true, withDetails);
    return jsonAnswer(out, context.now + locationLifetime);
}

Answer geopositionSearch(const AnswerContext& context, std::string_view query, bool withDetails)
{
    auto coordinate = parseCoordinate(query);
    if (!coordinate)
        return error(400, "400", "Invalid geoposition: " + std::string(query), "/locations/v1/cities/geoposition/search");
    // Text that is not a coordinate gives 400, a coordinate without a place 404. No distance limit
    // is applied here, unlike in the minute forecast.
    auto place = context.places.nearest(coordinate->first, coordinate->second);
    if (!place)
        return error(404, "404", "No location found near " + std::string(query), "/locations/v1/cities/geoposition/search");
    JsonWriter out;
    locationJson(out, context, *place, true, withDetails);
    return jsonAnswer(out, context.now + locationLifetime);
}

}
