/*
 * Corrects the title and image rectangles that the platform's button computes, leaving the rest of
 * its layout alone.
 */
#include "AppShell/Navigation/NBLocationBarTitleButton.h"

std::shared_ptr<NBLocationBarTitleButton> NBLocationBarTitleButton::create(const plat::Rect& frame)
{
    return std::make_shared<NBLocationBarTitleButton>(frame);
}

NBLocationBarTitleButton::NBLocationBarTitleButton(const plat::Rect& frame)
    : Button(Type::Custom, frame)
{
}

plat::Rect NBLocationBarTitleButton::titleRectForContentRect(const plat::Rect& contentRect) const
{
    // Negative insets enlarge: a title 20 points high at y 5 becomes 22 high at y 4.
    return Button::titleRectForContentRect(contentRect).inset({ .top = -1, .left = 0, .bottom = -1, .right = 0 });
}

plat::Rect NBLocationBarTitleButton::imageRectForContentRect(const plat::Rect& contentRect) const
{
    // The platform shrinks the image's rect by the insets; take its natural rect back and move it.
    const plat::EdgeInsets& insets = imageEdgeInsets();
    plat::Rect rect = Button::imageRectForContentRect(contentRect).inset({ .top = -insets.top, .left = -insets.left, .bottom = -insets.bottom, .right = -insets.right });
    // Left 10 and right 4 move the image 3 points right; equal insets leave it in place.
    rect.origin.x += (insets.left - insets.right) / 2;
    rect.origin.y += (insets.top - insets.bottom) / 2;
    return rect;
}
