/*
 * Checks how emitter files load, fall and widen, and how the precipitation factories turn them
 * into finished nodes. The emitter tests set values on a loaded emitter and read back what
 * adjustDurationForHeight and widenToWidth made of them. The factory tests build nodes for a scene
 * size, take the emitters out of their children and compare them with a freshly loaded file. The
 * flash and storm are timed by running a scene frame by frame, and two rendered pictures are
 * sampled by pixel. Both fixtures seed the random generator after the base set-up, so each test
 * starts from a fixed seed.
 */
#include "Animations/Quorlith/NBEmitterNode.h"
#include "Animations/Quorlith/NBMoonNode.h"
#include "Animations/Quorlith/NBPrecipitationNode.h"
#include "Animations/Quorlith/NBSunMoonNode.h"
#include "Platform/Foundation/Random.h"
#include "Platform/Foundation/Resources.h"
#include "Platform/Graphics/Image.h"
#include "Platform/Scene/Scene.h"
#include "Platform/Scene/SceneRenderer.h"
#include "Platform/Scene/SpriteNode.h"
#include "Platform/Scene/Texture.h"
#include "tests/Support/ManualClockTest.h"
#include "tests/Support/TestOutput.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <set>
#include <variant>

using namespace veldrin::test;
using plat::Size;

namespace {

// Expected numbers in the factory tests follow from this size: its centre is { 160, 284 }, its top
// edge is at y = 568, and a file 160 wide has to be widened twice to fill it.
const Size PrecipitationPhone { 320, 568 };

// A file that does not load is recorded as a failure, but the null pointer is still returned,
// because EXPECT does not leave the function. A caller has to stop on null itself before it reads
// the emitter.
std::shared_ptr<NBEmitterNode> precipitationFile(const char* name)
{
    auto emitter = NBEmitterNode::nb_emitterNodeNamed(name);
    EXPECT_NE(emitter, nullptr) << name;
    return emitter;
}

// The shipped emitter files' folder.
std::filesystem::path precipitationEmittersFolder()
{
    // The first search folder with an Emitters folder in it wins, so the order of searchFolders()
    // decides which files are tested. Without a match the path is empty, and walking it with
    // directory_iterator throws.
    for (auto& folder : plat::resources::searchFolders())
        if (std::filesystem::is_directory(folder / "Emitters"))
            return folder / "Emitters";
    return {};
}

// Null means either too few children or a child of another type, so one null check in a test
// covers both.
std::shared_ptr<NBEmitterNode> precipitationChild(const plat::Node& node, std::size_t index = 0)
{
    if (node.children().size() <= index)
        return nullptr;
    return std::dynamic_pointer_cast<NBEmitterNode>(node.children()[index]);
}

class NBEmitterNodeTest : public ManualClockTest {
protected:
    void SetUp() override
    {
        ManualClockTest::SetUp();
        plat::random::seed(3);
    }
};

// The lifetime has to equal the time a particle needs to fall the given height, from the vertical
// part of its speed and the vertical acceleration. Negative y is down, so a fall has a negative
// angle or a negative acceleration.
TEST_F(NBEmitterNodeTest, FallTimeCrossesTheHeightAndIsClampedWhereNoFallEnds)
{
    struct Case {
        const char* name;
        double speed, angle, yAcceleration;
        double lifetime;
    };
    const double h = 568;
    // The slanted case has 200 · sin(−30°) = −100, hence 568 / 100 = 5.68 s, the same as the
    // steady fall. Dropped from rest gives sqrt(1136 / 20) ≈ 7.54 s, and thrown up gives (50 +
    // sqrt(116100)) / 100 ≈ 3.91 s. With an upward pull the acceleration is left out and the plain
    // h / |v| is expected. Rising for ever would make that quotient −5.68, and the slowest case
    // would need 568 s, so both take the maximum instead.
    const Case cases[] = {
        { "steady fall: h / |v|", 100, -M_PI / 2, 0, 5.68 },
        { "slanted fall: only the vertical part counts", 200, -M_PI / 6, 0, 5.68 },
        { "dropped from rest: sqrt(2h / g)", 0, 0, -20, std::sqrt(2 * h / 20) },
        { "thrown up, pulled down", 50, M_PI / 2, -100, (50 + std::sqrt(2500 + 200 * h)) / 100 },
        { "pushed down, pulled up: −h / v", 100, -M_PI / 2, 10, 5.68 },
        { "no vertical motion: the longest life", 100, 0, 0, NBEmitterNode::MaximumFallLifetime },
        { "rising for ever: the longest life, not a negative one", 100, M_PI / 2, 0, NBEmitterNode::MaximumFallLifetime },
        { "too slow to cross within the longest life", 1, -M_PI / 2, 0, NBEmitterNode::MaximumFallLifetime },
    };
    // One emitter serves all cases. That works because each case sets speed, angle and
    // acceleration, so nothing is left over from the case before.
    auto emitter = precipitationFile("DayRain");
    ASSERT_NE(emitter, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        emitter->setParticleSpeed(c.speed);
        emitter->setEmissionAngle(c.angle);
        emitter->setYAcceleration(c.yAcceleration);
        emitter->adjustDurationForHeight(h);
        // The tolerance is there for the rounding of sin and sqrt; −M_PI / 6 does not give exactly
        // −0.5.
        EXPECT_NEAR(emitter->particleLifetime(), c.lifetime, 1e-9);
    }
}

TEST_F(NBEmitterNodeTest, WideningKeepsTheDensityAndSkipsNarrowScenesAndEmptyRanges)
{
    struct Case {
        double range, width;
        double expectedRange, expectedRate;
    };
    // The rate grows by width / range: 320 / 160 = 2 turns 10 births into 20, so each strip of the
    // scene gets as many particles as before.
    const Case cases[] = {
        { 160, 320, 320, 20 }, // twice as wide: twice the births
        { 400, 320, 400, 10 }, // the scene is narrower than the file: left alone
        { 320, 320, 320, 10 },
        { 0, 320, 0, 10 },     // no width to divide by: left alone
    };
    auto emitter = precipitationFile("DayRain");
    ASSERT_NE(emitter, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.range);
        // Range and rate are both set again for each case, since widenToWidth changes them in
        // place. The height of 7 is a marker that has to come through unchanged.
        emitter->setParticlePositionRange({ c.range, 7 });
        emitter->setParticleBirthRate(10);
        emitter->widenToWidth(c.width);
        EXPECT_EQ(emitter->particlePositionRange(), (Size { c.expectedRange, 7 }));
        EXPECT_DOUBLE_EQ(emitter->particleBirthRate(), c.expectedRate);
    }
}

