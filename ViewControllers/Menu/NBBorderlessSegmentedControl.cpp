#include "ViewControllers/Menu/NBBorderlessSegmentedControl.h"

#include "ViewControllers/Menu/NBMenuItemCell.h"
#include "UIToolkit/NBFont.h"
#include "UIToolkit/NBImageUtilities.h"
#include "UIToolkit/NBSky.h"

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

plat::Color NBBorderlessSegmentedControl::unchosenTitleColor(const plat::View& view)
{
    // Full strength, the plain colour would outshine the chosen title.
    const bool day = nb_skyOfView(view).value_or(NBSky::Night) == NBSky::Day;
    return NBMenuItemCell::plainTextColor(view).withAlpha(day ? DayUnchosenAlpha : NightUnchosenAlpha);
}

void NBBorderlessSegmentedControl::setupTitleTextAttributes()
{
    // The menu is a plain panel: its titles read by their own colours, with no halo.
    setTitleTextAttributes({ .font = NBFont::lightAppFontOfSize(TitleFontSize), .foregroundColor = unchosenTitleColor(*this) },
        TitleState::Normal);
    setTitleTextAttributes({ .font = NBFont::mediumAppFontOfSize(TitleFontSize), .foregroundColor = tintColor(), .shadow = NBFont::textShadow() },
        TitleState::Selected);
}

void NBBorderlessSegmentedControl::tintColorDidChange()
{
    SegmentedControl::tintColorDidChange();
    setupTitleTextAttributes();
}
