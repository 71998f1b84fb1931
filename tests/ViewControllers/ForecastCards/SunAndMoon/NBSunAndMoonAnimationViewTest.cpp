/*
 * Checks the sun and moon scene on a hand-driven clock, from its construction through playing,
 * replaying and resetting to the choice of moon image and the cloud mask. Each test gets a scene
 * of its own from the fixture, moves time on with `advance`, and then reads the animations
 * recorded on the layers, their presentation values, or pixels of a rendered snapshot. The
 * expected places come from one circular arc that the helpers work out independently of the view.
 * Times in the tests count from the latest `startAnimation`, so a replay starts the count again at
 * zero although the clock itself runs on.
 */
#include "ViewControllers/ForecastCards/SunAndMoon/NBSunAndMoonAnimationView.h"

#include "Platform/Graphics/Image.h"
#include "Platform/UI/Animation.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Layer.h"
#include "Platform/UI/LayerRenderer.h"
#include "Platform/UI/ShapeLayer.h"
#include "Platform/UI/Transaction.h"
#include "tests/Support/ManualClockTest.h"

#include <cmath>
#include <numbers>

using namespace veldrin::test;
using plat::Point;

namespace {

// The card's scene size: wide as the phone, the corner clouds low enough that the sun's and the
// moon's resting places are in the open sky.
constexpr plat::Rect sceneFrame { 0, 40, 320, 130 };
constexpr double middleX = 160;

// Angles grow clockwise on screen because y points down, so 180 to 360 degrees lie above the
// centre (160, 175). 237 gives about (78.3, 49.2), where the sun rests; 270 gives (160, 25), the
// top; 303 gives about (241.7, 49.2), where the moon rests. The centre lies below the
// 130-point-high scene, so just the upper part of the circle is in view.
Point onArc(double degrees)
{
    const double radians = degrees * std::numbers::pi / 180;
    return { middleX + 150 * std::cos(radians), 175 + 150 * std::sin(radians) };
}

std::optional<Point> drawnPosition(const plat::Layer& layer)
{
    auto value = layer.presentationValueForKeyPath("position");
    return value ? std::optional(std::get<Point>(*value)) : std::nullopt;
}

// A missing or non-numeric value becomes NAN, which fails EXPECT_NEAR, EXPECT_LT and EXPECT_GT
// alike, so an unreadable key path cannot pass as a number.
double drawnNumber(const plat::Layer& layer, const char* keyPath)
{
    auto value = layer.presentationValueForKeyPath(keyPath);
    return value ? plat::numberOf(*value).value_or(NAN) : NAN;
}

// Takes points and reads one pixel: at scale 2, the point (5, 20) reads pixel (10, 40). Fractions
// are cut off, not rounded, and the caller must keep the point inside the image.
double alphaAt(const plat::Image& image, Point points)
{
    return image.pixelColor(static_cast<int>(points.x * image.scale()), static_cast<int>(points.y * image.scale())).alpha;
}

}

class NBSunAndMoonAnimationViewTest : public ManualClockTest {
protected:
    // The base class goes first because `advance` needs its clock, and the clock is moved before
    // the scene exists. The scene is made in code here, so `awakeFromNib` is called by hand.
    void SetUp() override
    {
        ManualClockTest::SetUp();
        // A clock well past zero, so "begins now" and an absolute begin time differ.
        advance(100);
        scene = NBSunAndMoonAnimationView::create(sceneFrame);
        scene->awakeFromNib();
    }

    std::shared_ptr<NBSunAndMoonAnimationView> scene;
};