TEST_F(NBEmitterNodeTest, EveryShippedFileLoadsAndPrecipitationFalls)
{
    // These nine must move downwards and have a width; the names in the second list are checked
    // for loading and for their texture alone. A newly shipped file has to be added to one of the
    // two lists, or the comparison with the folder fails.
    const char* falling[] = { "DayRain", "windowRain", "ICE", "Sleet", "Snow1", "Snow2", "Snow3", "Snow_mix", "Thunder" };
    const char* others[] = { "Sun", "Glare2", "SStar", "StarC", "StarC4", "Leaf", "Leaf1", "Leaf2", "contrail", "fart", "WaterBlast",
        "FireBlast", "ExhaustFlame", "DeathSmoke", "Explosion" };
    std::set<std::string> expected;
    for (auto* name : falling) {
        SCOPED_TRACE(name);
        expected.insert(name);
        // Strictly: a typo in a shipped file fails here instead of being skipped.
        auto loaded = plat::EmitterNode::loadFile(precipitationEmittersFolder() / (std::string(name) + ".json"));
        // The error is read out of the variant only when the assertion fails, because gtest does
        // not evaluate the streamed message otherwise. On a loaded emitter that std::get would
        // throw.
        ASSERT_TRUE(std::holds_alternative<std::shared_ptr<plat::EmitterNode>>(loaded)) << std::get<plat::Error>(loaded).localizedDescription();
        auto& e = *std::get<std::shared_ptr<plat::EmitterNode>>(loaded);
        // The vertical part of the starting speed, negative when the particle sets off downwards.
        // A file may instead start level or upwards, provided its acceleration pulls down.
        double v = e.particleSpeed() * std::sin(e.emissionAngle());
        EXPECT_TRUE(v < 0 || e.yAcceleration() < 0);
        // An upward acceleration could turn a particle back before it has crossed the screen, so
        // none of the falling files may have one.
        EXPECT_LE(e.yAcceleration(), 0);
        // widenToWidth leaves a range of zero alone, so a file without a width would stay a single
        // column on any screen.
        EXPECT_GT(e.particlePositionRange().width, 0);
    }
    for (auto* name : others)
        expected.insert(name);
    for (auto& name : expected) {
        SCOPED_TRACE(name);
        auto emitter = NBEmitterNode::nb_emitterNodeNamed(name);
        ASSERT_NE(emitter, nullptr);
        EXPECT_EQ(emitter->name(), name);
        ASSERT_NE(emitter->particleTexture(), nullptr);
        EXPECT_TRUE(emitter->particleTexture()->isLoaded()) << emitter->particleTexture()->name();
    }
    // No file ships that nothing names.
    std::set<std::string> shipped;
    // Stems drop the extension, so "Snow1.json" counts as "Snow1". Comparing the two sets catches
    // an unlisted file as well as a listed one that is gone. Any entry counts, a stray folder or
    // hidden file included.
    for (auto& entry : std::filesystem::directory_iterator(precipitationEmittersFolder()))
        shipped.insert(entry.path().stem().string());
    EXPECT_EQ(shipped, expected);
    // An unknown name has to give null rather than an empty emitter.
    EXPECT_EQ(NBEmitterNode::nb_emitterNodeNamed("Hail"), nullptr);
}

