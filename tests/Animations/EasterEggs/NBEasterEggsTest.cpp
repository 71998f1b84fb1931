// The easter eggs: the switchboard behind its switch, the dragon scene and the shooter game, each
// on the manual clock with a fixed seed.

#include "Animations/EasterEggs/NBEasterEggNode.h"
#include "Animations/EasterEggs/NBEasterEggsController.h"
#include "Animations/EasterEggs/NBFallingObject.h"
#include "Animations/EasterEggs/NBFlyingDragon.h"
#include "Animations/EasterEggs/NBStarfighter.h"
#include "Animations/EasterEggs/NBStarfighterGameScene.h"
#include "Animations/EasterEggs/NBWeatherStripEasterEggScrollListenerDelegate.h"
#include "Animations/NBAnimationScene.h"
#include "Animations/NBCurrentConditionsNode.h"
#include "Animations/NBDumbAnimationViewController.h"
#include "Animations/NBLocationNode.h"
#include "Animations/NBSpriteKitAnimationViewController.h"
#include "Animations/NBTimeOfDayBackgroundNode.h"
#include "Animations/NBTimeOfDayData.h"
#include "Animations/Quorlith/NBEmitterNode.h"
#include "Animations/Quorlith/NBPlaneNode.h"
#include "AppShell/Presentation/NBPresentationControllerDelegate.h"
#include "AppShell/Presentation/NBStackablePresentationController.h"
#include "AppShell/Strips/NBScrollListenerController.h"
#include "AppShell/Strips/NBStripViewController.h"
#include "Locations/NBUserLocation.h"
#include "Locations/NBUserLocationsController.h"
#include "NBKit/Model/NBCurrentConditions.h"
#include "NBKit/Model/NBForecastSummary.h"
#include "Platform/Foundation/Random.h"
#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/Graphics/Image.h"
#include "Platform/Scene/Action.h"
#include "Platform/Scene/LabelNode.h"
#include "Platform/Scene/PhysicsBody.h"
#include "Platform/Scene/SceneView.h"
#include "Platform/Scene/SpriteNode.h"
#include "Platform/UI/AnimatableValue.h"
#include "Platform/UI/Layer.h"
#include "Platform/UI/ScrollView.h"
#include "Platform/UI/TapGestureRecognizer.h"
#include "Platform/UI/TouchScript.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Window.h"
#include "tests/NBKit/Cache/ResultCacheTestSupport.h"
#include "tests/Support/ManualClockTest.h"
#include "tests/Support/TestOutput.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace veldrin::test;

namespace easter_egg_test {

// Exercises the easter eggs at three levels, each with its own fixture. The controller tests put a
// real scene host and presenter in a window and move time with `advance`, so fades, taps and drags
// take their normal path. The dragon and game tests mostly skip the view and step a bare scene
// through `SceneClock`, which makes positions and wave counts exact to the frame. Every fixture
// seeds the random numbers before it builds its scene, so changing the order of creation can
// change what a test sees.
const plat::Size Phone { 320, 568 };

// The key doubles as the name, so a test can tell locations apart by one string and can pass the
// trigger key to make the location the eggs react to.
std::shared_ptr<NBUserLocation> userLocation(const std::string& key)
{
    NBLocation place;
    place.setKey(key);
    place.setLocalizedName(key);
    auto location = std::make_shared<NBUserLocation>();
    location->setLocation(place);
    return location;
}

// Metric and imperial carry the same number, so the text on the plane's banner comes out the same
// whichever unit is chosen.
std::shared_ptr<const NBCurrentConditions> conditions(double temperature, const std::string& text)
{
    auto result = std::make_shared<NBCurrentConditions>();
    NBMeasurement measurement;
    measurement.setValue(temperature);
    NBWeatherMeasurements both;
    both.setMetric(measurement);
    both.setImperial(measurement);
    result->setTemperature(both);
    result->setWeatherText(text);
    return result;
}

// Looks at direct children only, in child order, and counts derived kinds too. Tests rely on that
// order: `front()` is the oldest match and `back()` the newest.
template<class T>
std::vector<std::shared_ptr<T>> childrenOfKind(const plat::Node& node)
{
    std::vector<std::shared_ptr<T>> found;
    for (const auto& child : node.children())
        if (auto typed = std::dynamic_pointer_cast<T>(child))
            found.push_back(typed);
    return found;
}

// Filters by the platform's emitter type but returns each one's own kind name, so a test can check
// both how many effects a node carries and which class made them.
std::vector<std::string> emitterKinds(const plat::Node& node)
{
    std::vector<std::string> kinds;
    for (const auto& child : node.children())
        if (std::dynamic_pointer_cast<plat::EmitterNode>(child))
            kinds.push_back(child->kindName());
    return kinds;
}

// Runs a scene's frames without a view, 30 a second.
struct SceneClock {
    // The scene is held here, and `time` runs on across calls: two calls of `frames(30)` end at
    // second 2, not at second 1 twice.
    std::shared_ptr<plat::Scene> scene;
    double time { 0 };
    // Time is advanced before the frame runs, so a scene whose first frame ran at 0 gets its next
    // one at 1/30 and never sees the same time twice.
    void frames(int count)
    {
        for (int i = 0; i < count; ++i)
            scene->runFrame(time += 1.0 / 30);
    }
    // Rounds to whole frames, so 3.5 s is 105 frames and 0.7 s is 21. Without the rounding, a
    // product just under a whole number would lose a frame.
    void seconds(double s) { frames(static_cast<int>(std::lround(s * 30))); }
};

// Answers both of the presenter's questions with the same `host`, which the fixture has to set
// before anything is presented.
class RecordingPresentationDelegate final : public NBPresentationControllerDelegate {
public:
    std::shared_ptr<plat::ViewController> host;
    std::shared_ptr<plat::ViewController> presentationControllerViewControllerToPresentWithin(NBPresentationController&) override { return host; }
    std::shared_ptr<plat::ViewController> presentationControllerViewControllerToPresentWithinForHiddenLocationBar(NBPresentationController&) override
    {
        return host;
    }
};

// Each comparison adds 0 or 1. Only direct subviews are counted, so the view passed in must be the
// one that carries the button itself, here the animation host's view.
int closeButtons(const plat::View& view)
{
    int count = 0;
    for (const auto& subview : view.subviews())
        count += subview->tag() == NBStackablePresentationController::CloseButtonTag;
    return count;
}

}

using namespace easter_egg_test;

// ---------------------------------------------------------------------------------------------
// The switchboard over a real scene host and presenter in a window.

