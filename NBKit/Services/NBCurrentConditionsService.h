#pragma once

#include "NBKit/Forward.h"
#include "NBKit/Services/NBNetworkService.h"

#include <memory>
#include <string>
#include <vector>

/// Current conditions of a location ("/currentconditions/v1/<key>"), or its past 24 hours
/// ("/currentconditions/v1/<key>/historical", newest last). Result: std::vector<NBCurrentConditions>.
class NBCurrentConditionsService final : public NBNetworkService {
public:
    static std::shared_ptr<NBCurrentConditionsService> serviceWithLocationKey(std::string locationKey, bool historical);

    const std::string& locationKey() const { return m_locationKey; }
    bool historical() const { return m_historical; }
    std::shared_ptr<const std::vector<NBCurrentConditions>> currentConditions() const;

    /// Resets the object first, so it can be asked again.
    void retrieveCurrentConditionsWithCompletionHandler(CompletionHandler handler);

    std::string cacheId() const override;
    std::string requestURLString() const override;
    /// An answer without an observation that has a temperature, in either unit system, is no
    /// answer (code 3): its members were all of the wrong types, say, and a page would show
    /// nothing of it. The historical answer comes back in reverse order.
    NBEntity parseJSONResponse(const nlohmann::json& root, std::optional<plat::Error>* error) override;

private:
    NBCurrentConditionsService(std::string locationKey, bool historical);
    std::string m_locationKey;
    bool m_historical;
};