class NBPrecipitationNodeTest : public ManualClockTest {
protected:
    void SetUp() override
    {
        ManualClockTest::SetUp();
        plat::random::seed(5);
    }
};

TEST_F(NBPrecipitationNodeTest, FactoriesWidenScaleAndRunTheirEmittersAhead)
{
    auto file = precipitationFile("DayRain");
    ASSERT_NE(file, nullptr);
    // The ranges and factors in the table below are worked out from a file width of 160. If the
    // file changes, the test stops here instead of failing in each row.
    ASSERT_EQ(file->particlePositionRange().width, 160);
    const double rate = file->particleBirthRate();
    // Taken from the untouched file with the static fallTime, as the reference for the lifetime
    // the rain factory sets for a scene 568 high.
    const double lifetime = NBEmitterNode::fallTime(568, file->particleSpeed(), file->emissionAngle(), file->yAcceleration());
    struct Case {
        const char* name;
        std::shared_ptr<NBPrecipitationNode> node;
        double rangeX, birthRate, alpha, zRange, scale;
        bool advanced;
    };
    // Day rain is widened by 320 / 160 = 2 and doubled, which gives 4 times the file's rate. A
    // scene 100 wide is narrower than the file, so just the doubling is left. For scaled rain the
    // range grows fourfold to 640 while the rate stays at twice the file's, so there the widening
    // does not carry over to the births. Its scale is the ratio of the areas: 640 · 1136 / (320 ·
    // 568) = 4.
    const Case cases[] = {
        { "day rain: widened twice, doubled", NBPrecipitationNode::rainNodeWithSceneSize(PrecipitationPhone, true), 320, 4 * rate, 1, 10, 1, true },
        { "night rain: half alpha", NBPrecipitationNode::rainNodeWithSceneSize(PrecipitationPhone, false), 320, 4 * rate, 0.5, 10, 1, true },
        { "rain on a narrow scene: doubled only", NBPrecipitationNode::rainNodeWithSceneSize({ 100, 568 }, true), 160, 2 * rate, 1, 10, 1, true },
        { "showers: widened only", NBPrecipitationNode::showersNodeWithSceneSize(PrecipitationPhone, true), 320, 2 * rate, 1, 0, 1, true },
        { "night showers", NBPrecipitationNode::showersNodeWithSceneSize(PrecipitationPhone, false), 320, 2 * rate, 0.5, 0, 1, true },
        { "large rain: three times the drop, the file's rate doubled", NBPrecipitationNode::largeRainNodeWithSceneSize(PrecipitationPhone), 320, 2 * rate, 1, 10, 3, true },
        { "scaled rain: by the screen's area", NBPrecipitationNode::scaledRainNodeWithSceneSize({ 640, 1136 }), 640, 2 * rate, 1, 10, 4, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(c.node->zPosition(), 60);
        auto emitter = precipitationChild(*c.node);
        ASSERT_NE(emitter, nullptr);
        EXPECT_EQ(emitter->name(), "DayRain");
        EXPECT_DOUBLE_EQ(emitter->particlePositionRange().width, c.rangeX);
        EXPECT_NEAR(emitter->particleBirthRate(), c.birthRate, 1e-9);
        EXPECT_DOUBLE_EQ(emitter->alpha(), c.alpha);
        EXPECT_DOUBLE_EQ(emitter->particleZPositionRange(), c.zRange);
        EXPECT_DOUBLE_EQ(emitter->xScale(), c.scale);
        EXPECT_DOUBLE_EQ(emitter->yScale(), c.scale);
        // No frame has been run yet, so particles can be there only because the factory ran the
        // emitter ahead.
        EXPECT_EQ(emitter->particleCount() > 0, c.advanced);
    }
    auto rain = precipitationChild(*NBPrecipitationNode::rainNodeWithSceneSize(PrecipitationPhone, true));
    // The rain starts from the middle of the top edge, since y grows upwards in the scene.
    EXPECT_EQ(rain->position(), (plat::Point { 160, 568 }));
    EXPECT_NEAR(rain->particleLifetime(), lifetime, 1e-9);
    // Forty seconds ahead: a lifetime's births are in the air.
    EXPECT_NEAR(static_cast<double>(rain->particleCount()), rain->particleBirthRate() * lifetime, rain->particleBirthRate() * 0.3);

    // The window drops differ from the falling rain: they start at the centre of the screen, lie
    // at a higher z position and are not run ahead, so the count is still zero.
    auto window = NBPrecipitationNode::windowNodeWithSceneSize(PrecipitationPhone);
    EXPECT_DOUBLE_EQ(window->zPosition(), 200);
    auto drops = precipitationChild(*window);
    ASSERT_NE(drops, nullptr);
    EXPECT_EQ(drops->position(), (plat::Point { 160, 284 }));
    EXPECT_EQ(drops->particleCount(), 0u);

    // std::pair deduces a plain character pointer for each name, so the three pairs have one type
    // and can share the braced list despite the different lengths of the names.
    for (auto [node, name] : { std::pair { NBPrecipitationNode::iceNodeWithSceneSize(PrecipitationPhone), "ICE" },
             std::pair { NBPrecipitationNode::sleetNodeWithSceneSize(PrecipitationPhone), "Sleet" },
             std::pair { NBPrecipitationNode::lightSnowNodeWithSceneSize(PrecipitationPhone), "Snow_mix" } }) {
        SCOPED_TRACE(name);
        auto emitter = precipitationChild(*node);
        ASSERT_NE(emitter, nullptr);
        EXPECT_EQ(emitter->name(), name);
        EXPECT_EQ(emitter->particlePositionRange().width, 320);
        EXPECT_GT(emitter->particleCount(), 0u);
    }
}

TEST_F(NBPrecipitationNodeTest, SnowLayersTheThreeFilesAndNightChangesOnlyTheThird)
{
    auto day = NBPrecipitationNode::snowNodeWithSceneSize(PrecipitationPhone, true);
    auto night = NBPrecipitationNode::snowNodeWithSceneSize(PrecipitationPhone, false);
    auto flurries = NBPrecipitationNode::flurriesNodeWithSceneSize(PrecipitationPhone);
    const char* names[] = { "Snow1", "Snow2", "Snow3" };
    // The children have to come in the order Snow1, Snow2, Snow3, because the index picks both the
    // child and the file it is compared with.
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(names[i]);
        auto file = precipitationFile(names[i]);
        ASSERT_NE(file, nullptr);
        // The factor holds for files no wider than 320; a wider one would be left alone. For a
        // range of 160 it is 2, so snow is expected at 5 · 2 = 10 times the file's rate and
        // flurries at 2 times.
        double widening = 320 / file->particlePositionRange().width;
        auto d = precipitationChild(*day, i), n = precipitationChild(*night, i), f = precipitationChild(*flurries, i);
        ASSERT_TRUE(d && n && f);
        EXPECT_EQ(d->name(), names[i]);
        EXPECT_NEAR(d->particleBirthRate(), file->particleBirthRate() * 5 * widening, 1e-9);
        EXPECT_NEAR(f->particleBirthRate(), file->particleBirthRate() * widening, 1e-9);
        EXPECT_GT(d->particleCount(), 0u);
        EXPECT_DOUBLE_EQ(d->particleColorBlendFactor(), file->particleColorBlendFactor());
        EXPECT_DOUBLE_EQ(n->particleColorBlendFactor(), i == 2 ? 0 : file->particleColorBlendFactor());
        EXPECT_DOUBLE_EQ(f->particleColorBlendFactor(), file->particleColorBlendFactor());
    }
    // Guards the night check above: if the file's own factor were zero, finding zero on the third
    // layer at night would prove nothing.
    EXPECT_GT(precipitationFile("Snow3")->particleColorBlendFactor(), 0);
}

