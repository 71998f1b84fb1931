#pragma once

#include "Platform/Scene/SpriteNode.h"

#include <cstdint>
#include <memory>

class NBStarfighter;

class NBStarfighterDelegate {
public:
    virtual ~NBStarfighterDelegate() = default;
    virtual void starfighterBlewUp(NBStarfighter&) = 0;
};

/// A ship of the shooter game, the player's at the bottom or the boss at the top: a round body
/// that bumps into the scene's edge and the other ship and reports shots, lightning and suns;
/// 100 health, 10 lost per hit, red the more it is hurt; at none it blows up and stays as a
/// smoking wreck until reset. Main thread only.
class NBStarfighter final : public plat::SpriteNode {
public:
    /// The ship picture (drawn by the asset tool).
    static constexpr const char* ImageName = "Starfighter";
    static constexpr double ZPosition = 10000000;
    static constexpr double BodyRadius = 25;
    static constexpr std::uint32_t Category = 4;
    static constexpr std::uint32_t CollisionMask = 6;
    static constexpr std::uint32_t ContactMask = 28;
    static constexpr std::uint32_t ShotCategory = 8;
    static constexpr double ShotRadius = 8;
    static constexpr double ShotDistance = 800;
    static constexpr double ShotSeconds = 2.0;
    static constexpr double ShotZPosition = 200000;
    static constexpr double DamagePerHit = 10;
    static constexpr double AutopilotSeconds = 0.4;
    static constexpr std::uint32_t AutopilotReach = 125;
    static constexpr const char* AutopilotKey = "autopilot";

    static std::shared_ptr<NBStarfighter> create();
    const char* kindName() const override { return "NBStarfighter"; }

    std::shared_ptr<NBStarfighterDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<NBStarfighterDelegate> delegate) { m_delegate = std::move(delegate); }
    /// 1 shoots upwards; any other value downwards.
    int shotDirection() const { return m_shotDirection; }
    void setShotDirection(int direction) { m_shotDirection = direction; }
    bool isDead() const { return m_dead; }
    plat::Point startingPosition() const { return m_startingPosition; }
    void setStartingPosition(plat::Point point) { m_startingPosition = point; }
    double health() const { return m_health; }

    /// Nothing when dead; else 10 health less, redder, and blown up at none left.
    void takeDamage();
    void resetHealth();
    /// Alive again at its starting position with its exhaust flame and full health; every action
    /// stops.
    void resetStarfighter();
    /// Dead: smoke and an explosion in place of the flame; the delegate hears of it.
    void killStarfighter();
    /// A random walk sideways, a step and a shot every 0.4 s while alive, kept inside the scene.
    void autopilot();
    /// A shot (red particles) up from the top or down from the bottom, gone after 800 points.
    void shoot();

private:
    NBStarfighter() = default;

    std::weak_ptr<NBStarfighterDelegate> m_delegate;
    int m_shotDirection { 1 };
    bool m_dead { false };
    plat::Point m_startingPosition;
    double m_health { 100 };
};
