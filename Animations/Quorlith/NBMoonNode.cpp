/*
 * Shows the moon as one sprite that is replaced when the phase changes. The factories set the
 * location and then the phase; `setAge` looks the phase up in a picture table and builds the
 * sprite from the location and alpha the node holds.
 */
#include "Animations/Quorlith/NBMoonNode.h"

#include "Platform/Scene/SpriteNode.h"

#include <array>

namespace {

constexpr int MoonNewAge = 3;

// Indexed by phase, so the order must match `phaseStrings`, and the empty entry must stay at
// `MoonNewAge`.
constexpr std::array<const char*, 8> MoonPictures {
    "Waning Gibbous.png", "Third quarter.png", "Waning Crescent.png", nullptr,
    "Waxing Crescent.png", "First quarter.png", "Waxing Gibbous.png", "Full Moon.png",
};

}

std::vector<std::string> QLMoonPhaseClass::phaseStrings()
{
    return { "QLMoonPhaseWaningGibbous", "QLMoonPhaseLast", "QLMoonPhaseWaningCrescent", "QLMoonPhaseNew",
        "QLMoonPhaseWaxingCrescent", "QLMoonPhaseFirst", "QLMoonPhaseWaxingGibbous", "QLMoonPhaseFull" };
}

std::optional<std::string> NBMoonNode::pictureForAge(int age)
{
    if (age < 0 || age >= static_cast<int>(MoonPictures.size()) || !MoonPictures[static_cast<std::size_t>(age)])
        return std::nullopt;
    return MoonPictures[static_cast<std::size_t>(age)];
}

std::shared_ptr<NBMoonNode> NBMoonNode::moonNodeWithSceneSize(plat::Size size, int age, double percentage)
{
    auto node = std::shared_ptr<NBMoonNode>(new NBMoonNode());
    // Must come before `setAge`, which places the sprite from it.
    node->m_moonLocation = anchorForSceneSize(size);
    node->setAge(age);
    node->setPercentage(percentage);
    node->setZPosition(1.1);
    return node;
}

std::shared_ptr<NBMoonNode> NBMoonNode::fadedMoonNodeWithSceneSize(plat::Size size, int age, double percentage)
{
    auto node = moonNodeWithSceneSize(size, age, percentage);
    node->m_moonAlpha = FadedAlpha;
    // The factory above has already made the sprite at full alpha, so it is dimmed here; sprites
    // made later take `m_moonAlpha`.
    if (node->m_actualMoon)
        node->m_actualMoon->setAlpha(node->m_actualMoon->alpha() * FadedAlpha);
    return node;
}

void NBMoonNode::setAge(int age)
{
    // A new moon has no sprite, so its age alone shows that nothing changes.
    if (age == m_age && (m_actualMoon || age == MoonNewAge))
        return;
    m_age = age;
    if (m_actualMoon) {
        m_actualMoon->removeFromParent();
        m_actualMoon.reset();
    }
    auto picture = pictureForAge(age);
    if (!picture)
        return;
    auto moon = plat::SpriteNode::createWithImageNamed(*picture);
    // A location set later counts from the next sprite made here.
    moon->setPosition(m_moonLocation);
    moon->setZPosition(10);
    moon->setSize({ MoonSide, MoonSide });
    // A faded moon stays faded through phase changes.
    moon->setAlpha(m_moonAlpha);
    m_actualMoon = moon;
    addChild(moon);
}
