#pragma once

#include "NBKit/Forward.h"
#include "NBKit/Model/NBCoordinate.h"
#include "NBKit/Services/NBNetworkService.h"

#include <memory>
#include <string>
#include <vector>

/// One location, by key ("/locations/v1/<key>") or by position
/// ("/locations/v1/cities/geoposition/search", q = "%1.2f,%1.2f", which is also its cache id, so
/// positions that agree to two decimals share one stored answer). Result: NBLocation, always with
/// a key.
class NBLocationService final : public NBNetworkService {
public:
    enum class FetchRequestType {
        ByCoordinate = 0,
        ByKey = 1,
    };

    static std::shared_ptr<NBLocationService> serviceWithLocationKey(std::string locationKey);
    static std::shared_ptr<NBLocationService> serviceWithLocationCoordinate(NBCoordinate coordinate);
    static std::string stringFromCoordinate(NBCoordinate coordinate);

    FetchRequestType locationFetchRequestType() const { return m_locationFetchRequestType; }
    const std::string& locationKey() const { return m_locationKey; }
    const NBCoordinate& coordinate() const { return m_coordinate; }
    std::shared_ptr<const NBLocation> location() const;

    /// Resets the object first, so it can be asked again.
    void retrieveLocationWithCompletionHandler(CompletionHandler handler);

    std::string cacheId() const override;
    std::string requestURLString() const override;
    /// A location without a key (missing, empty or not a text in the answer) fails with code 3:
    /// every other request names a location by its key, so such an answer is no location at all,
    /// and nothing is stored for it.
    NBEntity parseJSONResponse(const nlohmann::json& root, std::optional<plat::Error>* error) override;

private:
    NBLocationService();
    FetchRequestType m_locationFetchRequestType { FetchRequestType::ByKey };
    std::string m_locationKey;
    NBCoordinate m_coordinate;
};
