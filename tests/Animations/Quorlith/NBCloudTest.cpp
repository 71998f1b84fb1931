/*
 * Checks the cloud scenery from its code tables up to a rendered picture. NBCloudTypes turns small
 * integer codes into numbers, bands and actions; NBCloud uses them to cross its band, fade and
 * grow; NBCloudTier places as many clouds as the coverage asks for; and NBCloudBank hands a
 * dictionary of codes to its eight tiers. The tests follow roughly that order. Those that watch a
 * cloud move or fade add it to the fixture's scene and step the frames by hand. Where a code draws
 * random values, the checks use ranges.
 */
#include "Animations/Quorlith/NBCloud.h"
#include "Animations/Quorlith/NBCloudBank.h"
#include "Animations/Quorlith/NBCloudTier.h"
#include "Animations/Quorlith/NBCloudTypes.h"
#include "Platform/Foundation/Random.h"
#include "Platform/Graphics/Image.h"
#include "Platform/Scene/Action.h"
#include "Platform/Scene/Scene.h"
#include "Platform/Scene/SceneRenderer.h"
#include "Platform/Scene/Texture.h"
#include "tests/Support/ManualClockTest.h"
#include "tests/Support/TestOutput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <string>

using namespace veldrin::test;
using plat::Action;
using plat::Point;
using plat::Rect;

namespace {

const Rect PhoneFrame(0, 0, 320, 568);

// An action tree in a line: "seq(fade 0 0, fade 0.5 10)".
std::string describeCloudAction(const Action& action)
{
    char text[96];
    // Four significant digits hide float rounding and still tell the trees apart: 35 / 12 prints
    // as 2.917.
    auto number = [](double v) {
        char buffer[24];
        std::snprintf(buffer, sizeof buffer, "%.4g", v);
        return std::string(buffer);
    };
    auto list = [&](const char* name) {
        std::string out = std::string(name) + "(";
        for (std::size_t i = 0; i < action.actions().size(); ++i)
            out += (i ? ", " : "") + describeCloudAction(*action.actions()[i]);
        return out + ")";
    };
    switch (action.kind()) {
    case Action::Kind::Sequence: return list("seq");
    case Action::Kind::Group: return list("group");
    // The temporary string lives until the end of the return statement, so list can read its
    // characters.
    case Action::Kind::Repeat: return list(("repeat " + std::to_string(action.count())).c_str());
    case Action::Kind::FadeAlphaTo: return "fade " + number(action.value()) + " " + number(action.duration());
    case Action::Kind::Wait: return "wait " + number(action.duration());
    case Action::Kind::MoveTo: return "move " + number(action.duration());
    case Action::Kind::ScaleBy: return "scale " + number(action.point().x) + " " + number(action.duration());
    case Action::Kind::Colorize: {
        const auto& c = action.color();
        // The colour comes first, then blend factor and duration, so "tint 0.5 0.5 0.5 1 0 0" is
        // an opaque grey with a blend factor of 0 and no duration.
        std::snprintf(text, sizeof text, "tint %.3g %.3g %.3g %.3g ", c.red, c.green, c.blue, c.alpha);
        return text + number(action.value()) + " " + number(action.duration());
    }
    default: return "other";
    }
}

std::string describeCloudAction(const std::shared_ptr<const Action>& action)
{
    return describeCloudAction(*action);
}

// A plain white texture of known size, so the widths behind the expected positions do not depend
// on the image files.
std::shared_ptr<plat::Texture> cloudTestTexture(double width, double height)
{
    return plat::Texture::fromImage(plat::Image::solidColor(plat::Color::white(), { width, height }, 1));
}

// Gives a test a fresh scene, a fixed random seed and a time that is moved by hand. Scene and seed
// are set in SetUp, so a test can call SetUp again to start a case afresh; time is not set back by
// that.
class NBCloudTest : public ManualClockTest {
protected:
    void SetUp() override
    {
        ManualClockTest::SetUp();
        plat::random::seed(42);
        scene = plat::Scene::create(PhoneFrame.size);
    }

    // Frames every 1/30 s for `seconds`, starting with one that advances nothing.
    void runFrames(double seconds)
    {
        // runFrames(0) thus still runs one frame, which is enough to carry out actions without a
        // duration.
        scene->runFrame(time);
        for (int i = 0; i < static_cast<int>(std::lround(seconds * 30)); ++i)
            scene->runFrame(time += 1.0 / 30);
    }

    // A bank described twice: the first description shows the tiers in use, the second works off
    // the flags the tiers were made with (laying them out anew), so later changes show alone.
    std::shared_ptr<NBCloudBank> describedBank(const NBCloudDictionary& description)
    {
        auto bank = NBCloudBank::cloudBankWithFrame(PhoneFrame);
        scene->addChild(bank);
        bank->updateWithDictionaryRepresentation(&description);
        bank->updateWithDictionaryRepresentation(&description);
        return bank;
    }

