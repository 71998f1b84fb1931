#pragma once

#include "Platform/UI/Label.h"

#include <memory>
#include <string>

namespace plat {
class View;
}

/// A short message in a dark rounded banner at the bottom of the screen that goes away by itself.
/// It takes no touches: the screen under it stays usable. Main thread only.
class NBToastView final : public plat::Label {
public:
    static constexpr double DefaultDuration = 10;
    static constexpr double BottomMargin = 40;

    /// Makes the banner and shows it over `host` (the key window when none) for `duration`
    /// seconds; none when there is nowhere to show it.
    static std::shared_ptr<NBToastView> show(std::string text, double duration = DefaultDuration,
        std::shared_ptr<plat::View> host = nullptr);

    /// Takes the banner off screen now (a later timer does nothing).
    void hide();
    bool isShowing() const { return superview() != nullptr; }

private:
    NBToastView();
};
