#pragma once

#include "AppShell/Presentation/NBPresentationController.h"

#include <memory>
#include <vector>

namespace veldrin::test {

/// A presenter that writes down what the cards ask it to present and presents nothing.
class RecordingPresentationController : public NBPresentationController {
public:
    struct Presentation {
        std::shared_ptr<NBPresentableViewController> overlay;
        int type;
        unsigned options;
    };
    void overlayViewController(std::shared_ptr<NBPresentableViewController> overlay, int type, unsigned options,
        std::function<void()>) override
    {
        presented.push_back({ std::move(overlay), type, options });
    }
    void dismissViewController() override { }
    void dismissViewControllerWithManualCleanup() override { }
    void setDelegate(std::weak_ptr<NBPresentationControllerDelegate>) override { }
    void setBrandingView(std::weak_ptr<plat::View>) override { }
    void setAlertView(std::weak_ptr<plat::View>) override { }
    const std::vector<std::shared_ptr<NBPresentableViewController>>& presentedStack() const override { return m_stack; }

    std::vector<Presentation> presented;

private:
    std::vector<std::shared_ptr<NBPresentableViewController>> m_stack;
};

class TestOverlay : public NBPresentableViewController { };

}
