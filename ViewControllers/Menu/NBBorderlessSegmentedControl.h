#pragma once

#include "Platform/UI/SegmentedControl.h"

/// A segmented control without borders or dividers: titles only, light and a faded white when not
/// chosen, in the tint colour, medium and with the app's text shadow when chosen. It lies on the
/// menu's dark panel (`NBPlainPanel`), by day as by night, where the chosen title, in the lighter
/// tint the menu gives, reads strongest.
class NBBorderlessSegmentedControl : public plat::SegmentedControl {
public:
    static constexpr double TitleFontSize = 21;
    static constexpr double ImageHeight = 29;
    /// The titles not chosen: at full strength white would outshine the chosen title.
    static constexpr plat::Color UnchosenTitleColor = plat::Color::fromWhite(1, 0.6);

    static std::shared_ptr<NBBorderlessSegmentedControl> create(const plat::Rect& frame = {});
    explicit NBBorderlessSegmentedControl(const plat::Rect& frame);

    void tintColorDidChange() override;

private:
    void setup();
    void setupTitleTextAttributes();
};
