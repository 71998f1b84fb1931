/*
 * Builds a kite with a jointed tail and keeps it moving with physics forces. The factory creates
 * the sprites, bodies and joints and starts the repeating actions, but only stores the joints,
 * since the new node is in no scene yet. Once the node has been added to a scene, activate hands
 * those joints to the physics world and adds distance limits between the same bodies. Parts whose
 * image gives no body are still shown but get no joints.
 */
#include "Animations/Quorlith/NBKiteNode.h"

#include "Platform/Foundation/Random.h"
#include "Platform/Scene/Action.h"
#include "Platform/Scene/PhysicsBody.h"
#include "Platform/Scene/PhysicsJoint.h"
#include "Platform/Scene/PhysicsWorld.h"
#include "Platform/Scene/Scene.h"
#include "Platform/Scene/SpriteNode.h"

using plat::Action;

namespace {

// A sprite with a rectangular body of its frame's size (none when the image is missing).
std::shared_ptr<plat::SpriteNode> kiteBodySprite(const char* image, plat::Point at, double mass)
{
    auto sprite = plat::SpriteNode::createWithImageNamed(image);
    sprite->setPosition(at);
    // The body is optional, so callers test physicsBody() before using it.
    if (auto body = plat::PhysicsBody::bodyWithRectangleOfSize(sprite->frame().size)) {
        body->setMass(mass);
        sprite->setPhysicsBody(body);
    }
    return sprite;
}

}

NBKiteNode::NBKiteNode()
{
    setZPosition(100);
}

std::shared_ptr<NBKiteNode> NBKiteNode::newKiteNodeWithSceneSize(plat::Size size)
{
    auto node = std::shared_ptr<NBKiteNode>(new NBKiteNode());
    // The resting point, which the pull below steers towards: a 300 by 400 scene gives (200, 300).
    plat::Point home { 2 * size.width / 3, 3 * size.height / 4 };
    auto kite = kiteBodySprite("kite1.png", home, KiteMass);
    kite->setZPosition(1);
    if (auto& body = kite->physicsBody()) {
        body->setFriction(0);
        body->setAffectedByGravity(false);
    }
    node->addChild(kite);

    double totalMass = 0;
    std::shared_ptr<plat::SpriteNode> previous = kite;
    for (int i = 0; i < SegmentCount; ++i) {
        auto segment = plat::SpriteNode::createWithImageNamed("kite2.png");
        double h = segment->size().height;
        // The first segment overlaps the kite, its lower edge level with the kite's. Later ones
        // hang below their predecessor with 1 point of overlap: after a segment at y 100, both 10
        // high, the next sits at 100 - 5 - 5 + 1 = 91.
        double y = i == 0 ? previous->frame().minY() + h / 2
                          : previous->position().y - previous->size().height / 2 - h / 2 + 1;
        segment->setPosition({ previous->position().x, y });
        auto body = plat::PhysicsBody::bodyWithRectangleOfSize(segment->frame().size);
        if (body) {
            body->setMass(SegmentMass);
            body->setContactTestBitMask(0);
            // Only the first segment is pulled by gravity; the others follow through their joints
            // and have damping set instead.
            body->setAffectedByGravity(i == 0);
            if (i > 0)
                body->setLinearDamping(0.1);
            segment->setPhysicsBody(body);
            totalMass += SegmentMass;
        }
        node->addChild(segment);
        plat::Point top { segment->position().x, segment->position().y + h / 2 };
        // A joint needs both bodies. If a segment has none, the joints above and below it are left
        // out and the tail is parted there.
        if (body && previous->physicsBody()) {
            if (i == 0) {
                node->m_jointArray.push_back(plat::PhysicsJoint::fixed(previous->physicsBody(), body, top));
            } else {
                auto pin = plat::PhysicsJoint::pin(previous->physicsBody(), body, top);
                pin->setShouldEnableLimits(true);
                // The limits let each pinned segment turn only 0.1 either way against its
                // neighbour, so the tail bends in a gentle curve instead of folding.
                pin->setLowerAngleLimit(-0.1);
                pin->setUpperAngleLimit(0.1);
                node->m_jointArray.push_back(pin);
            }
        }
        if (i == 15 || i == 18) {
            auto bow = kiteBodySprite("kite3.png", segment->position(), BowMass);
            node->addChild(bow);
            if (auto& bowBody = bow->physicsBody()) {
                totalMass += BowMass;
                if (body)
                    node->m_jointArray.push_back(plat::PhysicsJoint::fixed(body, bowBody, segment->position()));
                // The block holds the body weakly and skips its turn once the body is gone. A draw
                // of 0.25 in both directions gives an impulse of (15, 0.75).
                std::weak_ptr<plat::PhysicsBody> weakBow = bowBody;
                bow->runAction(Action::repeatForever(Action::sequence({
                    Action::runBlock([weakBow] {
                        if (auto bow = weakBow.lock())
                            bow->applyImpulse({ 20 - 20 * plat::random::uniform(), 1 - plat::random::uniform() });
                    }),
                    Action::waitForDuration(10, 10),
                })));
            }
        }
        previous = segment;
    }
    // Counts the tail and bows that have bodies, not the kite itself. It scales the pull below, so
    // without tail bodies that pull is zero.
    node->m_accumulatedForce = 9.8 * totalMass;
    node->m_mainKite = kite->physicsBody();
    node->m_lastNode = previous;

    // A strong pointer here would make a cycle, with the kite owning an action that owns the kite.
    std::weak_ptr<plat::SpriteNode> weakKite = kite;
    double figure = node->m_accumulatedForce;
    kite->runAction(Action::repeatForever(Action::sequence({
        Action::runBlock([weakKite, home, figure] {
            auto kite = weakKite.lock();
            if (!kite || !kite->physicsBody())
                return;
            plat::Point at = kite->position();
            double ux = plat::random::uniform(), uy = plat::random::uniform();
            // Works like a spring: the force grows with the distance from home. At 30 points left
            // of home, a draw of 0.5 gives 30 + 40 = 70, times 20 * figure. The jitter is added to
            // the target, so the aim wanders to the right of and above home.
            kite->physicsBody()->applyForce(
                { 20 * figure * (home.x - at.x + 80 * ux), 20 * figure * (home.y - at.y + 80 * uy) });
        }),
        Action::waitForDuration(0.1),
    })));
    return node;
}

bool NBKiteNode::activate()
{
    auto* scene = this->scene();
    // Without a scene there is no physics world; nothing has been changed, so the call can be
    // repeated later.
    if (!scene)
        return false;
    auto& world = scene->physicsWorld();
    for (auto& joint : m_jointArray) {
        world.addJoint(joint);
        auto* a = joint->bodyA()->node();
        auto* b = joint->bodyB()->node();
        if (!a || !b)
            continue;
        // The sprites' positions are in this node's coordinates and are converted to the scene's
        // for the limit joint. These joints are created anew on each call and not stored in
        // m_jointArray, so call this once per scene.
        world.addJoint(plat::PhysicsJoint::limit(joint->bodyA(), joint->bodyB(), scene->convertPointFromNode(a->position(), *this),
            scene->convertPointFromNode(b->position(), *this)));
    }
    return true;
}
