/*
 * Makes solid-colour images, translates orientation codes and turns images by an angle.
 */
#include "UIToolkit/NBImageUtilities.h"

#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/Graphics/Image.h"
#include "Platform/UI/Screen.h"

#include <cmath>
#include <numbers>

std::shared_ptr<const plat::Image> NBImageUtilities::solidImageWithColor(const plat::Color& color, plat::Size size)
{
    return plat::Image::solidColor(color, size, plat::Screen::mainScale());
}

int NBImageUtilities::mapInterfaceOrientationToImageOrientation(int interfaceOrientation)
{
    switch (interfaceOrientation) {
    case 1:
        return 0;
    case 2:
        return 1;
    case 3:
        return 2;
    case 4:
        return 3;
    default:
        return 1;
    }
}

std::shared_ptr<const plat::Image> NBImageUtilities::rotateImage(const plat::Image& image, double degrees)
{
    const double radians = degrees * std::numbers::pi / 180;
    const plat::Size size = image.size();
    // The transformed rectangle is the box around the turned image: 100 by 50 at 90 degrees needs
    // about 50 by 100.
    const plat::Rect turned = plat::AffineTransform::makeRotation(radians).apply(plat::Rect { { 0, 0 }, size });
    auto context = plat::GraphicsContext::create(turned.size, image.scale(), true);
    // The origin moves to the canvas centre before the rotation, and the image is drawn from minus
    // half its size, so it turns about its own middle. In the same example the origin goes to (25,
    // 50) and the image is drawn from (-50, -25).
    context->translate(turned.size.width / 2, turned.size.height / 2);
    context->rotate(radians);
    context->drawImage(image, plat::Rect { { -size.width / 2, -size.height / 2 }, size });
    return context->takeImage();
}
