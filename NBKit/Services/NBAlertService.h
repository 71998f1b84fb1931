/*
 * Declares the network service for the alerts of one location. An object comes from the factory,
 * as the constructor is private; it is started with a completion handler, and its result is then
 * read as a typed list.
 */
#pragma once

#include "NBKit/Forward.h"
#include "NBKit/Services/NBNetworkService.h"

#include <memory>
#include <string>
#include <vector>

/// The weather alerts of a location ("/alerts/v1/<key>"). Result: std::vector<NBAlert>.
class NBAlertService final : public NBNetworkService {
public:
    static std::shared_ptr<NBAlertService> serviceWithLocationKey(std::string locationKey);

    const std::string& locationKey() const { return m_locationKey; }
    std::shared_ptr<const std::vector<NBAlert>> alerts() const;

    void retrieveAlertsWithCompletionHandler(CompletionHandler handler);

    std::string cacheId() const override { return m_locationKey; }
    std::string requestURLString() const override;

private:
    explicit NBAlertService(std::string locationKey);
    std::string m_locationKey;
};