TEST_F(NBPrecipitationNodeTest, FlashAndThunderKeepTheirTimes)
{
    auto scene = plat::Scene::create(PrecipitationPhone);
    auto flashNode = NBPrecipitationNode::sceneFlashWithSceneSize(PrecipitationPhone);
    auto storm = NBPrecipitationNode::thunderstormWithSceneSize(PrecipitationPhone);
    scene->addChild(flashNode);
    scene->addChild(storm);
    auto flash = std::dynamic_pointer_cast<plat::SpriteNode>(flashNode->children().at(0));
    ASSERT_NE(flash, nullptr);
    // The flash is as wide as the scene and 200 higher than it.
    EXPECT_EQ(flash->size(), (Size { 320, 768 }));
    EXPECT_EQ(flash->blendMode(), plat::SpriteBlendMode::Add);
    EXPECT_DOUBLE_EQ(flash->zPosition(), 100);
    auto thunder = precipitationChild(*storm);
    ASSERT_NE(thunder, nullptr);
    EXPECT_DOUBLE_EQ(thunder->zPosition(), 100);

    std::vector<double> flashes, restarts;
    double time = 0;
    // The two flashes of a pair lie 0.07 s apart, about 17 frames of this step, so the dark gap
    // between them can be seen. A step near that length could merge them into one.
    const double step = 0.004;
    bool lit = false;
    std::size_t lastCount = 0;
    // The first frame sets the starting time before the loop moves on from it.
    scene->runFrame(0);
    // 110 s is long enough even at the slowest pace: the third pair of flashes is due by 2.1 + 2 ·
    // 34.68 = 71.46 s, and the eighth restart by 8 · 11.5 = 92 s.
    while (time < 110) {
        scene->runFrame(time += step);
        bool nowLit = flash->alpha() > 0.5;
        // Just the change from dark to lit is noted, so a flash that lasts several frames is
        // counted once.
        if (nowLit && !lit)
            flashes.push_back(time);
        lit = nowLit;
        // A restart empties the emitter, which then makes its bolts again.
        if (thunder->particleCount() > 0 && lastCount == 0 && time > 1)
            restarts.push_back(time);
        // Updated after the comparison, so that the check sees the count of the frame before. The
        // limit of one second there keeps the first filling from passing as a restart.
        lastCount = thunder->particleCount();
    }
    // Nothing for 1.9 to 2.1 s, then two flashes within 0.08 s, every 29.48 to 34.68 s.
    ASSERT_GE(flashes.size(), 6u);
    EXPECT_GE(flashes[0], 1.9 - step);
    EXPECT_LE(flashes[0], 2.1 + step);
    // Flashes i and i + 1 form a pair, and i + 2 opens the next one. Writing i + 1 < size() skips
    // an unpaired flash at the end and cannot wrap round as size() − 1 could.
    for (std::size_t i = 0; i + 1 < flashes.size(); i += 2) {
        // Each flash may be noticed up to one step late, so a difference of two times gets two
        // steps of tolerance.
        EXPECT_NEAR(flashes[i + 1] - flashes[i], 0.07, 2 * step);
        if (i + 2 < flashes.size()) {
            EXPECT_GE(flashes[i + 2] - flashes[i], 29.48 - 2 * step);
            EXPECT_LE(flashes[i + 2] - flashes[i], 34.68 + 2 * step);
        }
    }
    // The storm starts over every 8.5 to 11.5 s.
    ASSERT_GE(restarts.size(), 8u);
    // Half a second is allowed because a restart is noted when particles are there again, not at
    // the moment the emitter is emptied.
    EXPECT_GE(restarts[0], 8.5 - 0.5);
    EXPECT_LE(restarts[0], 11.5 + 0.5);
    for (std::size_t i = 0; i + 1 < restarts.size(); ++i) {
        EXPECT_GE(restarts[i + 1] - restarts[i], 8.5 - 0.5);
        EXPECT_LE(restarts[i + 1] - restarts[i], 11.5 + 0.5);
    }
}

