#pragma once

#include "Platform/UI/SegmentedControl.h"

/// A segmented control without borders or dividers: titles only, white and light when not chosen,
/// in the tint colour, medium and with the app's text shadow when chosen.
class NBBorderlessSegmentedControl : public plat::SegmentedControl {
public:
    static constexpr double TitleFontSize = 21;
    static constexpr double ImageHeight = 29;

    static std::shared_ptr<NBBorderlessSegmentedControl> create(const plat::Rect& frame = {});
    explicit NBBorderlessSegmentedControl(const plat::Rect& frame);

    void tintColorDidChange() override;

private:
    void setup();
    void setupTitleTextAttributes();
};
