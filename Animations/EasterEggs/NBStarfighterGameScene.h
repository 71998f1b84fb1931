#pragma once

#include "Animations/EasterEggs/NBStarfighter.h"
#include "Platform/Scene/PhysicsWorld.h"
#include "Platform/Scene/Scene.h"

#include <memory>
#include <vector>

class NBFallingObject;

namespace plat {
class LabelNode;
}

/// The shooter game, presented in place of the weather scene (which keeps running behind it as a
/// child). The player drags the ship left and right at the bottom, catching falling suns and
/// dodging lightning; after `level` × 50 suns a boss comes in at the top, wanders and fires, and
/// each touch fires back while it is there. Destroying the boss starts the next level; the
/// player's ship blows up after ten hits and a touch on the wreck restarts the game.
///
/// Waves: on the first frame and then every 39 frames while the player lives, one falling object
/// per 20 points of score (at least 1, at most 10). Main thread only.
class NBStarfighterGameScene final : public plat::Scene
    , public plat::PhysicsContactDelegate
    , public NBStarfighterDelegate {
public:
    static constexpr std::uint32_t EdgeCategory = 2;
    static constexpr int WaveFrames = 40;
    static constexpr int ObjectsPerScorePoint = 20;
    static constexpr int MostObjectsPerWave = 10;
    static constexpr int SunsPerLevel = 50;
    static constexpr double ScoreLabelY = 445;
    static constexpr double ScoreLabelZPosition = 200;
    static constexpr const char* ScoreFontName = "Chalkduster";
    static constexpr plat::Point PlayerStart { 160, 175 };
    static constexpr plat::Point BossStart { 160, 425 };
    static constexpr double FallDistance = 800;
    static constexpr double FallSeconds = 2.0;
    static constexpr double FallDelay = 0.2;
    static constexpr double FallDelayRange = 2.0;
    static constexpr double BossDefeatDelay = 0.5;
    static constexpr double DragFactor = 1.5;
    static constexpr const char* EdgeNodeName = "edge";

    static std::shared_ptr<NBStarfighterGameScene> create(plat::Size size);
    const char* kindName() const override { return "NBStarfighterGameScene"; }

    const std::shared_ptr<NBStarfighter>& starfighter() const { return m_starfighter; }
    const std::shared_ptr<NBStarfighter>& enemyStarfighter() const { return m_enemyStarfighter; }
    const std::vector<std::shared_ptr<NBFallingObject>>& fallingObjects() const { return m_fallingObjects; }
    int lightningRelease() const { return m_lightningRelease; }
    plat::Point previousTouch() const { return m_previousTouch; }
    const std::shared_ptr<plat::LabelNode>& scoreLabel() const { return m_scoreLabel; }
    int score() const { return m_score; }
    /// The label follows.
    void setScore(int score);
    int amountToCatchBeforeBossComes() const { return m_amountToCatchBeforeBossComes; }
    bool isBossOnScreen() const { return m_bossOnScreen; }
    int level() const { return m_level; }

    /// Player alive at its start, level 1, score 0, the catch count of level 1; the boss, if
    /// present, stays where it is.
    void resetGame();
    /// A sun (score 9 or less) or a random object, falling from above the top after a random wait.
    void addFallingObject();
    /// The boss comes in and starts its walk, unless it is on screen already.
    void bringForthEnemyStarfighter();
    void resetAmountToCatchBeforeBossComes();
    /// Ends the game for good: every node, body and action of it goes (the weather scene has
    /// been taken out before). The scene is never presented again.
    void endGame();

    void update(plat::TimeInterval currentTime) override;
    void didBeginContact(const plat::PhysicsContact&) override;
    void touchesBegan(const std::vector<plat::SceneTouch>&) override;
    void touchesMoved(const std::vector<plat::SceneTouch>&) override;
    void touchesEnded(const std::vector<plat::SceneTouch>&) override;
    void starfighterBlewUp(NBStarfighter&) override;

private:
    explicit NBStarfighterGameScene(plat::Size size);
    void setUp();
    void removeFallingObject(const plat::Node&);

    std::shared_ptr<NBStarfighter> m_starfighter;
    std::shared_ptr<NBStarfighter> m_enemyStarfighter;
    std::vector<std::shared_ptr<NBFallingObject>> m_fallingObjects;
    int m_lightningRelease { 0 };
    plat::Point m_previousTouch;
    std::shared_ptr<plat::LabelNode> m_scoreLabel;
    int m_score { 0 };
    int m_amountToCatchBeforeBossComes { 0 };
    bool m_bossOnScreen { false };
    int m_level { 1 };
};
