/*
 * Checks a particle emitter from its settings to its pixels: loading them from JSON, births and
 * deaths over time, motion, and how particles are drawn. The fixture places one emitter in the
 * middle of a small scene, and runTo steps that scene by tenths of a second from the shared time.
 * Tests set the emitter's parameters after the frame at 0, run to a chosen time and then read the
 * live particles. Those that draw pass the scene to a SceneRenderer, whose result depends on the
 * frame it drew before. The random seed is fixed in SetUp, so scattered places and lifetimes
 * repeat from run to run.
 */
#include "Platform/Foundation/Random.h"
#include "Platform/Foundation/Resources.h"
#include "Platform/Graphics/Image.h"
#include "Platform/Scene/EmitterNode.h"
#include "Platform/Scene/Scene.h"
#include "Platform/Scene/SceneRenderer.h"
#include "Platform/Scene/Texture.h"
#include "tests/Support/ManualClockTest.h"
#include "tests/Support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <variant>

using namespace veldrin::test;
using plat::EmitterNode;
using plat::Point;

namespace {

// A 40 × 40 scene holding one emitter of 2 × 2 white squares, stepped a frame at a time.
class SceneEmitterTest : public ManualClockTest {
protected:
    void SetUp() override
    {
        ManualClockTest::SetUp();
        plat::random::seed(7);
        scene = plat::Scene::create({ 40, 40 });
        scene->setBackgroundColor(plat::Color::black());
        emitter = EmitterNode::create();
        emitter->setParticleTexture(plat::Texture::fromImage(plat::Image::solidColor(plat::Color::white(), { 2, 2 })));
        emitter->setPosition({ 20, 20 });
        scene->addChild(emitter);
        // Sets the start of the emitter's time, so that births are counted from 0 and not from the
        // first step of 0.1 s.
        scene->runFrame(0);
    }

    void TearDown() override
    {
        // The search folders outlast a single test, so they are cleared before the next one could
        // look in this test's temporary folder.
        plat::resources::setSearchFolders({});
        ManualClockTest::TearDown();
    }

    // Frames of 0.1 s up to `until` seconds of scene time.
    void runTo(double until)
    {
        // The half step of slack absorbs the rounding in the summed times. Without it, a sum
        // landing just under the target would run one frame too many.
        while (time + 0.05 < until)
            scene->runFrame(time += 0.1);
    }

    std::filesystem::path writeFile(const std::string& name, const std::string& text)
    {
        std::filesystem::create_directories(folder.path() / "Emitters");
        auto file = folder.path() / "Emitters" / (name + ".json");
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // the file is complete before anyone loads it. Writing the same name again replaces the
        // text.
        std::ofstream(file) << text;
        return file;
    }

    std::shared_ptr<plat::Scene> scene;
    std::shared_ptr<EmitterNode> emitter;
    TemporaryDirectory folder;
    // Scene time of the last frame run. A test that steps the scene itself has to advance this
    // too, or a later runTo would go back in time.
    double time { 0 };
};

TEST_F(SceneEmitterTest, FileLoadsEveryFieldItNames)
{
    auto file = writeFile("Drizzle", R"({
        "particleTexture": "rainDrop", "particleBirthRate": 12.5, "numParticlesToEmit": 4,
        "particleLifetime": 2, "particleLifetimeRange": 0.5, "particlePositionRange": [160, 3],
        "particleSpeed": -300, "emissionAngle": 1.5, "yAcceleration": -20, "particleAlpha": 0.5,
        "particleColor": [1, 0.5, 0, 1], "particleColorBlendFactor": 0.25, "particleBlendMode": "add",
        "particleSize": [4, 8], "particleZPositionRange": 10 })");
    auto loaded = EmitterNode::loadFile(file);
    // The message after << is evaluated only on failure, when the result does hold an Error. On
    // success that std::get would throw.
    ASSERT_TRUE(std::holds_alternative<std::shared_ptr<EmitterNode>>(loaded)) << std::get<plat::Error>(loaded).localizedDescription();
    auto& e = *std::get<std::shared_ptr<EmitterNode>>(loaded);
    EXPECT_DOUBLE_EQ(e.particleBirthRate(), 12.5);
    EXPECT_EQ(e.numParticlesToEmit(), 4u);
    EXPECT_EQ(e.particlePositionRange(), (plat::Size { 160, 3 }));
    EXPECT_DOUBLE_EQ(e.particleSpeed(), -300);
    EXPECT_DOUBLE_EQ(e.yAcceleration(), -20);
    EXPECT_DOUBLE_EQ(e.particleColor().green, 0.5);
    EXPECT_EQ(e.particleBlendMode(), plat::SpriteBlendMode::Add);
    EXPECT_EQ(e.particleSize(), (plat::Size { 4, 8 }));
    EXPECT_DOUBLE_EQ(e.particleZPositionRange(), 10);
    ASSERT_NE(e.particleTexture(), nullptr);
    // This test writes no image called rainDrop, yet the texture must exist and answer to the name
    // the file gave.
    EXPECT_EQ(e.particleTexture()->name(), "rainDrop");

