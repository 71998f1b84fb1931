#pragma once

#include "Platform/Graphics/Geometry.h"

#include <map>
#include <string>

namespace plat {

/// Moves a view's picture with the device's tilt: for the viewer offset (horizontal and vertical,
/// each from -1 to 1; `Device::viewerOffset`) it answers, per key path, how far to move it. The
/// view applies "center" at layout (`View::addMotionEffect`); other key paths are not drawn.
class MotionEffect {
public:
    virtual ~MotionEffect() = default;
    virtual std::map<std::string, Point> keyPathsAndRelativeValuesForViewerOffset(Point viewerOffset) const = 0;
};

}