class NBEasterEggsControllerTest : public ResultCacheTest {
protected:
    // Builds from the outside in: the window and its root controller, then the scene host inside
    // that controller's view, then the presenter that works on the host, and last the switchboard
    // over the presenter. The eggs are switched on here, so a test of the off state has to switch
    // them off itself.
    void SetUp() override
    {
        ResultCacheTest::SetUp();
        plat::random::seed(11);
        window = plat::Window::create({ {}, Phone });
        screen = std::make_shared<plat::ViewController>();
        window->setRootViewController(screen);
        window->makeKeyAndVisible();
        host = NBSpriteKitAnimationViewController::create();
        host->view()->setFrame(screen->view()->bounds());
        screen->view()->addSubview(host->view());
        // The host's view is added by hand and the host is not made a child controller here, so
        // its appearance call is made by hand as well.
        host->viewWillAppear(false);
        delegate = std::make_shared<RecordingPresentationDelegate>();
        delegate->host = screen;
        presenter = NBStackablePresentationController::create();
        presenter->setDelegate(delegate);
        presenter->setAnimationViewController(host);
        locations = NBUserLocationsController::create();
        eggs = NBEasterEggsController::create();
        eggs->setPresentationController(presenter);
        eggs->setUserLocationsController(locations);
        eggs->setEnabled(true);
        // The first location's node, as the pages would have added it.
        host->animationScene()->addLocationNode(NBLocationNode::create(userLocation("1001"), Phone));
    }
    // Both extras are closed whatever the test left open, which is harmless when nothing is. The
    // second that follows lets the closing fades end while the window and its views still exist;
    // only then is the window taken apart.
    void TearDown() override
    {
        eggs->closeDragons();
        eggs->closeStarfighterGame();
        advance(1);
        window->setRootViewController(nullptr);
        window.reset();
        ResultCacheTest::TearDown();
    }

    // Lets the scene's view fade in, then taps the presenter's close button on it.
    void settleAndTapClose()
    {
        advance(1);
        // The point lies near the top right corner of the 320 × 568 screen, where the test expects
        // the button. The tap goes through the window, so it also proves that nothing covers the
        // button.
        plat::TouchScript::tap(window, { 292, 33 });
        advance(0.2);
    }

    // The controller keeps its node after the dragons are closed, so a node alone proves nothing;
    // its parent must be the weather scene.
    bool dragonsShown() const
    {
        return eggs->easterEggNode() && eggs->easterEggNode()->parent() == host->animationScene();
    }
    // Asks for both the controller's scene and the view's, as a game that was created but not
    // presented must not count as shown.
    bool gameShown() const
    {
        return eggs->starfighterScene() && host->animationView()->scene() == eggs->starfighterScene();
    }

    std::shared_ptr<plat::Window> window;
    std::shared_ptr<plat::ViewController> screen;
    std::shared_ptr<NBSpriteKitAnimationViewController> host;
    std::shared_ptr<RecordingPresentationDelegate> delegate;
    std::shared_ptr<NBStackablePresentationController> presenter;
    std::shared_ptr<NBUserLocationsController> locations;
    std::shared_ptr<NBEasterEggsController> eggs;
};

// Sets up every condition that would start something with the switch on, so that the switch alone
// can explain why nothing happens.
TEST_F(NBEasterEggsControllerTest, SwitchedOffEveryCheckFindsNothing)
{
    eggs->setEnabled(false);
    locations->setActiveUserLocation(userLocation(NBEasterEggsController::TriggerLocationKey));
    for (const char* text : { "DDWWSASABB", "ddwwsasabb", "STARGLIDE", "starglide", "", "Boulder" })
        EXPECT_FALSE(eggs->isEasterEgg(text)) << text;
    EXPECT_FALSE(eggs->easterEggNode());
    EXPECT_FALSE(eggs->starfighterScene());
    EXPECT_EQ(closeButtons(*host->view()), 0);
    // Each run from frame 0 would count as one pull. Six of them go past the fourth, from which
    // the alien shows when the eggs are on.
    for (int pull = 0; pull < 6; ++pull)
        for (int frame = 0; frame < 8; ++frame)
            EXPECT_FALSE(eggs->alienAnimationFrame(frame));
    EXPECT_EQ(eggs->roswellPullToRefreshes(), 0);
    EXPECT_FALSE(eggs->easterEggGestureForLandingScreen());

    auto strip = NBStripViewController::create();
    strip->view()->setFrame({ {}, Phone });
    strip->scrollView()->setContentSize({ 320, 1000 });
    auto listener = NBWeatherStripEasterEggScrollListenerDelegate::create();
    listener->setEasterEggsController(eggs);
    auto fanOut = NBScrollListenerController::create({ listener });
    // With a strip of 1000 and a screen of 568 the picture is due beyond about 621, so an offset
    // of 900 would show it if the eggs were on.
    listener->heardStripViewControllerDragTo(*fanOut, *strip, { 0, 900 });
    EXPECT_FALSE(listener->easterEggImage());
}

// Each case starts from a clean weather scene, because the loop closes whatever the last text
// opened. The near misses show that the whole text must match and only its case is ignored.
TEST_F(NBEasterEggsControllerTest, TypedTextsStartTheirExtraInAnyCaseAndNothingElse)
{
    enum class Extra { None, Dragons, Game };
    struct Case {
        const char* text;
        Extra extra;
    };
    const Case cases[] = {
        { "DDWWSASABB", Extra::Dragons },
        { "ddwwsasabb", Extra::Dragons },
        { "DdWwSaSaBb", Extra::Dragons },
        { "STARGLIDE", Extra::Game },
        { "starGlide", Extra::Game },
        { "DDWWSASABBB", Extra::None }, // one letter too many
        { "DDWWSASAB", Extra::None },   // one too few
        { "DDWWSASABC", Extra::None },  // another letter
        { "DDWW SASABB", Extra::None },
        { "STARGLIDER", Extra::None },
        { "STARGL1DE", Extra::None },
        { "", Extra::None },
        { "Boulder", Extra::None },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The check is also the trigger: a matching text starts its extra before the call returns,
        // so the lines below can look for it without moving the clock.
        EXPECT_EQ(eggs->isEasterEgg(c.text), c.extra != Extra::None);
        EXPECT_EQ(dragonsShown(), c.extra == Extra::Dragons);
        EXPECT_EQ(gameShown(), c.extra == Extra::Game);
        EXPECT_EQ(closeButtons(*host->view()), c.extra == Extra::None ? 0 : 1);
        // Both closes run for every case, also where nothing opened. The second after them gives
        // the fade time to end, so the next text meets the plain weather scene.
        eggs->closeDragons();
        eggs->closeStarfighterGame();
        advance(1);
        EXPECT_EQ(host->animationView()->scene(), host->animationScene());
        EXPECT_EQ(closeButtons(*host->view()), 0);
    }
}

