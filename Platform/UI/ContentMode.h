#pragma once

#include "Platform/Graphics/Geometry.h"

namespace plat {

/// How content of one size (an image, a layer's contents) is placed in bounds of another.
enum class ContentMode {
    ScaleToFill,
    ScaleAspectFit,
    ScaleAspectFill,
    Redraw,
    Center,
    Top,
    Bottom,
    Left,
    Right,
    TopLeft,
    TopRight,
    BottomLeft,
    BottomRight,
};

/// The rect, in the coordinates of `bounds`, that content of `contentSize` covers.
/// `Redraw` stretches like `ScaleToFill`.
Rect contentRect(ContentMode mode, Size contentSize, const Rect& bounds);

}
