#pragma once

#include "Platform/UI/SegmentedControl.h"

/// A segmented control without borders or dividers: titles only, white and light when not chosen,
/// in the tint colour, medium and with the app's text shadow when chosen. The chosen title reads
/// strongest: under a light tint (given for a dark ground) the others are a fainter white.
class NBBorderlessSegmentedControl : public plat::SegmentedControl {
public:
    static constexpr double TitleFontSize = 21;
    static constexpr double ImageHeight = 29;
    /// A tint of more relative luminance than this counts as light.
    static constexpr double LightTintLuminance = 0.18;
    static constexpr double FadedUnchosenAlpha = 0.6;

    /// The colour of the titles not chosen under `tint`.
    static plat::Color unchosenTitleColor(const plat::Color& tint);

    static std::shared_ptr<NBBorderlessSegmentedControl> create(const plat::Rect& frame = {});
    explicit NBBorderlessSegmentedControl(const plat::Rect& frame);

    void tintColorDidChange() override;

private:
    void setup();
    void setupTitleTextAttributes();
};
