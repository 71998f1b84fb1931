#pragma once

#include "UIToolkit/NBPresentationController.h"

#include <memory>
#include <vector>

namespace veldrin::test {

/// A presenter that writes down what the cards ask it to present and how often they dismiss, and
/// presents nothing; a test puts in `stack` what it wants the cards to see as presented.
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
    void dismissViewController() override { ++dismissals; }
    void dismissViewControllerWithManualCleanup() override { ++flownOut; }
    void setDelegate(std::weak_ptr<NBPresentationControllerDelegate>) override { }
    void setBrandingView(std::weak_ptr<plat::View>) override { }
    void setAlertView(std::weak_ptr<plat::View>) override { }
    const std::vector<std::shared_ptr<NBPresentableViewController>>& presentedStack() const override { return stack; }

    std::vector<Presentation> presented;
    int dismissals = 0;
    int flownOut = 0;
    std::vector<std::shared_ptr<NBPresentableViewController>> stack;
};

class TestOverlay : public NBPresentableViewController { };

}
