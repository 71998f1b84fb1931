/*
 * Builds scenes owned by shared pointers and steps their frames, making the physics world only
 * once something asks for it or a body exists.
 */
#include "Platform/Scene/Scene.h"

#include "Platform/Scene/PhysicsBody.h"
#include "Platform/Scene/PhysicsWorld.h"

namespace plat {

std::shared_ptr<Scene> Scene::create(Size size)
{
    return std::shared_ptr<Scene>(new Scene(size));
}

Scene::Scene(Size size)
    : m_size(size)
{
    // A scene takes touches unless told otherwise; the nodes in it don't.
    setUserInteractionEnabled(true);
}

Scene::~Scene() = default;

PhysicsWorld& Scene::physicsWorld()
{
    if (!m_physicsWorld)
        m_physicsWorld = std::make_unique<PhysicsWorld>(*this);
    return *m_physicsWorld;
}

void Scene::runFrame(TimeInterval currentTime)
{
    // A hook or action may drop the last outside reference; this one keeps the scene alive until
    // the frame ends.
    auto protector = shared_from_this();
    // The first frame, or a clock that went back from 10.0 to 9.5, advances by 0.
    TimeInterval elapsed = m_lastFrameTime ? std::max(0.0, currentTime - *m_lastFrameTime) : 0.0;
    m_lastFrameTime = currentTime;
    update(currentTime);
    advanceActions(elapsed);
    didEvaluateActions();
    if (m_physicsWorld || PhysicsBody::liveBodies() > 0)
        physicsWorld().simulate(elapsed);
}

}
