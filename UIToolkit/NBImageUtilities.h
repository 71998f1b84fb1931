#pragma once

#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/Geometry.h"

#include <memory>

namespace plat {
class Image;
}

/// Three image operations of the app.
class NBImageUtilities {
public:
    /// An image of `size` points at the main screen's scale, filled with the colour.
    static std::shared_ptr<const plat::Image> solidImageWithColor(const plat::Color& color, plat::Size size);
    /// Interface orientation (1 portrait, 2 upside down, 3 landscape right, 4 landscape left) →
    /// image orientation (0 up, 1 down, 2 left, 3 right); any other value → 1.
    static int mapInterfaceOrientationToImageOrientation(int interfaceOrientation);
    /// A copy turned by `degrees` (clockwise on screen) about its centre, on an opaque canvas the
    /// size of the turned image's bounding box, at the image's scale.
    static std::shared_ptr<const plat::Image> rotateImage(const plat::Image& image, double degrees);
};
