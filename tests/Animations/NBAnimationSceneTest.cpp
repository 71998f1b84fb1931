// The weather scene against the weather-service executable: its loader, location nodes, scene,
// scene host and plain colour view, each fed by real answers through the result cache and HTTP.
#ifdef VELDRIN_WEATHER_SERVICE_EXE

#include "Animations/NBAnimationDataController.h"
#include "Animations/NBAnimationScene.h"
#include "Animations/NBCurrentConditionsNode.h"
#include "Animations/NBDumbAnimationViewController.h"
#include "Animations/NBLocationNode.h"
#include "Animations/NBSkyBrightness.h"
#include "Animations/NBSpriteKitAnimationViewController.h"
#include "Animations/NBTimeOfDayBackgroundNode.h"
#include "Animations/NBTimeOfDayData.h"
#include "AppShell/Navigation/NBAnimationViewController.h"
#include "AppShell/Navigation/NBTapDetectingWindow.h"
#include "Locations/NBUserLocation.h"
#include "NBKit/Cache/NBGenericArchiveDAO.h"
#include "NBKit/Model/NBCurrentConditions.h"
#include "NBKit/Model/NBForecastSummary.h"
#include "NBKit/Services/NBCurrentConditionsService.h"
#include "NBKit/Services/NBDailyForecastService.h"
#include "NBKit/Services/NBNetworkManager.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/Graphics/Image.h"
#include "Platform/Scene/SceneView.h"
#include "Platform/Scene/SpriteNode.h"
#include "Platform/UI/Application.h"
#include "UIToolkit/NBColor.h"
#include "tests/EndToEnd/EndToEndSupport.h"
#include "tests/Animations/NBBoulderDayTestSupport.h"

#include <httplib.h>

#include <gtest/gtest.h>

using namespace veldrin::test;

namespace {

// Places of the stand-in's gazetteer.
constexpr const char* SceneBoulderKey = "316972158";

// The key doubles as the localized name. Each call returns a new object, so two calls with one key
// test that nodes and views are found by what the location holds, not by its address. The `gps`
// flag is what sets a GPS location apart from a saved one of the same key.
std::shared_ptr<NBUserLocation> sceneUserLocation(const std::string& key, bool gps = false)
{
    NBLocation place;
    place.setKey(key);
    place.setLocalizedName(key);
    auto location = std::make_shared<NBUserLocation>();
    location->setLocation(place);
    location->setGeoLocation(gps);
    return location;
}

// Records what the loader hands over, in order of arrival. Both handlers capture `this`, so an
// instance has to stay in place and outlive the load it was passed to.
struct SceneDeliveries {
    struct Delivery {
        std::optional<int> icon;
        bool hasModel { false };
        bool modelHasDates { false };
        bool during { false }; // before the update call returned
    };
    std::vector<Delivery> list;
    // Raised by a test just around the update call; the handler copies it into `during`. A
    // delivery with `during` true was therefore made before the call returned, which is how stored
    // answers are told from fresh ones.
    bool inCall { false };
    // Empty until the finished handler runs. Tests wait on it, and it staying empty is the proof
    // that a superseded load never reported an end.
    std::optional<NBRefreshStatus> finished;

