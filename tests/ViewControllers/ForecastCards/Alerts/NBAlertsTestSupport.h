#pragma once

#include "Locations/NBUserLocation.h"
#include "NBKit/Cache/NBEntity.h"
#include "NBKit/Model/NBAlert.h"
#include "NBKit/Services/NBAlertService.h"
#include "Platform/Foundation/Error.h"
#include "tests/Locations/LocationsTestSupport.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace veldrin::test {

/// An alert titled `title` whose first affected area has `summary` and `text` (none: no area).
inline NBAlert alertTitled(std::optional<std::string> title, std::optional<std::string> summary = "Until 6 PM",
    std::optional<std::string> text = "Damaging winds are expected. Secure outdoor objects.", bool withArea = true)
{
    NBAlert alert;
    alert.setEnglishDescription(std::move(title));
    if (withArea) {
        NBAffectedArea area;
        area.setSummary(std::move(summary));
        area.setText(std::move(text));
        alert.setAffectedAreas({ area });
    }
    return alert;
}

/// A finished alerts request that answered `alerts`.
inline std::shared_ptr<NBNetworkService> alertsAnswered(std::vector<NBAlert> alerts, const std::string& key = "1000")
{
    auto service = NBAlertService::serviceWithLocationKey(key);
    service->setResult(NBEntity::make(std::move(alerts)));
    return service;
}

/// A finished alerts request that failed.
inline std::shared_ptr<NBNetworkService> alertsFailed(const std::string& key = "1000")
{
    auto service = NBAlertService::serviceWithLocationKey(key);
    service->setError(plat::Error::make("com.nimbrix.NBNetworkServiceErrorDomain", 2, "cannot connect"));
    return service;
}

/// The stored pass of a location with nothing stored: an unstarted request.
inline std::shared_ptr<NBNetworkService> alertsUnstarted(const std::string& key = "1000")
{
    return NBAlertService::serviceWithLocationKey(key);
}

inline std::shared_ptr<NBUserLocation> alertsLocation(const std::string& key = "1000", const std::string& name = "Boulder")
{
    auto location = std::make_shared<NBUserLocation>();
    location->setLocation(makeLocation(key, 40.0, -105.3, "US", "CO", name));
    return location;
}

}
