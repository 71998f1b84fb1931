/*
 * Copies the tint into the background colour each time the platform reports a tint change.
 */
#include "UIToolkit/NBTintedBackgroundView.h"

std::shared_ptr<NBTintedBackgroundView> NBTintedBackgroundView::create(const plat::Rect& frame)
{
    return std::make_shared<NBTintedBackgroundView>(frame);
}

void NBTintedBackgroundView::tintColorDidChange()
{
    setBackgroundColor(tintColor());
}