    NBAnimationDataController::CompletionHandler handler()
    {
        return [this](const NBCurrentConditions* conditions, const NBTimeOfDayData* model) {
            // Null conditions become an empty `icon`, so "no conditions" and "icon 0" stay
            // distinct. `modelHasDates` needs both a model and its sunrise, since a model can
            // arrive without dates.
            list.push_back({ conditions ? std::optional(conditions->weatherIcon()) : std::nullopt, model != nullptr,
                model && model->sunrise().has_value(), inCall });
        };
    }
    NBAnimationDataController::FinishedHandler finishedHandler()
    {
        return [this](NBRefreshStatus status) { finished = status; };
    }
};

class SceneRefreshDelegate final : public NBRefreshDelegate {
public:
    // Keeps each status in order of arrival, so a test can check both how many refreshes ended and
    // how each one did.
    void refreshableDidFinishRefreshing(NBRefreshable&, int status) override { statuses.push_back(status); }
    std::vector<int> statuses;
};

class NBAnimationSceneFixture : public EndToEndTest {
protected:
    void TearDown() override
    {
        // Pinned weather lives in the service process, not in the fixture, so it is dropped after
        // each test; otherwise one test's snow could still fall in the next. Without a process
        // there is nothing to clear.
        if (auto* process = WeatherServiceProcess::shared()) {
            httplib::Client client("127.0.0.1", process->port());
            client.Delete("/__control/scenario");
        }
        EndToEndTest::TearDown();
    }
    // Takes a JSON array of places, each with its `location` key and `state`. A failing ASSERT
    // leaves only this helper, not the calling test, which then runs on with the failure recorded.
    void pin(const std::string& json)
    {
        httplib::Client client("127.0.0.1", server().port());
        auto answer = client.Post("/__control/scenario", json, "application/json");
        ASSERT_TRUE(answer && answer->status == 200) << (answer ? answer->body : "no answer");
    }
    bool settled(const NBAnimationDataController& loader)
    {
        (void)loader;
        // Waits on the network manager's totals, so requests of every loader count and not just
        // those of the one passed. Both numbers must be zero in the same check.
        return runUntil([&] { return manager()->numberOfExecutingRequests() == 0 && manager()->numberOfConnectionIDs() == 0; }, 30.0);
    }
};

class NBAnimationDataTest : public NBAnimationSceneFixture { };

TEST_F(NBAnimationDataTest, StoredAnswersComeFirstAndFreshOnesAfter)
{
    auto loader = NBAnimationDataController::create(sceneUserLocation(MumbaiKey)->location());
    SceneDeliveries first;
    // The flag goes up just before the call and down just after it, so a delivery made inside the
    // call is marked `during`.
    first.inCall = true;
    loader->updateAnimationData(first.handler(), first.finishedHandler());
    first.inCall = false;
    // The finished handler is the signal to wait for: by then the deliveries of this load are in
    // the list and can be counted.
    ASSERT_TRUE(runUntil([&] { return first.finished.has_value(); }, 30.0));
    ASSERT_EQ(first.list.size(), 1u) << "nothing stored: only the fresh answers";
    EXPECT_FALSE(first.list[0].during);
    EXPECT_TRUE(first.list[0].icon);
    EXPECT_TRUE(first.list[0].modelHasDates);
    EXPECT_EQ(*first.finished, NBRefreshStatus::NewData);
    ASSERT_TRUE(loader->animationData());
    // Kept to compare by identity below: a load that has only delivered its stored pair must still
    // return this very model.
    auto freshModel = loader->animationData();

    // Both stored now: at once with the stored pair, then with the fresh pair. Superseded at once
    // by a second update, the first update's fresh answers never come.
    SceneDeliveries superseded, second;
    superseded.inCall = true;
    // The fresh answers cannot arrive between this call and the second update, because the run
    // loop does not turn in between. The stored pair comes inside the call and so is still
    // delivered.
    loader->updateAnimationData(superseded.handler(), superseded.finishedHandler());
    superseded.inCall = false;
    EXPECT_EQ(loader->animationData(), freshModel) << "stored answers leave the model alone";
    second.inCall = true;
    loader->updateAnimationData(second.handler(), second.finishedHandler());
    second.inCall = false;
    ASSERT_TRUE(runUntil([&] { return second.finished.has_value(); }, 30.0));
    // The second load finishing says nothing about requests the first one started. Only once the
    // network is idle does the absence of a late delivery to `superseded` mean anything.
    ASSERT_TRUE(settled(*loader));
    ASSERT_EQ(superseded.list.size(), 1u);
    EXPECT_TRUE(superseded.list[0].during);
    EXPECT_FALSE(superseded.finished);
    // The load that is left to run delivers twice: the stored pair inside the call, then the fresh
    // pair from the run loop.
    ASSERT_EQ(second.list.size(), 2u);
    EXPECT_TRUE(second.list[0].during);
    EXPECT_FALSE(second.list[1].during);
    EXPECT_EQ(second.list[0].icon, second.list[1].icon);
}

TEST_F(NBAnimationDataTest, FailingServiceGivesNoConditionsAndADatelessModel)
{
    // Set before the load starts, so that its requests meet the 500 answer.
    ASSERT_TRUE(server().injectFailure(R"({"path":"/","status":500})"));
    auto loader = NBAnimationDataController::create(sceneUserLocation(MumbaiKey)->location());
    SceneDeliveries got;
    loader->updateAnimationData(got.handler(), got.finishedHandler());
    ASSERT_TRUE(runUntil([&] { return got.finished.has_value(); }, 30.0));
    ASSERT_EQ(got.list.size(), 1u);
    EXPECT_FALSE(got.list[0].icon);
    // The model is still delivered when the service fails, so a receiver has to look at the
    // sunrise, not at the model pointer, to know whether there are dates. The delivery count of
    // one shows that failure is handed over like any other answer.
    EXPECT_TRUE(got.list[0].hasModel);
    EXPECT_FALSE(got.list[0].modelHasDates);
    EXPECT_EQ(*got.finished, NBRefreshStatus::Failed);
}

// The sky the texts over a page lie on, by the answers the scene reads from the result cache: while
// a stored forecast says it is day, the day sky as bright as the scene draws the stored weather
// (the plain sky of icon 0 while none is stored), its plain day field too, which the cards meet
// as they scroll up and the weather fades; else (night, nothing stored, no key) the night's. The
// side menu's panel follows the forecast alone, and shows the day where nothing is stored.
TEST_F(NBAnimationDataTest, TheTextsSkyIsTheStoredDayAsBrightAsItsWeatherShows)
{
    // Boulder, 8 December 2014: sunrise 14:05 and sunset 23:35 UTC.
    constexpr double midnight = boulderDecember8Midnight;
    const NBForecastSummary summary = boulderDecember8Forecast();
    // The plain sky, a clear one with its sun, and a storm's, darker than the field at its brightest.
    const double field = NBSky::Day.darkest();
    // Rows are looked up by icon: row 0 is the plain sky, row 1 the clear one, row 2 the storm.
    // Row 2 ends at 0.2, yet `stormy` expects `field` as its upper end, because the plain day
    // field shows as well and is the brighter of the two. Row 1 keeps its own 0.9.
    NBSkyBrightness::setTable({ { field, field }, { field, 0.9 }, { 0.04, 0.2 } });
    const NBSky plain = NBSky::day(field, field), clear = NBSky::day(field, 0.9), stormy = NBSky::day(0.04, field);
    // One state of the cache and clock with the two answers expected from it: `sky` for the texts
    // over the page, `menuDay` for the side menu.
    struct Case {
        const char* what;
        bool keyed, forecast;
        std::optional<int> icon;
        double hour;
        NBSky sky;
        bool menuDay;
    };
    // Hour 18 lies between the sunrise at 14:05 and the sunset at 23:35, hour 10 before the
    // sunrise. Icon 30 is past the three table rows and falls back to `NBSky::Day`. In the last
    // two cases the answers part: the texts get the night while the menu shows the day.
    const Case cases[] = {
        { "a clear day", true, true, 1, 18, clear, true },
        { "a day with nothing stored of its weather", true, true, std::nullopt, 18, plain, true },
        { "a stormy day", true, true, 2, 18, stormy, true },
        { "a weather the table lacks", true, true, 30, 18, NBSky::Day, true },
        { "before sunrise", true, true, 1, 10, NBSky::Night, false },
        { "nothing stored", true, false, 1, 18, NBSky::Night, true },
        { "no key", false, true, 1, 18, NBSky::Night, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A cache of its own, with only what the case stores.
        nb_setSharedCache(plat::ObjectCache::create("NBSharedCacheName", cacheFolder.path() / c.what));
        auto location = sceneUserLocation("stored")->location();
        // The key is removed only from the location asked about. The forecast and conditions are
        // still stored under "stored", so the night answer comes from the missing key and not from
        // an empty cache.
        if (!c.keyed)
            location->setKey(std::nullopt);
        if (c.forecast) {
            // Stored through the service's own DAO and cache id, with the loader's number of days,
            // so the entry lies where the loader looks for it.
            auto service = NBDailyForecastService::serviceWithLocationKey("stored", NBAnimationDataController::ForecastDays);
            service->dao()->create(NBEntity::make(summary), service->cacheId());
        }
        if (c.icon) {
            NBCurrentConditions conditions;
            conditions.setWeatherIcon(*c.icon);
            auto service = NBCurrentConditionsService::serviceWithLocationKey("stored", false);
            // The conditions are stored as a list of one, the form in which this service's entry
            // is kept.
            service->dao()->create(NBEntity::make(std::vector<NBCurrentConditions> { conditions }), service->cacheId());
        }
        // Hour 18 puts the clock at 18:00 UTC. It is set for each case, since day or night is
        // decided by comparing the present time with the stored sunrise and sunset.
        clock->setNow(plat::Date::fromTimeIntervalSince1970(midnight + c.hour * 3600));
        EXPECT_EQ(NBAnimationDataController::storedSky(location), c.sky);
        EXPECT_EQ(NBAnimationDataController::storedIsDay(location), c.menuDay);
    }
    // The brightness table is static, so the three rows made here would otherwise still be in use
    // in later tests.
    NBSkyBrightness::unloadTable();
}

// Each time the loader hands the scene a day-and-night model, stored or fresh, it tells the texts
// over the location's page, by the location's key.
TEST_F(NBAnimationDataTest, EachSkyShownIsToldByTheLocationsKey)
{
    std::vector<std::string> told;
    auto observation = plat::NotificationCenter::defaultCenter().addObserver(NBAnimationViewController::SkyDidChangeNotification,
        [&](const plat::Notification& notification) {
            // Only notifications that carry a key as a string are recorded, so the counts below
            // also prove that the key was sent along.
            if (const auto* key = notification.value<std::string>(NBAnimationViewController::SkyLocationKeyKey))
                told.push_back(*key);
        });
    auto loader = NBAnimationDataController::create(sceneUserLocation(MumbaiKey)->location());
    SceneDeliveries first;
    loader->updateAnimationData(first.handler(), first.finishedHandler());
    // Checked before the run loop turns: asking for data tells nobody, only a delivery does.
    EXPECT_TRUE(told.empty()) << "nothing stored: nothing shown yet";
    ASSERT_TRUE(runUntil([&] { return first.finished.has_value(); }, 30.0));
    // One load gives one notification although it fetches both conditions and forecast, because
    // the pair is handed over together.
    EXPECT_EQ(told, std::vector<std::string> { MumbaiKey }) << "the fresh answers";

    told.clear();
    SceneDeliveries second;
    loader->updateAnimationData(second.handler(), second.finishedHandler());
    // Checked without waiting, because the stored pair and its notification come before the update
    // call returns.
    EXPECT_EQ(told, std::vector<std::string> { MumbaiKey }) << "the stored answers, at once";
    ASSERT_TRUE(runUntil([&] { return second.finished.has_value(); }, 30.0));
    // The list was cleared before this load, so the two are its own: one for the stored pair and
    // one for the fresh pair.
    EXPECT_EQ(told.size(), 2u) << "and the fresh ones";
}

class NBLocationNodeTest : public NBAnimationSceneFixture { };

TEST_F(NBLocationNodeTest, PinnedSnowFallsAndARefreshEndsWhenItsAnswersArrive)
{
    // The raw string is cut open to insert the key; the result is a one-element array pinning snow
    // on that place alone.
    pin(std::string(R"([{"location": ")") + SceneBoulderKey + R"(", "state": "snow"}])");
    auto scene = NBAnimationScene::create({ 320, 568 });
    auto node = NBLocationNode::create(sceneUserLocation(SceneBoulderKey), scene->size());
    // The node must be in a scene before the refresh. A conditions node outside one builds
    // nothing, and no snow would be found below.
    scene->addChild(node);
    auto delegate = std::make_shared<SceneRefreshDelegate>();
    node->setRefreshDelegate(delegate);
    EXPECT_FALSE(node->hasRefreshKey()) << "filed under the location-independent key";

    node->refreshImmediately();
    // The coordinator's 35 s deadline never passes here: the clock stands still.
    ASSERT_TRUE(runUntil([&] { return !delegate->statuses.empty(); }, 30.0));
    EXPECT_EQ(delegate->statuses, std::vector<int>({ int(NBRefreshStatus::NewData) }));
    auto weather = node->currentConditionsNode();
    const int icon = weather->weatherIcon();
    bool snowing = false;
    // The answer's icon and the time of day decide which kind of snow is drawn, so any of the four
    // will do. Decorations are kept after they are taken off, hence the check of the parent:
    // existing is not the same as being shown.
    for (auto which : { NBCurrentConditionsNode::Decoration::Snow, NBCurrentConditionsNode::Decoration::NightSnow,
             NBCurrentConditionsNode::Decoration::LightSnow, NBCurrentConditionsNode::Decoration::Flurries })
        if (auto made = weather->decoration(which); made && made->parent() == weather)
            snowing = true;
    EXPECT_TRUE(snowing) << "icon " << icon;
    // Anything but `None` means the sky was given its data too, not just the weather.
    EXPECT_NE(node->timeOfDayNode()->previousNodeType(), NBTimeOfDayBackgroundNode::None);

    // A plain reload (not a refresh) reports nothing.
    node->updateAnimationData();
    // The reload has to be over before counting, or a status that was wrongly sent could still be
    // on its way.
    ASSERT_TRUE(settled(*node->animationDataController()));
    EXPECT_EQ(delegate->statuses.size(), 1u);

    // A failed refresh ends too.
    ASSERT_TRUE(server().injectFailure(R"({"path":"/","status":500})"));
    // Drops what the network manager remembers of failed requests, and the next line cancels what
    // the loader still has running, so the second status can only come from the new refresh.
    NBNetworkManager::sharedInstance()->forgetFailedRequests();
    node->animationDataController()->cancel();
    node->refreshImmediately();
    ASSERT_TRUE(runUntil([&] { return delegate->statuses.size() == 2; }, 30.0));
}

class NBAnimationSceneTest : public NBAnimationSceneFixture {
protected:
    void SetUp() override
    {
        NBAnimationSceneFixture::SetUp();
        scene = NBAnimationScene::create({ 32, 56 });
    }
    std::shared_ptr<NBAnimationScene> scene;
};

TEST_F(NBAnimationSceneTest, OneNodePerIdentifierReusedAndKeptOffScreen)
{
    // Same key, differing in the GPS flag alone. Each must get a node of its own.
    auto saved = sceneUserLocation(MumbaiKey);
    auto gps = sceneUserLocation(MumbaiKey, true);
    scene->addLocation(saved);
    scene->addLocation(gps);
    ASSERT_EQ(scene->allLocationNodes().size(), 2u) << "the GPS and the saved location of one key";
    auto savedNode = scene->nodeForLocation(*saved);
    // Active nodes are those now in the scene, while `allLocationNodes` also holds those taken off
    // it. Here the two agree; after the removal below they no longer do.
    ASSERT_EQ(scene->activeLocationNodes().size(), 2u);
    EXPECT_EQ(scene->children().front()->zPosition(), -1000) << "the day sky behind everything";

    // 0.3 serves as a mark. If adding the location again reset or rebuilt the node, its alpha
    // would not still be 0.3.
    savedNode->setAlpha(0.3);
    scene->addLocation(saved);
    EXPECT_DOUBLE_EQ(savedNode->alpha(), 0.3) << "already shown: untouched";

    scene->removeAllLocationNodesExceptForLocation(gps);
    ASSERT_EQ(scene->activeLocationNodes().size(), 1u);
    EXPECT_EQ(scene->activeLocationNodes()[0], scene->nodeForLocation(*gps));
    // Taken off its parent but not forgotten: the next check finds the same object again, so a
    // location that returns gets its old node back.
    EXPECT_EQ(savedNode->parent(), nullptr);
    EXPECT_EQ(scene->nodeForLocation(*saved), savedNode) << "kept for reuse";

    // Calls for a location without a node must neither fail nor make one; only `addLocation` does
    // that. The count after them shows it.
    scene->removeLocation(sceneUserLocation("no-such-key"));
    scene->fadeNodeToAlpha(0.5, sceneUserLocation("no-such-key"));
    EXPECT_EQ(scene->activeLocationNodes().size(), 1u);
    scene->reloadLocationKeyFromCache("no-such-key");
    // Adding locations started loads, so the test waits for them instead of leaving requests
    // running into the next one.
    EXPECT_TRUE(settled(*savedNode->animationDataController()));
}

TEST_F(NBAnimationSceneTest, NodeAndWeatherOpacitiesFollowTheCalls)
{
    auto a = sceneUserLocation(MumbaiKey);
    auto b = sceneUserLocation(SceneBoulderKey);
    scene->addLocation(a);
    scene->addLocation(b);
    auto nodeA = scene->nodeForLocation(*a);
    auto nodeB = scene->nodeForLocation(*b);
    // Steps run in order on one scene, each starting from the state the one before left, so they
    // cannot be reordered or run singly.
    struct Step {
        const char* name;
        std::function<void()> call;
        double nodeA, weatherA, weatherB;
        // The alpha the scene holds for the weather. It can differ from what the nodes show, as
        // when the value is below zero or the layers are off.
        double remembered;
    };
    // Traced: -0.5 is shown as 0 but remembered as -0.5. While the layers are off, 0.7 is
    // remembered and the weather stays at 0; switching them on applies it. There is no upper
    // limit, so 1.5 reaches the nodes unchanged.
    const Step steps[] = {
        { "weather fades as cards scroll", [&] { scene->fadeConditionsToAlpha(0.4); }, 1, 0.4, 0.4, 0.4 },
        { "a page fully shown takes the weather alpha", [&] { scene->fadeNodeToAlpha(1, a); }, 1, 0.4, 0.4, 0.4 },
        { "part-way: the weather stays", [&] { scene->fadeNodeToAlpha(0.99, a); }, 0.99, 0.4, 0.4, 0.4 },
        { "at or below zero: hidden, remembered as given", [&] { scene->fadeConditionsToAlpha(-0.5); }, 0.99, 0, 0, -0.5 },
        { "layers off", [&] { scene->setConditionsAnimationsEnabled(false); }, 0.99, 0, 0, -0.5 },
        { "while off only remembered", [&] { scene->fadeConditionsToAlpha(0.7); }, 0.99, 0, 0, 0.7 },
        { "layers on: the remembered alpha", [&] { scene->setConditionsAnimationsEnabled(true); }, 0.99, 0.7, 0.7, 0.7 },
        { "above one passed on", [&] { scene->fadeConditionsToAlpha(1.5); }, 0.99, 1.5, 1.5, 1.5 },
    };
    for (auto& step : steps) {
        SCOPED_TRACE(step.name);
        step.call();
        // All four values are checked after every step, so a call that touched the wrong node or
        // layer would show up at once.
        EXPECT_DOUBLE_EQ(nodeA->alpha(), step.nodeA);
        EXPECT_DOUBLE_EQ(nodeA->currentConditionsNode()->alpha(), step.weatherA);
        EXPECT_DOUBLE_EQ(nodeB->currentConditionsNode()->alpha(), step.weatherB);
        EXPECT_DOUBLE_EQ(scene->activeConditionNodeAlpha(), step.remembered);
    }
    EXPECT_DOUBLE_EQ(nodeA->timeOfDayNode()->alpha(), 1) << "the skies are never faded";

    // Added while the layers are off: the whole node, sky included, at 0.
    scene->setConditionsAnimationsEnabled(false);
    auto c = sceneUserLocation("967330263", true);
    scene->addLocation(c);
    // Unlike `nodeA`, whose weather alone went to 0 while its sky stayed, a node added in this
    // state starts fully hidden.
    EXPECT_DOUBLE_EQ(scene->nodeForLocation(*c)->alpha(), 0);
    ASSERT_TRUE(settled(*nodeA->animationDataController()));
}

TEST_F(NBAnimationSceneTest, CycleStepsTheFirstLocationThroughEveryIcon)
{
    scene->addLocation(sceneUserLocation(MumbaiKey));
    // A child that is not a location node. The cycle works on the first location and must cope
    // with other nodes in the scene.
    scene->addChild(plat::Node::create());
    // The loads must be over first, or a late answer would replace the icon that the taps have
    // set.
    ASSERT_TRUE(settled(*scene->activeLocationNodes()[0]->animationDataController()));
    // A tap reaches the scene as a notification, so no window or touch event is needed.
    auto tap = [] { plat::NotificationCenter::defaultCenter().post(NBTapDetectingWindow::DidDetectTapNotification); };
    tap();
    EXPECT_EQ(scene->currentIcon(), 0) << "off: taps do nothing";
    scene->toggleAnimationCycleMode();
    tap();
    EXPECT_EQ(scene->currentIcon(), 1);
    EXPECT_NE(scene->toastText().find("1 Night"), std::string::npos) << scene->toastText();
    EXPECT_NE(scene->toastText().find("NBIconSunny"), std::string::npos);
    EXPECT_EQ(scene->activeLocationNodes()[0]->currentConditionsNode()->weatherIcon(), 1);
    // Eight taps, from icon 1 to icon 9.
    for (int i = 2; i <= 9; ++i)
        tap();
    EXPECT_EQ(scene->toastText().substr(scene->toastText().size() - 1), " ") << "icon 9 has no name: " << scene->toastText();
    // Another 36 taps, which with the nine before make 45. Icons run from 0 to 44, so the last tap
    // goes from 44 back to 0.
    for (int i = 10; i <= 45; ++i)
        tap();
    EXPECT_EQ(scene->currentIcon(), 0) << "the 45th tap wraps";
    scene->toggleAnimationCycleMode();
    // Taps count only while the mode is on; after the second toggle the icon stays at 0.
    tap();
    EXPECT_EQ(scene->currentIcon(), 0);
}

class NBSpriteKitAnimationTest : public NBAnimationSceneFixture { };

TEST_F(NBSpriteKitAnimationTest, HostKeepsPauseFrameRateBlurAndStillImage)
{
    auto host = NBSpriteKitAnimationViewController::create();
    auto view = host->animationView();
    EXPECT_EQ(view->frame(), host->view()->bounds());
    EXPECT_EQ(host->animationScene()->size(), host->view()->bounds().size);
    EXPECT_TRUE(view->isPaused()) << "until first shown";
    EXPECT_EQ(view->frameInterval(), 2);
    // The first showing ends the initial pause. It does so only once: the pause set below survives
    // a second `viewWillAppear`.
    host->viewWillAppear(false);
    EXPECT_FALSE(view->isPaused());
    host->pause();
    host->viewWillAppear(false);
    EXPECT_TRUE(view->isPaused()) << "a later showing leaves an overlay's pause";

    // Steps build on each other, starting from the paused view left above.
    struct Step {
        const char* name;
        std::function<void()> call;
        bool paused;
        // Screen refreshes per drawn frame, at 60 a second: 2 gives 30 frames a second and 4 gives
        // 15.
        int interval;
        bool blurred;
        bool still;
    };
    // The picture is only 4 by 4, so a still of the view's size, checked below, must have been
    // stretched to fit.
    auto image = [] {
        auto context = plat::GraphicsContext::create({ 4, 4 }, 1, true);
        return context->takeImage();
    }();
    // What the application posts as it goes to the background and comes back.
    auto background = [] { plat::NotificationCenter::defaultCenter().post(plat::Application::DidEnterBackgroundNotification, &plat::Application::shared()); };
    auto foreground = [] { plat::NotificationCenter::defaultCenter().post(plat::Application::WillEnterForegroundNotification, &plat::Application::shared()); };
    // The first two steps and the fourth and fifth make one rule: going to the background pauses
    // the view, and coming back restores what was there before. An overlay's pause must survive
    // the round trip, and a running view must run again.
    const Step steps[] = {
        { "to the background while paused (opaque overlay)", background, true, 2, false, false },
        { "back: still paused", foreground, true, 2, false, false },
        { "resume", [&] { host->resume(); }, false, 2, false, false },
        { "to the background while running", background, true, 2, false, false },
        { "back: running again", foreground, false, 2, false, false },
        { "blurred: 15 frames a second", [&] { host->setBlurred(true); }, false, 4, true, false },
        { "a still image", [&] { host->addImage(image); }, false, 4, true, true },
        { "unblurred: the rate stays", [&] { host->setBlurred(false); }, false, 4, false, true },
        { "still removed: 30 frames a second", [&] { host->removeImage(); }, false, 2, false, false },
        { "removing no still only restores the rate", [&] { host->setBlurred(true); host->setBlurred(false); host->removeImage(); }, false, 2, false, false },
    };
    for (auto& step : steps) {
        SCOPED_TRACE(step.name);
        step.call();
        EXPECT_EQ(view->isPaused(), step.paused);
        EXPECT_EQ(view->frameInterval(), step.interval);
        // The view counts as blurred only with effects enabled and a filter present, since the
        // scene may go on holding a filter that it no longer applies.
        EXPECT_EQ(host->animationScene()->shouldEnableEffects() && host->animationScene()->filter().has_value(), step.blurred);
        auto still = std::dynamic_pointer_cast<plat::SpriteNode>(host->animationScene()->childNodeWithName("screenshot"));
        EXPECT_EQ(still != nullptr, step.still);
        if (still) {
            // In front of the other content: the day sky, for one, lies at -1000.
            EXPECT_EQ(still->zPosition(), 1000);
            EXPECT_EQ(still->size(), view->frame().size);
            // The centre is cut to whole points. A frame 375 wide puts the still at 187, not
            // 187.5.
            EXPECT_EQ(still->position(), plat::Point(std::trunc(view->frame().midX()), std::trunc(view->frame().midY())));
        }
    }
    // If the scene still holds its filter after unblurring, the radius must be the 15 it was
    // given.
    EXPECT_DOUBLE_EQ(host->animationScene()->filter() ? host->animationScene()->filter()->radius() : 15, 15);

    // The refresh coordinator sees the nodes on screen, also those added later.
    EXPECT_TRUE(host->childRefreshables().empty());
    host->addLocation(sceneUserLocation(MumbaiKey));
    // The list follows the nodes now in the scene, so the same call that returned nothing before
    // now returns the new one.
    ASSERT_EQ(host->childRefreshables().size(), 1u);
    EXPECT_EQ(host->childRefreshables()[0], std::static_pointer_cast<NBRefreshable>(host->animationScene()->activeLocationNodes()[0]));
    ASSERT_TRUE(settled(*host->animationScene()->activeLocationNodes()[0]->animationDataController()));
}

class NBDumbAnimationTest : public NBAnimationSceneFixture { };

TEST_F(NBDumbAnimationTest, OneColourViewPerLocation)
{
    auto plain = NBDumbAnimationViewController::create();
    EXPECT_EQ(plain->view()->frame().height(), 568);
    auto mumbai = sceneUserLocation(MumbaiKey);
    // Fading a location that was never added must not create a view for it as a side effect.
    plain->fadeNodeToAlpha(0.5, mumbai);
    EXPECT_EQ(plain->viewForLocation(*mumbai), nullptr) << "never added: nothing";

    // No stored data, the service failing: day colour until the dateless model turns it to night.
    ASSERT_TRUE(server().injectFailure(R"({"path":"/","status":500})"));
    // The failure is injected before this call, because adding the location starts its load.
    plain->addLocation(mumbai);
    auto mumbaiView = plain->viewForLocation(*mumbai);
    ASSERT_TRUE(mumbaiView);
    // Read before the run loop turns, so no answer can have changed the colour yet.
    EXPECT_EQ(mumbaiView->backgroundColor(), NBColor::daySkyColor());
    // A model without dates counts as night, and this change of colour is the only sign that the
    // failed load was delivered.
    ASSERT_TRUE(runUntil([&] { return mumbaiView->backgroundColor() == NBColor::nightSkyColor(); }, 30.0));
    // Lifted before the next location is added, so that its load meets a working service.
    ASSERT_TRUE(server().clearFailures());

    auto gps = sceneUserLocation(MumbaiKey, true);
    plain->addLocation(gps);
    ASSERT_EQ(plain->view()->subviews().size(), 2u);
    // The newest view comes last among the subviews and so lies on top. It is separate from the
    // saved location's view although the key is the same.
    EXPECT_EQ(plain->view()->subviews().back(), plain->viewForLocation(*gps));
    plain->fadeNodeToAlpha(0.25, gps);
    EXPECT_DOUBLE_EQ(plain->viewForLocation(*gps)->alpha(), 0.25);
    plain->removeLocation(gps);
    // As with the scene's nodes, removal only takes the view off its superview; it can still be
    // looked up by its location.
    EXPECT_EQ(plain->viewForLocation(*gps)->superview(), nullptr);
    plain->removeAllLocationNodesExceptForLocation(mumbai);
    ASSERT_EQ(plain->view()->subviews().size(), 1u);
    EXPECT_EQ(plain->view()->subviews()[0], mumbaiView);
    EXPECT_TRUE(plain->childRefreshables().empty());
    // The same wait as `settled`, written out because this controller's loaders are not at hand to
    // pass.
    ASSERT_TRUE(runUntil([&] { return manager()->numberOfExecutingRequests() == 0 && manager()->numberOfConnectionIDs() == 0; }, 30.0));
}

}

#endif