TEST_F(NBSunAndMoonAnimationViewTest, TheSceneIsBuiltAtItsPlacesAndHiddenUntilPlayed)
{
    auto cloud = plat::Image::named(NBSunAndMoonAnimationView::CloudImageName);
    auto fullMoon = plat::Image::named(NBSunAndMoonAnimationView::FullMoonImageName);
    ASSERT_TRUE(cloud && fullMoon);
    const plat::Size cloudSize = cloud->size();

    // This is the layer's own frame, with its middle at (83, 40), not the place where the sun
    // comes to rest after playing, about (78.3, 49.2). That place comes from the position
    // animation, which stays on the layer. The same holds for the moon: middle (235, 40), resting
    // place about (241.7, 49.2).
    EXPECT_EQ(scene->sunLayer()->frame(), plat::Rect(63, 20, 40, 40));
    EXPECT_EQ(scene->fadingSunLayer()->frame(), scene->sunLayer()->frame());
    EXPECT_EQ(scene->fadingSunLayer()->opacity(), 0) << "invisible at rest";
    EXPECT_EQ(scene->moonLayer()->frame(), plat::Rect({ 215, 20 }, fullMoon->size()));
    EXPECT_EQ(scene->moonLayer()->contents(), fullMoon) << "the full moon until a phase is set";
    EXPECT_EQ(scene->backgroundCloudLayer()->frame().origin, Point(164, 16));
    EXPECT_DOUBLE_EQ(scene->backgroundCloudLayer()->opacity(), 0.5);

    auto left = scene->leftCloudImageView();
    auto right = scene->rightCloudImageView();
    // Places are in the scene's own coordinates, so the 40-point offset of `sceneFrame` plays no
    // part. Both clouds end at y = 130 - 4 = 126; the left one sticks out 9 points past its edge
    // and the right one 8.
    EXPECT_EQ(left->frame(), plat::Rect(-9, sceneFrame.height() - cloudSize.height - 4, cloudSize.width, cloudSize.height));
    EXPECT_EQ(right->frame(), plat::Rect(320 - cloudSize.width + 8, left->frame().y(), cloudSize.width, cloudSize.height));
    EXPECT_EQ(left->transform(), plat::AffineTransform::makeScale(-1, 1)) << "the left cloud is mirrored";
    EXPECT_EQ(left->image()->renderingMode(), plat::ImageRenderingMode::AlwaysTemplate);
    EXPECT_EQ(left->tintColor(), plat::Color::white());
    EXPECT_DOUBLE_EQ(right->alpha(), 0.7);
    EXPECT_EQ(right->layer()->zPosition(), 1);

    auto container = scene->celestialBodyContainerLayer();
    EXPECT_EQ(container->frame(), scene->bounds());
    ASSERT_TRUE(container->mask());
    EXPECT_EQ(container->mask()->frame(), container->bounds());

    const auto& sublayers = scene->layer()->sublayers();
    ASSERT_EQ(sublayers.size(), 4u) << "drifting cloud, container, two clouds";
    // Only the four direct sublayers carry the hidden flag. The sun, its copy and the moon are not
    // among them and disappear with their container.
    for (const auto& layer : sublayers)
        EXPECT_TRUE(layer->isHidden());
}

