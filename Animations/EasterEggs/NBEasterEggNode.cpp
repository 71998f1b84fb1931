/*
 * Keeps a small loop going: a plane is added, a contact with its body makes it burn and fall, and
 * the end of the fall brings the next plane. setCurrentConditions starts it and stores the
 * conditions that addPlane is given again after each fall. m_planeBody links the two halves, since
 * addPlane sets it and didBeginContact compares contacts with it. The node must already be in a
 * scene when it starts, because the sizes and the physics world come from there.
 */
#include "Animations/EasterEggs/NBEasterEggNode.h"

#include "Animations/EasterEggs/NBFlyingDragon.h"
#include "Animations/Quorlith/NBEmitterNode.h"
#include "Animations/Quorlith/NBPlaneNode.h"
#include "NBKit/Model/NBCurrentConditions.h"
#include "Platform/Scene/Action.h"
#include "Platform/Scene/PhysicsBody.h"
#include "Platform/Scene/Scene.h"

#include <cmath>
#include <cstdio>

namespace {

// "%@° %@": the temperature as the number it is (21, 21.5) and the condition's text.
std::string easterEggBanner(const NBCurrentConditions& conditions)
{
    std::string temperature;
    if (const auto& value = conditions.temperatureMeasurement().value()) {
        char buffer[32];
        // Whole numbers skip %g, which would turn 1234567 into 1.23457e+06; the 1e15 limit keeps
        // the digits well inside the buffer. 21.5 and non-finite values take the %g branch.
        if (std::isfinite(*value) && *value == std::floor(*value) && std::fabs(*value) < 1e15)
            std::snprintf(buffer, sizeof buffer, "%.0f", *value);
        else
            std::snprintf(buffer, sizeof buffer, "%g", *value);
        temperature = buffer;
    }
    return temperature + "° " + conditions.weatherText().value_or("");
}

}

std::shared_ptr<NBEasterEggNode> NBEasterEggNode::create()
{
    auto node = std::shared_ptr<NBEasterEggNode>(new NBEasterEggNode());
    node->setZPosition(ZPosition);
    return node;
}

void NBEasterEggNode::setCurrentConditions(std::shared_ptr<const NBCurrentConditions> conditions)
{
    m_currentConditions = std::move(conditions);
    addPlane(m_currentConditions);
    m_leftDragon = NBFlyingDragon::create(false);
    addChild(m_leftDragon);
    // Reset comes after addChild because the dragon reads its corner and flight path from the
    // scene's size.
    m_leftDragon->resetDragon();
    m_rightDragon = NBFlyingDragon::create(true);
    addChild(m_rightDragon);
    m_rightDragon->resetDragon();
    if (auto* scene = this->scene())
        scene->physicsWorld().setContactDelegate(std::dynamic_pointer_cast<NBEasterEggNode>(shared_from_this()));
}

void NBEasterEggNode::addPlane(const std::shared_ptr<const NBCurrentConditions>& conditions)
{
    auto* scene = this->scene();
    auto plane = NBPlaneNode::planeNodeWithSceneSize(scene ? scene->size() : plat::Size {});
    // Cleared first, so a plane without conditions doesn't leave the previous plane's body as the
    // one to hit.
    m_planeBody = nullptr;
    if (conditions) {
        m_planeBody = plane->childNodeWithName(NBPlaneNode::BodyName);
        if (m_planeBody) {
            if (auto body = plat::PhysicsBody::bodyWithRectangleOfSize(m_planeBody->frame().size)) {
                body->setCategoryBitMask(PlaneCategory);
                body->setCollisionBitMask(NBFlyingDragon::BlastCategory);
                body->setContactTestBitMask(NBFlyingDragon::BlastCategory);
                m_planeBody->setPhysicsBody(std::move(body));
            }
        }
        plane->setMessage(easterEggBanner(*conditions));
    }
    addChild(std::move(plane));
}

void NBEasterEggNode::didBeginContact(const plat::PhysicsContact& contact)
{
    auto planeBody = m_planeBody;
    if (!planeBody || !planeBody->physicsBody())
        return;
    const auto& body = planeBody->physicsBody();
    // The physics may report the pair in either order, so both sides are compared.
    if (contact.bodyA != body && contact.bodyB != body)
        return;
    // A falling plane is already hit: later blasts pass through it, so one hit brings one new plane.
    if (body->contactTestBitMask() == 0)
        return;
    body->setContactTestBitMask(0);
    if (auto smoke = NBEmitterNode::nb_emitterNodeNamed("DeathSmoke")) {
        smoke->setZPosition(SmokeZPosition);
        planeBody->addChild(std::move(smoke));
    }
    if (auto explosion = NBEmitterNode::nb_emitterNodeNamed("Explosion")) {
        explosion->setZPosition(ExplosionZPosition);
        planeBody->addChild(std::move(explosion));
    }
    planeBody->removeAllActions();
    // The body owns the running action, so a strong capture of the body would form a cycle; a weak
    // self also lets the node go during the fall.
    std::weak_ptr<NBEasterEggNode> weakSelf = std::dynamic_pointer_cast<NBEasterEggNode>(shared_from_this());
    std::weak_ptr<plat::Node> weakBody = planeBody;
    planeBody->runAction(plat::Action::moveBy({ 0, -FallDistance }, FallSeconds), std::nullopt, [weakSelf, weakBody] {
        auto self = weakSelf.lock();
        auto fallen = weakBody.lock();
        if (!self || !fallen)
            return;
        // The parent goes, not just the fallen body, so the rest of the plane doesn't stay behind.
        if (auto plane = fallen->parent())
            plane->removeFromParent();
        self->addPlane(self->m_currentConditions);
    });
}