// Follows one dragon scene from start to end: its place in the weather scene, its replacement by a
// second code, the close by button and a needless close afterwards.
TEST_F(NBEasterEggsControllerTest, TheDragonsJoinTheWeatherSceneAndTheCloseButtonTakesThemAway)
{
    auto weather = host->animationScene();
    ASSERT_TRUE(eggs->isEasterEgg("ddwwsasabb"));
    auto node = eggs->easterEggNode();
    ASSERT_TRUE(dragonsShown());
    EXPECT_EQ(node->zPosition(), 100000);
    EXPECT_EQ(weather->physicsWorld().gravity(), plat::Size(0, 0));
    // The last subview is the frontmost. The host normally lies at the back, so it has to come
    // forward for the dragons and the button to be seen and touched.
    EXPECT_EQ(screen->view()->subviews().back(), host->view()) << "in front of the pages";
    ASSERT_EQ(childrenOfKind<NBFlyingDragon>(*node).size(), 2u);
    auto planes = childrenOfKind<NBPlaneNode>(*node);
    ASSERT_EQ(planes.size(), 1u);
    EXPECT_FALSE(node->planeBody()) << "nothing stored for the location: no body to hit";
    EXPECT_EQ(planes.front()->message(), "");

    // A new code replaces the open scene: one node, one button.
    advance(1);
    // `node` still holds the first scene, which makes it possible to check that it was detached
    // and that a different node took its place.
    ASSERT_TRUE(eggs->isEasterEgg("DDWWSASABB"));
    EXPECT_FALSE(node->parent());
    EXPECT_NE(eggs->easterEggNode(), node);
    EXPECT_EQ(childrenOfKind<NBEasterEggNode>(*weather).size(), 1u);
    EXPECT_EQ(closeButtons(*host->view()), 1);

    // The presenter's close button ends it; a second close does nothing.
    settleAndTapClose();
    EXPECT_FALSE(eggs->easterEggNode()->parent());
    EXPECT_EQ(closeButtons(*host->view()), 0);
    advance(1);
    EXPECT_EQ(screen->view()->subviews().front(), host->view()) << "back behind the pages";
    eggs->closeDragons();
    // Checked before the clock moves, when a fade started by the second close would already have
    // changed the alpha.
    EXPECT_EQ(host->view()->alpha(), 1.0) << "no second fade";
    advance(1);
    EXPECT_EQ(screen->view()->subviews().front(), host->view());
}

// The weather scene becomes a child of the game while it runs. The test notes its children, its
// touch setting and the number of live physics bodies first, and compares them all after the
// close.
TEST_F(NBEasterEggsControllerTest, TheGameRunsOverTheWeatherAndClosingRestoresItExactly)
{
    auto weather = host->animationScene();
    // A bare sprite moving 30 points a second shows whether the weather scene's actions run. The
    // checks ask for more than 20 points after a second, which leaves room for a few frames lost
    // at a change of scene.
    auto probe = plat::SpriteNode::createWithColor(plat::Color::white(), { 4, 4 });
    probe->runAction(plat::Action::repeatForever(plat::Action::moveBy({ 30, 0 }, 1)));
    weather->addChild(probe);
    // Switched on explicitly, so that the game has something to turn off and the close something
    // to restore.
    weather->setUserInteractionEnabled(true);
    const auto children = weather->children();
    // Counted after the weather scene is complete and before the game exists, so any surplus at
    // the end belongs to the game.
    const auto bodiesBefore = plat::PhysicsBody::liveBodies();

    ASSERT_TRUE(eggs->isEasterEgg("STARGLIDE"));
    auto game = eggs->starfighterScene();
    ASSERT_TRUE(gameShown());
    EXPECT_EQ(game->size(), Phone);
    EXPECT_EQ(weather->parent(), game);
    EXPECT_EQ(game->children().front(), weather) << "behind everything of the game";
    EXPECT_FALSE(weather->isUserInteractionEnabled());
    const double before = probe->position().x;
    advance(1);
    EXPECT_GT(probe->position().x, before + 20) << "the weather keeps animating behind the game";
    EXPECT_GT(game->fallingObjects().size(), 0u) << "the first wave came";

    // Dragging in the window steers the ship by 1.5 times the finger's travel.
    const double shipX = game->starfighter()->position().x;
    // The finger travels 40 points, so the ship should move 40 × 1.5 = 60. The drag passes through
    // the window, so it also shows that the game and not the weather behind it gets the touches.
    plat::TouchScript::drag(window, { 100, 300 }, { 140, 300 }, 0.2);
    advance(0.3);
    EXPECT_NEAR(game->starfighter()->position().x, shipX + 60, 1e-3);

    settleAndTapClose();
    EXPECT_EQ(host->animationView()->scene(), weather);
    EXPECT_FALSE(weather->parent());
    EXPECT_EQ(weather->children(), children) << "the same nodes";
    EXPECT_TRUE(weather->isUserInteractionEnabled());
    EXPECT_FALSE(eggs->starfighterScene());
    // The test still holds the game after the controller has let it go, so it can see that the
    // scene was emptied and its actions stopped. Children or running actions could otherwise keep
    // parts of it alive.
    EXPECT_TRUE(game->children().empty()) << "nothing of the game lives on";
    EXPECT_FALSE(game->hasActions());
    EXPECT_EQ(plat::PhysicsBody::liveBodies(), bodiesBefore) << "no body left behind";
    const double after = probe->position().x;
    advance(1);
    EXPECT_GT(probe->position().x, after + 20) << "running";
    eggs->closeStarfighterGame();
    EXPECT_EQ(host->animationView()->scene(), weather);
}

// Switches between the extras without moving the clock, so each start has to end the other one at
// once instead of waiting for a fade. The second half repeats the texts over a view controller
// that has no scene.
TEST_F(NBEasterEggsControllerTest, OneExtraReplacesAnotherAndThePlainColourViewShowsOnlyTheButton)
{
    auto weather = host->animationScene();
    ASSERT_TRUE(eggs->isEasterEgg("DDWWSASABB"));
    ASSERT_TRUE(eggs->isEasterEgg("STARGLIDE"));
    EXPECT_FALSE(eggs->easterEggNode()->parent()) << "the dragons went with the game's start";
    EXPECT_TRUE(gameShown());
    EXPECT_EQ(closeButtons(*host->view()), 1);
    ASSERT_TRUE(eggs->isEasterEgg("ddwwsasabb"));
    // The dragons need the weather scene as their parent, so the game must hand it back to the
    // view before they are added.
    EXPECT_EQ(host->animationView()->scene(), weather) << "the game went before the dragons came";
    EXPECT_FALSE(weather->parent());
    EXPECT_TRUE(dragonsShown());
    EXPECT_EQ(closeButtons(*host->view()), 1);
    eggs->closeDragons();
    advance(1);

    auto plain = NBDumbAnimationViewController::create();
    screen->view()->insertSubview(plain->view(), 0);
    // From here on the presenter works on the plain view, so the buttons are counted there and no
    // longer on the host's view.
    presenter->setAnimationViewController(plain);
    for (const char* text : { "STARGLIDE", "DDWWSASABB" }) {
        SCOPED_TRACE(text);
        EXPECT_TRUE(eggs->isEasterEgg(text));
        EXPECT_EQ(closeButtons(*plain->view()), 1);
        EXPECT_FALSE(eggs->starfighterScene());
        // This node is the one left over from the dragons closed above. It stays without a parent,
        // as there is no scene to add it to.
        EXPECT_FALSE(eggs->easterEggNode()->parent());
    }
    // The dragon code came last in the loop, so closing the dragons is enough to remove the one
    // button left.
    eggs->closeDragons();
    EXPECT_EQ(closeButtons(*plain->view()), 0);
    advance(1);
}