TEST_F(NBSunAndMoonAnimationViewTest, PlayingRecordsTheWholeTimelineOnTheLayers)
{
    const double t0 = plat::Layer::currentMediaTime();
    scene->startAnimation();
    for (const auto& layer : scene->layer()->sublayers())
        EXPECT_FALSE(layer->isHidden());

    // One expected animation. `key` serves both as the name the animation is stored under and as
    // the property it changes. `fill` and `removed` go together: the two Forwards rows also stay
    // on their layers, which holds the sun and the moon on the arc afterwards, while Backwards
    // shows the starting value before the begin time.
    struct Row {
        const char* what;
        std::shared_ptr<plat::Layer> layer;
        const char* key;
        double begin; // after t0
        double duration;
        plat::FillMode fill;
        bool removed;
        plat::TimingFunction timing;
    };
    const auto linear = plat::TimingFunction::linear();
    // The numbers interlock. The sun covers 223 to 237 degrees in 0.875 s and its copy 237 to 303
    // in 4.125 s, both 16 degrees a second, so the copy carries on without a change of speed at
    // 1.0 + 0.875 = 1.875. The copy and the moon both arrive at 303 degrees at 6.0. Changing one
    // duration means changing the begin times that follow from it.
    const Row rows[] = {
        { "left cloud", scene->leftCloudImageView()->layer(), "transform.translation.x", 0, 1.0, plat::FillMode::Backwards, true, plat::TimingFunction::easeOut() },
        { "right cloud", scene->rightCloudImageView()->layer(), "transform.translation.x", 0, 1.0, plat::FillMode::Backwards, true, plat::TimingFunction::easeOut() },
        { "sun", scene->sunLayer(), "position", 1.0, 0.875, plat::FillMode::Forwards, false, linear },
        { "sun fade-in", scene->sunLayer(), "opacity", 1.0, 0.3, plat::FillMode::Backwards, true, linear },
        { "fading sun", scene->fadingSunLayer(), "position", 1.875, 4.125, plat::FillMode::Removed, true, linear },
        { "fading sun fade-out", scene->fadingSunLayer(), "opacity", 1.875, 4.125, plat::FillMode::Removed, true, plat::TimingFunction::easeIn() },
        { "moon", scene->moonLayer(), "position", 5.125, 0.875, plat::FillMode::Forwards, false, linear },
        { "moon turn", scene->moonLayer(), "transform.rotation.z", 5.125, 0.875, plat::FillMode::Removed, true, linear },
        { "moon fade-in", scene->moonLayer(), "opacity", 5.125, 0.3, plat::FillMode::Backwards, true, linear },
        { "drift fade-in", scene->backgroundCloudLayer(), "opacity", 6.5, 1.0, plat::FillMode::Backwards, true, linear },
        { "drift", scene->backgroundCloudLayer(), "transform.translation.x", 6.5, 6.0, plat::FillMode::Removed, true, linear },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // The cast gives null both for a missing animation and for one of another kind, and the
        // assertion below stops the test before it is used.
        const auto* animation = dynamic_cast<const plat::PropertyAnimation*>(row.layer->animation(row.key));
        ASSERT_TRUE(animation);
        EXPECT_EQ(animation->keyPath, row.key);
        // Begin times are absolute. One left at 0 for "now" would give about -100 here and fail.
        EXPECT_NEAR(animation->beginTime - t0, row.begin, 1e-9);
        EXPECT_NEAR(animation->duration, row.duration, 1e-9);
        EXPECT_EQ(animation->fillMode, row.fill);
        EXPECT_EQ(animation->removedOnCompletion, row.removed);
        EXPECT_EQ(animation->timingFunction, row.timing);
        // The label decides the expectation here: only the row named exactly "drift" may run back,
        // so renaming that row breaks the check.
        EXPECT_EQ(animation->autoreverses, std::string(row.what) == "drift");
    }

    // Gives an empty optional when the animation is missing, is not a basic one or has no start
    // value. An empty optional never equals a number, so the EXPECT_EQ lines below then fail.
    auto from = [](const plat::Layer& layer, const char* key) {
        auto* basic = dynamic_cast<const plat::BasicAnimation*>(layer.animation(key));
        return basic && basic->fromValue ? plat::numberOf(*basic->fromValue) : std::nullopt;
    };
    const double cloudWidth = scene->leftCloudImageView()->image()->size().width;
    // A shift by the full width puts each cloud just outside the scene: the left one's right edge
    // starts at -9, and the right one's left edge at 320 + 8 = 328.
    EXPECT_EQ(from(*scene->leftCloudImageView()->layer(), "transform.translation.x"), -cloudWidth) << "from its own side";
    EXPECT_EQ(from(*scene->rightCloudImageView()->layer(), "transform.translation.x"), cloudWidth);
    EXPECT_EQ(from(*scene->fadingSunLayer(), "opacity"), 0.75);
    EXPECT_NEAR(*from(*scene->moonLayer(), "transform.rotation.z"), std::numbers::pi / 4, 1e-12);
    auto* drift = dynamic_cast<const plat::BasicAnimation*>(scene->backgroundCloudLayer()->animation("transform.translation.x"));
    ASSERT_TRUE(drift && drift->toValue);
    EXPECT_EQ(plat::numberOf(*drift->toValue), -52);
}

