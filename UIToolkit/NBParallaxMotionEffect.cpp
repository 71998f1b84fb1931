/*
 * Scales viewer tilt into a centre shift: at intensity 10, (1, −1) gives (10, −15).
 */
#include "UIToolkit/NBParallaxMotionEffect.h"

std::map<std::string, plat::Point> NBParallaxMotionEffect::keyPathsAndRelativeValuesForViewerOffset(plat::Point viewerOffset) const
{
    return { { "center", { viewerOffset.x * m_parallaxIntensity, viewerOffset.y * m_parallaxIntensity * 1.5 } } };
}
