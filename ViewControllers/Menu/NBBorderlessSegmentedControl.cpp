#include "ViewControllers/Menu/NBBorderlessSegmentedControl.h"

#include "UIToolkit/NBFont.h"
#include "UIToolkit/NBImageUtilities.h"
#include "UIToolkit/NBSkyTextHalo.h"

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
    setTitleTextAttributes({ .font = NBFont::lightAppFontOfSize(TitleFontSize), .foregroundColor = plat::Color::white(),
                               .shadow = NBSkyTextHalo::textShadowFor(plat::Color::white()) },
        TitleState::Normal);
    // The picked unit in the dark tint lies on the menu's sky, the day's too: it takes the sky halo
    // in place of the drop shadow, which only reads on the night sky.
    setTitleTextAttributes(
        { .font = NBFont::mediumAppFontOfSize(TitleFontSize), .foregroundColor = tintColor(), .shadow = NBSkyTextHalo::textShadowFor(tintColor()) },
        TitleState::Selected);
}

void NBBorderlessSegmentedControl::tintColorDidChange()
{
    SegmentedControl::tintColorDidChange();
    setupTitleTextAttributes();
}
