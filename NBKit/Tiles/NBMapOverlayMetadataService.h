#pragma once

#include "NBKit/Forward.h"
#include "NBKit/Services/NBNetworkService.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

/// Overlay types of the map's radar and satellite layers.
enum NBMapOverlayType : std::int32_t {
    NBMapOverlayTypeNone = -1,
    NBMapOverlayTypeL2Radar = 0,
    NBMapOverlayTypeCanadaRadar = 1,
    NBMapOverlayTypeWorldSatellite = 2,
    NBMapOverlayTypeSatelliteCONUS = 3,
    NBMapOverlayTypeEuropeRadar = 4,
    NBMapOverlayTypeNordicRadar = 5,
    NBMapOverlayTypeNorthwestEuropeRadar = 6,
    NBMapOverlayTypeJapanRadar = 7,
    NBMapOverlayTypeSpainRadar = 8,
};

/// Asks the tile service which frames of one overlay product exist
/// ("/tiles/client/nimbwxios7tiles/?cbt=...&p=<product>&r=json" on the tile host). Every start
/// goes to the network: nothing is stored and `cachedResult` is null. Result: NBMapOverlayMetadata,
/// whose `type` is this service's overlay type. An answer whose tile address is not http(s) on
/// the tile host (or a subdomain of it) is refused as an invalid response.
class NBMapOverlayMetadataService final : public NBNetworkService {
public:
    static std::shared_ptr<NBMapOverlayMetadataService> serviceWithOverlayType(std::int32_t overlayType);

    std::int32_t overlayType() const { return m_overlayType; }
    std::shared_ptr<const NBMapOverlayMetadata> metadata() const;

    void retrieveOverlayMetadataWithCompletionHandler(CompletionHandler handler);

    /// Type number to product code, types 0 to 8.
    static const std::map<std::int32_t, std::string>& mapOverlayTypeMapping();
    static std::optional<std::string> productCodeForMapOverlayType(std::int32_t type);
    /// The type of that product code; 0 when no type has it.
    static std::int32_t mapOverlayTypeForProductCode(const std::string& productCode);
    /// The radar product covering the location (by its admin area), or -1 when none does.
    static std::int32_t radarOverlayTypeForLocation(const NBLocation& location);
    /// 3 in the contiguous United States, else 2.
    static std::int32_t satelliteOverlayTypeForLocation(const NBLocation& location);
    /// The data credit shown over the map for types 8 and 1, localized; none for other types.
    static std::optional<std::string> attributionTextForMapOverlayType(std::int32_t type);

    /// The date as "yyyyMMddhhmm" in the device's zone, calendar and locale: the hour on the
    /// 12-hour clock, so the text repeats twelve hours later.
    static std::string datedCacheBustForDate(plat::Date date);

    std::string cacheId() const override { return std::to_string(m_overlayType); }
    std::string requestURLString() const override;
    NBEntity parseJSONResponse(const nlohmann::json& root, std::optional<plat::Error>* error) override;

private:
    explicit NBMapOverlayMetadataService(std::int32_t overlayType);
    std::int32_t m_overlayType;
};
