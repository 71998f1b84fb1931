#include "Platform/Scene/Scene.h"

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

void Scene::runFrame(TimeInterval currentTime)
{
    auto protector = shared_from_this();
    TimeInterval elapsed = m_lastFrameTime ? std::max(0.0, currentTime - *m_lastFrameTime) : 0.0;
    m_lastFrameTime = currentTime;
    update(currentTime);
    advanceActions(elapsed);
    didEvaluateActions();
}

}
