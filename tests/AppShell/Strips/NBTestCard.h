#pragma once

#include "AppShell/Strips/NBStripViewCellViewController.h"
#include "Locations/NBUserLocation.h"
#include "tests/AppShell/Refresh/NBRefreshTestSupport.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace veldrin::test {

/// A card as the product cards are written: its services come from a service factory for its
/// location's key, and it writes down what each pass of a fetch cycle showed it.
class NBTestCard final : public NBStripViewCellViewController {
public:
    static constexpr const char* ClassName = "NBTestCard";

    /// What one call of `dataRetrievalDidCompleteWithServices` saw: per service, its result, else
    /// its stored answer (the text of a test record, "record" for any other, "nothing" without
    /// one), or "error" for a failed service.
    struct Pass {
        std::vector<std::string> shown;
        NBServiceList services;
        bool queueError { false };
    };

    explicit NBTestCard(CreationKey key)
        : NBStripViewCellViewController(key)
    {
    }

    const char* className() const override { return ClassName; }

    NBServiceList dataRetrievalServices() override
    {
        if (!userLocation() || !userLocation()->key())
            return {};
        if (makeServices)
            return makeServices(*userLocation()->key());
        return serviceFactory ? serviceFactory->servicesForLocationKey(*userLocation()->key()) : NBServiceList {};
    }

    void dataRetrievalDidCompleteWithServices(const NBServiceList& services, const std::optional<plat::Error>& error) override
    {
        Pass pass;
        pass.queueError = error.has_value();
        pass.services = services;
        for (auto& service : services) {
            if (service->error()) {
                pass.shown.push_back("error");
                continue;
            }
            auto record = service->result() ? service->result() : service->cachedResult();
            auto weather = record.as<TestWeather>();
            pass.shown.push_back(weather ? weather->text : record ? "record" : "nothing");
        }
        passes.push_back(std::move(pass));
    }

    void stripViewCellWillBePlacedInStrip() override
    {
        NBStripViewCellViewController::stripViewCellWillBePlacedInStrip();
        ++placements;
    }

    NBRefreshFakeServiceFactory* serviceFactory { nullptr };
    /// Real services, in place of the fake factory's.
    std::function<NBServiceList(const std::string& key)> makeServices;
    std::vector<Pass> passes;
    int placements { 0 };
};

/// A user location with a key (and the location's name), shared as the screens share it.
inline std::shared_ptr<NBUserLocation> makeTestUserLocation(const std::string& key)
{
    auto userLocation = std::make_shared<NBUserLocation>();
    userLocation->setLocation(makeLocation(key, 47.37, 8.54, "CH", std::nullopt, "Place " + key));
    return userLocation;
}

}
