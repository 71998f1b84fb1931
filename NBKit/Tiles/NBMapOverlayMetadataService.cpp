/*
 * Picks an overlay product for a location, asks the tile service about it and checks the answer.
 * The static helpers map between locations, type numbers and product codes; an instance is bound
 * to one type for its whole life. That type selects the product in the request and is stamped on
 * the parsed record, because the answer's parser does not set it. A record is passed on only after
 * its tile address has been checked against the configured tile host.
 */
#include "NBKit/Tiles/NBMapOverlayMetadataService.h"

#include "NBKit/Model/NBAdminArea.h"
#include "NBKit/Model/NBLocation.h"
#include "NBKit/Tiles/NBMapOverlayMetadata.h"
#include "NBKit/Tiles/NBMapOverlayMetadataParser.h"
#include "NBKit/Tiles/NBTileServiceSettings.h"

#include "Platform/Foundation/DateFormatter.h"
#include "Platform/Foundation/Locale.h"
#include "Platform/Foundation/Resources.h"
#include "Platform/Foundation/URL.h"

std::shared_ptr<NBMapOverlayMetadataService> NBMapOverlayMetadataService::serviceWithOverlayType(std::int32_t overlayType)
{
    // The constructor is private, so `std::make_shared` could not reach it.
    return std::shared_ptr<NBMapOverlayMetadataService>(new NBMapOverlayMetadataService(overlayType));
}

NBMapOverlayMetadataService::NBMapOverlayMetadataService(std::int32_t overlayType)
    : m_overlayType(overlayType)
{
    setExpectedJSONResponseClass(NBJSONRootKind::Dictionary);
    setParser(std::make_shared<NBMapOverlayMetadataParser>());
}

std::shared_ptr<const NBMapOverlayMetadata> NBMapOverlayMetadataService::metadata() const
{
    return result().as<NBMapOverlayMetadata>();
}

void NBMapOverlayMetadataService::retrieveOverlayMetadataWithCompletionHandler(CompletionHandler handler)
{
    // The handler is installed before the start, so that even a quick answer finds it in place.
    setCompletionHandler(std::move(handler));
    startService();
}

const std::map<std::int32_t, std::string>& NBMapOverlayMetadataService::mapOverlayTypeMapping()
{
    // Built once, on first use, and never changed afterwards, so the returned reference stays
    // valid and can be read from several threads. `NBMapOverlayTypeNone` has no entry.
    static const std::map<std::int32_t, std::string> mapping {
        { NBMapOverlayTypeL2Radar, "l2radar" },
        { NBMapOverlayTypeCanadaRadar, "canrad" },
        { NBMapOverlayTypeWorldSatellite, "worldsat" },
        { NBMapOverlayTypeSatelliteCONUS, "satconus" },
        { NBMapOverlayTypeEuropeRadar, "eurorad" },
        { NBMapOverlayTypeNordicRadar, "nordicrad" },
        { NBMapOverlayTypeNorthwestEuropeRadar, "nweurorad" },
        { NBMapOverlayTypeJapanRadar, "japanrad" },
        { NBMapOverlayTypeSpainRadar, "spainrad" },
    };
    return mapping;
}

std::optional<std::string> NBMapOverlayMetadataService::productCodeForMapOverlayType(std::int32_t type)
{
    auto& mapping = mapOverlayTypeMapping();
    auto it = mapping.find(type);
    if (it == mapping.end())
        return std::nullopt;
    return it->second;
}

std::int32_t NBMapOverlayMetadataService::mapOverlayTypeForProductCode(const std::string& productCode)
{
    // The codes are distinct, so at most one entry matches.
    for (auto& [type, code] : mapOverlayTypeMapping()) {
        if (code == productCode)
            return type;
    }
    return 0;
}

std::int32_t NBMapOverlayMetadataService::radarOverlayTypeForLocation(const NBLocation& location)
{
    auto& area = location.adminArea();
    if (!area)
        return NBMapOverlayTypeNone;
    // The order decides where areas overlap: the mosaic tests come before the country codes. A
    // place in Spain that counts as part of the northwest Europe mosaic gets type 6, not 8.
    if (area->isInNorthwestEuropeMosaic())
        return NBMapOverlayTypeNorthwestEuropeRadar;
    if (area->isInScandinavianMosaic())
        return NBMapOverlayTypeNordicRadar;
    if (area->isInContinentalUnitedStates())
        return NBMapOverlayTypeL2Radar;
    auto& country = area->countryId();
    if (country == "CA")
        return NBMapOverlayTypeCanadaRadar;
    if (country == "JP")
        return NBMapOverlayTypeJapanRadar;
    if (country == "ES")
        return NBMapOverlayTypeSpainRadar;
    return NBMapOverlayTypeNone;
}

std::int32_t NBMapOverlayMetadataService::satelliteOverlayTypeForLocation(const NBLocation& location)
{
    auto& area = location.adminArea();
    // A location without an admin area falls through to the world satellite, so unlike the radar
    // choice this one always yields a product.
    return area && area->isInContinentalUnitedStates() ? NBMapOverlayTypeSatelliteCONUS : NBMapOverlayTypeWorldSatellite;
}

std::optional<std::string> NBMapOverlayMetadataService::attributionTextForMapOverlayType(std::int32_t type)
{
    if (type == NBMapOverlayTypeSpainRadar)
        return plat::resources::localizedString("Source: AEMET");
    if (type == NBMapOverlayTypeCanadaRadar)
        return plat::resources::localizedString("Canada radar data\nby Environment Canada");
    return std::nullopt;
}

std::string NBMapOverlayMetadataService::datedCacheBustForDate(plat::Date date)
{
    // Minutes are the finest unit, so requests within one minute share the same text. 09:05 and
    // 21:05 of one day both end in "0905" where the locale uses Western digits.
    return plat::DateFormatter("yyyyMMddhhmm", plat::Locale::current()).format(date);
}

std::string NBMapOverlayMetadataService::requestURLString() const
{
    // `baseURL` strips trailing slashes, so the path can start with its own. The date text follows
    // the device's locale and may hold non-ASCII digits, which the encoding makes fit for a query.
    // A type without a product code sends an empty "p".
    return NBTileServiceSettings::baseURL() + "/tiles/client/nimbwxios7tiles/?cbt="
        + plat::URL::percentEncodeQueryValue(datedCacheBustForDate(plat::Date::now())) + "&p="
        + plat::URL::percentEncodeQueryValue(productCodeForMapOverlayType(m_overlayType).value_or("")) + "&r=json";
}

NBEntity NBMapOverlayMetadataService::parseJSONResponse(const nlohmann::json& root, std::optional<plat::Error>* error)
{
    NBEntity entity = NBNetworkService::parseJSONResponse(root, error);
    // When the base class yields no metadata record, its entity and whatever it put in `error` go
    // back unchanged.
    auto parsed = entity.as<NBMapOverlayMetadata>();
    if (!parsed)
        return entity;
    // Tile addresses come from the answer and are fetched later without a second look.
    if (!parsed->baseUrl() || !NBTileServiceSettings::isAcceptableTileURL(*parsed->baseUrl(), NBTileServiceSettings::tileHost())) {
        // The caller may pass no error slot; the empty entity is returned either way.
        if (error)
            *error = plat::Error::make(ErrorDomain, InvalidResponse, "The tile address is not on the tile host");
        return {};
    }
    // The parsed record is shared and const, so the type is set on a copy.
    NBMapOverlayMetadata metadata = *parsed;
    metadata.setType(m_overlayType);
    return NBEntity::make(std::move(metadata));
}
