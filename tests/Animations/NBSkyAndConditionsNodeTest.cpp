/*
 * Drives the sky and weather nodes by hand, without a service: a model that is day or night at the
 * manual clock's time goes into a node, frames are played, and alphas, positions or decorations
 * are read back. The conditions node picks its row from a static icon table, which its fixture
 * replaces with three small rows and restores afterwards. Since all nodes share that table, a test
 * that changes it has to leave the shipped one behind. The last tests check the shipped table
 * itself: its shape, its loading and a sample of its rows.
 */
#include "Animations/NBCurrentConditionsNode.h"
#include "Animations/NBTimeOfDayBackgroundNode.h"
#include "Animations/NBTimeOfDayData.h"
#include "Animations/NBTimeOfDayGradientNode.h"
#include "Animations/Quorlith/NBCloudBank.h"
#include "Animations/Quorlith/NBMoonNode.h"
#include "Animations/Quorlith/NBPlaneNode.h"
#include "Animations/Quorlith/NBSunMoonNode.h"
#include "NBKit/Model/NBCurrentConditions.h"
#include "NBKit/Model/NBForecastSummary.h"
#include "Platform/Foundation/Random.h"
#include "Platform/Foundation/Resources.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Scene/EmitterNode.h"
#include "Platform/Scene/Scene.h"
#include "Platform/Scene/Texture.h"
#include "Platform/Scene/SpriteNode.h"
#include "tests/Support/ManualClockTest.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace veldrin::test;
using Decoration = NBCurrentConditionsNode::Decoration;
using plat::PropertyList;

namespace {

// The scene's size; its centre, 160 by 284, is where the sky fields are expected.
const plat::Size SkyPhone { 320, 568 };

// A model that is day (or night) at the clock's present time.
NBTimeOfDayData skyModel(const plat::ManualClock& clock, bool day, int moonPhase = 0)
{
    NBTimeOfDayData data { NBForecastSummary() };
    const double now = clock.now().timeIntervalSince1970();
    // By day the sun rose one hour ago and sets in three, so a quarter of the day has passed. By
    // night the sunrise is still an hour ahead, with the sunset after it, so the present falls
    // before dawn.
    data.setSunrise(plat::Date::fromTimeIntervalSince1970(day ? now - 3600 : now + 3600));
    data.setSunset(plat::Date::fromTimeIntervalSince1970(day ? now + 3 * 3600 : now + 12 * 3600));
    data.setMoonPhase(moonPhase);
    return data;
}

class SkyNodeFixture : public ManualClockTest {
protected:
    void SetUp() override
    {
        ManualClockTest::SetUp();
        // A fixed seed makes whatever the nodes place at random the same on each run.
        plat::random::seed(5);
        scene = plat::Scene::create(SkyPhone);
        // A first frame at the starting time gives the scene its time base. The frames played
        // later then advance by their step and not by a jump from zero.
        scene->runFrame(time);
    }
    // Runs the scene's frames for `seconds`, 60 frames a second unless told.
    void play(double seconds, double step = 1.0 / 60)
    {
        // The end is fixed before the first frame. The last step is cut by `std::min` to land on
        // it exactly, and the 1e-9 keeps rounding from adding one more tiny frame. For example,
        // 0.25 s makes 15 steps of 1/60.
        const double end = time + seconds;
        while (time < end - 1e-9)
            scene->runFrame(time = std::min(end, time + step));
    }