// What is drawn at moments of the timeline (seconds after the start).
TEST_F(NBSunAndMoonAnimationViewTest, TheSunTheFadingSunTheMoonAndTheCloudAreDrawnWhereTheTimelinePutsThem)
{
    scene->startAnimation();
    // An empty position means that the place is not checked at that moment, and a NAN opacity that
    // the copy need only be visible, since its eased fade has no simple value on the way.
    struct Moment {
        double at;
        std::optional<Point> sun, fadingSun, moon;
        double sunOpacity, fadingOpacity, moonOpacity, driftOpacity, driftX;
    };
    // Halfway through the copy's 4.125 s is 33 * 0.0625 = 2.0625 s, and 237 + 16 * 2.0625 = 270,
    // the top of the arc. At 5.125 it has travelled 3.25 s, 52 degrees, and stands at 289. The
    // drift begins at 6.5 and takes 6 s each way, so -26 appears at 9.5 going out and again at
    // 15.5 coming back; by 18.5 it is over.
    const Moment moments[] = {
        { 0.5, std::nullopt, std::nullopt, std::nullopt, 0, 0, 0, 0, 0 },
        { 1.0, onArc(223), std::nullopt, std::nullopt, 0, 0, 0, 0, 0 },
        { 1.875, onArc(237), onArc(237), std::nullopt, 1, 0.75, 0, 0, 0 },
        { 1.875 + 33 * 0.0625, onArc(237), onArc(270), std::nullopt, 1, NAN, 0, 0, 0 },
        { 5.125, onArc(237), onArc(303 - 14), onArc(317), 1, NAN, 0, 0, 0 },
        { 6.0, onArc(237), std::nullopt, onArc(303), 1, 0, 1, 0, 0 },
        { 9.5, onArc(237), std::nullopt, onArc(303), 1, 0, 1, 0.5, -26 },
        { 12.5, onArc(237), std::nullopt, onArc(303), 1, 0, 1, 0.5, -52 },
        { 15.5, onArc(237), std::nullopt, onArc(303), 1, 0, 1, 0.5, -26 },
        { 19.0, onArc(237), std::nullopt, onArc(303), 1, 0, 1, 0.5, 0 },
    };
    double now = 0;
    for (const auto& moment : moments) {
        SCOPED_TRACE(moment.at);
        // The clock moves by differences, so the moments must stand in ascending order.
        advance(moment.at - now);
        now = moment.at;
        auto near = [](std::optional<Point> drawn, Point expected) {
            return drawn && std::abs(drawn->x - expected.x) < 0.6 && std::abs(drawn->y - expected.y) < 0.6;
        };
        if (moment.sun) {
            EXPECT_TRUE(near(drawnPosition(*scene->sunLayer()), *moment.sun));
        }
        if (moment.fadingSun) {
            EXPECT_TRUE(near(drawnPosition(*scene->fadingSunLayer()), *moment.fadingSun));
        }
        if (moment.moon) {
            EXPECT_TRUE(near(drawnPosition(*scene->moonLayer()), *moment.moon));
        }
        EXPECT_NEAR(drawnNumber(*scene->sunLayer(), "opacity"), moment.sunOpacity, 1e-6);
        if (!std::isnan(moment.fadingOpacity)) {
            EXPECT_NEAR(drawnNumber(*scene->fadingSunLayer(), "opacity"), moment.fadingOpacity, 1e-6);
        } else {
            EXPECT_GT(drawnNumber(*scene->fadingSunLayer(), "opacity"), 0.05) << "visible on its way";
        }
        EXPECT_NEAR(drawnNumber(*scene->moonLayer(), "opacity"), moment.moonOpacity, 1e-6);
        EXPECT_NEAR(drawnNumber(*scene->backgroundCloudLayer(), "opacity"), moment.driftOpacity, 1e-6);
        EXPECT_NEAR(drawnNumber(*scene->backgroundCloudLayer(), "transform.translation.x"), moment.driftX, 1e-6);
    }
    EXPECT_NEAR(drawnNumber(*scene->moonLayer(), "transform.rotation.z"), 0, 1e-9) << "upright at rest";
}

// Polar night: the sun and its copy never show, not even from an earlier play, while the moon
// keeps its times. Midnight sun: the sun stands at its resting place from its first moment on.
// Played again as an ordinary day, the sun rises again.
TEST_F(NBSunAndMoonAnimationViewTest, TheSunStaysDownInPolarNightAndUpAtMidnightSun)
{
    auto sunDrawnAt = [&](Point point) { return alphaAt(*plat::LayerRenderer::snapshot(*scene->layer()), point) > 0.5; };
    scene->startAnimation();
    advance(20);
    // Shows that the probe does find a resting sun; without this, the checks for its absence below
    // would prove little. It also leaves the earlier play's lasting position animation on the
    // layer for the next play to deal with.
    ASSERT_TRUE(sunDrawnAt(onArc(237)));

    scene->setSunCourse(NBSunCourse::NeverRises);
    scene->startAnimation();
    double now = 0;
    // The moments follow an ordinary day: the start of the rise, the middle of it, the copy at the
    // top of the arc, the end of the travel, and long after.
    for (double at : { 1.0, 1.5, 1.875 + 33 * 0.0625, 6.0, 20.0 }) {
        SCOPED_TRACE(at);
        advance(at - now);
        now = at;
        EXPECT_FALSE(sunDrawnAt(onArc(237)));
        EXPECT_LT(alphaAt(*plat::LayerRenderer::snapshot(*scene->layer()), onArc(270)), 0.05) << "no copy over the top";
    }
    auto moon = drawnPosition(*scene->moonLayer());
    ASSERT_TRUE(moon);
    EXPECT_NEAR(moon->x, onArc(303).x, 0.6);

    scene->setSunCourse(NBSunCourse::NeverSets);
    scene->startAnimation();
    now = 0;
    // On an ordinary day the sun would be at 223 degrees at 1.0, some 28 points to the left of its
    // resting place, so these early moments tell the two courses apart.
    for (double at : { 1.0, 1.4, 1.875 }) {
        SCOPED_TRACE(at);
        advance(at - now);
        now = at;
        auto sun = drawnPosition(*scene->sunLayer());
        ASSERT_TRUE(sun);
        EXPECT_NEAR(sun->x, onArc(237).x, 0.6);
        EXPECT_NEAR(sun->y, onArc(237).y, 0.6);
    }
    advance(20);
    EXPECT_TRUE(sunDrawnAt(onArc(237)));

    scene->setSunCourse(NBSunCourse::RisesOrSets);
    scene->startAnimation();
    advance(1.0);
    auto sun = drawnPosition(*scene->sunLayer());
    ASSERT_TRUE(sun);
    EXPECT_NEAR(sun->x, onArc(223).x, 0.6) << "rising from behind the cloud again";
}