    // The defaults stand still (speed code 5 is a speed of 0), at scale 1.0 and fully opaque, with
    // cloud1.png. Fade, growth and blend are left out and so read as code 0. usedTiers is a sum of
    // tier bits: 1 + 8 turns on the first and the fourth tier.
    static NBCloudDictionary description(int usedTiers, int coverage, int speed = 5, int icon = 0, int scale = 2)
    {
        return { { "usedTiers", usedTiers }, { "cloudCoverage", coverage }, { "cloudSpeed", speed }, { "cloudIcon", icon },
            { "cloudScale", scale }, { "cloudTransparency", 11 } };
    }

    std::shared_ptr<plat::Scene> scene;
    double time { 0 };
};

// Codes without an entry of their own fall back to opaque, scale 1.0, standstill, no clouds and
// cloud1.png, as -1 and 14 show. A negative cloud count is not a number of clouds but a density,
// which the tier multiplies by the size of its grid.
TEST_F(NBCloudTest, CodeTablesAndTheirDefaults)
{
    struct Case {
        int code;
        // A speed of NAN marks code 0, which is random and checked further down.
        float transparency, scale, speed;
        int count;
        const char* icon;
    };
    const Case cases[] = {
        { 0, 0.0f, 0.2f, NAN, 0, "cloud1.png" },
        { 1, 0.05f, 0.6f, -75, 1, "cloud2.png" },
        { 2, 0.1f, 1.0f, -30, 2, "cloud3.png" },
        { 3, 0.2f, 1.4f, -10, 3, "cloud4.png" },
        { 4, 0.3f, 1.8f, -3, 5, "cloud5.png" },
        { 5, 0.4f, 1.0f, 0, -1, "cloud6.png" },
        { 6, 0.5f, 1.0f, 3, -2, "cloud7.png" },
        { 7, 0.6f, 1.0f, 10, -4, "cloud1.png" },
        { 9, 0.8f, 1.0f, 75, 0, "cloud1.png" },
        { 11, 1.0f, 1.0f, 0, 0, "cloud1.png" },
        { 14, 1.0f, 1.0f, 0, 0, "cloud1.png" },
        { -1, 1.0f, 1.0f, 0, 0, "cloud1.png" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_FLOAT_EQ(NBCloudTypes::transparencyAsFloat(c.code), c.transparency);
        EXPECT_FLOAT_EQ(NBCloudTypes::scaleAsFloat(c.code), c.scale);
        if (!std::isnan(c.speed)) {
            EXPECT_FLOAT_EQ(NBCloudTypes::speedAsFloat(c.code), c.speed);
        }
        EXPECT_EQ(NBCloudTypes::cloudsForCount(c.code), c.count);
        EXPECT_EQ(NBCloudTypes::textureNameForIcon(c.code), c.icon);
    }
    // The varying codes draw anew at every call, within their ranges.
    struct Varying {
        float (*convert)(int);
        int code;
        float low, high;
    };
    for (auto v : { Varying { NBCloudTypes::transparencyAsFloat, 12, 0.25f, 0.75f }, Varying { NBCloudTypes::transparencyAsFloat, 13, 0.1f, 0.4f },
             Varying { NBCloudTypes::speedAsFloat, 0, -50, -10 }, Varying { NBCloudTypes::speedAsFloat, 10, 10, 50 } }) {
        SCOPED_TRACE(v.code);
        std::set<float> seen;
        for (int i = 0; i < 20; ++i) {
            float value = v.convert(v.code);
            EXPECT_GE(value, v.low);
            EXPECT_LE(value, v.high);
            seen.insert(value);
        }
        // At least 16 different values in 20 draws: a value drawn once and kept would give 1,
        // while a few chance repeats still pass.
        EXPECT_GT(seen.size(), 15u);
    }
}

// Bands are fractions of the frame. A code that is not one of the eight single bits, such as 3 or
// 256, gets the whole frame.
TEST_F(NBCloudTest, BandsOfTheTiersAndTheWideBand)
{
    const double h = 568;
    struct Case {
        int tier;
        Rect band;
    };
    const Case cases[] = {
        { 1, { 0, 0.8 * h, 320, 0.2 * h } },
        { 2, { 0, 0.6 * h, 320, 0.3 * h } },
        { 4, { 0, 0.4 * h, 320, 0.3 * h } },
        { 8, { 0, 0.3 * h, 320, 0.4 * h } },
        { 16, { 0, 0.4 * h, 320, 0.2 * h } },
        { 32, { 0, 0.2 * h, 320, 0.3 * h } },
        { 64, { 0, 0, 320, 0.2 * h } },
        { 128, { 80, 0.7 * h, 240, 0.3 * h } },
        { 3, PhoneFrame },
        { 256, PhoneFrame },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tier);
        Rect band = NBCloudTypes::generateCloudBoxForTier(c.tier, PhoneFrame);
        EXPECT_NEAR(band.x(), c.band.x(), 1e-9);
        EXPECT_NEAR(band.y(), c.band.y(), 1e-9);
        EXPECT_NEAR(band.width(), c.band.width(), 1e-9);
        EXPECT_NEAR(band.height(), c.band.height(), 1e-9);
    }
    // Moved right by a cloud, narrowed by half of one; none left when the band is too narrow.
    Rect wide = NBCloudTypes::generateWideCloudBoxForTier(128, PhoneFrame, 40);
    // The plain band starts at 80 and is 240 wide; a cloud of 40 moves the start to 120 and takes
    // 20 off the width.
    EXPECT_EQ(wide, Rect(120, 0.7 * h, 220, 0.3 * h));
    // Here the plain band starts at 10 + 25 = 35 and is 75 wide. Half a cloud is 100, so the width
    // would be -25 and is held at 0.
    Rect offset = NBCloudTypes::generateWideCloudBoxForTier(128, Rect(10, 20, 100, 100), 200);
    EXPECT_EQ(offset, Rect(235, 90, 0, 30));
}

// The arguments are the code, the time in seconds and the target alpha. Code 4 keeps 2 seconds for
// each of its fades and waits in between; below 4 seconds it halves the time and drops the wait,
// so 3.9 gives 1.95 twice. A code without an effect still waits the full time, so the action lasts
// as long as asked.
TEST_F(NBCloudTest, FadeAndGrowthActionsAsTrees)
{
    struct Case {
        std::shared_ptr<const Action> action;
        const char* tree;
    };
    const Case cases[] = {
        { NBCloudTypes::fadeAction(1, 10, 0.5f), "seq(fade 0 0, fade 0.5 10)" },
        { NBCloudTypes::fadeAction(2, 10, 0.5f), "seq(fade 0 0, fade 0.5 1)" },
        { NBCloudTypes::fadeAction(3, 10, 0.5f), "seq(fade 0.5 0, fade 0 10)" },
        { NBCloudTypes::fadeAction(4, 3.9f, 0.5f), "seq(fade 0 0, fade 0.5 1.95, fade 0 1.95)" },
        { NBCloudTypes::fadeAction(4, 4, 0.5f), "seq(fade 0 0, fade 0.5 2, wait 0, fade 0 2)" },
        { NBCloudTypes::fadeAction(4, 10, 0.5f), "seq(fade 0 0, fade 0.5 2, wait 6, fade 0 2)" },
        { NBCloudTypes::fadeAction(0, 10, 0.5f), "wait 10" },
        { NBCloudTypes::fadeAction(9, 10, 0.5f), "wait 10" },
        { NBCloudTypes::growAction(1, 10), "scale 1.1 10" },
        { NBCloudTypes::growAction(2, 10), "seq(scale 1.1 5, scale 0.91 5)" },
        { NBCloudTypes::growAction(4, 10), "scale 0.91 10" },
        { NBCloudTypes::growAction(0, 10), "wait 10" },
        { NBCloudTypes::growAction(-2, 10), "wait 10" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(describeCloudAction(c.action), c.tree);

    // Code 5 shrinks at once by a random factor; code 3 picks one of 1, 4, 2 and 5.
    auto shrink = NBCloudTypes::growAction(5, 10);
    EXPECT_EQ(shrink->duration(), 0);
    EXPECT_GE(shrink->point().x, 0.3);
    EXPECT_LT(shrink->point().x, 1.0);
    std::set<std::string> picked;
    for (int i = 0; i < 40; ++i) {
        auto tree = describeCloudAction(NBCloudTypes::growAction(3, 10));
        // The factor of the random shrink differs between draws, so its text is reduced to one
        // word. The space in " 0" keeps "scale 0.91 10" out of that.
        picked.insert(tree.starts_with("scale 0.") && tree.ends_with(" 0") ? "shrink" : tree);
    }
    EXPECT_EQ(picked, (std::set<std::string> { "scale 1.1 10", "scale 0.91 10", "seq(scale 1.1 5, scale 0.91 5)", "shrink" }));
}

// Codes 3 and 4 split a cycle into a quarter, a quarter and a half: 15 seconds make one cycle of
// 3.75 + 3.75 + 7.5, and 35 seconds make three cycles of 2.917 + 2.917 + 5.833. The steps of codes
// 5 and 6 add up to the 10 seconds asked for and end with one that has no duration.
TEST_F(NBCloudTest, BlendActionsAsTrees)
{
    struct Case {
        int code;
        float time;
        const char* tree;
    };
    const Case cases[] = {
        { 0, 10, "tint 0.5 0.5 0.5 1 0 0" },
        { 8, 10, "tint 0.5 0.5 0.5 1 0 0" },
        { 3, 15, "repeat 1(seq(tint 0.85 0.85 0.85 0.47 1 3.75, tint 0.75 0.75 0.75 0.52 1 3.75, tint 0.95 0.95 0.95 0.51 1 7.5))" },
        { 4, 35, "repeat 3(seq(tint 0.62 0.62 0.62 0.47 1 2.917, tint 0.9 0.9 0.9 0.52 1 2.917, tint 0.62 0.62 0.62 0.51 1 5.833))" },
        { 5, 10, "seq(tint 0.533 0.533 0.533 0.41 1 1, tint 0.145 0.145 0.145 0.37 1 7, tint 0.957 0.957 0.957 0 1 2, tint 0.533 0.533 0.533 0 1 0)" },
        { 6, 10, "seq(tint 0.169 0.925 1 0.3 0.5 1, tint 0.91 0.541 1 0.2 0.5 2, tint 1 1 1 0.3 0.5 7, tint 0 0 0 0 1 0)" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(describeCloudAction(NBCloudTypes::blendAction(c.code, c.time)), c.tree);
    }
    EXPECT_EQ(describeCloudAction(NBCloudTypes::blendAction(7, 10)), describeCloudAction(NBCloudTypes::blendAction(6, 10)));
    for (int code : { 1, 2 }) {
        auto tint = NBCloudTypes::blendAction(code, 20);
        EXPECT_EQ(tint->duration(), 0);
        EXPECT_GE(tint->value(), 0.3);
        EXPECT_LT(tint->value(), 0.5);
        EXPECT_EQ(tint->color(), code == 1 ? plat::Color::white() : plat::Color::black());
    }
    // At time 0 a cycling tint lands on its last colour at once.
    auto sprite = plat::SpriteNode::createWithColor(plat::Color::white(), { 4, 4 });
    scene->addChild(sprite);
    // With a time of 0 no step has a duration, so the whole sequence ends within the single frame
    // that runFrames(0) runs.
    sprite->runAction(NBCloudTypes::blendAction(3, 0));
    runFrames(0);
    EXPECT_EQ(sprite->color(), plat::Color::fromWhite(0.95, 0.51));
    EXPECT_EQ(sprite->colorBlendFactor(), 1);
}

// A cloud of 100 at scale 1.0 gets at most 100 × 1.2 = 120 wide, so it starts and ends 60 beyond
// the band: at -60 and at 320 + 60 = 380. A positive speed enters at the left, a speed of 0 or
// below at the right. The height is drawn within the band, so only x can be compared exactly.
TEST_F(NBCloudTest, EntryExitAndTransitTimes)
{
    auto cloud = NBCloud::create(cloudTestTexture(100, 50));
    cloud->setCloudBox(Rect(0, 100, 320, 100));
    cloud->setCloudScale(2);
    cloud->setPosition({ 100, 150 });
    // Half of the widest the cloud gets (scale 1.0, up to 1.2 × at random) beyond each end.
    struct Case {
        int speed;
        double entryX, exitX;
    };
    for (auto c : { Case { 9, -60, 380 }, Case { 6, -60, 380 }, Case { 5, 380, -60 }, Case { 1, 380, -60 } }) {
        SCOPED_TRACE(c.speed);
        cloud->setCloudSpeed(c.speed);
        for (int i = 0; i < 5; ++i) {
            Point entry = cloud->entryPoint(), exit = cloud->exitPoint();
            EXPECT_DOUBLE_EQ(entry.x, c.entryX);
            EXPECT_DOUBLE_EQ(exit.x, c.exitX);
            EXPECT_GE(entry.y, 100);
            EXPECT_LT(entry.y, 200);
        }
    }
    // At 75 points a second: 440 to 449 points (height differences) ± 10 %.
    cloud->setCloudSpeed(9);
    for (int i = 0; i < 20; ++i) {
        // From -60 to 380 are 440 points, about 5.87 s at 75 points a second. The upper bound adds
        // the largest height difference, the 100 points of the band, by way of the hypotenuse, and
        // then the 10 %.
        float transit = cloud->transitTime();
        EXPECT_GE(transit, 440 / 75.0 * 0.9 - 1e-4);
        EXPECT_LE(transit, std::hypot(440, 100) / 75.0 * 1.1 + 1e-4);
        // The exit time counts from where the cloud is, x 100 and y 150: 280 points to the exit
        // and at most 50 in height.
        float exit = cloud->exitTime();
        EXPECT_GE(exit, 280 / 75.0 * 0.9 - 1e-4);
        EXPECT_LE(exit, std::hypot(280, 50) / 75.0 * 1.1 + 1e-4);
    }
    cloud->setCloudSpeed(5);
    // Speed code 5 is a speed of 0, so the time is infinite; the unknown code 42 falls back to the
    // same speed.
    EXPECT_TRUE(std::isinf(cloud->exitTime()));
    EXPECT_TRUE(std::isinf(cloud->transitTime()));
    cloud->setCloudSpeed(42);
    EXPECT_TRUE(std::isinf(cloud->transitTime()));
}

TEST_F(NBCloudTest, AStoppedCloudStaysWhereItIsAndFadesAsItsCodeSays)
{
    struct Case {
        int fade;
        double alphaAtHalfSecond, alphaLater;
    };
    // Target alpha 0.5 (transparency code 6).
    for (auto c : { Case { 0, 0.5, 0.5 }, Case { 3, 0.5, 0.5 }, Case { 1, 0, 0 }, Case { 2, 0.25, 0.5 }, Case { 4, 0.125, 0.5 } }) {
        SCOPED_TRACE(c.fade);
        // Gives the case its own scene and the same random sequence as the others.
        SetUp();
        auto cloud = NBCloud::create(cloudTestTexture(100, 50));
        cloud->setCloudBox(Rect(0, 100, 320, 100));
        cloud->setCloudSpeed(5);
        cloud->setCloudFade(c.fade);
        cloud->setCloudTransparency(6);
        cloud->setCloudScale(2);
        cloud->setPosition({ 50, 120 });
        scene->addChild(cloud);
        cloud->appear();
        runFrames(0.5);
        // The tolerance covers about one frame: with code 2 the alpha rises by 0.5 / 30 = 0.017 a
        // frame.
        EXPECT_NEAR(cloud->alpha(), c.alphaAtHalfSecond, 0.02);
        runFrames(30);
        EXPECT_NEAR(cloud->alpha(), c.alphaLater, 1e-6);
        EXPECT_EQ(cloud->position(), (Point { 50, 120 }));
        EXPECT_TRUE(cloud->hasActions());
    }
}

TEST_F(NBCloudTest, PassesRepeatWithoutAVisibleJump)
{
    // A growing cloud drifting right across a band as wide as the screen: wherever it jumps back,
    // it was wholly past the right edge and lands wholly before the left one.
    auto cloud = NBCloud::create(cloudTestTexture(100, 50));
    const Rect box(0, 100, 320, 100);
    cloud->setCloudBox(box);
    cloud->setCloudSpeed(9);
    cloud->setCloudGrowth(1);
    cloud->setCloudScale(3);
    cloud->setCloudTransparency(11);
    cloud->setPosition({ 200, 150 });
    scene->addChild(cloud);
    cloud->appear();
    scene->runFrame(time);
    int jumps = 0;
    auto halfWidth = [&] { return cloud->size().width * cloud->xScale() / 2; };
    // Runs for 20 seconds. At its widest the cloud is 100 × 1.4 × 1.2 = 168, so the exit is at 320
    // + 84 = 404: the first way out from 200 takes about 2.7 s and a full pass of 488 points about
    // 6.5 s, which leaves time for at least two jumps.
    for (int frame = 0; frame < 30 * 20; ++frame) {
        double before = cloud->position().x, beforeHalf = halfWidth();
        scene->runFrame(time += 1.0 / 30);
        double after = cloud->position().x;
        // The drift is to the right, so a smaller x can only be the jump back to the entry.
        if (after < before) {
            ++jumps;
            EXPECT_GE(before - beforeHalf, box.maxX() - 1e-6);
            EXPECT_LE(after + halfWidth(), box.minX() + 1e-6);
        } else {
            // A frame moves the cloud by nominally 75 / 30 = 2.5 points; the factor 1.3 leaves
            // room for the random 10 % in the duration.
            EXPECT_LT(after - before, 75.0 / 30 * 1.3);
        }
    }
    EXPECT_GE(jumps, 2);
}

TEST_F(NBCloudTest, BankDefaultsAndDescriptions)
{
    auto bank = NBCloudBank::cloudBankWithFrame(PhoneFrame);
    EXPECT_EQ(bank->dictionaryRepresentation(), (NBCloudDictionary { { "cloudSpeed", 5 }, { "cloudCoverage", 0 }, { "cloudScale", 3 },
                                                    { "cloudGrowth", 0 }, { "cloudFade", 0 }, { "cloudTransparency", 12 },
                                                    { "usedTiers", 0 }, { "cloudIcon", 1 }, { "cloudBlend", 0 } }));
    EXPECT_EQ(bank->zPosition(), 50);
    ASSERT_EQ(bank->tierArray().size(), 8u);
    for (int i = 0; i < 8; ++i) {
        auto& tier = bank->tierArray()[i];
        // A tier's place in the array gives its bit in usedTiers: index 3 is bit 8.
        EXPECT_EQ(tier->cloudPosition(), 1 << i);
        EXPECT_FALSE(tier->isActive());
        EXPECT_EQ(tier->parent(), bank);
        EXPECT_TRUE(tier->cloudArray().empty());
    }

    // A description with missing keys sets those codes to 0; none changes nothing.
    bank->updateWithDictionaryRepresentation(nullptr);
    EXPECT_EQ(bank->cloudScale(), 3);
    NBCloudDictionary partial { { "cloudScale", 2 }, { "usedTiers", 4 }, { "cloudCoverage", 1 } };
    bank->updateWithDictionaryRepresentation(&partial);
    // The speed was 5 by default and is not in the description, so it drops to 0 instead of being
    // kept.
    EXPECT_EQ(bank->cloudSpeed(), 0);
    EXPECT_EQ(bank->cloudIcon(), 0);
    EXPECT_EQ(bank->cloudTexture()->name(), "cloud1.png");
    EXPECT_TRUE(bank->tierArray()[2]->isActive());
    EXPECT_EQ(bank->tierArray()[2]->cloudArray().size(), 1u);

    auto described = NBCloudBank::fromDictionaryRepresentation(partial);
    // A bank made from a description alone has no frame and no raised z position, unlike one from
    // cloudBankWithFrame; its codes are the same.
    EXPECT_EQ(described->zPosition(), 0);
    EXPECT_EQ(described->cloudFrame(), Rect());
    EXPECT_EQ(described->dictionaryRepresentation(), bank->dictionaryRepresentation());

    auto cloud = NBCloud::fromDictionaryRepresentation({ { "cloudSpeed", 9 }, { "cloudBlend", 7 } });
    EXPECT_EQ(cloud->texture(), nullptr);
    EXPECT_EQ(cloud->dictionaryRepresentation(), (NBCloudDictionary { { "cloudSpeed", 9 }, { "cloudScale", 0 }, { "cloudTransparency", 0 },
                                                     { "cloudGrowth", 0 }, { "cloudFade", 0 }, { "cloudBlend", 7 } }));
}

// The first description makes the clouds but leaves the tier marked for a new layout. The second
// acts on that mark and replaces the clouds; the third finds nothing to do and keeps the very same
// objects.
TEST_F(NBCloudTest, NewTiersShowAtOnceAndAreLaidOutAnewByTheNextDescription)
{
    auto bank = NBCloudBank::cloudBankWithFrame(PhoneFrame);
    scene->addChild(bank);
    auto first = description(8, 4);
    bank->updateWithDictionaryRepresentation(&first);
    auto tier = bank->tierArray()[3];
    auto shown = tier->cloudArray();
    EXPECT_EQ(shown.size(), 5u);
    EXPECT_TRUE(tier->needsRebox());
    bank->updateWithDictionaryRepresentation(&first);
    auto laidOut = tier->cloudArray();
    ASSERT_EQ(laidOut.size(), 5u);
    for (auto& cloud : shown)
        EXPECT_EQ(cloud->parent(), nullptr);
    EXPECT_FALSE(tier->needsRebox() || tier->needsRedraw() || tier->needsRecount() || tier->needsReanimation());
    bank->updateWithDictionaryRepresentation(&first);
    EXPECT_EQ(tier->cloudArray(), laidOut);
}

TEST_F(NBCloudTest, TiersShowByTheirBitsAndLetTheirCloudsGo)
{
    auto bank = describedBank(description(1 + 8, 4));
    auto activeTiers = [&] {
        std::vector<int> bits;
        for (auto& tier : bank->tierArray())
            if (tier->isActive())
                bits.push_back(tier->cloudPosition());
        return bits;
    };
    EXPECT_EQ(activeTiers(), (std::vector<int> { 1, 8 }));
    for (auto& tier : bank->tierArray())
        EXPECT_EQ(tier->children().size(), tier->isActive() ? 5u : 0u);

    auto keptClouds = bank->tierArray()[0]->cloudArray();
    auto middle = bank->tierArray()[3];
    auto leaving = middle->cloudArray();
    // The update takes a pointer. The temporary unique_ptr holds the dictionary until the end of
    // this statement, so the pointer is valid for the call.
    bank->updateWithDictionaryRepresentation(std::make_unique<NBCloudDictionary>(description(1, 4)).get());
    EXPECT_EQ(activeTiers(), (std::vector<int> { 1 }));
    EXPECT_TRUE(middle->children().empty());
    EXPECT_TRUE(middle->cloudArray().empty());
    for (auto& cloud : leaving)
        EXPECT_EQ(cloud->parent(), nullptr);
    EXPECT_EQ(bank->tierArray()[0]->cloudArray(), keptClouds);

    bank->updateWithDictionaryRepresentation(std::make_unique<NBCloudDictionary>(description(0, 4)).get());
    EXPECT_TRUE(activeTiers().empty());
    // Tiers that are turned off stay children of the bank; only their clouds go.
    EXPECT_EQ(bank->children().size(), 8u);
}

// Coverage codes 1 to 4 give a fixed number. Codes 5 to 7 give 3 clouds a grid cell times 1, 2 or
// 4: the 3 × 2 grid makes 6 × 3 = 18, then 36 and 72. The grid has one column and one row more
// than it takes to cover the band: 320 / 280 rounds up to 2, and 1 more makes 3. A result above
// MaximumClouds is held there.
TEST_F(NBCloudTest, CountsFillTheBandUpToTheCap)
{
    struct Case {
        int coverage, scale, icon, tier;
        int count;
    };
    // cloud1 is 200 × 100: at scale 1.4 a 280 × 140 cell; the very high band is 320 × 113.6, so a
    // 3 × 2 grid. cloud7 (120 × 60) at 0.2 in the same band wants 12 × 15 × 11 = 1980 clouds.
    const Case cases[] = {
        { 0, 3, 0, 1, 0 }, { 1, 3, 0, 1, 1 }, { 2, 3, 0, 1, 2 }, { 3, 3, 0, 1, 3 }, { 4, 3, 0, 1, 5 },
        { 5, 3, 0, 1, 18 }, { 6, 3, 0, 1, 36 }, { 7, 3, 0, 1, 72 }, { 9, 3, 0, 1, 0 },
        { 7, 0, 6, 1, NBCloudTier::MaximumClouds },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.coverage * 100 + c.scale * 10 + c.icon);
        auto bank = describedBank(description(c.tier, c.coverage, 5, c.icon, c.scale));
        auto& tier = bank->tierArray()[0];
        EXPECT_EQ(tier->cloudCount(), c.count);
        EXPECT_EQ(static_cast<int>(tier->cloudArray().size()), c.count);
        EXPECT_EQ(tier->children().size(), tier->cloudArray().size());
        bank->removeFromParent();
    }
    // Without a texture nothing is wanted.
    auto lone = NBCloudTier::fromDictionaryRepresentation({ { "cloudCoverage", 4 }, { "active", 1 } });
    EXPECT_TRUE(lone->isActive());
    EXPECT_EQ(lone->cloudCount(), 0);
    EXPECT_EQ(lone->dictionaryRepresentation().at("cloudCount"), 0);
}

TEST_F(NBCloudTest, CloudsTakeSuccessiveSlotsAcrossTheBand)
{
    auto bank = describedBank(description(8, 4, 5, 0, 2));
    auto& tier = bank->tierArray()[3];
    ASSERT_EQ(tier->cloudArray().size(), 5u);
    // Five slots over the band's width plus one cloud width (200 at scale 1.0): 104 points each.
    const double w = 200, slot = (320 + w) / 5;
    // Cloud 0 lies from -100 to 4 and cloud 4 from 316 to 420: a cloud's centre may be up to half
    // its width outside the band, and the order in the array follows x.
    for (std::size_t i = 0; i < 5; ++i) {
        Point p = tier->cloudArray()[i]->position();
        SCOPED_TRACE(i);
        EXPECT_GE(p.x, -w / 2 + slot * i);
        EXPECT_LT(p.x, -w / 2 + slot * (i + 1));
        EXPECT_GE(p.y, tier->cloudBox().y());
        EXPECT_LT(p.y, tier->cloudBox().maxY());
    }
    // Stopped clouds stay in their slots.
    auto positions = [&] {
        std::vector<Point> all;
        for (auto& cloud : tier->cloudArray())
            all.push_back(cloud->position());
        return all;
    };
    auto placed = positions();
    runFrames(3);
    EXPECT_EQ(positions(), placed);
    EXPECT_EQ(tier->lastXPosition(), 0);

    // The top-right tier's band starts a quarter in plus one cloud width and loses half of one.
    auto topRight = describedBank(description(128, 1, 5, 0, 2))->tierArray()[7];
    EXPECT_EQ(topRight->cloudBox(), Rect(80 + 200, 0.7 * 568, 240 - 100, 0.3 * 568));
}

// The blocks build on one another, so their order matters: each starts from the clouds the one
// before has left. An equal description and a new speed keep the cloud objects, less coverage
// removes the surplus, and a new scale replaces what is there.
TEST_F(NBCloudTest, UpdatesDoOnlyWhatAChangeNeeds)
{
    auto bank = describedBank(description(8, 4, 9));
    auto tier = bank->tierArray()[3];
    runFrames(1);
    auto first = tier->cloudArray();
    ASSERT_EQ(first.size(), 5u);

    // Nothing changed: the same clouds drift on; only the texture object is new.
    auto texture = first[0]->texture();
    bank->updateWithDictionaryRepresentation(std::make_unique<NBCloudDictionary>(description(8, 4, 9)).get());
    EXPECT_EQ(tier->cloudArray(), first);
    EXPECT_NE(first[0]->texture(), texture);
    EXPECT_EQ(first[0]->texture()->image(), texture->image());

    // Coverage down to one: four leave, one of the first five stays.
    bank->updateWithDictionaryRepresentation(std::make_unique<NBCloudDictionary>(description(8, 1, 9)).get());
    ASSERT_EQ(tier->cloudArray().size(), 1u);
    auto kept = tier->cloudArray()[0];
    EXPECT_NE(std::ranges::find(first, kept), first.end());
    EXPECT_EQ(tier->children().size(), 1u);

    // A new speed restarts the chain where the cloud is.
    runFrames(1);
    Point where = kept->position();
    bank->updateWithDictionaryRepresentation(std::make_unique<NBCloudDictionary>(description(8, 1, 1)).get());
    EXPECT_EQ(tier->cloudArray()[0], kept);
    // No frame has run since the update, so an unchanged position shows that the cloud was not
    // sent back to its entry point.
    EXPECT_EQ(kept->position(), where);
    EXPECT_EQ(kept->cloudSpeed(), 1);
    runFrames(1);
    EXPECT_LT(kept->position().x, where.x);

    // A new scale lays the tier out anew.
    bank->updateWithDictionaryRepresentation(std::make_unique<NBCloudDictionary>(description(8, 1, 1, 0, 3)).get());
    ASSERT_EQ(tier->cloudArray().size(), 1u);
    EXPECT_NE(tier->cloudArray()[0], kept);
    EXPECT_EQ(kept->parent(), nullptr);
    EXPECT_EQ(tier->children().size(), 1u);
}

// What counts is the width of the new image: the slots are worked out from it, so an equal width
// lets the clouds stay where they are.
TEST_F(NBCloudTest, IconChangesSwapImagesInPlaceOrLayTheTierOutAnew)
{
    auto bank = describedBank(description(8, 3, 5, 0));
    auto tier = bank->tierArray()[3];
    auto clouds = tier->cloudArray();
    std::vector<Point> where;
    for (auto& cloud : clouds)
        where.push_back(cloud->position());

    // cloud1 and cloud2 are both 200 points wide: every cloud shows the new image where it is.
    bank->updateWithDictionaryRepresentation(std::make_unique<NBCloudDictionary>(description(8, 3, 5, 1)).get());
    EXPECT_EQ(tier->cloudArray(), clouds);
    for (std::size_t i = 0; i < clouds.size(); ++i) {
        EXPECT_EQ(clouds[i]->texture()->name(), "cloud2.png");
        EXPECT_EQ(clouds[i]->position(), where[i]);
    }
    // cloud3 is 240 wide: new clouds, and none of the old ones left behind.
    bank->updateWithDictionaryRepresentation(std::make_unique<NBCloudDictionary>(description(8, 3, 5, 2)).get());
    ASSERT_EQ(tier->cloudArray().size(), 3u);
    for (auto& cloud : tier->cloudArray()) {
        EXPECT_EQ(std::ranges::find(clouds, cloud), clouds.end());
        EXPECT_EQ(cloud->texture()->name(), "cloud3.png");
    }
    EXPECT_EQ(tier->children().size(), 3u);

    // A new frame moves every band, again without leftovers.
    bank->setCloudFrame(Rect(0, 0, 320, 300));
    // The band of tier 8 starts at 0.3 of the frame's height and takes up 0.4 of it: 90 and 120
    // out of 300.
    EXPECT_EQ(tier->cloudBox(), Rect(0, 90, 320, 120));
    EXPECT_EQ(tier->children().size(), tier->cloudArray().size());
}

TEST_F(NBCloudTest, AnOvercastBankDrawsItsCloudsAcrossTheScreen)
{
    scene->setBackgroundColor(plat::Color::fromRGB(0.36, 0.55, 0.78));
    // Turns on all eight tiers with random speeds to the left and random transparency. Fade code 1
    // starts the clouds at alpha 0, which is why frames have to run before the picture is taken.
    NBCloudDictionary overcast { { "usedTiers", 255 }, { "cloudCoverage", 5 }, { "cloudSpeed", 0 }, { "cloudIcon", 4 },
        { "cloudScale", 3 }, { "cloudTransparency", 12 }, { "cloudFade", 1 }, { "cloudGrowth", 3 }, { "cloudBlend", 4 } };
    describedBank(overcast);
    runFrames(8);
    plat::SceneRenderer renderer;
    auto frame = renderer.render(*scene, PhoneFrame.size, 2);
    ASSERT_TRUE(frame);
    EXPECT_GT(renderer.lastFrame().spritesDrawn, 50u);
    // These are the bytes of a single 400 × 220 image at 4 bytes a pixel: the sprites share one
    // texture however many are drawn.
    EXPECT_EQ(renderer.lastFrame().textureBytes, 400u * 220 * 4);
    // The clouds are composed into one layer at half resolution, laid over the full frame.
    EXPECT_EQ(renderer.lastFrame().compositionScale, 2);
    EXPECT_EQ(renderer.lastFrame().softLayers, 1u);
    EXPECT_EQ(renderer.lastFrame().softLayerScale, 1);
    EXPECT_EQ(frame->size(), PhoneFrame.size);
    ASSERT_TRUE(frame->writePNG(testOutputFolder("NBCloudTest") / "overcast.png"));
    // Clouds over the sky somewhere in each third of the screen.
    for (int third = 0; third < 3; ++third) {
        SCOPED_TRACE(third);
        bool cloudy = false;
        // Samples every third point and stops at the first cloudy one, since one is enough for a
        // third of about 189 points in height.
        for (double y = third * 568 / 3.0; y < (third + 1) * 568 / 3.0 && !cloudy; y += 3)
            for (double x = 0; x < 320 && !cloudy; x += 3)
                cloudy = frame->colorAt({ x, y }).red > 0.5; // grey over a sky of red 0.36
        EXPECT_TRUE(cloudy);
    }

}

}
