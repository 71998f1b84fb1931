#pragma once

#include "AppShell/Launch/NBComponentFactory.h"
#include "AppShell/Launch/NBStartupController.h"
#include "Platform/Services/AppEventsClient.h"
#include "Platform/Services/AudienceContextClient.h"
#include "Platform/Services/AudienceMeasurementClient.h"
#include "Platform/Services/UsageAnalyticsClient.h"
#include "Platform/UI/Application.h"
#include "tests/Locations/LocationsTestSupport.h"

namespace veldrin::test {

/// A fresh container and application for each test, no default component factory, and the
/// outside clients' stand-ins emptied.
class AppShellTest : public LocationsTest {
protected:
    void SetUp() override
    {
        LocationsTest::SetUp();
        reset();
    }
    void TearDown() override
    {
        reset();
        LocationsTest::TearDown();
    }

private:
    static void reset()
    {
        plat::Application::shared().resetForTesting();
        NBComponentFactory::clearDefault();
        plat::AppEventsClient::resetShared();
        plat::UsageAnalyticsClient::resetShared();
        plat::AudienceMeasurementClient::resetShared();
        plat::AudienceContextClient::resetShared();
    }
};

/// The app's own object graph, made from its assemblies and the default factory; each test loads
/// it when it wants the load's configuration errors.
class AppCompositionTest : public AppShellTest {
protected:
    void SetUp() override
    {
        AppShellTest::SetUp();
        factory = NBComponentFactory::create(NBStartupController::appAssemblies());
        factory->makeDefault();
    }

    std::shared_ptr<NBComponentFactory> factory;
};

}