TEST_F(NBSunAndMoonAnimationViewTest, PlayingAgainRestartsAndResettingHidesTheSceneButKeepsTheBodiesWhereTheyAre)
{
    scene->startAnimation();
    advance(3);
    scene->startAnimation();
    // Three seconds into the first play the sun is fully opaque, so zero can only come from the
    // new fade-in, which holds its starting value until it begins.
    EXPECT_NEAR(drawnNumber(*scene->sunLayer(), "opacity"), 0, 1e-9) << "back to the beginning";
    EXPECT_FALSE(scene->fadingSunLayer()->animation("position") == nullptr);
    EXPECT_NEAR(scene->sunLayer()->animation("position")->beginTime, plat::Layer::currentMediaTime() + 1.0, 1e-9);
    advance(20);

    scene->resetAnimation();
    for (const auto& layer : scene->layer()->sublayers()) {
        EXPECT_TRUE(layer->isHidden());
        // This covers the direct sublayers alone. The position animations of the sun and the moon
        // sit on layers inside the container and outlive the reset, as checked next.
        EXPECT_FALSE(layer->hasAnimations());
    }
    ASSERT_TRUE(scene->sunLayer()->animation("position")) << "the bodies keep their resting places";
    auto position = drawnPosition(*scene->moonLayer());
    ASSERT_TRUE(position);
    EXPECT_NEAR(position->x, onArc(303).x, 0.6);
}

