#pragma once

#include "Platform/UI/SegmentedControl.h"

/// A segmented control without borders or dividers: titles only, light when not chosen, in the
/// tint colour, medium and with the app's text shadow when chosen. The chosen title reads
/// strongest: the others take the menu's plain colour for the sky its panel shows, fainter.
class NBBorderlessSegmentedControl : public plat::SegmentedControl {
public:
    static constexpr double TitleFontSize = 21;
    static constexpr double ImageHeight = 29;
    /// The fade of the titles not chosen: white on the night sky fades further than the navy on
    /// the day sky, which would otherwise fall under 4.5:1.
    static constexpr double NightUnchosenAlpha = 0.6;
    static constexpr double DayUnchosenAlpha = 0.75;

    /// The colour of the titles not chosen on the sky `view` lies on.
    static plat::Color unchosenTitleColor(const plat::View& view);

    static std::shared_ptr<NBBorderlessSegmentedControl> create(const plat::Rect& frame = {});
    explicit NBBorderlessSegmentedControl(const plat::Rect& frame);

    void tintColorDidChange() override;

private:
    void setup();
    void setupTitleTextAttributes();
};