// A pull is counted when frame 0 is asked for on the trigger location. Three pulls return no
// picture, and from the fourth on the alien's pictures replace the control's own.
TEST_F(NBEasterEggsControllerTest, AlienFramesFromTheFourthPullOnTheTriggerLocation)
{
    auto trigger = userLocation(NBEasterEggsController::TriggerLocationKey);
    auto other = userLocation("418207");
    auto alien = [](int i) { return plat::Image::named(NBEasterEggsController::alienFrameImageName(i)); };
    // Without this check a missing picture would make both sides of the later comparisons null,
    // and they would pass.
    ASSERT_TRUE(alien(0) && alien(5));
    locations->setActiveUserLocation(trigger);
    for (int pull = 1; pull <= 3; ++pull) {
        for (int frame = 0; frame <= 17; ++frame)
            EXPECT_FALSE(eggs->alienAnimationFrame(frame)) << "pull " << pull << " frame " << frame;
    }
    EXPECT_EQ(eggs->roswellPullToRefreshes(), 3);
    struct Step {
        const char* what;
        std::shared_ptr<NBUserLocation> active;
        int frame;
        int alienFrame; // -1: the control's own
        int pulls;
    };
    // The steps build on each other, as the pull count carries over. The picture is the frame's
    // remainder by six: 7 gives 1 and 34 gives 4. Only the steps with frame 0 on the trigger raise
    // the count, from 3 to 4 and later to 5; frame 0 on the other location leaves it alone.
    const Step steps[] = {
        { "the fourth pull begins", trigger, 0, 0, 4 },
        { "frames cycle through six pictures", trigger, 5, 5, 4 },
        { "frame 7 is the second picture", trigger, 7, 1, 4 },
        { "the loop's frames too", trigger, 34, 4, 4 },
        { "another location: its own frames", other, 0, -1, 4 },
        { "and no count", other, 3, -1, 4 },
        { "back on the trigger, a new pull", trigger, 0, 0, 5 },
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        // Set again on every step, also when the location stays the same, which must not count as
        // a pull.
        locations->setActiveUserLocation(step.active);
        auto image = eggs->alienAnimationFrame(step.frame);
        if (step.alienFrame < 0)
            EXPECT_FALSE(image);
        else
            EXPECT_EQ(image, alien(step.alienFrame));
        EXPECT_EQ(eggs->roswellPullToRefreshes(), step.pulls);
    }
}

// The direction flag may change only when a spin runs to its end. The handler is called directly,
// so the double tap is checked just as a property of the gesture.
TEST_F(NBEasterEggsControllerTest, TheSpinTurnsTheOtherWayOnlyAfterAFinishedSpin)
{
    auto circle = plat::View::create({ 0, 0, 100, 100 });
    screen->view()->addSubview(circle);
    auto gesture = eggs->easterEggGestureForLandingScreen();
    ASSERT_TRUE(gesture);
    EXPECT_EQ(gesture->numberOfTapsRequired(), 2);
    circle->addGestureRecognizer(gesture);
    // Reads the rotation from the presentation layer, which holds the value on screen during an
    // animation. No value at all counts as no turn.
    auto turn = [&] {
        auto value = circle->layer()->presentationLayer()->valueForKeyPath("transform.rotation.z");
        return value ? plat::numberOf(*value).value_or(0) : 0.0;
    };

    struct Step {
        const char* what;
        bool interrupt;
        double expectedTurnAt005; // an eighth of a turn into the spin
        bool clockwiseAfter;
    };
    // The flag starts clockwise. The spin that is cut short leaves it so, the finished one turns
    // it over, and the third therefore runs backwards and turns it over again.
    const Step steps[] = {
        { "the first spin, cut short", true, std::numbers::pi / 4, true },
        { "then finished", false, std::numbers::pi / 4, false },
        { "the next one turns the other way", false, -std::numbers::pi / 4, true },
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        eggs->easterEggTapHandler(*gesture);
        advance(0.05);
        EXPECT_NEAR(turn(), step.expectedTurnAt005, 0.05);
        // Removing the animation by its key ends it unfinished. In the other branch, half a second
        // is more than enough: an eighth of a turn in 0.05 s makes a whole one in 0.4 s.
        if (step.interrupt)
            circle->layer()->removeAnimation(NBEasterEggsController::SpinAnimationKey);
        else
            advance(0.5);
        EXPECT_EQ(eggs->spinLandingScreenCircleClockwise(), step.clockwiseAfter);
        EXPECT_NEAR(turn(), 0, 1e-9) << "a whole turn ends where it began";
    }
}

TEST_F(NBEasterEggsControllerTest, ThePictureShowsPastAThirdOfTheStripBeyondItsEnd)
{
    auto strip = NBStripViewController::create();
    strip->view()->setFrame({ {}, Phone });
    strip->scrollView()->setFrame({ {}, Phone });
    strip->scrollView()->setContentSize({ 320, 1000 });
    auto listener = NBWeatherStripEasterEggScrollListenerDelegate::create();
    listener->setEasterEggsController(eggs);
    auto fanOut = NBScrollListenerController::create({ listener });
    // At this offset the screen's lower edge is a third of its height beyond the content: 1000 -
    // 378.67 = 621.33, and 621.33 + 568 = 1189.33, which is 189.33 past the end.
    const double threshold = 1000 - 568 / 1.5;
    struct Step {
        double offset;
        bool shown;
    };
    std::shared_ptr<plat::ImageView> first;
    // The offsets cross the limit in both directions. The limit itself does not show the picture,
    // one point more does, and going back to it takes the picture away again.
    for (const Step& step : { Step { 500, false }, Step { threshold, false }, Step { threshold + 1, true }, Step { 900, true },
             Step { threshold, false }, Step { 700, true } }) {
        SCOPED_TRACE(step.offset);
        listener->heardStripViewControllerDragTo(*fanOut, *strip, { 0, step.offset });
        auto picture = listener->easterEggImage();
        // The listener may keep the view while it is hidden, so being shown means having the
        // scroll view as its superview.
        EXPECT_EQ(picture && picture->superview() == strip->scrollView(), step.shown);
        if (!step.shown)
            continue;
        if (!first)
            first = picture;
        EXPECT_EQ(picture, first) << "the same view comes back";
        auto image = plat::Image::named(NBWeatherStripEasterEggScrollListenerDelegate::ImageName);
        ASSERT_TRUE(image);
        EXPECT_EQ(picture->image(), image);
        // Centred on the 320 wide strip, with its top half a screen (568 / 2 = 284) below the end
        // of the content.
        EXPECT_EQ(picture->frame(), plat::Rect(160 - image->size().width / 2, 1000 + 284, image->size().width, image->size().height));
    }
}

