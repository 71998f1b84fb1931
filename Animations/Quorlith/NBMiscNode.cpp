/*
 * Builds small decorations for the weather scene: leaf emitters, a stick with a turning fan, and
 * two nodes without content. Each factory starts from `make` and hands back a finished node, so no
 * further call is needed to set it moving.
 */
#include "Animations/Quorlith/NBMiscNode.h"

#include "Animations/Quorlith/NBEmitterNode.h"
#include "Platform/Scene/Action.h"
#include "Platform/Scene/SpriteNode.h"

#include <cmath>

NBMiscNode::NBMiscNode()
{
    setZPosition(100);
}

std::shared_ptr<NBMiscNode> NBMiscNode::make()
{
    return std::shared_ptr<NBMiscNode>(new NBMiscNode());
}

std::shared_ptr<NBMiscNode> NBMiscNode::windNodeWithSceneSize(plat::Size)
{
    auto node = make();
    const std::pair<const char*, double> leaves[] = { { "Leaf", 20 }, { "Leaf1", 10 }, { "Leaf2", 0 } };
    for (auto [file, y] : leaves) {
        // A leaf file that can't be loaded is skipped; the others still blow.
        if (auto emitter = NBEmitterNode::nb_emitterNodeNamed(file)) {
            emitter->setPosition({ 0, y });
            node->addChild(emitter);
        }
    }
    return node;
}

std::shared_ptr<NBMiscNode> NBMiscNode::pinwheelNodeWithSceneSize(plat::Size size)
{
    auto node = make();
    auto stick = plat::SpriteNode::createWithImageNamed("stick.png");
    stick->setXScale(-0.5);
    stick->setYScale(0.5);
    // At scale 0.5, half the picture is what shows: a stick 100 wide has w = 50 and its centre at
    // W − 25, so it ends on W.
    double w = stick->size().width / 2, h = stick->size().height / 2;
    stick->setPosition({ size.width - w / 2, h / 2 + size.height / 3 });
    node->addChild(stick);

    auto fan = plat::SpriteNode::createWithImageNamed("FAN.png");
    // This is the stick's upper left corner.
    fan->setPosition({ size.width - w, size.height / 3 + h });
    fan->setZPosition(fan->zPosition() + 1);
    fan->setScale(0.5);
    fan->runAction(plat::Action::repeatForever(plat::Action::rotateByAngle(2 * M_PI, 1.0)));
    node->addChild(fan);
    return node;
}

std::shared_ptr<NBMiscNode> NBMiscNode::hotNodeWithSceneSize(plat::Size)
{
    return make();
}

std::shared_ptr<NBMiscNode> NBMiscNode::coldNodeWithSceneSize(plat::Size)
{
    return make();
}
