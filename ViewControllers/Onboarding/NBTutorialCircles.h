#pragma once

#include "Platform/Foundation/PropertyList.h"
#include "Platform/Graphics/Geometry.h"

/// One highlight circle of a tip: the top-left corner of its 135-point square, in points of the
/// screen (the screenshot the circle is cut from and the overlay it is shown on share them).
class NBTutorialCircles {
public:
    /// From a circle entry ("x", "y", numbers); a missing or non-numeric coordinate reads as 0.
    explicit NBTutorialCircles(const plat::PropertyList::Dictionary& dictionary);
    NBTutorialCircles() = default;

    plat::Point position() const { return m_position; }

    bool operator==(const NBTutorialCircles&) const = default;

private:
    plat::Point m_position;
};
