/*
 * Builds a plane, or a unicorn, that flies by an endless action on the node itself, while its body
 * and propeller are children carried along. The factories load the trail emitter but leave it
 * detached; `setSmoking` attaches or removes it, and `setMessage` does the same with a label. The
 * trail may be null when its file can't be loaded, so each use checks it.
 */
#include "Animations/Quorlith/NBPlaneNode.h"

#include "Animations/Quorlith/NBEmitterNode.h"
#include "Platform/Scene/Action.h"
#include "Platform/Scene/LabelNode.h"
#include "Platform/Scene/SpriteNode.h"

#include <cmath>

using plat::Action;

namespace {

// Sets the size and not the scale, which the body's children would inherit and so be shrunk twice.
std::shared_ptr<plat::SpriteNode> planeThirdSizeSprite(const char* image)
{
    auto sprite = plat::SpriteNode::createWithImageNamed(image);
    sprite->setSize({ sprite->size().width / 3, sprite->size().height / 3 });
    return sprite;
}

}

std::shared_ptr<NBPlaneNode> NBPlaneNode::planeNodeWithSceneSize(plat::Size size)
{
    auto plane = std::shared_ptr<NBPlaneNode>(new NBPlaneNode());
    auto body = planeThirdSizeSprite("plane.png");
    body->setZPosition(1);
    body->setName(BodyName);
    // The width after shrinking; the offsets and the flight distance below are worked out from it.
    double b = body->size().width;

    auto propeller = planeThirdSizeSprite("propeller.png");
    propeller->setZPosition(2);
    propeller->setPosition({ -0.375 * b, 0 });
    auto flatten = Action::scaleXBy(1.0, 0.3, 0.1);
    // Each round is half a turn in 0.2 s. The reversed action undoes the flattening, so the scale
    // is back where it began and repeats don't add up.
    propeller->runAction(Action::repeatForever(Action::sequence({
        Action::group({ Action::rotateByAngle(M_PI / 2, 0.1), flatten }),
        Action::group({ Action::rotateByAngle(M_PI / 2, 0.1), flatten->reversedAction() }),
    })));
    body->addChild(propeller);

    auto nose = planeThirdSizeSprite("nose.png");
    nose->setZPosition(3);
    nose->setPosition({ -0.375 * b, 0 });
    body->addChild(nose);

    plane->m_contrailNode = NBEmitterNode::nb_emitterNodeNamed("contrail");
    if (plane->m_contrailNode)
        plane->m_contrailNode->setZPosition(0);

    // The centre waits a whole body width past the right edge, so the plane starts out of sight.
    plat::Point home { size.width + b, size.height / 2 };
    plane->setPosition(home);
    plane->addChild(body);

    // The blocks hold weak pointers, so the endless action keeps neither the propeller nor the
    // trail alive.
    std::weak_ptr<plat::SpriteNode> weakPropeller = propeller;
    std::weak_ptr<NBEmitterNode> weakTrail = plane->m_contrailNode;
    // With W = 320 and b = 80 the plane goes from x = 400 to −560, well past the left edge, which
    // leaves the banner behind it room to clear the scene too. The jump home also takes back the
    // climb of 35, so passes don't creep upwards.
    plane->runAction(Action::repeatForever(Action::sequence({
        Action::moveBy({ -2 * (size.width + 2 * b), 35 }, PassSeconds),
        Action::runBlock([weakPropeller] {
            if (auto propeller = weakPropeller.lock())
                propeller->setPaused(true);
        }),
        Action::waitForDuration(RestSeconds),
        Action::group({
            Action::moveTo(home, 0),
            Action::runBlock([weakPropeller, weakTrail] {
                // Restarted along with the jump home, so the new pass begins with a fresh trail.
                if (auto trail = weakTrail.lock())
                    trail->resetSimulation();
                if (auto propeller = weakPropeller.lock())
                    propeller->setPaused(false);
            }),
        }),
    })));
    return plane;
}

std::shared_ptr<NBPlaneNode> NBPlaneNode::unicornNodeWithSceneSize(plat::Size size)
{
    auto plane = std::shared_ptr<NBPlaneNode>(new NBPlaneNode());
    plane->setScale(0.5);
    auto body = plat::SpriteNode::createWithImageNamed("unicorn");
    body->setName(BodyName);
    body->setZPosition(1);
    body->setZRotation(1.5707951);
    plane->addChild(body);
    plane->m_contrailNode = NBEmitterNode::nb_emitterNodeNamed("fart");

    // Over the top of the sky, from upper left to upper right, peaking at (W/2, 0.75·H).
    auto path = Action::arcPath({ size.width / 2, 0.75 * size.height - size.width }, size.width, 2.3561926, 0.7853975, true);
    // With W = 320 and H = 568 the arc has its centre at (160, 106) and its top at y = 426, and
    // takes 3.2 s; the time grows with the width, so the speed is the same in every scene. The
    // path is followed as offsets from the node's position, so the node must return to (0, 0)
    // before the next round.
    plane->runAction(Action::repeatForever(Action::sequence({
        Action::followPath(std::move(path), true, true, size.width / 100),
        Action::waitForDuration(100),
        Action::moveTo({ 0, 0 }, 0),
    })));
    return plane;
}

void NBPlaneNode::setMessage(std::string message)
{
    m_message = std::move(message);
    if (m_message.empty()) {
        // The label is only detached, and a later message uses it again.
        if (m_messageNode)
            m_messageNode->removeFromParent();
        return;
    }
    // Made once, so the font size is settled by the first message that isn't empty.
    if (!m_messageNode) {
        m_messageNode = plat::LabelNode::create("HelveticaNeue");
        m_messageNode->setFontColor(plat::Color::fromRGB(1, 0, 0));
        // The plane node draws nothing itself, so its own frame has no height to scale from.
        double ownHeight = frame().height();
        m_messageNode->setFontSize(ownHeight > 0 ? 3 * ownHeight : BannerFontSize);
    }
    m_messageNode->setText(m_message);
    // Behind the plane, to its right; measured without the banner, so a new text doesn't drift.
    bool shown = m_messageNode->parent().get() == this;
    if (shown)
        m_messageNode->removeFromParent();
    double planeWidth = calculateAccumulatedFrame().width();
    // Half of both widths puts the banner's left end at the plane's right end: a banner of 100 and
    // a plane of 60 give x = 80, so the text runs from 30 to 130.
    m_messageNode->setPosition({ (m_messageNode->frame().width() + planeWidth) / 2, 0 });
    addChild(m_messageNode);
}

void NBPlaneNode::setSmoking(bool smoking)
{
    m_smoking = smoking;
    if (!m_contrailNode)
        return;
    // The trail's particles stay where they were made while the plane flies on.
    m_contrailNode->setTargetNode(parent());
    // The parent is read at the time of the call, so add the plane to its parent first, and call
    // this again if the parent changes.
    if (smoking) {
        // Keeps a repeated call from adding the trail twice.
        if (m_contrailNode->parent().get() != this)
            addChild(m_contrailNode);
    } else {
        m_contrailNode->removeFromParent();
    }
}
