#pragma once

#include "Animations/Quorlith/NBSunMoonNode.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace plat {
class SpriteNode;
}

/// The moon in its present phase, a 120 × 120 picture at the sky anchor; a new moon (phase 3) or
/// an unknown phase shows nothing. Phases are indexed as the moon model orders them: 0 waning
/// gibbous, 1 third quarter, 2 waning crescent, 3 new, 4 waxing crescent, 5 first quarter,
/// 6 waxing gibbous, 7 full. Main thread only.
class NBMoonNode : public NBSunMoonNode {
public:
    static constexpr double MoonSide = 120;
    static constexpr double FadedAlpha = 0.4;

    static std::shared_ptr<NBMoonNode> moonNodeWithSceneSize(plat::Size, int age, double percentage);
    /// The same moon at 0.4 of its alpha; it keeps that fading through later phase changes.
    static std::shared_ptr<NBMoonNode> fadedMoonNodeWithSceneSize(plat::Size, int age, double percentage);
    /// The picture of a phase index, none for a new moon or an index outside 0–7.
    static std::optional<std::string> pictureForAge(int age);

    const char* kindName() const override { return "NBMoonNode"; }

    int age() const { return m_age; }
    /// Shows the picture of phase `age` in place of the one shown.
    void setAge(int age);
    const std::shared_ptr<plat::SpriteNode>& actualMoon() const { return m_actualMoon; }
    plat::Point moonLocation() const { return m_moonLocation; }
    void setMoonLocation(plat::Point location) { m_moonLocation = location; }
    /// Never filled; kept for callers that read it.
    const std::vector<std::shared_ptr<plat::SpriteNode>>& blurredMoons() const { return m_blurredMoons; }

private:
    NBMoonNode() = default;

    // Before the first `setAge`, no phase is stored.
    int m_age { -1 };
    std::shared_ptr<plat::SpriteNode> m_actualMoon;
    plat::Point m_moonLocation;
    std::vector<std::shared_ptr<plat::SpriteNode>> m_blurredMoons;
    double m_moonAlpha { 1 };
};

/// The names of the eight moon phases, in phase-index order.
class QLMoonPhaseClass {
public:
    static std::vector<std::string> phaseStrings();
};