// ---------------------------------------------------------------------------------------------
// The dragon scene on a plain scene.

class NBEasterEggSceneTest : public ManualClockTest {
protected:
    // The zero gravity is set by hand, as no controller is there to prepare the scene. The frame
    // at time 0 runs before the node joins, which gives the later steps a start to count from.
    void SetUp() override
    {
        ManualClockTest::SetUp();
        plat::random::seed(3);
        scene = plat::Scene::create(Phone);
        scene->physicsWorld().setGravity({ 0, 0 });
        run.scene = scene;
        scene->runFrame(run.time);
        egg = NBEasterEggNode::create();
        scene->addChild(egg);
    }

    std::shared_ptr<plat::Scene> scene;
    SceneClock run;
    std::shared_ptr<NBEasterEggNode> egg;
};

// Checks the banner, the body that blasts can hit and the two entry flights. The right dragon
// mirrors the left one: opposite rotation and an x scale of -1.
TEST_F(NBEasterEggSceneTest, DragonsFlyInAndThePlaneTowsTheConditions)
{
    egg->setCurrentConditions(conditions(21, "Sunny"));
    auto planes = childrenOfKind<NBPlaneNode>(*egg);
    ASSERT_EQ(planes.size(), 1u);
    EXPECT_EQ(planes.front()->message(), "21° Sunny");
    ASSERT_TRUE(egg->planeBody());
    EXPECT_EQ(egg->planeBody()->name(), "PlaneBody");
    const auto& body = egg->planeBody()->physicsBody();
    ASSERT_TRUE(body);
    // The plane's body is in category 4 and asks to be told of contacts with category 2. Both
    // masks have to fit those of the blasts, or a hit goes unnoticed.
    EXPECT_EQ(body->categoryBitMask(), 4u);
    EXPECT_EQ(body->contactTestBitMask(), 2u);

    auto left = egg->leftDragon();
    auto right = egg->rightDragon();
    ASSERT_TRUE(left && right);
    EXPECT_FALSE(NBFlyingDragon::flyingAnimation().empty()) << "the atlas \"FlyingEast\"";
    EXPECT_TRUE(left->actionForKey(NBFlyingDragon::AnimationKey));
    EXPECT_EQ(left->name(), "FlyingDragonEasterEgg");
    EXPECT_NEAR(left->zRotation(), std::numbers::pi / 4, 1e-9);
    EXPECT_NEAR(right->zRotation(), -std::numbers::pi / 4, 1e-9);
    EXPECT_EQ(right->xScale(), -1);
    // After 105 frames the entries are over. The dragons then stand a fifth of the width in from
    // each side, at 64 and 256 of 320, and a quarter of the height up, at 142 of 568.
    run.seconds(3.5);
    EXPECT_NEAR(left->position().x, 64, 1e-6);
    EXPECT_NEAR(left->position().y, 142, 1e-6);
    EXPECT_NEAR(right->position().x, 256, 1e-6);
    run.seconds(1);
    EXPECT_NEAR(left->position().y, 142, 1e-6) << "it stays where its entry ended";

    // Other temperatures keep their decimals; no text leaves the condition out.
    egg->addPlane(conditions(-3.5, ""));
    // The new plane is the last child of its kind. An empty text still leaves the space after the
    // degree sign, and a whole number such as 21 shows no decimals while -3.5 keeps its own.
    EXPECT_EQ(childrenOfKind<NBPlaneNode>(*egg).back()->message(), "-3.5° ");
}

// Two blasts reach the plane almost together, which would double the effects and the replacement
// planes if the first hit did not disarm the body.
TEST_F(NBEasterEggSceneTest, ABlastOnThePlaneBringsItDownOnceAndANewPlaneComes)
{
    egg->setCurrentConditions(conditions(21, "Sunny"));
    run.seconds(4);
    auto plane = childrenOfKind<NBPlaneNode>(*egg).front();
    auto planeBody = egg->planeBody();
    // The plane's body sits deeper in the tree, so its origin is converted into the node's space,
    // the one in which the dragon's position is set.
    const plat::Point at = egg->convertPointFromNode({}, *planeBody);
    // The left dragon spits from right under the plane, twice: two blasts over the one plane.
    auto dragon = egg->leftDragon();
    // 25 points to the left and 25 below, in line with the dragon's rotation of 45°, so that the
    // blasts meet the plane within the next three frames.
    dragon->setPosition({ at.x - 25, at.y - 25 });
    dragon->fireBlast();
    dragon->fireBlast();
    ASSERT_EQ(childrenOfKind<NBEmitterNode>(*scene).size(), 2u) << "the blasts join the scene";
    run.frames(3);
    EXPECT_EQ(emitterKinds(*planeBody), (std::vector<std::string> { "NBEmitterNode", "NBEmitterNode" })) << "smoke and explosion, once";
    // An empty contact mask is what keeps the second blast from counting as another hit.
    EXPECT_FALSE(planeBody->physicsBody()->contactTestBitMask());
    const double fallStart = planeBody->position().y;
    run.seconds(2);
    EXPECT_LT(planeBody->position().y, fallStart - 400) << "falling";
    run.seconds(2.5);
    EXPECT_FALSE(plane->parent()) << "the fallen plane is gone";
    auto planes = childrenOfKind<NBPlaneNode>(*egg);
    ASSERT_EQ(planes.size(), 1u) << "one new plane for one hit";
    EXPECT_NE(planes.front(), plane);
    // The new plane repeats the conditions given at the start, so the node has to remember them
    // beyond the life of the first plane.
    EXPECT_EQ(planes.front()->message(), "21° Sunny");
    EXPECT_NE(egg->planeBody(), planeBody);
}

