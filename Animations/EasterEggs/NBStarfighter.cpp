/*
 * Runs one ship of the shooter game: its flight, shots, damage and death. takeDamage lowers the
 * health and reddens the sprite until killStarfighter marks the ship dead and tells the delegate;
 * resetStarfighter undoes all of this for a new round. autopilot drives a ship by itself, each
 * finished step starting the next one and firing a shot. m_dead is what stops further damage and
 * further steps.
 */
#include "Animations/EasterEggs/NBStarfighter.h"

#include "Animations/Quorlith/NBEmitterNode.h"
#include "Platform/Foundation/Random.h"
#include "Platform/Scene/Action.h"
#include "Platform/Scene/PhysicsBody.h"
#include "Platform/Scene/Scene.h"
#include "Platform/Scene/Texture.h"

#include <algorithm>

std::shared_ptr<NBStarfighter> NBStarfighter::create()
{
    auto ship = std::shared_ptr<NBStarfighter>(new NBStarfighter());
    auto texture = plat::Texture::named(ImageName);
    ship->setTexture(texture);
    ship->setSize(texture ? texture->size() : plat::Size {});
    if (auto body = plat::PhysicsBody::bodyWithCircleOfRadius(BodyRadius)) {
        body->setCategoryBitMask(Category);
        body->setCollisionBitMask(CollisionMask);
        body->setContactTestBitMask(ContactMask);
        body->setAllowsRotation(false);
        ship->setPhysicsBody(std::move(body));
    }
    ship->setZPosition(ZPosition);
    ship->resetStarfighter();
    return ship;
}

void NBStarfighter::resetStarfighter()
{
    // Clearing the actions ends a running autopilot, and clearing the children removes the old
    // flame or the smoke and explosion of a death, so repeated resets don't pile up emitters.
    removeAllActions();
    removeAllChildren();
    m_dead = false;
    setPosition(m_startingPosition);
    if (auto flame = NBEmitterNode::nb_emitterNodeNamed("ExhaustFlame")) {
        flame->setPosition({ 1, -25 });
        addChild(std::move(flame));
    }
    setColorBlendFactor(0);
    resetHealth();
}

void NBStarfighter::resetHealth()
{
    m_health = 100;
    setColorBlendFactor(0);
}

void NBStarfighter::takeDamage()
{
    if (m_dead)
        return;
    m_health -= DamagePerHit;
    setColor(plat::Color::fromRGB(1, 0, 0));
    // The red grows as health falls: at 40 left the blend is 1 - 0.4 = 0.6. The clamp holds it at
    // 1 when a hit takes health below zero.
    setColorBlendFactor(std::clamp(1 - m_health / 100, 0.0, 1.0));
    if (m_health <= 0)
        killStarfighter();
}

void NBStarfighter::killStarfighter()
{
    // Set before the delegate is told, so a hit reported from inside that call is ignored and the
    // ship blows up once.
    m_dead = true;
    removeAllChildren();
    if (auto smoke = NBEmitterNode::nb_emitterNodeNamed("DeathSmoke"))
        addChild(std::move(smoke));
    if (auto explosion = NBEmitterNode::nb_emitterNodeNamed("Explosion"))
        addChild(std::move(explosion));
    // The delegate may drop the last other reference to the ship; this one keeps it alive until
    // the call returns.
    auto protector = std::static_pointer_cast<NBStarfighter>(shared_from_this());
    if (auto delegate = m_delegate.lock())
        delegate->starfighterBlewUp(*this);
}

void NBStarfighter::autopilot()
{
    if (m_dead)
        return;
    double step = plat::random::next32() % AutopilotReach;
    if (plat::random::uniformBelow(2) == 0)
        step = -step;
    // The walk stays on screen: a step that would leave the scene turns back at its edge.
    if (auto* scene = this->scene()) {
        // In a scene 400 wide, a ship at 390 with a step of 30 gets the target 400, so the step
        // shrinks to 10.
        const double target = std::clamp(position().x + step, 0.0, scene->size().width);
        step = target - position().x;
    }
    // The ship owns this action, so the completion holds it weakly to avoid a cycle.
    std::weak_ptr<NBStarfighter> weakSelf = std::static_pointer_cast<NBStarfighter>(shared_from_this());
    runAction(plat::Action::moveBy({ step, 0 }, AutopilotSeconds), std::string(AutopilotKey), [weakSelf] {
        auto self = weakSelf.lock();
        if (!self)
            return;
        self->autopilot();
        self->shoot();
    });
}

void NBStarfighter::shoot()
{
    auto* scene = this->scene();
    const bool upwards = m_shotDirection == 1;
    auto shot = NBEmitterNode::nb_emitterNodeNamed(upwards ? "WaterBlast" : "FireBlast");
    if (!scene || !shot)
        return;
    const double s = upwards ? 1 : -1;
    shot->setZPosition(ShotZPosition);
    shot->setParticleColor(plat::Color::fromRGB(1, 0, 0));
    shot->setParticleColorBlendFactor(1);
    const plat::Point at = position();
    // Measured from the ship's position along the shot's direction: with a frame height of 60, an
    // upward shot starts 50 above and a downward one 70 below.
    shot->setPosition({ at.x, at.y + s * (frame().height() - 10 * s) });
    if (auto body = plat::PhysicsBody::bodyWithCircleOfRadius(ShotRadius)) {
        body->setCategoryBitMask(ShotCategory);
        body->setCollisionBitMask(ShotCategory);
        body->setContactTestBitMask(Category);
        shot->setPhysicsBody(std::move(body));
    }
    shot->runAction(plat::Action::sequence({
        plat::Action::moveBy({ 0, s * ShotDistance }, ShotSeconds),
        plat::Action::removeFromParent(),
    }));
    // The shot belongs to the scene, so it flies straight on while the ship moves sideways.
    scene->addChild(std::move(shot));
}
