#pragma once

#include "AppShell/Launch/NBStartupController.h"

#include <functional>
#include <memory>

class NBAnalyticsReporting;
class NBComponentFactory;

/// Installs the definitions of this library's cards and overlays into the app's component
/// factory; the start-up controller calls it before the factory builds anything.
void installViewControllers(NBComponentFactory& factory);

/// The first-launch flow's maker for the start-up controller: the flow with the launch's
/// locations controller, the start-up controller as its delegate, the city search of the app's
/// view-controller assembly, and the analytics reporter that `analytics` answers (none: the flow
/// and its tour report nothing).
NBStartupController::FirstLaunchExperienceMaker firstLaunchExperienceMaker(
    std::function<std::shared_ptr<NBAnalyticsReporting>()> analytics = {});