// Null conditions still bring a plane, but with nothing for a blast to touch. The second half
// sends real taps through a window, in contrast to the direct calls of the other dragon tests.
TEST_F(NBEasterEggSceneTest, WithoutConditionsThePlaneCannotBeHitAndATouchMakesADragonSpit)
{
    egg->setCurrentConditions(nullptr);
    auto plane = childrenOfKind<NBPlaneNode>(*egg).front();
    EXPECT_FALSE(egg->planeBody());
    // The node named `PlaneBody` exists all the same; it just has no physics body, which is why
    // `planeBody()` gives null.
    EXPECT_FALSE(plane->childNodeWithName("PlaneBody")->physicsBody());
    run.seconds(4);

    // Touches reach the dragon through the scene's view, at its place on screen.
    auto window = plat::Window::create({ {}, Phone });
    auto view = plat::SceneView::create({ {}, Phone });
    window->addSubview(view);
    window->makeKeyAndVisible();
    view->presentScene(scene);
    // With the view paused, the scene's time is left to `run`, and `advance` only serves the
    // delivery of the touches.
    view->setPaused(true);
    const auto dragon = egg->rightDragon();
    // The dragon's position is taken as a point of the scene, which holds as long as the easter
    // egg node stays at the scene's origin.
    const plat::Point onScreen = view->convertPointFromScene(dragon->position());
    plat::TouchScript::tap(window, onScreen);
    advance(0.2);
    ASSERT_EQ(childrenOfKind<NBEmitterNode>(*scene).size(), 1u) << "a blast";
    plat::TouchScript::tap(window, { 160, 100 });
    advance(0.2);
    EXPECT_EQ(childrenOfKind<NBEmitterNode>(*scene).size(), 1u) << "a touch on the sky spits nothing";
    run.seconds(3.5);
    EXPECT_TRUE(childrenOfKind<NBEmitterNode>(*scene).empty()) << "the blast is gone after its flight";
    EXPECT_EQ(childrenOfKind<NBPlaneNode>(*egg).front(), plane) << "never hit";
    // The view lets go of the scene before the window goes, as the fixture still holds the scene.
    view->presentScene(nullptr);
    window.reset();
}

// The two pictures a person looks at: the dragon scene over a weather scene, and the game in play.
TEST_F(NBEasterEggSceneTest, TheDragonSceneAndTheGameDrawnOverTheWeather)
{
    // This test builds a weather scene of its own and leaves the fixture's plain one unused. The
    // same weather scene serves both pictures, first as the dragons' parent and then as a child of
    // the game.
    auto weather = NBAnimationScene::create(Phone);
    auto location = NBLocationNode::create(userLocation("1002"), Phone);
    weather->addLocationNode(location);
    location->setAlpha(1);
    NBTimeOfDayData day { NBForecastSummary() };
    const double now = clock->now().timeIntervalSince1970();
    // Sunrise three hours ago and sunset in six put the manual clock's present in daytime, which
    // the check of the sky's colour at the end depends on.
    day.setSunrise(plat::Date::fromTimeIntervalSince1970(now - 3 * 3600));
    day.setSunset(plat::Date::fromTimeIntervalSince1970(now + 6 * 3600));
    NBCurrentConditions sunny;
    sunny.setWeatherIcon(1);
    location->timeOfDayNode()->setAnimationData(&day);
    location->currentConditionsNode()->createAnimationForCurrentConditions(&sunny, &day);
    weather->physicsWorld().setGravity({ 0, 0 });
    auto view = plat::SceneView::create({ {}, Phone });
    view->presentScene(weather);
    SceneClock clockOfWeather { weather };
    weather->runFrame(0);

    auto dragons = NBEasterEggNode::create();
    weather->addChild(dragons);
    dragons->setCurrentConditions(conditions(21, "Sunny"));
    // Four seconds let the dragons finish their entry; the blast then gets 0.6 s, or 18 frames, so
    // the picture catches it in flight.
    clockOfWeather.seconds(4);
    dragons->leftDragon()->fireBlast();
    clockOfWeather.seconds(0.6);
    auto bitmap = plat::GraphicsContext::create(Phone, 2, true);
    view->drawRect(view->bounds(), *bitmap);
    auto dragonPicture = bitmap->takeImage();
    ASSERT_TRUE(dragonPicture);
    // The dragons must go before the weather moves into the game, or they would appear in the
    // second picture as well.
    dragons->removeFromParent();

    weather->removeFromParent();
    auto game = NBStarfighterGameScene::create(Phone);
    game->insertChild(weather, 0);
    view->presentScene(game);
    SceneClock clockOfGame { game };
    // The game has its own clock starting at 0, independent of the time the weather scene has
    // already run.
    game->runFrame(0);
    game->setScore(40);
    clockOfGame.seconds(2.5);
    game->bringForthEnemyStarfighter();
    clockOfGame.seconds(0.5);
    game->touchesBegan({ plat::SceneTouch { { 200, 150 }, { 200, 150 }, nullptr } });
    clockOfGame.seconds(0.3);
    auto gameBitmap = plat::GraphicsContext::create(Phone, 2, true);
    view->drawRect(view->bounds(), *gameBitmap);
    auto gamePicture = gameBitmap->takeImage();
    ASSERT_TRUE(gamePicture);

    const auto folder = testOutputFolder("NBEasterEggSceneTest");
    EXPECT_TRUE(dragonPicture->writePNG(folder / "dragon-scene.png"));
    EXPECT_TRUE(gamePicture->writePNG(folder / "starfighter-game.png"));
    // The score in the label, the ship at the bottom, the boss at the top, over the sky.
    EXPECT_GE(game->score(), 40);
    EXPECT_EQ(game->scoreLabel()->text(), "Score: " + std::to_string(game->score()));
    // The point (20, 20) lies at pixel (40, 40), as the bitmap has two pixels to a point.
    const auto sky = gamePicture->pixelColor(20 * 2, 20 * 2);
    EXPECT_GT(sky.blue, sky.red) << "the weather's day sky behind the game";
    view->presentScene(nullptr);
}

// ---------------------------------------------------------------------------------------------
// The shooter game on its own, without a view.

class NBStarfighterGameTest : public ManualClockTest {
protected:
    // The frame at time 0 already brings the first wave, so every test starts with one object
    // falling and the wave counter running.
    void SetUp() override
    {
        ManualClockTest::SetUp();
        plat::random::seed(5);
        game = NBStarfighterGameScene::create(Phone);
        run.scene = game;
        game->runFrame(run.time);
    }

