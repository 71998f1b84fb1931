#pragma once

#include "AppShell/Presentation/NBSingleLayerPresentationController.h"

#include <functional>
#include <memory>
#include <vector>

/// The app's one presenter (a singleton of the composition root). Each dismissal restores the
/// options of the overlay that stays on top, by position: two stacked overlays with equal options
/// restore that same value. It also shows the close button of the easter eggs over the animated
/// scene. Main thread only.
class NBStackablePresentationController final : public NBSingleLayerPresentationController {
public:
    /// The easter eggs' close button: its tag, frame (points, in the scene's view) and image.
    static constexpr int CloseButtonTag = 12345;
    static constexpr plat::Rect CloseButtonFrame { 270, 11, 44, 44 };
    static constexpr const char* CloseButtonImageName = "close_icon";
    static constexpr double EasterEggFadeDuration = 0.5;

    static std::shared_ptr<NBStackablePresentationController> create();

    /// The options of each presented overlay, bottom first, in step with `presentedStack`.
    std::vector<unsigned> presentedStackOptions() const { return optionsOfPresentedStack(); }

    /// Dismisses the top overlay and restores the options of the one below it (0 when it was the
    /// last); nothing when none is presented.
    void dismissViewController() override;

    /// Brings the scene's view to the front of the host for a hidden location bar, fades it in and
    /// puts the close button on it, which calls `closeAction` on touch-up; the scene resumes.
    void bringAnimationViewToFront(std::function<void()> closeAction);
    /// Takes the close button away and fades the scene's view out; once faded it is made opaque
    /// again and sent to the back of the same host.
    void closeEasterEgg();

private:
    NBStackablePresentationController() = default;
};