    std::shared_ptr<plat::Scene> scene;
    // Carried on from one `play` to the next and never set back, so several calls in a test add
    // up.
    double time { 100 };
};

class NBTimeOfDayNodeTest : public SkyNodeFixture { };

TEST_F(NBTimeOfDayNodeTest, FirstDataShowsItsSkyAfterHalfASecond)
{
    struct Case {
        const char* name;
        // Three states in one field: day, night, or no value for a null model.
        std::optional<bool> day; // none: no model at all
        double dayAlpha, nightAlpha;
    };
    const Case cases[] = {
        { "day", true, 1, 0 },
        { "night", false, 0, 1 },
        { "no model counts as night", std::nullopt, 0, 1 },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new node for each case, because the quick half-second fade belongs to a node's first
        // data; later changes take five seconds.
        auto sky = NBTimeOfDayBackgroundNode::create(SkyPhone);
        scene->addChild(sky);
        EXPECT_TRUE(sky->children().empty());
        auto model = c.day ? std::optional(skyModel(*clock, *c.day)) : std::nullopt;
        // A null pointer stands for "no model" and must lead to the same sky as a night model.
        sky->setAnimationData(model ? &*model : nullptr);
        auto day = sky->dayNode();
        auto night = sky->nightNode();
        ASSERT_EQ(sky->children().size(), 2u);
        EXPECT_EQ(sky->children()[0], day) << "the day field is made first";
        EXPECT_EQ(day->size(), SkyPhone);
        EXPECT_EQ(day->position(), plat::Point(160, 284));
        play(0.25);
        // Both fields start opaque. The wanted one stays at 1 while the other fades out over half
        // a second, so at 0.25 s the other is at 0.5.
        EXPECT_NEAR(day->alpha(), c.dayAlpha == 1 ? 1 : 0.5, 0.02);
        EXPECT_NEAR(night->alpha(), c.nightAlpha == 1 ? 1 : 0.5, 0.02);
        // Brings the total to 0.55 s, just past the fade, so the final alphas can be compared
        // exactly.
        play(0.3);
        EXPECT_DOUBLE_EQ(day->alpha(), c.dayAlpha);
        EXPECT_DOUBLE_EQ(night->alpha(), c.nightAlpha);
        // The node remembers which sky it last showed: 1 for day, 2 for night.
        EXPECT_EQ(sky->previousNodeType(), c.dayAlpha == 1 ? 1 : 2);
        // Leaves the scene free of this sky before the next case adds its own.
        sky->removeFromParent();
    }
}

TEST_F(NBTimeOfDayNodeTest, ChangeCrossFadesOverFiveSecondsFromTheAlphasReached)
{
    auto sky = NBTimeOfDayBackgroundNode::create(SkyPhone);
    scene->addChild(sky);
    auto dayModel = skyModel(*clock, true);
    auto nightModel = skyModel(*clock, false);
    sky->setAnimationData(&dayModel);
    // Longer than the first half-second fade, so the sky is at rest before anything else is tried.
    play(1);
    sky->setAnimationData(&dayModel);
    // Repeated answers with the same day flag are common, so they must not start a fade; no
    // running action is the proof.
    EXPECT_FALSE(sky->dayNode()->hasActions()) << "the same sky again starts nothing";
    EXPECT_FALSE(sky->nightNode()->hasActions());

    sky->setAnimationData(&nightModel);
    play(2);
    // Two of five seconds have passed: day is at 1 - 2/5 = 0.6 and night at 2/5 = 0.4.
    EXPECT_NEAR(sky->dayNode()->alpha(), 0.6, 0.01);
    EXPECT_NEAR(sky->nightNode()->alpha(), 0.4, 0.01);
    // Back to day two seconds into the fade: a full five seconds from 0.6 and 0.4.
    sky->setAnimationData(&dayModel);
    play(2.5);
    // Half of the new five seconds: day goes from 0.6 to 1 and is at 0.8, night goes from 0.4 to 0
    // and is at 0.2. Had the fade started from full alphas, day would be at 0.5.
    EXPECT_NEAR(sky->dayNode()->alpha(), 0.8, 0.01);
    EXPECT_NEAR(sky->nightNode()->alpha(), 0.2, 0.01);
    play(2.5);
    EXPECT_NEAR(sky->dayNode()->alpha(), 1, 1e-9);
    EXPECT_NEAR(sky->nightNode()->alpha(), 0, 1e-9);
}

TEST_F(NBTimeOfDayNodeTest, GradientSkyStacksItsPicturesAndScrollsThroughTheDay)
{
    auto sky = NBTimeOfDayGradientNode::create(SkyPhone);
    scene->addChild(sky);
    // The repeats at the ends are children like the rest but do not count towards the total
    // height, which is six pictures.
    ASSERT_EQ(sky->children().size(), 8u) << "six pictures and a repeat at each end";
    // Taken from the picture itself, so the expected positions follow the artwork if its height
    // changes.
    const double pictureHeight = std::dynamic_pointer_cast<plat::SpriteNode>(sky->children()[0])->size().height;
    ASSERT_GT(pictureHeight, 0) << "the strip's pictures are drawn by the asset tool";
    EXPECT_DOUBLE_EQ(sky->totalHeight(), 6 * pictureHeight);
    EXPECT_DOUBLE_EQ(sky->sunsetPosition(), 3 * pictureHeight);
    // The gradient stays invisible until it is given data, which then sets its alpha and position
    // at once.
    EXPECT_DOUBLE_EQ(sky->alpha(), 0);

    // Half-way through a day of four hours: half-way from the screen's height to the sunset.
    auto day = skyModel(*clock, true);
    day.setSunrise(plat::Date::fromTimeIntervalSince1970(clock->now().timeIntervalSince1970() - 2 * 3600));
    day.setSunset(plat::Date::fromTimeIntervalSince1970(clock->now().timeIntervalSince1970() + 2 * 3600));
    sky->setAnimationData(&day);
    EXPECT_DOUBLE_EQ(sky->alpha(), 1);
    // The sky starts the day at the screen's height, 568, and reaches `sunsetPosition` at sunset.
    // Two hours of four make the factor 0.5.
    EXPECT_NEAR(sky->position().y, 568 + 0.5 * (sky->sunsetPosition() - 568), 1e-6);
    // An hour in 60 frames of a minute each. Only the scene's time is advanced here, so the
    // movement comes from what `setAnimationData` started. Three of four hours then make 0.75,
    // with a wider tolerance for the steps.
    play(3600, 60);
    EXPECT_NEAR(sky->position().y, 568 + 0.75 * (sky->sunsetPosition() - 568), 0.5) << "moves on towards the sunset";
}

// A small table of three rows; row 1's day and night differ, row 2 lacks its night set.
NBCurrentConditionsNode::IconTable conditionsFixtureTable()
{
    // Every listed key is written, true if it is in `on` and false otherwise, so a flag that is
    // off is present in the row instead of missing.
    auto flags = [](std::set<std::string> on, std::initializer_list<const char*> keys) {
        PropertyList::Dictionary group;
        for (auto* key : keys)
            group[key] = PropertyList(on.count(key) > 0);
        return PropertyList(group);
    };
    // Front and back get the same bank. Only the coverage varies from set to set, which lets a
    // test tell by that number which row the banks were last set from.
    auto set = [&](std::set<std::string> on, int coverage) {
        PropertyList::Dictionary bank { { "usedTiers", 3 }, { "cloudCoverage", coverage }, { "cloudIcon", 1 }, { "cloudSpeed", 2 },
            { "cloudScale", 1 }, { "cloudTransparency", 11 } };
        return PropertyList(PropertyList::Dictionary {
            { "skyConditions", flags(on, { "sun", "glare", "moon", "fadedMoon", "stars" }) },
            { "frontCloudConditions", PropertyList::Dictionary { { "mainBank", bank } } },
            { "backCloudConditions", PropertyList::Dictionary { { "mainBank", bank } } },
            { "miscConditions", flags(on, { "wind", "plane" }) },
            { "precipData", flags(on, { "rain", "nightRain", "snow" }) },
        });
    };
    // A half that is not given is left out entirely, not stored as an empty dictionary, so the row
    // really lacks its "night" key.
    auto row = [](std::optional<PropertyList> day, std::optional<PropertyList> night) {
        PropertyList::Dictionary sets;
        if (day)
            sets["day"] = *day;
        if (night)
            sets["night"] = *night;
        return PropertyList(PropertyList::Dictionary { { "iPhone", sets } });
    };
    // Coverage is 0 in both halves of row 0, 1 and 2 by day and night in row 1, and 3 in row 2.
    // Rows 1 and 2 both have the sun by day, which the tests use to see a decoration carried over.
    return {
        row(set({ "plane" }, 0), set({}, 0)),
        row(set({ "sun", "glare" }, 1), set({ "moon", "stars", "nightRain" }, 2)),
        row(set({ "sun", "rain", "wind" }, 3), std::nullopt),
    };
}

class NBConditionsNodeTest : public SkyNodeFixture {
protected:
    void SetUp() override
    {
        SkyNodeFixture::SetUp();
        // The table is static and read when a node builds, so it has to be in place before the
        // first build.
        NBCurrentConditionsNode::setIconArray(conditionsFixtureTable());
        node = NBCurrentConditionsNode::create(std::nullopt);
        // The node must be in the scene, as builds outside one are skipped.
        scene->addChild(node);
    }
    void TearDown() override
    {
        // Later suites read the shipped table.
        auto path = plat::resources::pathForResource("iconArray", "plist");
        // If the resource is missing or cannot be read, the table is left empty, so the fixture's
        // rows do not survive this test in either case.
        NBCurrentConditionsNode::setIconArray(path ? NBCurrentConditionsNode::readIconArray(*path).value_or(NBCurrentConditionsNode::IconTable {})
                                                   : NBCurrentConditionsNode::IconTable {});
        SkyNodeFixture::TearDown();
    }
    // Builds for an icon by day or night. The conditions and model are locals passed by pointer
    // and end with this call.
    void build(int icon, bool day)
    {
        NBCurrentConditions conditions;
        conditions.setWeatherIcon(icon);
        auto model = skyModel(*clock, day);
        node->createAnimationForCurrentConditions(&conditions, &model);
    }
    // The flags of the decorations now shown.
    std::set<std::string> shown() const
    {
        std::set<std::string> flags;
        // Goes through every decoration made so far, but counts only those whose parent is the
        // node, because hidden ones are kept. The names are the table's own flag keys, so the
        // result can be compared with a row directly.
        for (std::size_t i = 0; i < NBCurrentConditionsNode::DecorationCount; ++i)
            if (auto made = node->decoration(Decoration(i)); made && made->parent() == node)
                flags.insert(std::string(NBCurrentConditionsNode::flagName(Decoration(i))));
        return flags;
    }

