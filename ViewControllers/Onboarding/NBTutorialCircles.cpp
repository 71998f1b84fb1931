/*
 * Reads a circle's two coordinates from a property-list dictionary, falling back to 0 for each one
 * separately.
 */
#include "ViewControllers/Onboarding/NBTutorialCircles.h"

namespace {

float tutorialCircleCoordinate(const plat::PropertyList::Dictionary& dictionary, const char* key)
{
    auto found = dictionary.find(key);
    if (found == dictionary.end())
        return 0;
    // Property lists keep reals and integers as distinct types, so 12.5 and 12 need separate
    // lookups.
    if (auto* real = found->second.asReal())
        return static_cast<float>(*real);
    if (auto* integer = found->second.asInteger())
        return static_cast<float>(*integer);
    return 0;
}

}

NBTutorialCircles::NBTutorialCircles(const plat::PropertyList::Dictionary& dictionary)
    : m_position { tutorialCircleCoordinate(dictionary, "x"), tutorialCircleCoordinate(dictionary, "y") }
{
}