// Pictures for a person to look at: a rainy night under the moon and a snowy day.
TEST_F(NBPrecipitationNodeTest, RainyNightAndSnowyDayPictures)
{
    plat::SceneRenderer renderer;
    auto night = plat::Scene::create(PrecipitationPhone);
    night->setBackgroundColor(plat::Color::fromRGB(0.05, 0.07, 0.16));
    night->addChild(NBSunMoonNode::starFieldNodeWithSceneSize(PrecipitationPhone, 0.5));
    // Age 4 is the waxing crescent, which the two colour checks below depend on.
    night->addChild(NBMoonNode::moonNodeWithSceneSize(PrecipitationPhone, 4, 0.5));
    night->addChild(NBPrecipitationNode::rainNodeWithSceneSize(PrecipitationPhone, false));
    auto nightFrame = renderer.render(*night, PrecipitationPhone, 2);
    ASSERT_NE(nightFrame, nullptr);
    ASSERT_TRUE(nightFrame->writePNG(testOutputFolder("NBPrecipitationNodeTest") / "rainy-night.png"));
    // The waxing crescent is lit on its right, dark on its left.
    EXPECT_GT(nightFrame->colorAt({ 245 + 45, 568 - 438 }).red, 0.6);
    // The moon's centre is at { 245, 438 } with y upwards, while the picture counts y downwards,
    // so the row is 568 − 438 = 130. The samples at x = 290 and x = 200 lie inside the 120 wide
    // moon, one near each edge.
    EXPECT_LT(nightFrame->colorAt({ 245 - 45, 568 - 438 }).red, 0.4);

    auto day = plat::Scene::create(PrecipitationPhone);
    day->setBackgroundColor(plat::Color::fromRGB(0.55, 0.62, 0.7));
    day->addChild(NBSunMoonNode::overlayWithSceneSize(PrecipitationPhone, 0.5));
    day->addChild(NBPrecipitationNode::snowNodeWithSceneSize(PrecipitationPhone, true));
    auto dayFrame = renderer.render(*day, PrecipitationPhone, 2);
    ASSERT_NE(dayFrame, nullptr);
    ASSERT_TRUE(dayFrame->writePNG(testOutputFolder("NBPrecipitationNodeTest") / "snowy-day.png"));
    // Flakes over the whole height: bright pixels in each third of the screen.
    for (int third = 0; third < 3; ++third) {
        SCOPED_TRACE(third);
        int bright = 0;
        // Each third is 189 high, and a sample every 3 points gives 63 rows of 106, or 6678
        // samples. The background's red is 0.55, so a value above 0.85 has to come from something
        // drawn over it.
        for (double y = third * 189 + 2; y < (third + 1) * 189; y += 3)
            for (double x = 2; x < 320; x += 3)
                bright += dayFrame->colorAt({ x, y }).red > 0.85;
        EXPECT_GT(bright, 10);
    }
}

}
