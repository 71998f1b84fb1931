#pragma once

#include "NBKit/Forward.h"
#include "NBKit/Services/NBNetworkService.h"

#include <memory>
#include <string>
#include <vector>

/// City search by name: type 0 autocompletes ("/locations/v1/cities/autocomplete"), any other
/// type searches full names ("/locations/v1/cities/search"). The text is given to the retrieve
/// method and sent as one query value whatever it holds. Result: std::vector<NBLocation>.
class NBLocationSearchService final : public NBNetworkService {
public:
    static std::shared_ptr<NBLocationSearchService> serviceWithQueryType(int locationSearchQueryType);

    int locationSearchQueryType() const { return m_locationSearchQueryType; }
    const std::string& locationName() const { return m_locationName; }
    void setLocationName(std::string name) { m_locationName = std::move(name); }
    std::shared_ptr<const std::vector<NBLocation>> locations() const;

    /// Resets the object first (a search still running is dropped), then searches `name`.
    void retrieveLocationsMatchingName(std::string name, CompletionHandler handler);

    std::string cacheId() const override;
    std::string requestURLString() const override;

private:
    explicit NBLocationSearchService(int locationSearchQueryType);
    int m_locationSearchQueryType;
    std::string m_locationName;
};