    // The waves' objects out of the ship's way, so only what a test drops is caught.
    void clearTheWay()
    {
        // Only x changes, so the objects go on falling at their own height and leave the scene the
        // usual way while they cannot touch the ship.
        for (const auto& object : game->fallingObjects())
            object->setPosition({ -500, object->position().y });
    }
    // Objects of `category` dropped onto the ship at once.
    void dropOn(const std::shared_ptr<NBStarfighter>& ship, std::uint32_t category, int count = 1)
    {
        clearTheWay();
        for (int i = 0; i < count; ++i) {
            auto object = NBFallingObject::create(category);
            // Placed right on the ship, so the contact exists from the first frame; the second one
            // leaves time for its effects to be applied.
            object->setPosition(ship->position());
            game->addChild(object);
        }
        run.frames(2);
    }
    // Runs until the frame that brings the next wave has run; the objects it brought.
    std::size_t runThroughNextWave()
    {
        // The counter must meet `WaveFrames` exactly for the loop to end, so this may be called
        // only while the game goes on counting frames. The way is cleared before every frame, so
        // that a passing object cannot alter the score and with it the size of the wave.
        while (game->lightningRelease() != NBStarfighterGameScene::WaveFrames) {
            clearTheWay();
            run.frames(1);
        }
        // A copy, because the next frame changes the list. New objects are told by identity and
        // not by the list's length, since old ones may leave in the same frame.
        const auto before = game->fallingObjects();
        run.frames(1);
        std::size_t added = 0;
        for (const auto& object : game->fallingObjects())
            added += std::find(before.begin(), before.end(), object) == before.end();
        return added;
    }
    // Began and ended come without a frame between them, so the touch fires or restarts but steers
    // nothing.
    void touch(plat::Point at)
    {
        game->touchesBegan({ plat::SceneTouch { at, at, nullptr } });
        game->touchesEnded({ plat::SceneTouch { at, at, nullptr } });
    }

    std::shared_ptr<NBStarfighterGameScene> game;
    SceneClock run;
};

// Pins the start state first, then the rhythm of the waves and their size for chosen scores, and
// last the share of lightning among a hundred objects.
TEST_F(NBStarfighterGameTest, StartsWithOneSunAndWavesGrowWithTheScore)
{
    ASSERT_EQ(game->fallingObjects().size(), 1u) << "the first wave, on the first frame";
    EXPECT_TRUE(game->fallingObjects().front()->isSun());
    // The pictures the game shows, at their sizes.
    EXPECT_EQ(game->fallingObjects().front()->size(), plat::Size(24, 24));
    EXPECT_EQ(NBFallingObject::create(NBFallingObject::LightningCategory)->size(), plat::Size(16, 28));
    EXPECT_EQ(game->starfighter()->size(), plat::Size(50, 50));
    EXPECT_EQ(game->scoreLabel()->text(), "Score: 0");
    EXPECT_EQ(game->scoreLabel()->fontName(), "Chalkduster");
    EXPECT_EQ(game->scoreLabel()->position(), plat::Point(160, 445));
    EXPECT_NEAR(game->starfighter()->position().x, 160, 1e-3);
    EXPECT_NEAR(game->starfighter()->position().y, 175, 1e-3);
    EXPECT_FALSE(game->enemyStarfighter()->parent());
    EXPECT_EQ(game->amountToCatchBeforeBossComes(), 50);
    EXPECT_EQ(game->lightningRelease(), 2);
    // The counter stands at 2 after the first frame and gains one per frame, so 37 frames take it
    // to 39.
    run.frames(37);
    EXPECT_EQ(game->lightningRelease(), 39) << "no wave yet";
    EXPECT_EQ(runThroughNextWave(), 1u) << "the next wave 39 frames later";
    EXPECT_EQ(game->lightningRelease(), 2);

    struct Case {
        int score;
        std::size_t objects;
    };
    // The sizes fit one object for every full 20 points, at least one and at most ten: 39 gives 1,
    // 40 gives 2, 199 gives 9, and 900 stays at 10.
    for (const Case c : { Case { 0, 1 }, Case { 39, 1 }, Case { 40, 2 }, Case { 199, 9 }, Case { 200, 10 }, Case { 900, 10 } }) {
        SCOPED_TRACE(c.score);
        game->setScore(c.score);
        EXPECT_EQ(runThroughNextWave(), c.objects);
    }
    // From a score of 10 about one in five is lightning.
    game->setScore(200);
    int lightning = 0, total = 0;
    for (int wave = 0; wave < 10; ++wave) {
        // The helper returns only a number, so the list is noted here as well to find out which
        // objects the wave added and of what kind they are.
        const auto before = game->fallingObjects();
        runThroughNextWave();
        for (const auto& object : game->fallingObjects()) {
            if (std::find(before.begin(), before.end(), object) != before.end())
                continue;
            ++total;
            lightning += !object->isSun();
        }
    }
    EXPECT_EQ(total, 100);
    // About 20 of the 100 objects are expected to be lightning. The bounds are wide, so that
    // another seed or order of random draws does not fail the test.
    EXPECT_GT(lightning, 8);
    EXPECT_LT(lightning, 35);
}

