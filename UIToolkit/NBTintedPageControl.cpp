/*
 * Copies the tint into the current-page indicator each time the platform reports a change.
 */
#include "UIToolkit/NBTintedPageControl.h"

std::shared_ptr<NBTintedPageControl> NBTintedPageControl::create(const plat::Rect& frame)
{
    return std::make_shared<NBTintedPageControl>(frame);
}

void NBTintedPageControl::tintColorDidChange()
{
    setCurrentPageIndicatorTintColor(tintColor());
}