    // By name from the resource folders: named after the file; a missing name answers none.
    plat::resources::setSearchFolders({ folder.path() });
    auto named = EmitterNode::named("Drizzle");
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(named->name(), "Drizzle");
    EXPECT_EQ(EmitterNode::named("Hail"), nullptr);
    // The path does lead to the file written above, so this shows that a name may not step out of
    // its folder, not merely that nothing was found.
    EXPECT_EQ(EmitterNode::named("../Emitters/Drizzle"), nullptr);
}

TEST_F(SceneEmitterTest, BadFilesAreRefusedNamingFileAndField)
{
    struct Case {
        const char* text;
        // A piece of text the error message has to contain besides the file name. Where the
        // wording is left open, the quoted field name is enough.
        const char* mentions;
    };
    // The rows go from text that is not an object, through wrong types and misspelt fields, to
    // values of the right type that are out of range, such as an alpha of 2, a negative lifetime
    // or 2.5 particles.
    const Case cases[] = {
        { "{ not json", "not JSON" },
        { "[1, 2]", "not a JSON object" },
        { R"({ "particleBirthRate": "many" })", "\"particleBirthRate\" is not a number" },
        { R"({ "particleAlpha": 2 })", "\"particleAlpha\"" },
        { R"({ "particleLifetime": -1 })", "\"particleLifetime\"" },
        { R"({ "particleBirthRat": 10 })", "unknown field \"particleBirthRat\"" },
        { R"({ "particlePositionRange": [160] })", "\"particlePositionRange\" is not a list of 2 numbers" },
        { R"({ "particlePositionRange": [-1, 0] })", "\"particlePositionRange\"" },
        { R"({ "particleColor": [1, 1, "x", 1] })", "\"particleColor\"" },
        { R"({ "numParticlesToEmit": 2.5 })", "\"numParticlesToEmit\"" },
        { R"({ "particleBlendMode": "multiply" })", "\"particleBlendMode\"" },
        { R"({ "particleTexture": 3 })", "\"particleTexture\"" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto loaded = EmitterNode::loadFile(writeFile("Broken", c.text));
        ASSERT_TRUE(std::holds_alternative<plat::Error>(loaded));
        auto message = std::get<plat::Error>(loaded).localizedDescription();
        EXPECT_NE(message.find("Broken.json"), std::string::npos) << message;
        EXPECT_NE(message.find(c.mentions), std::string::npos) << message;
    }
    // The app skips a refused file: no emitter, no crash.
    plat::resources::setSearchFolders({ folder.path() });
    // The last refused text is still on disk under this name, so the null comes from the refusal
    // and not from a missing file.
    EXPECT_EQ(EmitterNode::named("Broken"), nullptr);
}

TEST_F(SceneEmitterTest, ParticlesAreBornAtTheRateAndDieAtTheirLifetimeOnTheClock)
{
    emitter->setParticleBirthRate(10);
    emitter->setParticleLifetime(1);
    runTo(0.5);
    EXPECT_EQ(emitter->particleCount(), 5u);
    // By 3 s thirty particles have been due at 10 a second, but with a lifetime of 1 s the older
    // twenty are gone.
    runTo(3);
    // As many die as are born: a second's worth alive.
    EXPECT_EQ(emitter->particleCount(), 10u);
    for (auto& p : emitter->particles())
        EXPECT_LT(p.age, 1.0);

    // A paused emitter stands still; a limited one stops after its count and then empties.
    emitter->setPaused(true);
    runTo(4);
    EXPECT_EQ(emitter->particleCount(), 10u);
    emitter->setPaused(false);
    // Clears the ten particles left from before the pause, so that the limit set next is counted
    // from none.
    emitter->resetSimulation();
    EXPECT_EQ(emitter->particleCount(), 0u);
    emitter->setNumParticlesToEmit(3);
    // One second after the reset all three are born and none has reached its lifetime yet. Two
    // seconds later they are gone and no others have followed.
    runTo(5);
    EXPECT_EQ(emitter->particleCount(), 3u);
    runTo(7);
    EXPECT_EQ(emitter->particleCount(), 0u);
}

TEST_F(SceneEmitterTest, MotionIsExactWhateverTheStepAndAdvanceSettlesAtOnce)
{
    emitter->setParticleBirthRate(1);
    emitter->setParticleLifetime(10);
    emitter->setParticleSpeed(100);
    emitter->setEmissionAngle(0);
    emitter->setYAcceleration(-10);
    emitter->setParticleAlphaSpeed(-0.1);
    auto twin = emitter->copyParameters();
    // The position is given separately from the copied parameters, so the twin stands where the
    // emitter does.
    twin->setPosition({ 20, 20 });
    scene->addChild(twin);
    runTo(3);
    // Throws away what the twin went through along with the scene, so that its particles come from
    // the single advance that follows.
    twin->resetSimulation();
    twin->advanceSimulationTime(3);
    // Both counts must hold before the loop indexes the lists.
    ASSERT_EQ(emitter->particleCount(), 3u);
    ASSERT_EQ(twin->particleCount(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        const auto a = emitter->particles()[i];
        const auto b = twin->particles()[i];
        // x = v·t, y = a·t²/2, alpha 1 − 0.1·t: exact from frames of 0.1 s as from 0.25 s steps.
        EXPECT_NEAR(a.position.x, 100 * a.age, 1e-6);
        // Half of -10 is -5, so a particle aged 2 s stands at y -20, with x at 200 and alpha at
        // 0.8.
        EXPECT_NEAR(a.position.y, -5 * a.age * a.age, 1e-6);
        EXPECT_NEAR(a.alpha, 1 - 0.1 * a.age, 1e-9);
        EXPECT_NEAR(b.position.x, 100 * b.age, 1e-6);
        EXPECT_NEAR(b.position.y, -5 * b.age * b.age, 1e-6);
    }

    // A long advance holds what a long run would: the last lifetime's births, no more.
    twin->setParticleBirthRate(20);
    twin->setParticleLifetime(2);
    twin->resetSimulation();
    twin->advanceSimulationTime(40);
    // Forty seconds at 20 a second make 800 births, but those still alive are from the last 2 s:
    // 20 × 2 is 40.
    EXPECT_EQ(twin->particleCount(), 40u);
    for (auto& p : twin->particles())
        EXPECT_LT(p.age, 2.0);
}

TEST_F(SceneEmitterTest, TargetNodeKeepsParticlesWhereTheyWereBorn)
{
    emitter->setParticleBirthRate(10);
    emitter->setParticleLifetime(5);
    // With the scene as target, particle positions are in the scene's coordinates: one born at the
    // emitter reads x 20, where it would otherwise read 0.
    emitter->setTargetNode(scene);
    runTo(0.15);
    ASSERT_EQ(emitter->particleCount(), 1u);
    EXPECT_NEAR(emitter->particles()[0].position.x, 20, 1e-9);
    emitter->setPosition({ 5, 5 });
    runTo(0.5);
    EXPECT_NEAR(emitter->particles()[0].position.x, 20, 1e-9);
    // The newest particle is last in the list and was born after the move, so it starts at 5,
    // while the first one still stands at 20.
    EXPECT_NEAR(emitter->particles().back().position.x, 5, 1e-9);
}

TEST_F(SceneEmitterTest, ParticlesDrawAsTheTextureAtTheirPlaces)
{
    emitter->setParticleBirthRate(1);
    emitter->setParticleLifetime(10);
    emitter->setParticleSpeed(10);
    emitter->setEmissionAngle(0);
    emitter->setParticleColor(plat::Color::fromRGB(1, 0, 0));
    // A full blend factor lets the colour tint the white texture completely, so green must all but
    // vanish from the particle.
    emitter->setParticleColorBlendFactor(1);
    runTo(1.5);
    plat::SceneRenderer renderer;
    auto frame = renderer.render(*scene, { 40, 40 }, 1);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(renderer.lastFrame().spritesDrawn, emitter->particleCount());
    // The first particle sits 10·age points right of the emitter, tinted red; nothing beyond it.
    ASSERT_FALSE(emitter->particles().empty());
    const auto first = emitter->particles().front();
    double x = 20 + first.position.x;
    EXPECT_NEAR(first.position.x, 10 * first.age, 1e-9);
    // Scene y grows upwards and image y downwards, so y is taken from the height of 40.
    auto at = [&](double x, double y) { return frame->colorAt({ x, 40 - y }); };
    EXPECT_GT(at(x, 20).red, 0.8);
    EXPECT_LT(at(x, 20).green, 0.2);
    // The square reaches 1 point either side of its centre, so 4 points further right is
    // background. Later particles are younger and lie to the left.
    EXPECT_LT(at(x + 4, 20).red, 0.1);
}

}

namespace {

TEST_F(SceneEmitterTest, ADeathOrABirthIsDrawnAgainAroundThatParticleAlone)
{
    // A still field of stars, some dying and some born at every frame, as a clear night's.
    emitter->setParticleBirthRate(20);
    emitter->setParticleLifetime(2);
    // Spreads the lifetimes, so that deaths do not simply follow the even rhythm of the births.
    emitter->setParticleLifetimeRange(1.5);
    emitter->setParticlePositionRange({ 36, 36 });
    emitter->setParticleBlendMode(plat::SpriteBlendMode::Add);
    emitter->setParticleAlpha(0.5);
    constexpr double Scale = 4;
    // The frame is drawn again in cells of 32 pixels: a cell a particle came to or left may be
    // drawn again whole.
    constexpr int Cell = 32;
    const plat::Size size { 40, 40 };
    // A particle's 2-point square in the frame's pixels, a pixel more each way.
    auto box = [&](const EmitterNode::Particle& p) {
        // Positions count from the emitter at (20, 20), with y turned over for the image. A
        // particle at (0, 0) has its centre at pixel (80, 80), and its box runs from 75 to 85 each
        // way, which falls in cell (2, 2).
        const double x = (20 + p.position.x) * Scale, y = (40 - 20 - p.position.y) * Scale;
        return plat::Rect(x - Scale - 1, y - Scale - 1, 2 * Scale + 2, 2 * Scale + 2);
    };
    auto cellsOf = [&](const plat::Rect& r) {
        std::set<std::pair<int, int>> cells;
        // Both ends are included, so a box lying across a border names the cells on both sides.
        for (int cy = int(r.minY()) / Cell; cy <= int(r.maxY()) / Cell; ++cy)
            for (int cx = int(r.minX()) / Cell; cx <= int(r.maxX()) / Cell; ++cx)
                cells.insert({ cx, cy });
        return cells;
    };
    plat::SceneRenderer renderer;
    runTo(3);
    int checked = 0, withDeaths = 0;
    for (int frame = 0; frame < 10; ++frame) {
        // Gives the renderer the frame before the step. The damage read after the next render is
        // measured against this one.
        ASSERT_TRUE(renderer.render(*scene, size, Scale));
        const auto before = emitter->particles();
        scene->runFrame(time += 0.1);
        const auto after = emitter->particles();
        auto drawn = renderer.render(*scene, size, Scale);
        // Without a damage list there would be nothing to compare, so the test stops here.
        ASSERT_TRUE(drawn && renderer.lastDamage());
        // Still particles are told apart by their places.
        auto among = [](const auto& list, const EmitterNode::Particle& p) {
            return std::ranges::any_of(list, [&](const auto& q) { return q.position.x == p.position.x && q.position.y == p.position.y; });
        };
        std::set<std::pair<int, int>> changedCells;
        std::vector<EmitterNode::Particle> kept;
        int died = 0;
        for (const auto& p : before)
            if (!among(after, p)) {
                changedCells.merge(cellsOf(box(p)));
                ++died;
            }
        withDeaths += died > 0;
        for (const auto& p : after)
            if (!among(before, p))
                changedCells.merge(cellsOf(box(p)));
            else
                kept.push_back(p);
        // Every particle that lived on, away from those cells, is left as the frame holds it.
        for (const auto& p : kept) {
            const auto cells = cellsOf(box(p));
            // A survivor that shares a cell with a birth or a death may rightly be drawn again, so
            // nothing is claimed about it.
            if (std::ranges::any_of(cells, [&](const auto& cell) { return changedCells.contains(cell); }))
                continue;
            ++checked;
            for (const auto& part : *renderer.lastDamage())
                EXPECT_FALSE(part.intersects(box(p))) << "frame " << frame << ": a particle at " << p.position.x << ", " << p.position.y;
        }

        // And the frame is the one drawn whole.
        plat::SceneRenderer fresh;
        // A new renderer has no earlier frame to build on. Comparing pixel by pixel shows whether
        // the partial drawing left a dead particle behind or missed a new one.
        auto whole = fresh.render(*scene, size, Scale);
        ASSERT_TRUE(whole);
        int differing = 0;
        for (int y = 0; y < whole->pixelHeight(); ++y)
            for (int x = 0; x < whole->pixelWidth(); ++x)
                differing += whole->pixel(x, y) != drawn->pixel(x, y);
        EXPECT_EQ(differing, 0) << "frame " << frame;
    }
    // These two floors keep the test from passing without having tested anything, should no
    // particles die or all survivors be skipped.
    EXPECT_GT(withDeaths, 5) << "frames in which particles died";
    EXPECT_GT(checked, 50) << "particles that lived on away from the changes";

    // Once the births stop, the emitter empties.
    emitter->setParticleBirthRate(0);
    // Four seconds is more than the lifetime of 2 s plus its whole range of 1.5 s, so even the
    // longest-lived particle is gone.
    runTo(time + 4);
    EXPECT_EQ(emitter->particleCount(), 0u);
    EXPECT_TRUE(emitter->particles().empty());
    EXPECT_FALSE(emitter->hasContent());
}

}