TEST_F(NBStarfighterGameTest, CaughtSunsScoreAndLightningHurtsEachOnce)
{
    auto ship = game->starfighter();
    struct Case {
        const char* what;
        std::uint32_t category;
        int score;
        double health;
        int toCatch;
    };
    // The cases run on one ship and add up: lightning costs 10 health and leaves the score alone,
    // and each sun adds a point and takes one off the 50 still to catch.
    const Case cases[] = {
        { "a sun", NBFallingObject::SunCategory, 1, 100, 49 },
        { "lightning", NBFallingObject::LightningCategory, 1, 90, 49 },
        { "another sun", NBFallingObject::SunCategory, 2, 90, 48 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        dropOn(ship, c.category);
        // Ten further frames would show a catch that counts again on every frame of contact.
        run.frames(10);
        EXPECT_EQ(game->score(), c.score);
        EXPECT_EQ(ship->health(), c.health);
        EXPECT_EQ(game->amountToCatchBeforeBossComes(), c.toCatch);
        EXPECT_TRUE(childrenOfKind<NBFallingObject>(*game).size() <= game->fallingObjects().size()) << "the caught one is gone";
    }
    EXPECT_EQ(game->scoreLabel()->text(), "Score: 2");
    EXPECT_NEAR(ship->colorBlendFactor(), 0.1, 1e-9) << "tinted by the damage";

    // The other ship staying on top of it counts once, however long they touch.
    game->bringForthEnemyStarfighter();
    auto boss = game->enemyStarfighter();
    // Without its actions the other ship stays where it is put, so the two remain in touch for all
    // 20 frames. The score may rise by one only, from 2 to 3.
    boss->removeAllActions();
    boss->setPosition(ship->position());
    run.frames(20);
    EXPECT_EQ(game->score(), 3);
}

// Follows the ship from full health to a wreck and through the restart. The suns come first, so
// that the return of the score to 0 can be seen.
TEST_F(NBStarfighterGameTest, TenHitsWreckTheShipAndATouchOnTheWreckRestarts)
{
    auto ship = game->starfighter();
    dropOn(ship, NBFallingObject::SunCategory, 12);
    ASSERT_EQ(game->score(), 12);
    for (int hit = 1; hit <= 10; ++hit) {
        dropOn(ship, NBFallingObject::LightningCategory);
        EXPECT_EQ(ship->health(), 100 - 10 * hit);
        EXPECT_EQ(ship->isDead(), hit == 10) << "hit " << hit;
    }
    EXPECT_EQ(emitterKinds(*ship).size(), 2u) << "smoke and explosion in place of the flame";
    dropOn(ship, NBFallingObject::LightningCategory);
    EXPECT_EQ(ship->health(), 0) << "a wreck takes no more damage";

    // No more waves while the wreck smokes.
    run.seconds(4);
    // Four seconds are 120 frames, longer than three gaps between waves. An empty list thus means
    // that the old objects have left and that no new ones came.
    EXPECT_TRUE(game->fallingObjects().empty());
    const plat::Point wreck = ship->position();
    touch({ wreck.x + 100, wreck.y + 100 });
    EXPECT_TRUE(ship->isDead()) << "a touch beside the wreck";
    plat::Point dragFrom { wreck.x, wreck.y };
    // The touch is begun but not ended, because the same finger goes on to steer below.
    game->touchesBegan({ plat::SceneTouch { dragFrom, dragFrom, nullptr } });
    EXPECT_FALSE(ship->isDead());
    EXPECT_EQ(game->score(), 0);
    EXPECT_EQ(game->level(), 1);
    EXPECT_EQ(game->amountToCatchBeforeBossComes(), 50);
    EXPECT_EQ(ship->health(), 100);
    EXPECT_NEAR(ship->position().x, 160, 1e-3);
    EXPECT_NEAR(ship->position().y, 175, 1e-3);
    // The drag that restarted the game steers from where it began.
    game->touchesMoved({ plat::SceneTouch { { dragFrom.x + 10, dragFrom.y }, dragFrom, nullptr } });
    // The finger moves 10 points and the ship 10 × 1.5 = 15, from 160 to 175. A starting point
    // left over from before the restart would give another distance.
    EXPECT_NEAR(ship->position().x, 175, 1e-3);
    run.frames(40);
    EXPECT_FALSE(game->fallingObjects().empty()) << "waves again";
}

TEST_F(NBStarfighterGameTest, DragsSteerOnlyInsideTheScene)
{
    auto ship = game->starfighter();
    struct Case {
        double from, to, expected;
    };
    // The ship starts at 160 and moves 1.5 times the drag: 40 gives 220 and -50 gives 85. The last
    // two would reach 460 and -215 and stop at the edges, 320 and 0.
    for (const Case c : { Case { 100, 140, 220 }, Case { 200, 150, 85 }, Case { 100, 300, 320 }, Case { 250, 0, 0 } }) {
        SCOPED_TRACE(c.to);
        ship->setPosition({ 160, 175 });
        game->touchesBegan({ plat::SceneTouch { { c.from, 300 }, { c.from, 300 }, nullptr } });
        for (int step = 1; step <= 4; ++step) {
            const double x = c.from + (c.to - c.from) * step / 4;
            // Both points of the touch are the same, so the distance has to come from the touch
            // the game remembered and not from the touch itself.
            game->touchesMoved({ plat::SceneTouch { { x, 300 }, { x, 300 }, nullptr } });
        }
        game->touchesEnded({ plat::SceneTouch { { c.to, 300 }, { c.to, 300 }, nullptr } });
        EXPECT_NEAR(ship->position().x, c.expected, 1e-3);
        EXPECT_NEAR(ship->position().y, 175, 1e-3);
        // The remembered touch is cleared at the end, or the next drag would start with a jump
        // from the old place.
        EXPECT_EQ(game->previousTouch(), plat::Point());
    }
}

// Plays one whole level: the suns that call the boss, its entry in place of a wave, its wandering,
// ten hits and the step to level 2.
TEST_F(NBStarfighterGameTest, TheBossComesAfterFiftySunsAndItsDefeatStartsTheNextLevel)
{
    auto ship = game->starfighter();
    auto boss = game->enemyStarfighter();
    // One sun less than the 50 needed, which shows that the boss waits for the last one. A score
    // of 49 makes a wave of two.
    dropOn(ship, NBFallingObject::SunCategory, 49);
    EXPECT_EQ(runThroughNextWave(), 2u) << "one sun short: a wave for a score of 49";
    EXPECT_FALSE(game->isBossOnScreen());
    EXPECT_FALSE(boss->parent());
    dropOn(ship, NBFallingObject::SunCategory);
    ASSERT_LE(game->amountToCatchBeforeBossComes(), 0);
    EXPECT_EQ(runThroughNextWave(), 0u) << "the boss comes in place of a wave";
    ASSERT_TRUE(game->isBossOnScreen());
    EXPECT_EQ(boss->parent(), game);
    // At its start, one frame into its first step.
    EXPECT_NEAR(boss->position().x, 160, 125.0 / 12 + 1e-6);
    EXPECT_NEAR(boss->position().y, 425, 1e-3);
    EXPECT_NEAR(boss->zRotation(), std::numbers::pi, 1e-9);

    // It wanders and fires downwards, never leaving the scene.
    for (int i = 0; i < 12; ++i) {
        // 0.4 s are 12 frames. Twelve such spans sample the boss's wandering over almost five
        // seconds.
        run.seconds(0.4);
        EXPECT_GE(boss->position().x, 0);
        EXPECT_LE(boss->position().x, 320);
    }
    // Every touch fires back; ten hits destroy it.
    ship->resetStarfighter();
    for (int hit = 1; hit <= 10; ++hit) {
        // Each round stops the boss and puts it straight above the ship, 250 points up, so that
        // the shot cannot miss. The touch at (10, 10) only fires, and 21 frames are enough for the
        // shot to arrive.
        boss->removeAllActions();
        boss->setPosition({ ship->position().x, 425 });
        touch({ 10, 10 });
        run.seconds(0.7);
        EXPECT_EQ(boss->health(), 100 - 10 * hit) << "hit " << hit;
    }
    ASSERT_TRUE(boss->isDead());
    EXPECT_EQ(game->level(), 1) << "not before half a second";
    run.seconds(0.6);
    EXPECT_EQ(game->level(), 2);
    EXPECT_FALSE(boss->parent());
    EXPECT_FALSE(game->isBossOnScreen());
    // The second level asks for 100 suns where the first asked for 50, and the ship starts it with
    // full health.
    EXPECT_EQ(game->amountToCatchBeforeBossComes(), 100);
    EXPECT_EQ(ship->health(), 100);
    EXPECT_GT(runThroughNextWave(), 0u) << "catching again";
}
