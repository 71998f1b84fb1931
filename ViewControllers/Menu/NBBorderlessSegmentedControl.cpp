#include "ViewControllers/Menu/NBBorderlessSegmentedControl.h"

#include "UIToolkit/NBFont.h"
#include "UIToolkit/NBImageUtilities.h"

std::shared_ptr<NBBorderlessSegmentedControl> NBBorderlessSegmentedControl::create(const plat::Rect& frame)
{
    return std::make_shared<NBBorderlessSegmentedControl>(frame);
}

NBBorderlessSegmentedControl::NBBorderlessSegmentedControl(const plat::Rect& frame)
    : SegmentedControl(frame)
{
    setup();
}

void NBBorderlessSegmentedControl::setup()
{
    // A clear image in place of the outline, the fill and the dividers.
    auto clear = NBImageUtilities::solidImageWithColor(plat::Color::clear(), { 1, ImageHeight });
    setDividerImage(clear, TitleState::Normal, TitleState::Normal);
    setBackgroundImage(clear, TitleState::Normal);
    setupTitleTextAttributes();
}

void NBBorderlessSegmentedControl::setupTitleTextAttributes()
{
    // The menu is a plain panel: its titles read by their own colours, with no halo.
    setTitleTextAttributes({ .font = NBFont::lightAppFontOfSize(TitleFontSize), .foregroundColor = UnchosenTitleColor },
        TitleState::Normal);
    setTitleTextAttributes({ .font = NBFont::mediumAppFontOfSize(TitleFontSize), .foregroundColor = tintColor(), .shadow = NBFont::textShadow() },
        TitleState::Selected);
}

void NBBorderlessSegmentedControl::tintColorDidChange()
{
    SegmentedControl::tintColorDidChange();
    setupTitleTextAttributes();
}
