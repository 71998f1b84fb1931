#pragma once

#include "Platform/Graphics/Geometry.h"

namespace plat {

/// The main screen: its bounds in points and its scale, from the device configuration.
class Screen {
public:
    static Rect mainBounds();
    static double mainScale();
};

}
