/*
 * Runs a catch-and-dodge shooter from three inputs: the frame update releases waves or calls in
 * the boss, physics contacts change score, health and the catch count, and touches steer, fire or
 * restart. The catch count links them: contacts lower it, and once it is zero or less the next
 * wave brings the boss instead of falling objects. The boss's blow-up callback then raises the
 * level and refills the count. Both ships live as long as the scene, while the boss joins the node
 * tree just for its fights.
 */
#include "Animations/EasterEggs/NBStarfighterGameScene.h"

#include "Animations/EasterEggs/NBFallingObject.h"
#include "Platform/Foundation/Random.h"
#include "Platform/Scene/Action.h"
#include "Platform/Scene/LabelNode.h"
#include "Platform/Scene/PhysicsBody.h"

#include <algorithm>
#include <numbers>

// Setup is a step of its own because it calls shared_from_this, which needs a shared_ptr that
// already owns the scene; inside the constructor it would fail.
std::shared_ptr<NBStarfighterGameScene> NBStarfighterGameScene::create(plat::Size size)
{
    auto scene = std::shared_ptr<NBStarfighterGameScene>(new NBStarfighterGameScene(size));
    scene->setUp();
    return scene;
}

NBStarfighterGameScene::NBStarfighterGameScene(plat::Size size)
    : plat::Scene(size)
{
}

void NBStarfighterGameScene::setUp()
{
    m_scoreLabel = plat::LabelNode::create(ScoreFontName);
    m_scoreLabel->setPosition({ frame().midX(), ScoreLabelY });
    m_scoreLabel->setZPosition(ScoreLabelZPosition);
    addChild(m_scoreLabel);

    m_starfighter = NBStarfighter::create();
    m_starfighter->setStartingPosition(PlayerStart);
    addChild(m_starfighter);

    // The boss is prepared here but not yet added to the scene; the half turn and the shot
    // direction of 0 suit a ship that fires down from the top.
    m_enemyStarfighter = NBStarfighter::create();
    m_enemyStarfighter->setStartingPosition(BossStart);
    m_enemyStarfighter->setZRotation(std::numbers::pi);
    m_enemyStarfighter->setShotDirection(0);
    m_enemyStarfighter->setDelegate(std::static_pointer_cast<NBStarfighterGameScene>(shared_from_this()));
    m_bossOnScreen = false;

    // Needs the label and the player's ship to exist, as it writes the score text and resets the
    // ship.
    resetGame();
    physicsWorld().setGravity({ 0, 0 });
    physicsWorld().setContactDelegate(std::static_pointer_cast<NBStarfighterGameScene>(shared_from_this()));
    setPaused(false);
    // The scene's own body is not part of its world: a child at the origin carries the edge.
    auto edge = plat::Node::create();
    edge->setName(EdgeNodeName);
    if (auto body = plat::PhysicsBody::bodyWithEdgeLoopFromRect(frame())) {
        body->setCategoryBitMask(EdgeCategory);
        edge->setPhysicsBody(std::move(body));
    }
    addChild(std::move(edge));
    // Touches steer and fire.
    setUserInteractionEnabled(true);
}

void NBStarfighterGameScene::resetGame()
{
    m_starfighter->resetStarfighter();
    m_level = 1;
    setScore(0);
    resetAmountToCatchBeforeBossComes();
}

void NBStarfighterGameScene::setScore(int score)
{
    m_score = score;
    m_scoreLabel->setText("Score: " + std::to_string(score));
}

// Reads the current level, so the level must be set first: level 1 asks for 50, level 3 for 150.
void NBStarfighterGameScene::resetAmountToCatchBeforeBossComes()
{
    m_amountToCatchBeforeBossComes = m_level * SunsPerLevel;
}

void NBStarfighterGameScene::update(plat::TimeInterval)
{
    // A dead player holds the waves back while the counter below runs on, so after a restart the
    // next wave waits for the next multiple of 40.
    if (!isPaused() && m_starfighter && !m_starfighter->isDead() && m_lightningRelease % WaveFrames == 0) {
        if (m_amountToCatchBeforeBossComes <= 0) {
            bringForthEnemyStarfighter();
        } else {
            // Integer division: a score of 19 gives 0, lifted to 1; 45 gives 2; from 200 on the
            // count stays at 10.
            const int count = std::clamp(m_score / ObjectsPerScorePoint, 1, MostObjectsPerWave);
            for (int i = 0; i < count; ++i)
                addFallingObject();
        }
        // The increment below turns this 1 into 2, so 40 is seen again 39 frames later; the
        // initial 0 is itself a multiple of 40 and gives the wave on the first frame.
        m_lightningRelease = 1;
        if (m_bossOnScreen && !m_enemyStarfighter->frame().intersects(frame()))
            m_enemyStarfighter->resetStarfighter();
    }
    ++m_lightningRelease;
}

void NBStarfighterGameScene::addFallingObject()
{
    auto object = m_score <= 9 ? NBFallingObject::sunshine() : NBFallingObject::randomFallingObject();
    const double x = plat::random::next32() % 320;
    // A start height of 600 to 699 less the 800 points of the fall ends at -200 to -101, below the
    // scene's lower edge.
    const double y = 600 + plat::random::next32() % 100;
    object->setPosition({ x, y });
    m_fallingObjects.push_back(object);
    // Weak pointers, because the object holds its running action: a strong pointer to the object
    // in the completion block would form a cycle.
    std::weak_ptr<NBStarfighterGameScene> weakSelf = std::static_pointer_cast<NBStarfighterGameScene>(shared_from_this());
    std::weak_ptr<NBFallingObject> weakObject = object;
    object->runAction(plat::Action::sequence({
                          plat::Action::waitForDuration(FallDelay, FallDelayRange),
                          plat::Action::moveBy({ 0, -FallDistance }, FallSeconds),
                      }),
        std::nullopt, [weakSelf, weakObject] {
            auto self = weakSelf.lock();
            auto fallen = weakObject.lock();
            if (!self || !fallen)
                return;
            fallen->removeFromParent();
            self->removeFallingObject(*fallen);
        });
    addChild(std::move(object));
}

