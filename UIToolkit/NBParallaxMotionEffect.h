#pragma once

#include "Platform/Graphics/Geometry.h"
#include "Platform/UI/MotionEffect.h"

#include <map>
#include <string>

/// The device-tilt parallax of the weather page: for a viewer offset (h, v), each in −1…1, the
/// view's centre moves by (h × intensity, v × intensity × 1.5).
class NBParallaxMotionEffect : public plat::MotionEffect {
public:
    double parallaxIntensity() const { return m_parallaxIntensity; }
    void setParallaxIntensity(double intensity) { m_parallaxIntensity = intensity; }
    /// Key path ("center") → relative offset.
    std::map<std::string, plat::Point> keyPathsAndRelativeValuesForViewerOffset(plat::Point viewerOffset) const override;

private:
    double m_parallaxIntensity { 10.0 };
};
