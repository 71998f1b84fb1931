#pragma once

#include <memory>

namespace plat {
class ActivityViewController;
class ViewController;
}

/// Shares a picture of the whole screen: takes it, flashes the screen white like a camera and
/// offers the picture to the share sheet, which the given controller presents. The side menu's
/// share action and the tablet's share button call it. Main thread only.
class NBScreenshotShareController final {
public:
    /// The white flash starts fading after this delay and is gone after the fade.
    static constexpr double FlashDelay = 0.08;
    static constexpr double FlashFadeDuration = 0.3;

    /// In this order: the picture of every window (opaque, at the screen's scale), the flash over
    /// the key window, the share sheet with the picture tagged with the orientation of `parent`'s
    /// interface and without mail when the device cannot send it, presented by `parent`, animated.
    /// Nothing is shared without a parent.
    static void initiateSharingScreenshotWithParentViewController(const std::shared_ptr<plat::ViewController>& parent);
    /// Has `sheet` stand above the ad-and-branding bar of the screen `presenter` belongs to (the
    /// bar's root screen among its ancestors or their children), so its Cancel button is clear of
    /// the bar; nothing without such a bar on screen. Every share sheet of the app goes through it.
    static void keepShareSheetClearOfAdBar(plat::ActivityViewController& sheet, const std::shared_ptr<plat::ViewController>& presenter);

    NBScreenshotShareController() = delete;
};
