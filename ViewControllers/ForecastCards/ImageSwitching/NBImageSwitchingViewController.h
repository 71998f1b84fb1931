#pragma once

#include "AppShell/Strips/NBStripViewCellViewController.h"

#include <memory>
#include <vector>

namespace plat {
class Button;
class Control;
class Image;
class ImageView;
}

/// A fixed card that shows one of four pictures and steps to the next each time its hotspot is
/// tapped, with a short cross-dissolve. It fetches nothing, cannot be reordered and has no
/// location of its own; no card definition makes it, it is made directly with `create`.
/// Main thread only.
class NBImageSwitchingViewController final : public NBStripViewCellViewController {
public:
    static constexpr const char* ClassName = "NBImageSwitchingViewController";
    static constexpr double TransitionDuration = 0.2;
    static constexpr double NibWidth = 320;
    static constexpr double NibHeight = 220;

    /// A card with its pictures loaded.
    static std::shared_ptr<NBImageSwitchingViewController> create();
    explicit NBImageSwitchingViewController(CreationKey key);

    const char* className() const override { return ClassName; }

    /// "Option1_Precip", "Option1_NoPrecip", "Option2_Precip", "Option2_NoPrecip", in that order;
    /// a picture that cannot be loaded is left out.
    const std::vector<std::shared_ptr<const plat::Image>>& images() const { return m_images; }

    std::shared_ptr<plat::ImageView> imageView() const { return m_imageView.lock(); }
    std::shared_ptr<plat::Button> hotspotButton() const { return m_hotspotButton.lock(); }

    void viewDidLoad() override;
    /// Shows the picture after the shown one, or the first after the last (or when the shown one
    /// is none of them).
    void hotspotTapped(plat::Control& sender);
    bool isReorderable() const override { return false; }

private:
    static void registerNib();

    std::vector<std::shared_ptr<const plat::Image>> m_images;
    std::weak_ptr<plat::ImageView> m_imageView;
    std::weak_ptr<plat::Button> m_hotspotButton;
};