    std::shared_ptr<NBCurrentConditionsNode> node;
};

TEST_F(NBConditionsNodeTest, BuildsSkipsAndReusesDecorationsRowByRow)
{
    // One node goes through all steps in order; what an earlier step made is expected to be used
    // again later.
    struct Step {
        const char* name;
        int icon;
        bool day;
        std::set<std::string> shown;
        // The icon the node holds afterwards. It differs from the one asked for where that lies
        // outside the table.
        int nodeIcon;
    };
    // The table has rows 0 to 2, so icon 3 is the first past its end and -1 lies before it; both
    // use row 0 and leave the node at icon 0. Icon 2 by night has a row but no set, so nothing is
    // shown and the icon stays 2.
    const Step steps[] = {
        { "first day build", 1, true, { "sun", "glare" }, 1 },
        { "the night row of the same icon", 1, false, { "moon", "stars", "nightRain" }, 1 },
        { "sun back as the object made before", 2, true, { "sun", "rain", "wind" }, 2 },
        { "a row without its night set shows nothing", 2, false, {}, 2 },
        { "above the table: row 0", 3, true, { "plane" }, 0 },
        { "below the table: row 0", -1, false, {}, 0 },
    };
    std::shared_ptr<plat::Node> firstSun;
    std::shared_ptr<plat::Node> firstNightRain;
    for (auto& step : steps) {
        SCOPED_TRACE(step.name);
        build(step.icon, step.day);
        EXPECT_EQ(shown(), step.shown);
        EXPECT_EQ(node->weatherIcon(), step.nodeIcon);
        // Remembers the first object made. Night rain first appears in the second step, so until
        // then its pointer stays null and the comparison below holds trivially.
        if (!firstSun)
            firstSun = node->decoration(Decoration::Sun);
        if (!firstNightRain)
            firstNightRain = node->decoration(Decoration::NightRain);
        EXPECT_EQ(node->decoration(Decoration::Sun), firstSun) << "made once, kept";
        EXPECT_EQ(node->decoration(Decoration::NightRain), firstNightRain);
        ASSERT_TRUE(node->frontBank() && node->backBank());
        // The front bank lies exactly one level above the back one.
        EXPECT_EQ(node->frontBank()->zPosition(), node->backBank()->zPosition() + 1);
        // Frames run between the steps, so each change meets decorations already in motion and not
        // freshly made ones.
        play(0.5);
    }
    // The row without a night set, and the empty row 0 night, left the banks as the last row set them.
    EXPECT_EQ(node->backBank()->cloudCoverage(), 0) << "row 0 by day";
    EXPECT_EQ(node->frontBank()->cloudIcon(), 1);
}

// The bitmaps a subtree draws from: its sprites' textures and its emitters' particles.
void conditionsNodeBitmaps(const plat::Node& node, std::set<const plat::Image*>& bitmaps)
{
    // Pictures are collected by address, not by content: two equal copies count as two, one shared
    // bitmap as one. Nodes without a texture or image add nothing.
    if (auto* sprite = dynamic_cast<const plat::SpriteNode*>(&node); sprite && sprite->texture() && sprite->texture()->image())
        bitmaps.insert(sprite->texture()->image().get());
    if (auto* emitter = dynamic_cast<const plat::EmitterNode*>(&node); emitter && emitter->particleTexture() && emitter->particleTexture()->image())
        bitmaps.insert(emitter->particleTexture()->image().get());
    // Goes down through the children, so pictures nested inside clouds and decorations are found
    // as well.
    for (auto& child : node.children())
        conditionsNodeBitmaps(*child, bitmaps);
}

TEST_F(NBConditionsNodeTest, NodesOfOneWeatherDrawFromTheSameBitmapsShownOrNot)
{
    // Every location keeps its node for the whole run: a node must not hold pictures of its own.
    auto other = NBCurrentConditionsNode::create(std::nullopt);
    scene->addChild(other);
    NBCurrentConditions conditions;
    conditions.setWeatherIcon(1);
    // Night, because row 1 by night has the moon, the stars and the rain, which together with the
    // clouds covers both sprites and emitters.
    auto model = skyModel(*clock, false);
    node->createAnimationForCurrentConditions(&conditions, &model);
    other->createAnimationForCurrentConditions(&conditions, &model);
    play(3);
    // From here on only `node` gets frames. The sets must still match, so leaving the scene
    // neither drops a node's pictures nor gives it copies.
    other->removeFromParent();
    play(3);
    std::set<const plat::Image*> shownBitmaps, keptBitmaps;
    conditionsNodeBitmaps(*node, shownBitmaps);
    conditionsNodeBitmaps(*other, keptBitmaps);
    EXPECT_GE(shownBitmaps.size(), 3u) << "clouds, moon, stars, rain";
    EXPECT_EQ(shownBitmaps, keptBitmaps);
}

TEST_F(NBConditionsNodeTest, SameIconAndDayFlagBuildsNothingAgain)
{
    build(1, true);
    auto sun = node->decoration(Decoration::Sun);
    // Taken off by hand as a mark: a real rebuild would put the sun back, so its missing parent
    // shows that the second build was skipped.
    sun->removeFromParent();
    // The fresh answer after the stored one: a new fraction of the day alone changes nothing.
    build(1, true);
    EXPECT_EQ(sun->parent(), nullptr);
    // A flag on in two successive rows: the decoration stays where it is, not re-added.
    build(2, true);
    auto sun2 = node->decoration(Decoration::Sun);
    // The position among the children. A decoration that was removed and added again would move
    // behind its siblings, so an unchanged index shows it was left in place.
    auto place = [&] { return std::find(node->children().begin(), node->children().end(), sun2) - node->children().begin(); };
    const auto index = place();
    build(1, true);
    EXPECT_EQ(place(), index);
    // Glare is on in row 1 and off in row 2, so its return proves that this build did run while
    // the sun stayed put.
    EXPECT_NE(node->decoration(Decoration::Glare)->parent(), nullptr);
}

TEST_F(NBConditionsNodeTest, NothingIsBuiltOutsideASceneOrForIconZeroAtNight)
{
    auto outside = NBCurrentConditionsNode::create(std::nullopt);
    NBCurrentConditions sunny;
    sunny.setWeatherIcon(1);
    auto day = skyModel(*clock, true);
    // Refused, as the node has no scene. The icon must stay 0: had the node noted icon 1 here, the
    // same call after entering the scene would pass for a repeat and build nothing.
    outside->createAnimationForCurrentConditions(&sunny, &day);
    EXPECT_TRUE(outside->children().empty());
    EXPECT_EQ(outside->weatherIcon(), 0);
    scene->addChild(outside);
    outside->createAnimationForCurrentConditions(&sunny, &day);
    EXPECT_NE(outside->decoration(Decoration::Sun), nullptr) << "the next build after entering the scene proceeds";

    // A new node already holds icon 0 and night: no conditions and no model build nothing.
    node->createAnimationForCurrentConditions(nullptr, nullptr);
    EXPECT_TRUE(node->children().empty());
    EXPECT_EQ(node->frontBank(), nullptr);
}

TEST_F(NBConditionsNodeTest, ClampLeavesTheCallersConditionsAlone)
{
    NBCurrentConditions shared;
    // Far past the last of the three rows, so the node has to fall back to row 0 for itself
    // without writing that back into the caller's record.
    shared.setWeatherIcon(45);
    auto day = skyModel(*clock, true);
    node->createAnimationForCurrentConditions(&shared, &day);
    EXPECT_EQ(node->weatherIcon(), 0);
    EXPECT_EQ(shared.weatherIcon(), 45) << "the record is the result cache's and the cards'";
    EXPECT_EQ(shown(), std::set<std::string>({ "plane" }));
    auto plane = std::dynamic_pointer_cast<NBPlaneNode>(node->decoration(Decoration::Plane));
    ASSERT_NE(plane, nullptr);
    // The plane of row 0 carries the connection error text, or an empty message if that string is
    // not among the resources.
    EXPECT_EQ(plane->message(), plat::resources::localizedStringIfPresent("ConnectionError").value_or(""));
}

TEST_F(NBConditionsNodeTest, MissingTableRemovesDecorationsAndLeavesTheBanks)
{
    build(2, true);
    // The bank's whole state, taken before the table goes, to show below that nothing in it was
    // touched.
    const auto bank = node->backBank()->dictionaryRepresentation();
    EXPECT_EQ(node->backBank()->cloudCoverage(), 3);

    // A file that cannot be read gives no value, which is distinct from a table that is merely
    // empty.
    EXPECT_EQ(NBCurrentConditionsNode::readIconArray("/nonexistent/iconArray.plist"), std::nullopt);
    // With no rows at all, not even row 0 is there to fall back on. The build then only takes the
    // decorations off and returns the icon to 0.
    NBCurrentConditionsNode::setIconArray({});
    build(1, true);
    EXPECT_TRUE(shown().empty());
    EXPECT_EQ(node->weatherIcon(), 0);
    EXPECT_EQ(node->backBank()->dictionaryRepresentation(), bank);
    EXPECT_NE(node->decoration(Decoration::Rain), nullptr) << "kept for when the weather asks again";
}

TEST_F(NBConditionsNodeTest, FractionOfTheDayAndMoonPhaseReachTheMadeDecorations)
{
    auto model = skyModel(*clock, false, 3);
    NBCurrentConditions clear;
    clear.setWeatherIcon(1);
    node->createAnimationForCurrentConditions(&clear, &model);
    auto moon = std::dynamic_pointer_cast<NBMoonNode>(node->decoration(Decoration::Moon));
    ASSERT_NE(moon, nullptr);
    // The phase of the model reaches the moon as it is made; the setters below must also reach a
    // moon that already exists.
    EXPECT_EQ(moon->age(), 3);
    node->setCurrentPhase(6);
    node->setPercentage(0.75);
    EXPECT_EQ(moon->age(), 6);
    EXPECT_DOUBLE_EQ(moon->percentage(), 0.75);
    // The fraction goes to every decoration that follows the day's course, the stars included, and
    // not just to the moon.
    EXPECT_DOUBLE_EQ(std::dynamic_pointer_cast<NBSunMoonNode>(node->decoration(Decoration::Stars))->percentage(), 0.75);
}

// The shipped table: every row complete and in range, and the weather readable from it.
class NBIconArrayTest : public ::testing::Test { };

TEST_F(NBIconArrayTest, EveryRowHasBothSetsWithCodesInRange)
{
    auto path = plat::resources::pathForResource("iconArray", "plist");
    ASSERT_TRUE(path);
    auto table = NBCurrentConditionsNode::readIconArray(*path);
    ASSERT_TRUE(table);
    // One row for each icon from 0 to 44, the same range the scene's cycle mode steps through.
    ASSERT_EQ(table->size(), 45u);
    // Lowest and highest code allowed for each cloud setting, both ends included. A key listed
    // here must be present in every bank.
    const std::pair<const char*, std::pair<int, int>> ranges[] = {
        { "cloudSpeed", { 0, 10 } }, { "cloudCoverage", { 0, 7 } }, { "cloudScale", { 0, 4 } }, { "cloudGrowth", { 0, 5 } },
        { "cloudFade", { 0, 4 } }, { "cloudTransparency", { 0, 13 } }, { "usedTiers", { 0, 255 } }, { "cloudIcon", { 0, 6 } },
        { "cloudBlend", { 0, 7 } },
    };
    for (std::size_t icon = 0; icon < table->size(); ++icon) {
        for (auto* time : { "day", "night" }) {
            SCOPED_TRACE(std::to_string(icon) + " " + time);
            auto* iPhone = (*table)[icon].find("iPhone");
            // Each `find` may return null, so the chain is guarded and a missing half is reported
            // by icon and time instead of crashing the test.
            auto* set = iPhone ? iPhone->find(time) : nullptr;
            ASSERT_TRUE(set && set->isDictionary());
            for (auto* group : { "skyConditions", "miscConditions", "precipData" }) {
                auto* flags = set->find(group);
                ASSERT_TRUE(flags && flags->isDictionary()) << group;
                // Checks the type of whatever flags a group has, not which flags are there; a
                // number in place of a boolean would fail.
                for (auto& [key, value] : *flags->asDictionary())
                    EXPECT_TRUE(value.isBool()) << group << " " << key;
            }
            for (auto* side : { "frontCloudConditions", "backCloudConditions" }) {
                auto* bankSide = set->find(side);
                auto* bank = bankSide ? bankSide->find("mainBank") : nullptr;
                ASSERT_TRUE(bank && bank->isDictionary()) << side;
                for (auto& [key, range] : ranges) {
                    auto* code = bank->find(key);
                    // The code must be a whole number before its range is looked at. This ASSERT
                    // ends the test at the first bad entry, while the range checks below only
                    // record theirs and go on.
                    ASSERT_TRUE(code && code->isInteger()) << side << " " << key;
                    EXPECT_GE(code->integerValue(), range.first) << side << " " << key;
                    EXPECT_LE(code->integerValue(), range.second) << side << " " << key;
                }
            }
        }
    }
}

TEST_F(NBIconArrayTest, TheTableIsTheShippedOneWhicheverThreadReadsIt)
{
    auto path = plat::resources::pathForResource("iconArray", "plist");
    ASSERT_TRUE(path);
    const auto shipped = NBCurrentConditionsNode::readIconArray(*path);
    ASSERT_TRUE(shipped);
    // A single empty row, easily told from the shipped table by its size of 1 against 45.
    const NBCurrentConditionsNode::IconTable fixture { plat::PropertyList(plat::PropertyList::Dictionary {}) };
    struct Case {
        const char* name;
        bool startReading; // on the dispatch pool, as a scene does when it is made
        bool replaceAfterStart;
    };
    const Case cases[] = {
        { "read on the pool, taken when needed", true, false },
        { "read when needed, no reading begun", false, false },
        { "a table set meanwhile wins over the pool's", true, true },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // Returns the static table to its unread state, so each case starts without what the one
        // before loaded.
        NBCurrentConditionsNode::unloadIconArray();
        if (test.startReading) {
            NBCurrentConditionsNode::startLoadingIconArray();
            // The pool has read it by the time the table is needed.
            EXPECT_EQ(plat::RunLoop::main().settle(10), 0u);
        }
        // Set after the pool has read the file but before the table is asked for. `loadIconArray`
        // must then keep this table and not put the pool's reading over it.
        if (test.replaceAfterStart)
            NBCurrentConditionsNode::setIconArray(fixture);
        NBCurrentConditionsNode::loadIconArray();
        EXPECT_EQ(NBCurrentConditionsNode::iconArray(), test.replaceAfterStart ? fixture : *shipped);
        // A second start or load changes nothing.
        NBCurrentConditionsNode::startLoadingIconArray();
        NBCurrentConditionsNode::loadIconArray();
        // Comparing sizes is enough here: 1 for the fixture, 45 for the shipped table.
        EXPECT_EQ(NBCurrentConditionsNode::iconArray().size(), test.replaceAfterStart ? 1u : shipped->size());
    }
    // The last case leaves its one-row table behind, and the nodes of later tests need the shipped
    // one.
    NBCurrentConditionsNode::setIconArray(*shipped);
}

TEST_F(NBIconArrayTest, WeatherReadsFromTheRows)
{
    auto path = plat::resources::pathForResource("iconArray", "plist");
    ASSERT_TRUE(path);
    auto table = NBCurrentConditionsNode::readIconArray(*path).value_or(NBCurrentConditionsNode::IconTable {});
    ASSERT_EQ(table.size(), 45u);
    auto on = [&](int icon, const char* time) {
        std::set<std::string> flags;
        // The chain is not guarded. It relies on the shape that
        // `EveryRowHasBothSetsWithCodesInRange` checks and on an icon from 0 to 44.
        auto* set = table[std::size_t(icon)].find("iPhone")->find(time);
        // Flags of all three groups go into one set, so a case need not say which group a flag
        // belongs to.
        for (auto* group : { "skyConditions", "miscConditions", "precipData" })
            for (auto& [key, value] : *set->find(group)->asDictionary())
                if (value.boolValue())
                    flags.insert(key);
        return flags;
    };
    auto coverage = [&](int icon, const char* time) {
        // Only the back bank is asked, so "cloudy" below means a back coverage above 0.
        return table[std::size_t(icon)].find("iPhone")->find(time)->find("backCloudConditions")->find("mainBank")->find("cloudCoverage")->integerValue();
    };
    struct Case {
        int icon;
        const char* time;
        std::set<std::string> flags;
        bool cloudy;
    };
    // Each set is complete: a flag that is on in the row but not listed fails just as a missing
    // one does. Icon 12 is listed for both halves to show that they differ, with showers by day
    // against a faded moon and night showers.
    const Case cases[] = {
        { 1, "day", { "sun", "glare" }, false },
        { 33, "night", { "moon", "stars", "shootingStar", "nebula" }, false },
        { 7, "day", { "overlay" }, true },
        { 11, "night", { "overlay" }, true },
        { 12, "day", { "showers" }, true },
        { 12, "night", { "fadedMoon", "nightShowers" }, true },
        { 15, "night", { "darkOverlay", "thunder", "nightThunder", "nightRain" }, true },
        { 18, "day", { "overlay", "rain" }, true },
        { 22, "night", { "nightSnow" }, true },
        { 24, "day", { "overlay", "ice" }, true },
        { 25, "day", { "overlay", "sleet" }, true },
        { 29, "night", { "nightRain", "lightSnow" }, true },
        { 32, "day", { "sun", "wind", "pinwheel" }, true },
        { 43, "night", { "fadedMoon", "flurries" }, true },
        { 0, "night", {}, false },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.icon) + " " + c.time);
        EXPECT_EQ(on(c.icon, c.time), c.flags);
        EXPECT_EQ(coverage(c.icon, c.time) > 0, c.cloudy);
    }
}

}
