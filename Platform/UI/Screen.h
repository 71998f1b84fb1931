#pragma once

#include "Platform/Graphics/Geometry.h"

#include <optional>

namespace plat {

/// The main screen: its bounds in points and its scale, from the device configuration.
class Screen {
public:
    static Rect mainBounds();
    static double mainScale();
    /// The pixels per point the screen is shown at: its scale, unless the presenter shows its
    /// frames at another (a window of the screen's size in points shows one pixel a point).
    static double shownScale();
    /// Set by the presenter that shows the frames; none goes back to the screen's own scale.
    static void setShownScale(std::optional<double> scale);
};

}
