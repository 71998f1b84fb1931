/*
 * Turns a property-list tip entry into localized texts and circles, keeping the list's order.
 */
#include "ViewControllers/Onboarding/NBInlineTutorial.h"

#include "Platform/Foundation/Resources.h"

NBInlineTutorial::NBInlineTutorial(const plat::PropertyList::Dictionary& dictionary)
{
    if (auto tips = dictionary.find("tips"); tips != dictionary.end() && tips->second.asArray()) {
        // A skipped entry leaves no gap, so later texts move up: with a number second of three,
        // the third becomes tips()[1].
        for (const auto& key : *tips->second.asArray()) {
            if (auto* text = key.asString())
                m_tips.push_back(plat::resources::localizedString(*text));
        }
    }
    if (auto circles = dictionary.find("circles"); circles != dictionary.end() && circles->second.asArray()) {
        for (const auto& circle : *circles->second.asArray()) {
            if (auto* entry = circle.asDictionary())
                m_circles.emplace_back(*entry);
        }
    }
}
