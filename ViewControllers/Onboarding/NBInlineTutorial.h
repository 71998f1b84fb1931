#pragma once

#include "Platform/Foundation/PropertyList.h"
#include "ViewControllers/Onboarding/NBTutorialCircles.h"

#include <string>
#include <vector>

/// One inline tip: its texts, localized when the tip is read, and its highlight circles.
class NBInlineTutorial {
public:
    /// From a tip entry: "tips" (string-table keys) and "circles" (circle entries). A missing
    /// array gives an empty one; an entry of the wrong kind inside one is skipped.
    explicit NBInlineTutorial(const plat::PropertyList::Dictionary& dictionary);
    NBInlineTutorial() = default;

    const std::vector<std::string>& tips() const { return m_tips; }
    const std::vector<NBTutorialCircles>& circles() const { return m_circles; }

private:
    std::vector<std::string> m_tips;
    std::vector<NBTutorialCircles> m_circles;
};