// The lit part of the moon, probed in the 40-point square of the full-moon image.
TEST_F(NBSunAndMoonAnimationViewTest, EachPhaseLightsItsPartOfTheMoonAndUnknownPhasesShowTheFullMoon)
{
    auto fullMoon = plat::Image::named(NBSunAndMoonAnimationView::FullMoonImageName);
    ASSERT_TRUE(fullMoon);
    ASSERT_EQ(fullMoon->size(), plat::Size(40, 40));
    struct Case {
        int phase;
        std::vector<Point> lit;
        std::vector<Point> dark;
    };
    // Phases 1 and 5 are mirrored halves: in phase 1, x = 19 is lit and x = 21 is dark, in phase 5
    // the other way round. Phases 2 and 4 light just a strip at the left or right edge, and phase
    // 3 nothing.
    const Case cases[] = {
        { 0, { { 5, 20 }, { 30, 20 } }, { { 38, 20 } } },
        { 1, { { 5, 20 }, { 19, 10 } }, { { 21, 20 }, { 35, 20 } } },
        { 2, { { 3, 20 } }, { { 20, 20 }, { 37, 20 } } },
        { 3, {}, { { 5, 20 }, { 20, 20 }, { 35, 20 } } },
        { 4, { { 37, 20 } }, { { 20, 20 }, { 3, 20 } } },
        { 5, { { 21, 20 }, { 35, 20 } }, { { 5, 20 }, { 19, 10 } } },
        { 6, { { 10, 20 }, { 35, 20 } }, { { 2, 20 } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.phase);
        // Phase 3 needs a path too, although it lights nothing, because having no path stands for
        // the full moon.
        ASSERT_TRUE(NBSunAndMoonAnimationView::pathForMoonPhase(c.phase, fullMoon->size()));
        auto moon = NBSunAndMoonAnimationView::imageForMoonPhase(c.phase);
        ASSERT_TRUE(moon);
        EXPECT_NE(moon, fullMoon);
        EXPECT_EQ(moon->size(), fullMoon->size());
        EXPECT_EQ(moon->scale(), fullMoon->scale());
        for (auto point : c.lit)
            EXPECT_GT(alphaAt(*moon, point), 0.9) << point.x << "," << point.y;
        for (auto point : c.dark)
            EXPECT_LT(alphaAt(*moon, point), 0.1) << point.x << "," << point.y;
        // (1, 1) lies about 27 points from the middle (20, 20), outside the disc's radius of 20.
        EXPECT_LT(alphaAt(*moon, { 1, 1 }), 0.1) << "round: the corners stay dark";
    }
    // No path is a whole moon, never an empty shape: unknown, full, and numbers past the table.
    for (int phase : { -1, 7, 8, -2, 42 }) {
        SCOPED_TRACE(phase);
        EXPECT_FALSE(NBSunAndMoonAnimationView::pathForMoonPhase(phase, fullMoon->size()));
        // Compares pointers: the very same image is expected, not an equal copy.
        EXPECT_EQ(NBSunAndMoonAnimationView::imageForMoonPhase(phase), fullMoon);
    }

    scene->setMoonPhase(3);
    EXPECT_EQ(scene->moonPhase(), 3);
    EXPECT_LT(alphaAt(*scene->moonLayer()->contents(), { 20, 20 }), 0.1) << "a new moon shows no moon";
    scene->setMoonPhase(-1);
    EXPECT_EQ(scene->moonLayer()->contents(), fullMoon);
}

TEST_F(NBSunAndMoonAnimationViewTest, TheMaskHidesTheSunAndMoonBehindBothCornerCloudsOnly)
{
    // The mask as its layer draws it: it keeps no image of its own.
    const auto& maskLayer = scene->celestialBodyContainerLayer()->mask();
    ASSERT_TRUE(maskLayer);
    EXPECT_FALSE(maskLayer->contents());
    auto mask = plat::LayerRenderer::snapshot(*maskLayer);
    ASSERT_TRUE(mask);
    EXPECT_EQ(mask->size(), scene->bounds().size);
    // In the cloud image, (100, 20) lies in the right bump and (20, 20) in open air; the left
    // cloud shows them mirrored.
    const plat::Rect left = scene->leftCloudImageView()->frame();
    // The mask covers the container's bounds, which match the scene's, so the cloud frames can be
    // used directly as places in the mask image. Low alpha there means that the sun and the moon
    // are cut away.
    const plat::Rect right = scene->rightCloudImageView()->frame();
    EXPECT_LT(alphaAt(*mask, { right.x() + 100, right.y() + 20 }), 0.1) << "right cloud";
    EXPECT_GT(alphaAt(*mask, { right.x() + 20, right.y() + 20 }), 0.9);
    EXPECT_LT(alphaAt(*mask, { left.maxX() - 100, left.y() + 20 }), 0.1) << "left cloud, mirrored";
    EXPECT_GT(alphaAt(*mask, { left.maxX() - 20, left.y() + 20 }), 0.9);
    EXPECT_GT(alphaAt(*mask, { 160, 40 }), 0.9) << "open sky";

    // Drawn: the sun where its rise starts is behind the left cloud, where it rests it is not.
    scene->startAnimation();
    advance(20);
    // The clouds have to go before the snapshot, or their own pixels would count as something
    // drawn at the hidden point.
    for (const auto& view : { scene->leftCloudImageView(), scene->rightCloudImageView() })
        view->setHidden(true);
    auto rest = onArc(237);
    auto hidden = onArc(223);
    auto drawn = plat::LayerRenderer::snapshot(*scene->layer());
    EXPECT_GT(alphaAt(*drawn, rest), 0.9);
    plat::Transaction::begin();
    plat::Transaction::setDisableActions(true);
    // The lasting position animation would otherwise override the position set next. Actions are
    // switched off so that the move takes effect at once instead of being animated.
    scene->sunLayer()->removeAllAnimations();
    scene->sunLayer()->setPosition(hidden);
    plat::Transaction::commit();
    drawn = plat::LayerRenderer::snapshot(*scene->layer());
    // Four points below the sun's middle is still well inside its 40-point square, so an empty
    // pixel there is the mask's doing.
    EXPECT_LT(alphaAt(*drawn, { hidden.x, hidden.y + 4 }), 0.1);
}
