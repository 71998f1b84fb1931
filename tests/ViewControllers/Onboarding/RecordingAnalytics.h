#pragma once

#include "AppShell/Presentation/NBAnalyticsReporting.h"
#include "ViewControllers/Onboarding/NBVideoTutorialViewController.h"

#include <string>
#include <vector>

namespace veldrin::test {

/// What the onboarding screens report, as the tracker would name it: the tour's screen views as
/// "Tutorial Pane <page>", the flow's event as "Tutorial Pane: <page>".
class RecordingAnalytics final : public NBAnalyticsReporting {
public:
    void captureScreenViewForViewController(const plat::ViewController& controller) override
    {
        auto* tour = dynamic_cast<const NBVideoTutorialViewController*>(&controller);
        reports.push_back(tour ? "Tutorial Pane " + std::to_string(tour->currentVideoPhase() + 1) : "screen");
    }
    void setupDefaults() override { reports.push_back("defaults"); }
    void locationListVisibilityChanged() override { reports.push_back("list"); }
    void skippedFirstLaunchTutorialAtPage(int page) override { reports.push_back("Tutorial Pane: " + std::to_string(page)); }
    void affiliateBrandingTapped() override { reports.push_back("branding"); }
    void contactSupportPressed() override { reports.push_back("contact"); }
    void rateAppTapped() override { reports.push_back("rate"); }
    void tourTapped() override { reports.push_back("tour"); }
    void shareTapped() override { reports.push_back("share"); }

    std::vector<std::string> reports;
};

}