// Compares addresses, so the plain node of a contact is enough; a node that is not in the list
// changes nothing.
void NBStarfighterGameScene::removeFallingObject(const plat::Node& node)
{
    std::erase_if(m_fallingObjects, [&](const auto& object) { return object.get() == &node; });
}

void NBStarfighterGameScene::bringForthEnemyStarfighter()
{
    if (m_bossOnScreen)
        return;
    addChild(m_enemyStarfighter);
    // The reset stops every action, so the walk has to start after it.
    m_enemyStarfighter->resetStarfighter();
    m_enemyStarfighter->autopilot();
    m_bossOnScreen = true;
}

void NBStarfighterGameScene::didBeginContact(const plat::PhysicsContact& contact)
{
    if (!contact.bodyA || !contact.bodyB)
        return;
    // Puts the lower category first. For the edge (2) and a ship (4) that is the edge, and the
    // test below drops the contact; for a ship (4) and a shot (8) it is the ship, whichever body
    // came as A.
    auto first = contact.bodyB;
    auto second = contact.bodyA;
    if (contact.bodyA->categoryBitMask() < contact.bodyB->categoryBitMask())
        std::swap(first, second);
    if (!(first->categoryBitMask() & NBStarfighter::Category))
        return;
    const std::uint32_t secondCategory = second->categoryBitMask();
    auto* secondNode = second->node();
    if ((secondCategory == NBFallingObject::SunCategory || secondCategory == NBFallingObject::LightningCategory) && secondNode) {
        // Leaving the parent and the list may release the last owners, so this pointer keeps the
        // node alive until the block ends.
        auto protector = secondNode->shared_from_this();
        secondNode->removeAllActions();
        secondNode->removeFromParent();
        removeFallingObject(*secondNode);
    }
    if (secondCategory == NBFallingObject::LightningCategory) {
        auto* hit = first->node() == m_starfighter.get() ? m_starfighter.get() : m_enemyStarfighter.get();
        hit->takeDamage();
    } else {
        setScore(m_score + 1);
        --m_amountToCatchBeforeBossComes;
    }
}

void NBStarfighterGameScene::touchesBegan(const std::vector<plat::SceneTouch>& touches)
{
    if (touches.empty())
        return;
    const plat::Point at = touches.front().location;
    if (m_starfighter->isDead() && m_starfighter->frame().contains(at))
        resetGame();
    // Every drag starts from its own first point, also the one that restarted the game.
    m_previousTouch = at;
    if (m_bossOnScreen)
        m_starfighter->shoot();
}

void NBStarfighterGameScene::touchesMoved(const std::vector<plat::SceneTouch>& touches)
{
    if (touches.empty())
        return;
    const plat::Point at = touches.front().location;
    if (!m_starfighter->isDead()) {
        plat::Point position = m_starfighter->position();
        // A drag from x 100 to 140 moves a ship at 160 by 1.5 × 40 = 60 to 220; the clamp stops it
        // at the scene's sides.
        position.x = std::clamp(position.x + DragFactor * (at.x - m_previousTouch.x), 0.0, size().width);
        m_starfighter->setPosition(position);
    }
    // Must follow the use above: set earlier, it would make every difference 0.
    m_previousTouch = at;
}

void NBStarfighterGameScene::touchesEnded(const std::vector<plat::SceneTouch>&)
{
    m_previousTouch = {};
}

void NBStarfighterGameScene::starfighterBlewUp(NBStarfighter& ship)
{
    if (&ship != m_enemyStarfighter.get())
        return;
    // The scene owns the boss and the boss holds this action, so a strong pointer to the scene
    // would close a cycle.
    std::weak_ptr<NBStarfighterGameScene> weakSelf = std::static_pointer_cast<NBStarfighterGameScene>(shared_from_this());
    m_enemyStarfighter->runAction(plat::Action::waitForDuration(BossDefeatDelay), std::nullopt, [weakSelf] {
        auto self = weakSelf.lock();
        if (!self)
            return;
        // Raised before the count is refilled, so beating level 1 sets the next count to 2 × 50 =
        // 100.
        ++self->m_level;
        self->m_enemyStarfighter->removeFromParent();
        self->m_bossOnScreen = false;
        self->m_starfighter->resetHealth();
        self->resetAmountToCatchBeforeBossComes();
    });
}

void NBStarfighterGameScene::endGame()
{
    removeAllActions();
    // Walks a copy, so changes to the child list cannot upset the loop.
    for (auto& child : std::vector(children()))
        child->removeAllActions();
    removeAllChildren();
    m_fallingObjects.clear();
    // The members still hold both ships after the child list is emptied, and the boss may not have
    // been a child at all, so their actions and bodies are cleared separately.
    m_enemyStarfighter->removeAllActions();
    m_starfighter->removeAllActions();
    m_starfighter->setPhysicsBody(nullptr);
    m_enemyStarfighter->setPhysicsBody(nullptr);
    m_bossOnScreen = false;
    setUserInteractionEnabled(false);
}
