#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/Graphics/Image.h"
#include "Platform/Scene/Action.h"
#include "Platform/Scene/EmitterNode.h"
#include "Platform/Scene/LabelNode.h"
#include "Platform/Scene/LayerEnlarging.h"
#include "Platform/Scene/Scene.h"
#include "Platform/Scene/SceneRenderer.h"
#include "Platform/Scene/SceneView.h"
#include "Platform/Scene/SpriteCompositing.h"
#include "Platform/Scene/SpriteNode.h"
#include "Platform/Scene/Texture.h"
#include "Platform/Scene/TextureAtlas.h"
#include "Platform/UI/TouchScript.h"
#include "Platform/UI/Window.h"
#include "tests/Support/TemporaryDirectory.h"
#include "tests/Support/ManualClockTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cairo.h>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <random>
#include <span>
#include <vector>

using namespace veldrin::test;
using plat::Color;
using plat::Point;

namespace {

// A 20 × 20 scene drawn at one pixel per point, so pixels and points coincide (y flipped).
class SceneSpriteTest : public ManualClockTest {
protected:
    void SetUp() override
    {
        ManualClockTest::SetUp();
        scene = plat::Scene::create({ 20, 20 });
        scene->setBackgroundColor(Color::black());
    }

    std::shared_ptr<plat::SpriteNode> square(Color color, Point at, double side = 10)
    {
        auto sprite = plat::SpriteNode::createWithColor(color, { side, side });
        sprite->setPosition(at);
        return sprite;
    }

    // Runs `seconds` of a 60 Hz display: each frame the view asks for is drawn into `bitmap`, and
    // its figures handed to `drawn`.
    void playFrames(plat::SceneView& view, plat::GraphicsContext& bitmap, double seconds,
        const std::function<void(const plat::SceneFrameStatistics&)>& drawn)
    {
        for (int i = 0; i < static_cast<int>(std::lround(seconds * 60)); ++i) {
            auto asked = view.framesChanged();
            advance(1.0 / 60);
            if (view.framesChanged() == asked)
                continue;
            view.drawRect(view.bounds(), bitmap);
            drawn(view.lastFrameStatistics());
        }
    }

    // The colour of the frame at scene point (x, y), y up.
    Color pixelAt(double x, double y)
    {
        auto frame = renderer.render(*scene, { 20, 20 }, 1);
        return frame ? frame->colorAt({ x + 0.5, 20 - y - 0.5 }) : Color::clear();
    }

    std::shared_ptr<plat::Scene> scene;
    plat::SceneRenderer renderer;
};

TEST_F(SceneSpriteTest, TreeMovesNodesBetweenParentsAndFindsThemByName)
{
    auto first = plat::Node::create(), second = plat::Node::create(), child = plat::Node::create();
    child->setName("PlaneBody");
    first->addChild(child);
    second->addChild(child);
    EXPECT_TRUE(first->children().empty());
    EXPECT_EQ(child->parent(), second);
    EXPECT_EQ(second->childNodeWithName("PlaneBody"), child);
    EXPECT_EQ(second->childNodeWithName("nothing"), nullptr);
    // A node can't be put below itself.
    child->addChild(second);
    EXPECT_EQ(second->parent(), nullptr);
    child->removeFromParent();
    EXPECT_EQ(child->parent(), nullptr);
    EXPECT_TRUE(second->children().empty());
}

TEST_F(SceneSpriteTest, FramesFollowScaleAndTheAccumulatedFrameTakesInChildren)
{
    auto parent = plat::SpriteNode::createWithColor(Color::white(), { 10, 4 });
    parent->setPosition({ 100, 100 });
    parent->setScale(2);
    EXPECT_EQ(parent->frame(), plat::Rect(90, 96, 20, 8));
    auto child = plat::SpriteNode::createWithColor(Color::white(), { 2, 2 });
    child->setPosition({ 10, 0 });
    parent->addChild(child);
    // The child spans 9…11 × −1…1 in the parent, 118…122 × 98…102 outside it.
    EXPECT_EQ(parent->calculateAccumulatedFrame(), plat::Rect(90, 96, 32, 8));
}

TEST_F(SceneSpriteTest, DrawsBySummedZPositionWithTiesInTreeOrder)
{
    auto red = square(Color::fromRGB(1, 0, 0), { 10, 10 });
    auto blue = square(Color::fromRGB(0, 0, 1), { 10, 10 });
    red->setZPosition(1);
    scene->addChild(red);
    scene->addChild(blue);
    EXPECT_EQ(pixelAt(10, 10), Color::fromRGB(1, 0, 0));

    // A parent's z position lifts its children above the red square's.
    auto holder = plat::Node::create();
    holder->setZPosition(2);
    scene->addChild(holder);
    auto green = square(Color::fromRGB(0, 1, 0), { 10, 10 });
    green->setZPosition(-0.5);
    holder->addChild(green);
    EXPECT_EQ(pixelAt(10, 10), Color::fromRGB(0, 1, 0));
    // Equal sums: later in the tree on top.
    green->setZPosition(-1);
    EXPECT_EQ(pixelAt(10, 10), Color::fromRGB(0, 1, 0));
    green->setHidden(true);
    EXPECT_EQ(pixelAt(10, 10), Color::fromRGB(1, 0, 0));
    // Scene coordinates run from the lower left: a square there leaves the upper right black.
    EXPECT_EQ(pixelAt(18, 18), Color::black());
}

TEST_F(SceneSpriteTest, BlendModesCombineWithWhatIsBelow)
{
    scene->setBackgroundColor(Color::fromWhite(128 / 255.0));
    struct Case {
        plat::SpriteBlendMode mode;
        double alpha;
        int expected; // grey level of the result
    };
    const Case cases[] = {
        { plat::SpriteBlendMode::Alpha, 1, 64 },
        { plat::SpriteBlendMode::Alpha, 0.5, 96 },
        { plat::SpriteBlendMode::Add, 1, 192 },
        { plat::SpriteBlendMode::Subtract, 1, 64 },
        { plat::SpriteBlendMode::Screen, 1, 160 },
    };
    auto sprite = square(Color::fromWhite(64 / 255.0), { 10, 10 });
    scene->addChild(sprite);
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        sprite->setBlendMode(c.mode);
        sprite->setAlpha(c.alpha);
        Color pixel = pixelAt(10, 10);
        EXPECT_NEAR(pixel.red * 255, c.expected, 1.5);
        EXPECT_NEAR(pixel.blue * 255, c.expected, 1.5);
        EXPECT_EQ(pixel.alpha, 1);
        // Outside the sprite nothing changed.
        EXPECT_NEAR(pixelAt(1, 1).red * 255, 128, 1);
    }
}

TEST_F(SceneSpriteTest, TexturesAreTintedByTheirBlendFactorAndAMissingImageDrawsNothing)
{
    auto texture = plat::Texture::fromImage(plat::Image::solidColor(Color::white(), { 10, 10 }, 1));
    auto sprite = plat::SpriteNode::create(texture);
    sprite->setPosition({ 10, 10 });
    scene->addChild(sprite);
    EXPECT_EQ(sprite->size(), (plat::Size { 10, 10 }));
    EXPECT_EQ(pixelAt(10, 10), Color::white());
    sprite->setColor(Color::fromRGB(1, 0, 0));
    sprite->setColorBlendFactor(1);
    EXPECT_EQ(pixelAt(10, 10), Color::fromRGB(1, 0, 0));
    sprite->setColorBlendFactor(0.5);
    Color half = pixelAt(10, 10);
    EXPECT_NEAR(half.red, 1, 0.01);
    EXPECT_NEAR(half.green, 0.5, 0.03);
    EXPECT_EQ(renderer.lastFrame().spritesDrawn, 1u);
    EXPECT_EQ(renderer.lastFrame().textureBytes, 10u * 10 * 4);

    auto missing = plat::SpriteNode::createWithImageNamed("no-such-scene-image.png");
    EXPECT_FALSE(missing->texture()->isLoaded());
    EXPECT_EQ(missing->size(), (plat::Size {}));
    missing->setSize({ 20, 20 });
    missing->setPosition({ 10, 10 });
    missing->setZPosition(5);
    scene->addChild(missing);
    EXPECT_NEAR(pixelAt(10, 10).red, 1, 0.01);
    EXPECT_EQ(renderer.lastFrame().spritesDrawn, 1u);
}

TEST_F(SceneSpriteTest, TheBlurRunsOnceOverTheWholeFrameWhenEffectsAreOn)
{
    scene->addChild(square(Color::white(), { 5, 10 }));
    scene->setFilter(plat::SceneFilter::gaussianBlur(2));
    EXPECT_EQ(scene->filter()->value("inputRadius"), 2);
    EXPECT_EQ(pixelAt(12, 10), Color::black());
    EXPECT_EQ(renderer.lastFrame().blurPasses, 0u);

    scene->setShouldEnableEffects(true);
    Color edge = pixelAt(12, 10);
    EXPECT_EQ(renderer.lastFrame().blurPasses, 1u);
    EXPECT_GT(edge.red, 0.02);
    EXPECT_LT(pixelAt(9, 10).red, 0.98);
    EXPECT_EQ(renderer.lastFrame().compositionScale, 1);
    // A wide radius composes at half resolution: still one pass, still soft.
    scene->setFilter(plat::SceneFilter::gaussianBlur(15));
    EXPECT_GT(pixelAt(14, 10).red, 0.02);
    EXPECT_EQ(renderer.lastFrame().blurPasses, 1u);
    EXPECT_EQ(renderer.lastFrame().compositionScale, 0.5);
}

TEST_F(SceneSpriteTest, TheViewRunsFramesAtItsIntervalAndNotWhilePaused)
{
    auto view = plat::SceneView::create(plat::Rect(0, 0, 20, 20));
    auto sprite = square(Color::white(), { 0, 0 });
    scene->addChild(sprite);
    sprite->runAction(Action::moveBy({ 100, 0 }, 10));
    int updates = 0;
    struct CountingScene : plat::Scene {
        explicit CountingScene(int& count) : plat::Scene({ 20, 20 }), count(count) { }
        void update(plat::TimeInterval) override { ++count; }
        int& count;
    };
    auto counting = std::make_shared<CountingScene>(updates);
    counting->addChild(sprite);

    struct Case {
        int interval;
        std::uint64_t framesPerSecond;
    };
    view->presentScene(counting);
    EXPECT_EQ(counting->view(), view.get());
    for (auto c : { Case { 1, 60 }, Case { 2, 30 }, Case { 4, 15 } }) {
        SCOPED_TRACE(c.interval);
        view->setFrameInterval(c.interval);
        auto before = view->framesRun();
        advance(1.0);
        EXPECT_NEAR(static_cast<double>(view->framesRun() - before), static_cast<double>(c.framesPerSecond), 1);
    }
    EXPECT_EQ(updates, static_cast<int>(view->framesRun()));
    double x = sprite->position().x;
    EXPECT_NEAR(x, 30, 1);

    // Paused, nothing runs, and the pause is not played afterwards.
    view->setPaused(true);
    auto before = view->framesRun();
    advance(5.0);
    EXPECT_EQ(view->framesRun(), before);
    EXPECT_EQ(sprite->position().x, x);
    view->setPaused(false);
    advance(1.0);
    EXPECT_NEAR(sprite->position().x, x + 10, 1);

    // Touches reach the scene upside down: the view's top left is the scene's upper left corner.
    EXPECT_EQ(view->convertPointToScene({ 0, 0 }), (Point { 0, 20 }));
    EXPECT_EQ(view->convertPointFromScene({ 5, 20 }), (Point { 5, 0 }));
    view->presentScene(nullptr);
    EXPECT_EQ(counting->view(), nullptr);
}

TEST_F(SceneSpriteTest, AStillSceneIsNotDrawnAgainAndEveryVisibleChangeIs)
{
    auto view = plat::SceneView::create(plat::Rect(0, 0, 20, 20));
    view->setFrameInterval(2);
    auto sprite = square(Color::white(), { 5, 5 });
    auto other = square(Color::fromRGB(1, 0, 0), { 15, 15 });
    auto label = plat::LabelNode::create("");
    label->setText("a");
    scene->addChild(sprite);
    scene->addChild(other);
    scene->addChild(label);
    view->presentScene(scene);
    // The window draws the view when it asks to be drawn.
    auto bitmap = plat::GraphicsContext::create({ 20, 20 }, 1, true);
    auto play = [&](double seconds) {
        for (int i = 0; i < static_cast<int>(std::lround(seconds * 60)); ++i) {
            auto asked = view->framesChanged();
            advance(1.0 / 60);
            if (view->framesChanged() != asked)
                view->drawRect(view->bounds(), *bitmap);
        }
    };
    play(1.0);
    auto changedFramesIn = [&](double seconds) {
        auto before = view->framesChanged();
        play(seconds);
        return view->framesChanged() - before;
    };
    // Frames keep running (actions could start at any time) but draw nothing new.
    auto run = view->framesRun();
    EXPECT_EQ(changedFramesIn(1.0), 0u);
    EXPECT_NEAR(static_cast<double>(view->framesRun() - run), 30, 1);

    auto texture = plat::Texture::fromImage(plat::Image::solidColor(Color::fromRGB(0, 0, 1), { 2, 2 }, 1));
    struct Change {
        const char* what;
        std::function<void()> make;
    };
    const Change changes[] = {
        { "alpha", [&] { sprite->setAlpha(0.5); } },
        { "position", [&] { sprite->setPosition({ 6, 5 }); } },
        { "scale", [&] { sprite->setXScale(2); } },
        { "rotation", [&] { sprite->setZRotation(0.3); } },
        { "depth", [&] { other->setZPosition(-1); } },
        { "colour", [&] { sprite->setColor(Color::fromRGB(0, 1, 0)); } },
        { "texture", [&] { sprite->setTexture(texture); } },
        { "tint", [&] { sprite->setColorBlendFactor(0.5); } },
        { "blend mode", [&] { sprite->setBlendMode(plat::SpriteBlendMode::Add); } },
        { "size", [&] { sprite->setSize({ 4, 4 }); } },
        { "hidden", [&] { other->setHidden(true); } },
        { "shown again", [&] { other->setHidden(false); } },
        { "removed", [&] { other->removeFromParent(); } },
        { "added", [&] { scene->addChild(other); } },
        { "label text", [&] { label->setText("b"); } },
        { "background", [&] { scene->setBackgroundColor(Color::white()); } },
        { "blur", [&] { scene->setFilter(plat::SceneFilter::gaussianBlur(3)); scene->setShouldEnableEffects(true); } },
    };
    for (auto& change : changes) {
        SCOPED_TRACE(change.what);
        change.make();
        EXPECT_EQ(changedFramesIn(1.0), 1u);
    }

    // What animates is drawn every frame: an action, and live particles.
    sprite->runAction(plat::Action::moveBy({ 10, 0 }, 2));
    EXPECT_NEAR(static_cast<double>(changedFramesIn(1.0)), 30, 1);
    play(2.0);
    EXPECT_EQ(changedFramesIn(1.0), 0u);
    auto emitter = plat::EmitterNode::create();
    emitter->setParticleTexture(texture);
    emitter->setParticleBirthRate(5);
    emitter->setParticleLifetime(100);
    scene->addChild(emitter);
    play(1.0);
    EXPECT_NEAR(static_cast<double>(changedFramesIn(1.0)), 30, 1);
    view->presentScene(nullptr);
}


TEST_F(SceneSpriteTest, AFrameStillHeldStaysAsItWasWhileTheNextIsDrawnAndTheViewHandsItOverOpaque)
{
    auto sprite = square(Color::white(), { 10, 10 });
    scene->addChild(sprite);
    auto first = renderer.render(*scene, { 20, 20 }, 1);
    sprite->setColor(Color::fromRGB(1, 0, 0));
    auto second = renderer.render(*scene, { 20, 20 }, 1);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first.get(), second.get());
    EXPECT_NEAR(first->colorAt({ 10, 10 }).green, 1, 0.01);
    EXPECT_NEAR(second->colorAt({ 10, 10 }).green, 0, 0.01);
    // Let go of, a frame's bitmap is drawn into again: two at most, not one a frame.
    first.reset();
    auto third = renderer.render(*scene, { 20, 20 }, 1);
    second.reset();
    auto fourth = renderer.render(*scene, { 20, 20 }, 1);
    EXPECT_NE(third->nativeSurface(), fourth->nativeSurface());
    const void* bitmaps[] = { third->nativeSurface(), fourth->nativeSurface() };
    third.reset();
    auto fifth = renderer.render(*scene, { 20, 20 }, 1);
    EXPECT_EQ(fifth->nativeSurface(), bitmaps[0]);

    // The view hands its frame over whole, opaque while the scene's background colour is.
    auto view = plat::SceneView::create(plat::Rect(0, 0, 20, 20));
    EXPECT_EQ(view->contentImage(1), nullptr);
    view->presentScene(scene);
    auto handed = view->contentImage(1);
    ASSERT_TRUE(handed);
    EXPECT_NEAR(handed->colorAt({ 10, 10 }).red, 1, 0.01);
    EXPECT_TRUE(view->drawsOpaqueContent());
    scene->setBackgroundColor(Color::clear());
    EXPECT_FALSE(view->drawsOpaqueContent());
}

}

namespace {

// A sprite that writes down the touches it is handed.
class SceneTouchRecorder final : public plat::SpriteNode {
public:
    static std::shared_ptr<SceneTouchRecorder> make(std::string name, Point at, double z, std::vector<std::string>& log)
    {
        auto node = std::shared_ptr<SceneTouchRecorder>(new SceneTouchRecorder(log));
        node->setName(std::move(name));
        node->setSize({ 8, 8 });
        node->setPosition(at);
        node->setZPosition(z);
        node->setUserInteractionEnabled(true);
        return node;
    }
    void touchesBegan(const std::vector<plat::SceneTouch>& t) override { m_log.push_back(name() + " began " + where(t)); }
    // One line for a run of moves.
    void touchesMoved(const std::vector<plat::SceneTouch>&) override
    {
        if (m_log.empty() || m_log.back() != name() + " moved")
            m_log.push_back(name() + " moved");
    }
    void touchesEnded(const std::vector<plat::SceneTouch>& t) override { m_log.push_back(name() + " ended " + where(t)); }

private:
    explicit SceneTouchRecorder(std::vector<std::string>& log)
        : m_log(log)
    {
    }
    static std::string where(const std::vector<plat::SceneTouch>& t)
    {
        return t.empty() ? "-" : std::to_string(std::lround(t[0].location.x)) + "," + std::to_string(std::lround(t[0].location.y));
    }
    std::vector<std::string>& m_log;
};

}

// A touch goes to the topmost shown node that takes touches under its first point, and stays with
// it to the end.
TEST_F(SceneSpriteTest, TouchesGoToTheTopmostShownNodeThatTakesThem)
{
    std::vector<std::string> log;
    auto low = SceneTouchRecorder::make("low", { 6, 10 }, 1, log);
    auto high = SceneTouchRecorder::make("high", { 10, 10 }, 2, log);
    auto hidden = SceneTouchRecorder::make("hidden", { 15, 15 }, 5, log);
    hidden->setHidden(true);
    auto deaf = square(Color::white(), { 10, 8 }, 8);
    deaf->setZPosition(9);
    scene->addChild(low);
    scene->addChild(high);
    scene->addChild(hidden);
    scene->addChild(deaf);
    auto window = plat::Window::create({ 0, 0, 20, 20 });
    auto view = plat::SceneView::create({ 0, 0, 20, 20 });
    window->addSubview(view);
    window->makeKeyAndVisible();
    view->presentScene(scene);

    struct Case {
        const char* what;
        Point from; // view points, y down
        Point to;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        { "the higher of two", { 9, 10 }, { 9, 10 }, { "high began 9,10", "high ended 9,10" } },
        { "the lower alone", { 3, 10 }, { 3, 10 }, { "low began 3,10", "low ended 3,10" } },
        { "kept to the end, wherever it goes", { 3, 10 }, { 18, 2 }, { "low began 3,10", "low moved", "low ended 18,18" } },
        { "a hidden one takes none", { 17, 4 }, { 17, 4 }, {} },
        { "through a node on top that takes none", { 12, 10 }, { 12, 10 }, { "high began 12,10", "high ended 12,10" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        if (c.from == c.to)
            plat::TouchScript::tap(window, c.from);
        else
            plat::TouchScript::drag(window, c.from, c.to, 0.1);
        advance(0.2);
        EXPECT_EQ(log, c.expected);
    }
    view->presentScene(nullptr);
}

// An atlas the app ships lists its numbered images up to the first gap.
TEST_F(SceneSpriteTest, AnAtlasListsItsNumberedImagesUpToTheFirstGap)
{
    veldrin::test::TemporaryDirectory folder;
    auto image = plat::Image::solidColor(Color::white(), { 2, 2 });
    for (const char* name : { "Wings_0", "Wings_1", "Wings_3", "Other_0" })
        ASSERT_TRUE(image->writePNG(folder.path() / (std::string(name) + "@2x.png")));
    plat::Image::setNamedImagesDirectory(folder.path());
    EXPECT_EQ(plat::TextureAtlas::named("Wings")->textureNames(), (std::vector<std::string> { "Wings_0", "Wings_1" }));
    EXPECT_TRUE(plat::TextureAtlas::named("Missing")->textureNames().empty());
    EXPECT_TRUE(plat::TextureAtlas::named("../Wings")->textureNames().empty());
    EXPECT_EQ(plat::TextureAtlas::named("Wings")->textureNamed("Wings_1")->size(), plat::Size(2, 2));
    plat::Image::setNamedImagesDirectory({});
}

namespace {

// An opaque frame whose colours differ pixel to pixel, for pictures to be painted over.
std::vector<std::uint32_t> scrambledOpaqueFrame(int width, int height)
{
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = 0xFF000000u | static_cast<std::uint32_t>((static_cast<std::uint32_t>(i) * 2654435761u) >> 8 & 0xFFFFFF);
    return pixels;
}

// Random draws for the turned painter's cases: numbers, and the part of a frame a case paints.
struct TurnedPaintingDraws {
    std::mt19937 random;

    double uniform(double low, double high) { return std::uniform_real_distribution<>(low, high)(random); }
    int upTo(int count) { return static_cast<int>(random() % static_cast<unsigned>(count)); }
    // All of a `width` × `height` frame, or for every third case a rectangle of it: x0, y0, x1, y1.
    std::array<int, 4> partToPaint(int width, int height, int n)
    {
        if (n % 3 != 1)
            return { 0, 0, width, height };
        const int x0 = upTo(width), y0 = upTo(height);
        const int x1 = x0 + 1 + upTo(width - x0), y1 = y0 + 1 + upTo(height - y0);
        return { x0, y0, x1, y1 };
    }
};

// A picture's rows of `width` pixels laid `stride` pixels apart.
std::vector<std::uint32_t> stridedPicture(const std::vector<std::uint32_t>& rows, int width, int height, int stride)
{
    std::vector<std::uint32_t> picture(static_cast<std::size_t>(stride) * height);
    for (int y = 0; y < height; ++y)
        std::copy_n(rows.begin() + y * width, width, picture.begin() + y * stride);
    return picture;
}

// How many pixels of two frames differ (−1 when their sizes do).
int sceneDamageDifferingPixels(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b)
{
    if (a.size() != b.size())
        return -1;
    int differing = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        differing += a[i] != b[i];
    return differing;
}

// A picture with a transparent margin, colours and alphas that differ pixel to pixel.
std::vector<std::uint32_t> uprightTestPicture(int width, int height)
{
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            bool margin = width > 4 && (x == 0 || y == height - 1);
            unsigned a = margin ? 0 : 60 + (x * 37 + y * 53) % 196;
            unsigned r = a * ((x * 5 + 3) % 7) / 6, g = a * ((y * 3 + 1) % 5) / 4, b = a * ((x + y) % 3) / 2;
            pixels[static_cast<std::size_t>(y) * width + x] = a << 24 | r << 16 | g << 8 | b;
        }
    return pixels;
}

// `uprightTestPicture` as a texture of one pixel a point, and a sprite of `extent` showing it at `at`.
std::shared_ptr<plat::Texture> uprightTestTexture(int width, int height)
{
    return plat::Texture::fromImage(plat::Image::fromPixels(width, height, uprightTestPicture(width, height), 1));
}

std::shared_ptr<plat::SpriteNode> placedSprite(const std::shared_ptr<plat::Texture>& picture, plat::Size extent, Point at)
{
    auto node = plat::SpriteNode::create(picture);
    node->setSize(extent);
    node->setPosition(at);
    return node;
}

// What the general painter makes of `frame`: cairo painting `picture` through `frameToPicture`,
// filtered bilinearly, with its edges repeated (`extend`) or clear, through `clip` when given.
void paintWithCairo(std::vector<std::uint32_t>& frame, int width, int height, std::vector<std::uint32_t>& picture, int pictureWidth,
    int pictureHeight, const cairo_matrix_t& frameToPicture, cairo_extend_t extend, const std::optional<plat::Rect>& clip,
    plat::SpriteCompositing compositing, double alpha)
{
    cairo_surface_t* target = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(frame.data()), CAIRO_FORMAT_ARGB32,
        width, height, width * 4);
    cairo_surface_t* source = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(picture.data()), CAIRO_FORMAT_ARGB32,
        pictureWidth, pictureHeight, pictureWidth * 4);
    cairo_t* cr = cairo_create(target);
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(source);
    cairo_pattern_set_matrix(pattern, &frameToPicture);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_BILINEAR);
    cairo_pattern_set_extend(pattern, extend);
    if (clip) {
        cairo_rectangle(cr, clip->x(), clip->y(), clip->width(), clip->height());
        cairo_clip(cr);
    }
    cairo_set_source(cr, pattern);
    cairo_set_operator(cr, compositing == plat::SpriteCompositing::Add ? CAIRO_OPERATOR_ADD : CAIRO_OPERATOR_OVER);
    cairo_paint_with_alpha(cr, alpha);
    cairo_pattern_destroy(pattern);
    cairo_destroy(cr);
    cairo_surface_destroy(source);
    cairo_surface_destroy(target);
}

// An upright sprite painted in a test: a picture of `width` × `height` pixels placed by
// `placement` over the frame pixels from (x0, y0) up to (x1, y1).
struct UprightSpriteCase {
    const char* name;
    int width, height;
    plat::UprightPlacement placement;
    int x0, y0, x1, y1;
    double alpha;
    std::optional<plat::SpriteTint> tint {};
    plat::SpriteCompositing compositing { plat::SpriteCompositing::Over };
};

}

TEST_F(SceneSpriteTest, UprightSpritesPaintAsTheGeneralBilinearPainterDoes)
{
    // Each placement maps frame pixel (x, y) to the picture at (x · sx + ox, y · sy + oy).
    using Case = UprightSpriteCase;
    const Case cases[] = {
        { "enlarged, between pixels", 9, 7, { 0.4, -0.7, 0.35, -0.2 }, 0, 0, 24, 20, 1 },
        { "shrunk, translucent", 9, 7, { 2.5, 0.3, 2.2, -1.1 }, 1, 2, 23, 19, 0.35 },
        { "flipped both ways", 9, 7, { -0.6, 8.2, -0.45, 6.9 }, 0, 0, 24, 20, 0.8 },
        { "edges repeated past the picture", 9, 7, { 0.8, -6.0, 0.7, -4.0 }, 0, 0, 24, 20, 0.6 },
        { "one pixel", 1, 1, { 0.3, -2.0, 0.3, -2.0 }, 0, 0, 24, 20, 0.5 },
        { "two columns, odd area", 2, 3, { 0.15, -0.5, 0.2, -0.6 }, 3, 1, 16, 18, 1 },
        { "tinted, translucent", 9, 7, { 0.4, -0.7, 0.35, -0.2 }, 0, 0, 24, 20, 0.7, plat::SpriteTint { 1, 0.5, 0.1, 0.6 } },
        { "tinted wholly, opaque", 9, 7, { 0.8, -2.0, 0.7, -1.0 }, 0, 0, 24, 20, 1, plat::SpriteTint { 0.2, 0.9, 0.4, 1 } },
        { "added, shrunk", 9, 7, { 2.5, 0.3, 2.2, -1.1 }, 1, 2, 23, 19, 0.9, std::nullopt, plat::SpriteCompositing::Add },
        { "added, tinted, enlarged", 9, 7, { 0.4, -0.7, 0.35, -0.2 }, 0, 0, 24, 20, 0.5, plat::SpriteTint { 1, 1, 0.2, 0.5 },
            plat::SpriteCompositing::Add },
    };
    constexpr int FrameWidth = 24, FrameHeight = 20;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto picturePixels = uprightTestPicture(c.width, c.height);
        const auto below = scrambledOpaqueFrame(FrameWidth, FrameHeight);

        // The general painter: cairo's bilinear filter, edges padded, through a clip; a tint laid
        // over the picture's own pixels first.
        auto expected = below;
        auto sourcePixels = picturePixels;
        if (c.tint) {
            cairo_surface_t* tinted = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(sourcePixels.data()),
                CAIRO_FORMAT_ARGB32, c.width, c.height, c.width * 4);
            cairo_t* tinting = cairo_create(tinted);
            cairo_set_operator(tinting, CAIRO_OPERATOR_ATOP);
            cairo_set_source_rgba(tinting, c.tint->red, c.tint->green, c.tint->blue, c.tint->mix);
            cairo_paint(tinting);
            cairo_destroy(tinting);
            cairo_surface_destroy(tinted);
        }
        cairo_matrix_t frameToPicture;
        cairo_matrix_init(&frameToPicture, c.placement.scaleX, 0, 0, c.placement.scaleY, c.placement.offsetX, c.placement.offsetY);
        paintWithCairo(expected, FrameWidth, FrameHeight, sourcePixels, c.width, c.height, frameToPicture, CAIRO_EXTEND_PAD,
            plat::Rect(c.x0, c.y0, c.x1 - c.x0, c.y1 - c.y0), c.compositing, c.alpha);

        std::vector<std::uint32_t> firstPainted;
        for (auto instructions : { plat::SpriteInstructions::Widest, plat::SpriteInstructions::Baseline }) {
            auto painted = below;
            plat::compositeUpright({ picturePixels.data(), c.width, c.height, c.width }, c.placement,
                { painted.data(), FrameWidth, FrameHeight, FrameWidth }, c.x0, c.y0, c.x1, c.y1, c.alpha, c.compositing,
                c.tint ? &*c.tint : nullptr, instructions);
            int worst = 0, changed = 0;
            for (int i = 0; i < FrameWidth * FrameHeight; ++i) {
                changed += painted[i] != below[i];
                for (int shift = 0; shift < 32; shift += 8)
                    worst = std::max(worst, std::abs(int(painted[i] >> shift & 0xFF) - int(expected[i] >> shift & 0xFF)));
            }
            EXPECT_LE(worst, 2); // rounding apart, the same pixels; outside the area none changed
            EXPECT_GT(changed, 0);
            if (firstPainted.empty())
                firstPainted = painted;
            else
                EXPECT_EQ(painted, firstPainted) << "the wide and the baseline instructions differ";
        }
    }
}

TEST_F(SceneSpriteTest, SmallUprightSpritesPaintTheSamePixelsWithTheWideInstructionsAsWithTheBaseline)
{
    // Particles a few pixels wide, whose rows end in one to three pixels the wide painter takes
    // through a mask: at odd places (up to the frame's last column and row), alphas, tints, blends
    // and scales, each picture in a buffer of its own size so that nothing past it is read.
    using Case = UprightSpriteCase;
    constexpr int FrameWidth = 23, FrameHeight = 31;
    const Case cases[] = {
        { "a rain drop one column wide", 2, 13, { 1.9, -20.3, 0.5, -1.1 }, 11, 2, 12, 29, 0.55 },
        { "a rain drop shrunk to three columns", 4, 26, { 2.0, -37.7, 2.0, -5.4 }, 19, 1, 22, 15, 0.8 },
        { "a flake of six pixels over seven columns", 6, 6, { 0.85, -3.45, 0.85, -10.1 }, 4, 12, 11, 19, 0.7 },
        { "a tinted flake at the frame's last column and row", 12, 12, { 1.1, -12.6, 1.1, -22.9 }, 12, 20, 23, 31, 0.95,
            plat::SpriteTint { 0.85, 0.92, 1, 0.35 } },
        { "five columns added, edges repeated", 5, 5, { 0.6, -0.9, 0.7, -3.3 }, 0, 4, 5, 13, 0.6, std::nullopt, plat::SpriteCompositing::Add },
        { "two columns from one pixel", 1, 1, { 0.4, -6.2, 0.4, -1.7 }, 15, 3, 17, 6, 1 },
        { "six columns opaque, flipped", 8, 9, { -1.2, 30.1, -0.9, 25.3 }, 17, 21, 23, 28, 1 },
        { "nine columns tinted and added", 9, 7, { 0.9, -4.4, 0.8, -0.6 }, 5, 0, 14, 6, 0.45, plat::SpriteTint { 1, 0.4, 0.2, 0.7 },
            plat::SpriteCompositing::Add },
    };
    const auto below = scrambledOpaqueFrame(FrameWidth, FrameHeight);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto picturePixels = uprightTestPicture(c.width, c.height);
        std::vector<std::vector<std::uint32_t>> painted;
        for (auto instructions : { plat::SpriteInstructions::Widest, plat::SpriteInstructions::Baseline }) {
            auto frame = below;
            plat::compositeUpright({ picturePixels.data(), c.width, c.height, c.width }, c.placement, { frame.data(), FrameWidth, FrameHeight, FrameWidth },
                c.x0, c.y0, c.x1, c.y1, c.alpha, c.compositing, c.tint ? &*c.tint : nullptr, instructions);
            painted.push_back(std::move(frame));
        }
        EXPECT_EQ(painted[0], painted[1]) << "the wide and the baseline instructions differ";
        int changed = 0, outside = 0;
        for (int y = 0; y < FrameHeight; ++y)
            for (int x = 0; x < FrameWidth; ++x) {
                const bool differs = painted[0][y * FrameWidth + x] != below[y * FrameWidth + x];
                const bool inside = x >= c.x0 && x < c.x1 && y >= c.y0 && y < c.y1;
                (inside ? changed : outside) += differs;
            }
        EXPECT_GT(changed, 0);
        EXPECT_EQ(outside, 0) << "pixels outside the area changed";
    }
}

TEST_F(SceneSpriteTest, ALayerEnlargedOverAFramePaintsEachPixelAsItWouldAlone)
{
    // A layer of clear, translucent and opaque pixels (and runs of clear ones wider than the wide
    // painter's sixteen) over a scrambled frame of twice its size and one more pixel, so the last
    // column and row repeat the layer's edge. Painted whole with either instructions, each part
    // must come out as each of its pixels painted alone.
    constexpr int LayerWidth = 37, LayerHeight = 9, Width = 2 * LayerWidth + 1, Height = 2 * LayerHeight + 1;
    std::vector<std::uint32_t> layer(static_cast<std::size_t>(LayerWidth) * LayerHeight);
    for (int y = 0; y < LayerHeight; ++y)
        for (int x = 0; x < LayerWidth; ++x) {
            const bool clear = (x >= 10 && x < 22) || (y == 4 && x > 30);
            const unsigned a = clear ? 0 : (x % 5 == 0 ? 255 : 20 + (x * 41 + y * 67) % 230);
            const unsigned r = a * ((x * 3 + y) % 4) / 3, g = a * ((y * 5 + 2) % 6) / 5, b = a * ((x + 2 * y) % 3) / 2;
            layer[static_cast<std::size_t>(y) * LayerWidth + x] = a << 24 | r << 16 | g << 8 | b;
        }
    const plat::SpritePixels layerPixels { layer.data(), LayerWidth, LayerHeight, LayerWidth };
    struct Part {
        const char* name;
        int x0, y0, x1, y1;
    };
    const Part parts[] = {
        { "the whole frame", 0, 0, Width, Height },
        { "from an odd column to an odd one", 3, 1, 52, 8 },
        { "sixteen pixels from the left edge", 0, 5, 16, 7 },
        { "the last columns and row", 58, 10, Width, Height },
        { "one column", 49, 0, 50, Height },
        { "across the clear run", 18, 2, 47, 12 },
    };
    const auto below = scrambledOpaqueFrame(Width, Height);
    for (const auto& part : parts) {
        SCOPED_TRACE(part.name);
        auto alone = below;
        const plat::SpritePixels aloneFrame { alone.data(), Width, Height, Width };
        for (int y = part.y0; y < part.y1; ++y)
            for (int x = part.x0; x < part.x1; ++x)
                plat::enlargeLayerOver(layerPixels, aloneFrame, x, y, x + 1, y + 1, plat::SpriteInstructions::Baseline);
        EXPECT_GT(sceneDamageDifferingPixels(alone, below), 0);
        for (auto instructions : { plat::SpriteInstructions::Widest, plat::SpriteInstructions::Baseline }) {
            auto whole = below;
            plat::enlargeLayerOver(layerPixels, { whole.data(), Width, Height, Width }, part.x0, part.y0, part.x1, part.y1, instructions);
            EXPECT_EQ(sceneDamageDifferingPixels(whole, alone), 0) << (instructions == plat::SpriteInstructions::Widest ? "wide" : "baseline");
        }
    }
}

TEST_F(SceneSpriteTest, TurnedSpritesPaintAsTheGeneralBilinearPainterDoesWhateverTheClip)
{
    // Each placement maps frame pixel centre (X, Y) to the picture at (a·X + c·Y + tx, b·X + d·Y + ty).
    auto turning = [](double degrees, double scale, double tx, double ty) {
        const double r = degrees * M_PI / 180;
        return plat::AffineTransform { std::cos(r) * scale, std::sin(r) * scale, -std::sin(r) * scale, std::cos(r) * scale, tx, ty };
    };
    struct Case {
        const char* name;
        plat::AffineTransform placement;
        double alpha;
        plat::SpriteCompositing compositing { plat::SpriteCompositing::Over };
    };
    const Case cases[] = {
        { "turned a little, shrunk, added (a sun's rays)", turning(1.1, 1.6, -8, -6), 0.9, plat::SpriteCompositing::Add },
        { "turned a third, enlarged, translucent", turning(30, 0.45, -2, 1.5), 0.6 },
        { "turned past a quarter, mirrored", { -0.3, 0.55, 0.55, 0.3, -1, -5 }, 1 },
        { "turned a half, added", turning(180, 0.5, 16, 12), 0.75, plat::SpriteCompositing::Add },
    };
    constexpr int Width = 30, Height = 26, PictureWidth = 12, PictureHeight = 10;
    auto picturePixels = uprightTestPicture(PictureWidth, PictureHeight);
    const auto below = scrambledOpaqueFrame(Width, Height);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The general painter: cairo's bilinear filter, clear past the picture's edges.
        auto expected = below;
        cairo_matrix_t frameToPicture;
        cairo_matrix_init(&frameToPicture, c.placement.a, c.placement.b, c.placement.c, c.placement.d, c.placement.tx, c.placement.ty);
        paintWithCairo(expected, Width, Height, picturePixels, PictureWidth, PictureHeight, frameToPicture, CAIRO_EXTEND_NONE, std::nullopt,
            c.compositing, c.alpha);

        std::vector<std::uint32_t> firstPainted;
        for (auto instructions : { plat::SpriteInstructions::Widest, plat::SpriteInstructions::Baseline }) {
            auto painted = below;
            plat::compositeTurned({ picturePixels.data(), PictureWidth, PictureHeight, PictureWidth }, c.placement,
                { painted.data(), Width, Height, Width }, 0, 0, Width, Height, c.alpha, c.compositing, instructions);
            int worst = 0, changed = 0;
            for (int i = 0; i < Width * Height; ++i) {
                changed += painted[i] != below[i];
                for (int shift = 0; shift < 32; shift += 8)
                    worst = std::max(worst, std::abs(int(painted[i] >> shift & 0xFF) - int(expected[i] >> shift & 0xFF)));
            }
            EXPECT_LE(worst, 2); // rounding apart, the same pixels
            EXPECT_GT(changed, 20);

            // Painted again tile by tile through odd tiles: the same pixels.
            auto tiled = below;
            for (int y = 0; y < Height; y += 7)
                for (int x = 0; x < Width; x += 11)
                    plat::compositeTurned({ picturePixels.data(), PictureWidth, PictureHeight, PictureWidth }, c.placement,
                        { tiled.data(), Width, Height, Width }, x, y, std::min(x + 11, Width), std::min(y + 7, Height), c.alpha, c.compositing,
                        instructions);
            EXPECT_EQ(painted, tiled);
            if (firstPainted.empty())
                firstPainted = painted;
            else
                EXPECT_EQ(painted, firstPainted) << "the wide and the baseline instructions differ";
        }
    }
}

// The wide painter takes eight pixels at a time, places that sample past the picture's edges and
// a row's last short run included: wherever the picture lies, however it is turned and whatever
// part of the frame is painted, each pixel must come out as the one-pixel painter makes it.
TEST_F(SceneSpriteTest, TurnedSpritesPaintAlikeWithEitherInstructionsWhereverThePictureLies)
{
    TurnedPaintingDraws draw { std::mt19937(7) };
    constexpr int Width = 70, Height = 24;
    const auto below = scrambledOpaqueFrame(Width, Height);
    int differing = 0, changed = 0;
    for (int n = 0; n < 400; ++n) {
        // From a single pair of pixels each way to pictures wider than the runs, some with rows
        // longer than the picture.
        const int pictureWidth = 2 + draw.upTo(n % 5 ? 40 : 2), pictureHeight = 2 + draw.upTo(n % 5 ? 40 : 2);
        const int stride = pictureWidth + draw.upTo(3);
        auto picture = stridedPicture(uprightTestPicture(pictureWidth, pictureHeight), pictureWidth, pictureHeight, stride);
        // Turned any way, shrunk or enlarged, mirrored now and then, lying across the frame's edges.
        const double turn = draw.uniform(0, 2 * M_PI), scale = draw.uniform(0.2, 3);
        plat::AffineTransform placement { std::cos(turn) * scale, std::sin(turn) * scale, -std::sin(turn) * scale, std::cos(turn) * scale,
            draw.uniform(-2.0 * pictureWidth, 2.0 * pictureWidth), draw.uniform(-2.0 * pictureHeight, 2.0 * pictureHeight) };
        if (n % 7 == 0)
            placement.a = -placement.a;
        const double alpha = n % 3 ? draw.uniform(0.05, 1) : 1;
        const auto compositing = n % 2 ? plat::SpriteCompositing::Add : plat::SpriteCompositing::Over;
        const auto [x0, y0, x1, y1] = draw.partToPaint(Width, Height, n);
        auto paint = [&](plat::SpriteInstructions instructions) {
            auto painted = below;
            plat::compositeTurned({ picture.data(), pictureWidth, pictureHeight, stride }, placement, { painted.data(), Width, Height, Width }, x0, y0,
                x1, y1, alpha, compositing, instructions);
            return painted;
        };
        const auto wide = paint(plat::SpriteInstructions::Widest);
        differing += wide != paint(plat::SpriteInstructions::Baseline);
        changed += sceneDamageDifferingPixels(wide, below);
    }
    EXPECT_EQ(differing, 0) << "placements painted unlike the one-pixel painter, of 400";
    EXPECT_GT(changed, 5000); // the pictures were painted, not left out
}

namespace {

// A soft round spot centred at (x, y) of a picture, `radius` pixels across to where it is clear,
// its light in rays that turn with it.
std::vector<std::uint32_t> roundSpotPicture(int width, int height, double x, double y, double radius)
{
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height, 0);
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column) {
            const double dx = column + 0.5 - x, dy = row + 0.5 - y, distance = std::hypot(dx, dy);
            if (distance >= radius)
                continue;
            const double rays = 0.6 + 0.4 * std::cos(6 * std::atan2(dy, dx));
            const auto a = static_cast<std::uint32_t>(1 + 254 * rays * (radius - distance) / radius);
            pixels[static_cast<std::size_t>(row) * width + column] = a << 24 | a * 3 / 4 << 16 | a / 2 << 8 | a / 3;
        }
    return pixels;
}

}

// A turned picture is painted only as far from its centre as its visible pixels reach: a round
// glow's corners, and any clear margin, are left out. Wherever it lies and however it is turned,
// that must leave every pixel as painting all of the picture does.
TEST_F(SceneSpriteTest, ATurnedPictureIsPaintedOnlyAsFarAsItsVisiblePixelsReachWithNothingLost)
{
    // The reach: to the far corner of the visible pixel farthest from the centre.
    const struct {
        int width, height;
        std::vector<std::pair<int, int>> visible;
        double reach;
    } reaches[] = {
        { 2, 2, {}, 0 },
        { 10, 10, { { 0, 0 } }, std::hypot(5, 5) },
        { 4, 4, { { 1, 1 }, { 2, 2 } }, std::hypot(1, 1) },
        { 9, 4, { { 4, 1 }, { 8, 2 } }, std::hypot(4.5, 1) },
    };
    for (const auto& c : reaches) {
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(c.width) * c.height, 0);
        for (auto [x, y] : c.visible)
            pixels[static_cast<std::size_t>(y) * c.width + x] = 0x80402010u;
        EXPECT_DOUBLE_EQ(plat::Image::fromPixels(c.width, c.height, pixels, 1)->visiblePixelReach(), c.reach) << c.width << " × " << c.height;
    }

    TurnedPaintingDraws draw { std::mt19937(11) };
    constexpr int Width = 64, Height = 40;
    const auto below = scrambledOpaqueFrame(Width, Height);
    int differing = 0, changed = 0;
    for (int n = 0; n < 300; ++n) {
        // A spot at the centre, or anywhere (its reach then the longer), in rows that may be
        // longer than the picture.
        const int pictureWidth = 3 + draw.upTo(30), pictureHeight = 3 + draw.upTo(30), stride = pictureWidth + draw.upTo(3);
        const bool centred = n % 2;
        const double x = centred ? pictureWidth / 2.0 : draw.uniform(0, pictureWidth);
        const double y = centred ? pictureHeight / 2.0 : draw.uniform(0, pictureHeight);
        const auto rows = roundSpotPicture(pictureWidth, pictureHeight, x, y, draw.uniform(1, std::min(pictureWidth, pictureHeight) / 2.0 + 1));
        const double reach = plat::Image::fromPixels(pictureWidth, pictureHeight, rows, 1)->visiblePixelReach();
        auto picture = stridedPicture(rows, pictureWidth, pictureHeight, stride);
        // Turned any way, mostly enlarged (the more places near its rim), the picture's centre
        // anywhere on the frame or a little past its edges.
        const double turn = draw.uniform(0, 2 * M_PI), scale = draw.uniform(0.3, 3);
        const plat::AffineTransform placement = plat::AffineTransform::makeTranslation(-pictureWidth / 2.0, -pictureHeight / 2.0)
                                                    .concat({ std::cos(turn) * scale, std::sin(turn) * scale, -std::sin(turn) * scale,
                                                        std::cos(turn) * scale, draw.uniform(-8, Width + 8), draw.uniform(-8, Height + 8) })
                                                    .inverted();
        const double alpha = n % 3 ? draw.uniform(0.05, 1) : 1;
        const auto compositing = n % 4 < 2 ? plat::SpriteCompositing::Add : plat::SpriteCompositing::Over;
        const auto [x0, y0, x1, y1] = draw.partToPaint(Width, Height, n);
        for (auto instructions : { plat::SpriteInstructions::Widest, plat::SpriteInstructions::Baseline }) {
            auto paint = [&](double pictureReach) {
                auto painted = below;
                plat::compositeTurned({ picture.data(), pictureWidth, pictureHeight, stride, pictureReach }, placement,
                    { painted.data(), Width, Height, Width }, x0, y0, x1, y1, alpha, compositing, instructions);
                return painted;
            };
            const auto whole = paint(std::numeric_limits<double>::infinity());
            differing += whole != paint(reach);
            changed += sceneDamageDifferingPixels(whole, below);
        }
    }
    EXPECT_EQ(differing, 0) << "paintings of 600 that lost pixels";
    EXPECT_GT(changed, 20000); // the spots were painted, not left out
}

TEST_F(SceneSpriteTest, ASpritePaintsOnlyAroundItsVisiblePixelsWithNothingOfItLost)
{
    // A soft dot in a wide transparent margin, enlarged between pixels: the upright sprite is
    // painted only around the dot, and must show exactly what the turned (untrimmed) one shows.
    std::vector<std::uint32_t> pixels(14 * 12, 0);
    for (int y = 4; y < 8; ++y)
        for (int x = 5; x < 10; ++x)
            pixels[y * 14 + x] = (y == 4 || x == 9) ? 0x40402010u : 0xFFC08040u;
    auto image = plat::Image::fromPixels(14, 12, pixels, 1);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->visiblePixelBounds(), plat::Rect(5, 4, 5, 4));
    EXPECT_TRUE(plat::Image::fromPixels(2, 2, std::vector<std::uint32_t>(4, 0), 1)->visiblePixelBounds().isEmpty());

    auto sprite = plat::SpriteNode::create(plat::Texture::fromImage(image));
    sprite->setPosition({ 9.3, 10.6 });
    sprite->setScale(1.45);
    sprite->setAlpha(0.7);
    scene->addChild(sprite);
    auto upright = renderer.render(*scene, { 20, 20 }, 1);
    ASSERT_TRUE(upright);
    std::vector<std::uint32_t> trimmed;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            trimmed.push_back(upright->pixel(x, y));
    sprite->setZRotation(1e-9);
    auto turned = renderer.render(*scene, { 20, 20 }, 1);
    int worst = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            for (int shift = 0; shift < 32; shift += 8)
                worst = std::max(worst, std::abs(int(trimmed[y * 20 + x] >> shift & 0xFF) - int(turned->pixel(x, y) >> shift & 0xFF)));
    EXPECT_LE(worst, 2);
}

TEST_F(SceneSpriteTest, AShrunkSpriteDrawnFromAHalfSizeCopyKeepsItsPlaceSizeAndWeight)
{
    // A soft white blob off the picture's centre, shrunk to a half, a third and a fifth: drawn
    // upright (from copies of half and a quarter its size) and turned by a hair (straight from
    // the picture), it must cover the same place with the same amount of light.
    constexpr int Width = 60, Height = 44;
    std::vector<std::uint32_t> pixels(Width * Height);
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) {
            double d2 = (x - 34.5) * (x - 34.5) + (y - 17.5) * (y - 17.5);
            auto a = static_cast<std::uint32_t>(std::lround(255 * std::exp(-d2 / (2 * 7.0 * 7.0))));
            pixels[y * Width + x] = a << 24 | a << 16 | a << 8 | a;
        }
    auto sprite = plat::SpriteNode::create(plat::Texture::fromImage(plat::Image::fromPixels(Width, Height, pixels, 1)));
    sprite->setPosition({ 9.37, 10.71 });
    scene->addChild(sprite);
    struct Light {
        double total { 0 }, x { 0 }, y { 0 };
    };
    auto measure = [&] {
        Light light;
        auto frame = renderer.render(*scene, { 20, 20 }, 1);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x) {
                double red = frame->pixel(x, y) >> 16 & 0xFF;
                light.total += red;
                light.x += red * (x + 0.5);
                light.y += red * (y + 0.5);
            }
        light.x /= light.total;
        light.y /= light.total;
        return light;
    };
    for (double scale : { 0.5, 0.33, 0.2 }) {
        SCOPED_TRACE(scale);
        sprite->setScale(scale);
        sprite->setZRotation(0);
        Light upright = measure();
        sprite->setZRotation(1e-9);
        Light turned = measure();
        EXPECT_NEAR(upright.total, turned.total, turned.total * 0.03);
        // Within a tenth of a pixel: a copy placed half a pixel of its own off would be a fifth.
        EXPECT_NEAR(upright.x, turned.x, 0.1);
        EXPECT_NEAR(upright.y, turned.y, 0.1);
    }
}

TEST_F(SceneSpriteTest, SoftSpritesAreComposedAtHalfResolutionInTheirPlaceInTheOrderAndTheRestAtFull)
{
    // 20 × 20 points at two pixels a point. A checkerboard of one-pixel squares: sharp, every pixel
    // stays black or white; soft, each layer pixel averages four of them, grey all over.
    std::vector<std::uint32_t> checks;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            checks.push_back((x + y) % 2 ? 0xFFFFFFFFu : 0xFF000000u);
    auto checker = plat::Texture::fromImage(plat::Image::fromPixels(8, 8, checks, 2));
    auto board = [&](Point at) {
        auto sprite = plat::SpriteNode::create(checker);
        sprite->setSize({ 4, 4 });
        sprite->setPosition(at);
        return sprite;
    };
    auto sharpBoard = board({ 4, 4 });
    auto softBoard = board({ 14, 4 });
    scene->addChild(sharpBoard);
    auto soft = plat::Node::create();
    soft->setSoft(true);
    scene->addChild(soft);
    soft->addChild(softBoard);
    // A crowded soft sky: twenty translucent sprites over the whole frame, under the boards.
    for (int i = 0; i < 20; ++i) {
        auto veil = plat::SpriteNode::createWithColor(Color::fromRGB(0.6, 0.7, 0.8, 0.1), { 20, 20 });
        veil->setPosition({ 10, 10 });
        veil->setZPosition(-1);
        soft->addChild(veil);
    }
    auto frame = renderer.render(*scene, { 20, 20 }, 2);
    ASSERT_TRUE(frame);
    const auto& figures = renderer.lastFrame();
    EXPECT_EQ(figures.compositionScale, 2) << "the frame keeps its resolution however crowded";
    EXPECT_EQ(figures.softLayers, 2u) << "veils, then the sharp board, then the soft board";
    EXPECT_EQ(figures.softLayersComposed, 2u);
    EXPECT_EQ(figures.softLayerScale, 1);
    EXPECT_EQ(frame->pixelWidth(), 40);
    auto shades = [&](int x0, int y0) {
        std::vector<double> values;
        for (int y = y0 + 2; y < y0 + 6; ++y)
            for (int x = x0 + 2; x < x0 + 6; ++x)
                values.push_back(frame->pixelColor(x, y).green);
        return values;
    };
    // The boards span the pixels 4…11 (sharp) and 24…31 (soft) across, 28…35 down; their middles.
    for (double v : shades(4, 28))
        EXPECT_TRUE(v == 0 || v == 1) << v;
    for (double v : shades(24, 28))
        EXPECT_NEAR(v, 0.5, 0.03);

    // Order kept: a sharp square between two soft ones stays above the lower and below the upper.
    scene->removeAllChildren();
    auto lower = plat::SpriteNode::createWithColor(Color::fromRGB(0, 0, 1, 0.5), { 20, 20 });
    auto middle = square(Color::fromRGB(1, 0, 0), { 10, 10 });
    auto upper = plat::SpriteNode::createWithColor(Color::fromRGB(0, 1, 0, 0.5), { 10, 20 });
    lower->setPosition({ 10, 10 });
    upper->setPosition({ 15, 10 });
    for (auto& node : { lower, upper })
        node->setSoft(true);
    middle->setZPosition(1);
    upper->setZPosition(2);
    scene->addChild(upper);
    scene->addChild(middle);
    scene->addChild(lower);
    auto ordered = renderer.render(*scene, { 20, 20 }, 2);
    ASSERT_TRUE(ordered);
    EXPECT_EQ(renderer.lastFrame().softLayers, 2u);
    auto at = [&](int x, int y) { return ordered->pixelColor(x, y); };
    // Red over half blue where the upper one is not; half green over that where it is.
    EXPECT_NEAR(at(14, 20).red, 1, 0.01);
    EXPECT_NEAR(at(14, 20).blue, 0, 0.01);
    EXPECT_NEAR(at(26, 20).red, 0.5, 0.01);
    EXPECT_NEAR(at(26, 20).green, 0.5, 0.01);
    EXPECT_NEAR(at(2, 20).blue, 0.5, 0.01);

    // Blends other than laying over mix with what is below: those soft sprites stay in the frame.
    for (auto& node : { lower, upper })
        node->setBlendMode(plat::SpriteBlendMode::Add);
    renderer.render(*scene, { 20, 20 }, 2);
    EXPECT_EQ(renderer.lastFrame().softLayers, 0u);
    // A blurred frame is as coarse as a soft layer already: everything goes into it.
    lower->setBlendMode(plat::SpriteBlendMode::Alpha);
    scene->setFilter(plat::SceneFilter::gaussianBlur(2));
    scene->setShouldEnableEffects(true);
    renderer.render(*scene, { 20, 20 }, 2);
    EXPECT_EQ(renderer.lastFrame().softLayers, 0u);
}

TEST_F(SceneSpriteTest, ACloudySkyComposedAtHalfResolutionDiffersFromOneAtFullByNothingThatShows)
{
    // 160 × 120 points at two pixels a point: forty soft puffs (round, fading to their edges, of
    // many sizes, alphas and tints) over a blue sky, drawn soft and drawn sharp.
    constexpr int Side = 64;
    std::vector<std::uint32_t> puff;
    for (int y = 0; y < Side; ++y)
        for (int x = 0; x < Side; ++x) {
            const double dx = (x + 0.5) / Side * 2 - 1, dy = (y + 0.5) / Side * 2 - 1;
            const double edge = std::clamp(1 - std::sqrt(dx * dx + dy * dy), 0.0, 1.0);
            const auto alpha = static_cast<std::uint32_t>(std::lround(255 * edge * edge * (3 - 2 * edge)));
            puff.push_back(alpha << 24 | alpha << 16 | alpha << 8 | alpha);
        }
    auto texture = plat::Texture::fromImage(plat::Image::fromPixels(Side, Side, puff, 2));
    const plat::Size size { 160, 120 };
    scene = plat::Scene::create(size);
    scene->setBackgroundColor(Color::fromRGB(0.36, 0.55, 0.78));
    auto bank = plat::Node::create();
    scene->addChild(bank);
    std::mt19937 random(7);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int i = 0; i < 40; ++i) {
        auto cloud = plat::SpriteNode::create(texture);
        const double width = 30 + 90 * unit(random);
        cloud->setSize({ width, width * (0.5 + 0.3 * unit(random)) });
        cloud->setPosition({ 160 * unit(random) + 0.37, 120 * unit(random) + 0.61 });
        cloud->setAlpha(0.3 + 0.6 * unit(random));
        cloud->setColor(Color::fromRGB(0.5, 0.5, 0.6));
        cloud->setColorBlendFactor(0.4 * unit(random));
        bank->addChild(cloud);
    }
    auto frameOf = [&](bool soft) {
        bank->setSoft(soft);
        plat::SceneRenderer fresh;
        auto frame = fresh.render(*scene, size, 2);
        EXPECT_EQ(fresh.lastFrame().softLayers, soft ? 1u : 0u);
        return frame;
    };
    auto half = frameOf(true), full = frameOf(false);
    ASSERT_TRUE(half && full);
    std::vector<int> differences;
    for (int y = 0; y < full->pixelHeight(); ++y)
        for (int x = 0; x < full->pixelWidth(); ++x)
            for (int shift : { 0, 8, 16 })
                differences.push_back(std::abs(int((half->pixel(x, y) >> shift) & 0xff) - int((full->pixel(x, y) >> shift) & 0xff)));
    double mean = 0;
    for (int d : differences)
        mean += d;
    mean /= static_cast<double>(differences.size());
    std::ranges::sort(differences);
    // In steps of 1/255: on average less than one, and 99 in 100 within a few.
    EXPECT_LT(mean, 1.0);
    EXPECT_LE(differences[differences.size() * 99 / 100], 4);
    EXPECT_GT(differences.back(), 0) << "the soft frame was composed at half resolution";
}

TEST_F(SceneSpriteTest, ASoftLayerIsComposedFifteenTimesASecondAndAtOnceWhenItChangesVisibly)
{
    // A window of points showing the scene at 30 frames a second: a soft cloud drifting four
    // points a second, a sharp flake falling fast; each frame asked is drawn.
    auto view = plat::SceneView::create(plat::Rect(0, 0, 20, 20));
    view->setFrameInterval(2);
    auto cloud = plat::SpriteNode::createWithColor(Color::fromRGB(1, 1, 1, 0.5), { 8, 6 });
    cloud->setSoft(true);
    cloud->setPosition({ 4, 14 });
    auto flake = square(Color::white(), { 10, 20 }, 1);
    scene->addChild(cloud);
    scene->addChild(flake);
    view->presentScene(scene);
    auto bitmap = plat::GraphicsContext::create({ 20, 20 }, 1, true);
    std::size_t drawn = 0, composed = 0;
    auto play = [&](double seconds) {
        drawn = composed = 0;
        playFrames(*view, *bitmap, seconds, [&](const plat::SceneFrameStatistics& figures) {
            ++drawn;
            composed += figures.softLayersComposed;
            EXPECT_EQ(figures.softLayerScale, 0.5);
        });
    };
    cloud->runAction(plat::Action::moveBy({ 120, 0 }, 10));
    flake->runAction(plat::Action::moveBy({ 0, -200 }, 10));
    play(0.5);
    play(2.0);
    EXPECT_EQ(drawn, 60u);
    EXPECT_NEAR(static_cast<double>(composed), 30, 1);
    // A soft picture drifting slower than a pixel of the screen (half a point) in a fifteenth of a
    // second is left as the layer holds it until it has moved one: a point a second, twice.
    cloud->removeAllActions();
    auto puff = plat::SpriteNode::create(plat::Texture::fromImage(plat::Image::fromPixels(4, 4, std::vector<std::uint32_t>(16, 0x80808080u), 1)));
    puff->setSize({ 6, 4 });
    puff->setSoft(true);
    puff->setPosition({ 12, 6 });
    scene->addChild(puff);
    puff->runAction(plat::Action::moveBy({ 10, 0 }, 10));
    play(0.5);
    play(2.0);
    EXPECT_NEAR(static_cast<double>(composed), 4, 1);
    // Fading slowly (a fiftieth a second), it waits as well, until it has faded a step that shows
    // (4/255, some 0.8 s), not a step of the frame's colours (0.2 s).
    puff->removeAllActions();
    puff->runAction(plat::Action::fadeAlphaTo(0.8, 10));
    play(0.5);
    play(2.0);
    EXPECT_GE(composed, 2u);
    EXPECT_LE(composed, 3u);
    puff->removeFromParent();

    // The flake alone moving: the layer stays as it was composed.
    cloud->removeAllActions();
    play(0.5);
    play(1.0);
    EXPECT_EQ(drawn, 30u);
    EXPECT_EQ(composed, 0u);

    // The next frame the view runs, drawn: what it composed.
    auto nextFrame = [&] {
        for (auto run = view->framesRun(); view->framesRun() == run;)
            advance(1.0 / 60);
        view->drawRect(view->bounds(), *bitmap);
        return view->lastFrameStatistics().softLayersComposed;
    };
    // A visible fade, a jump of a layer pixel or another colour shows in the frame it happens,
    // even right after the layer was composed.
    struct Change {
        const char* what;
        std::function<void()> make;
    };
    const Change changes[] = {
        { "faded", [&] { cloud->setAlpha(0.9); } },
        { "jumped", [&] { cloud->setPosition({ 8, 14 }); } },
        { "another colour", [&] { cloud->setColor(Color::fromRGB(0, 0, 1, 0.5)); } },
    };
    for (const auto& change : changes) {
        SCOPED_TRACE(change.what);
        change.make();
        EXPECT_EQ(nextFrame(), 1u);
    }
    // A drift and a fade below a visible step wait for the layer's next frame.
    cloud->setAlpha(0.89);
    cloud->setPosition({ 8.6, 14 });
    EXPECT_EQ(nextFrame(), 0u);
    EXPECT_EQ(nextFrame(), 1u);
    // Frames with nothing changed compose nothing; a change after them shows at once.
    EXPECT_EQ(nextFrame(), 0u);
    EXPECT_EQ(nextFrame(), 0u);
    cloud->setPosition({ 8.9, 14 });
    EXPECT_EQ(nextFrame(), 1u);
    view->presentScene(nullptr);
}

TEST_F(SceneSpriteTest, CloudsMovingAVisibleStepAtEveryFrameAreComposedInALayerOfTheirOwn)
{
    // Two banks marked soft at 30 frames a second, one pixel a point: a slow one of veils drifting
    // four points a second, and above it one whose cloud crosses ninety (a step of three pixels,
    // a pixel and a half of the layer, at every frame); a sharp flake falling over them.
    auto view = plat::SceneView::create(plat::Rect(0, 0, 40, 40));
    view->setFrameInterval(2);
    scene = plat::Scene::create({ 40, 40 });
    auto slowBank = plat::Node::create(), fastBank = plat::Node::create();
    slowBank->setSoft(true);
    fastBank->setSoft(true);
    fastBank->setZPosition(1);
    for (int i = 0; i < 4; ++i) {
        auto veil = plat::SpriteNode::createWithColor(Color::fromRGB(0.6, 0.7, 0.8, 0.3), { 30, 20 });
        veil->setPosition({ 10.0 + 5 * i, 20 });
        veil->runAction(plat::Action::moveBy({ 40, 0 }, 10));
        slowBank->addChild(veil);
    }
    auto cloud = plat::SpriteNode::createWithColor(Color::fromRGB(1, 1, 1, 0.5), { 12, 8 });
    cloud->setPosition({ -10, 30 });
    cloud->runAction(plat::Action::repeatForever(
        plat::Action::sequence({ plat::Action::moveBy({ 60, 0 }, 60.0 / 90), plat::Action::moveBy({ -60, 0 }, 0) })));
    fastBank->addChild(cloud);
    scene->addChild(slowBank);
    scene->addChild(fastBank);
    auto flake = square(Color::white(), { 20, 38 }, 2);
    flake->setZPosition(2);
    flake->runAction(plat::Action::repeatForever(plat::Action::sequence({ plat::Action::moveBy({ 0, -36 }, 1), plat::Action::moveBy({ 0, 36 }, 0) })));
    scene->addChild(flake);
    view->presentScene(scene);
    auto bitmap = plat::GraphicsContext::create({ 40, 40 }, 1, true);
    struct Seen {
        std::size_t frames = 0, twoLayers = 0, bothComposed = 0, oneComposed = 0, fromUnderlay = 0;
    };
    auto play = [&](double seconds) {
        Seen seen;
        playFrames(*view, *bitmap, seconds, [&](const plat::SceneFrameStatistics& figures) {
            ++seen.frames;
            seen.twoLayers += figures.softLayers == 2;
            seen.bothComposed += figures.softLayersComposed == 2;
            seen.oneComposed += figures.softLayersComposed == 1;
            seen.fromUnderlay += figures.pixelsFromUnderlay > 0;
        });
        return seen;
    };
    // One layer at first: the fast cloud brings it forward between its fifteenths of a second.
    auto first = play(0.2);
    EXPECT_EQ(first.twoLayers, 0u);
    EXPECT_EQ(first.oneComposed, first.frames);
    play(1.0);
    // Then the fast bank's layer is composed at every frame and the slow one's at fifteen a second.
    auto split = play(1.0);
    EXPECT_EQ(split.frames, 30u);
    EXPECT_EQ(split.twoLayers, 30u);
    EXPECT_NEAR(static_cast<double>(split.bothComposed), 15, 1);
    EXPECT_NEAR(static_cast<double>(split.oneComposed), 15, 1);
    // Beneath the flake, the slow layer is copied from what was kept of it; the fast one, changed
    // at every frame, is laid over again.
    EXPECT_GE(split.fromUnderlay, 25u);
    // The frame shows the cloud where it is now, lighter than the veils beside it.
    const int x = static_cast<int>(std::lround(cloud->position().x));
    if (x > 2 && x < 38) {
        auto frame = bitmap->makeImage();
        const int beside = x > 20 ? x - 14 : x + 14;
        EXPECT_GT(frame->pixelColor(x, 12).red, frame->pixelColor(beside, 12).red + 0.1) << "at " << x;
    }
    // Stopped, it joins the slow ones again.
    cloud->removeAllActions();
    play(1.5);
    auto joined = play(0.5);
    EXPECT_EQ(joined.twoLayers, 0u);
    view->presentScene(nullptr);
}

namespace {

std::vector<std::uint32_t> sceneDamagePixels(const plat::Image& frame)
{
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < frame.pixelHeight(); ++y)
        for (int x = 0; x < frame.pixelWidth(); ++x)
            pixels.push_back(frame.pixel(x, y));
    return pixels;
}

}

TEST_F(SceneSpriteTest, ASoftLayerIsLaidOverAsItsBilinearEnlargementAndComposedAgainOnlyWhereItChanged)
{
    // 45 × 21 points at one pixel a point: a layer of 23 × 11 pixels, filled pixel for pixel by a
    // soft picture of as many random pixels (premultiplied, a third clear, a third opaque). Each
    // frame pixel is its four nearest layer pixels weighed 9, 3, 3 and 1 sixteenths (the edge ones
    // repeated past the edges), rounded, laid over the background rounded as x / 255 is.
    constexpr int Width = 45, Height = 21, LayerWidth = 23, LayerHeight = 11;
    const plat::Size size { Width, Height };
    scene = plat::Scene::create(size);
    scene->setBackgroundColor(Color::fromRGB(0.2, 0.4, 0.7));
    std::mt19937 random(11);
    std::vector<std::uint32_t> layerPixels;
    for (int i = 0; i < LayerWidth * LayerHeight; ++i) {
        const std::uint32_t kind = random() % 3, alpha = kind == 0 ? 0 : kind == 1 ? 255 : 1 + random() % 254;
        std::uint32_t pixel = alpha << 24;
        for (int shift : { 0, 8, 16 })
            pixel |= (alpha ? random() % (alpha + 1) : 0) << shift;
        layerPixels.push_back(pixel);
    }
    auto soft = plat::Node::create();
    soft->setSoft(true);
    scene->addChild(soft);
    auto filling = plat::SpriteNode::create(plat::Texture::fromImage(plat::Image::fromPixels(LayerWidth, LayerHeight, layerPixels, 1)));
    filling->setSize({ 2 * LayerWidth, 2 * LayerHeight });
    filling->setPosition({ LayerWidth, Height - LayerHeight });
    soft->addChild(filling);
    soft->setHidden(true);
    const std::uint32_t background = plat::SceneRenderer().render(*scene, size, 1)->pixel(0, 0);
    soft->setHidden(false);
    auto frame = renderer.render(*scene, size, 1);
    ASSERT_TRUE(frame);
    int wrong = 0;
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) {
            auto layerAt = [&](int column, int row) {
                return layerPixels[std::clamp(row, 0, LayerHeight - 1) * LayerWidth + std::clamp(column, 0, LayerWidth - 1)];
            };
            const int nearX = x / 2, farX = x % 2 ? x / 2 + 1 : x / 2 - 1, nearY = y / 2, farY = y % 2 ? y / 2 + 1 : y / 2 - 1;
            const std::uint32_t a = layerAt(nearX, nearY), b = layerAt(farX, nearY), c = layerAt(nearX, farY), d = layerAt(farX, farY);
            std::uint32_t expected = 0;
            const std::uint32_t alpha = (9 * (a >> 24) + 3 * (b >> 24) + 3 * (c >> 24) + (d >> 24) + 8) >> 4;
            for (int shift : { 0, 8, 16, 24 }) {
                auto channel = [&](std::uint32_t p) { return (p >> shift) & 0xFF; };
                const std::uint32_t source = (9 * channel(a) + 3 * channel(b) + 3 * channel(c) + channel(d) + 8) >> 4;
                const std::uint32_t kept = channel(background) * (255 - alpha) + 128;
                expected |= (source + ((kept + (kept >> 8)) >> 8)) << shift;
            }
            wrong += frame->pixel(x, y) != expected;
        }
    EXPECT_EQ(wrong, 0);

    // Small clouds over it: a change draws the layer again only around what changed, and the
    // frame is the frame composed whole.
    auto cloudPicture = plat::Texture::fromImage(plat::Image::fromPixels(9, 7, uprightTestPicture(9, 7), 1));
    std::vector<std::shared_ptr<plat::SpriteNode>> clouds;
    for (int i = 0; i < 4; ++i) {
        clouds.push_back(plat::SpriteNode::create(cloudPicture));
        clouds.back()->setSize({ 9, 7 });
        clouds.back()->setPosition({ 6.3 + 10.5 * i, 5.6 + 3 * i });
        soft->addChild(clouds.back());
    }
    clouds[2]->setColor(Color::fromRGB(1, 0.3, 0.2));
    clouds[2]->setColorBlendFactor(0.5);
    renderer.render(*scene, size, 1);
    EXPECT_EQ(renderer.lastFrame().softPixelsComposed, std::size_t(LayerWidth * LayerHeight)) << "other drawings: composed whole";
    struct Step {
        const char* name;
        std::function<void()> change;
        bool inPart;
    };
    const Step steps[] = {
        { "nothing changed", [] {}, true },
        { "a cloud drifts", [&] { clouds[0]->setPosition({ 7.9, 5.1 }); }, true },
        { "one fades, one changes colour",
            [&] {
                clouds[1]->setAlpha(0.4);
                clouds[2]->setColor(Color::fromRGB(0.2, 0.3, 1));
            },
            true },
        { "the filling moves", [&] { filling->setPosition({ LayerWidth + 0.5, Height - LayerHeight }); }, false },
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        auto inPart = renderer.render(*scene, size, 1);
        const std::size_t composed = renderer.lastFrame().softPixelsComposed;
        plat::SceneRenderer fresh;
        auto whole = fresh.render(*scene, size, 1);
        ASSERT_TRUE(inPart && whole);
        EXPECT_EQ(sceneDamageDifferingPixels(sceneDamagePixels(*inPart), sceneDamagePixels(*whole)), 0);
        if (step.inPart)
            EXPECT_LT(composed, std::size_t(LayerWidth * LayerHeight / 2));
        else
            EXPECT_EQ(composed, std::size_t(LayerWidth * LayerHeight));
    }
}


TEST_F(SceneSpriteTest, AFrameDrawnWholeOnANewBitmapLaysWhatCairoPaintsOverTheBackground)
{
    // Translucent drawings cairo paints (a fill with edges between pixels, a turned one, a screened
    // picture) on the first frame of a new bitmap: laid over the background, every pixel opaque,
    // as when they are drawn in part over a frame without them.
    const plat::Size size { 40, 30 };
    scene = plat::Scene::create(size);
    scene->setBackgroundColor(Color::fromRGB(0.05, 0.1, 0.3));
    auto fill = plat::SpriteNode::createWithColor(Color::fromRGB(0.9, 0.4, 0.1, 0.7), { 10.5, 6.25 });
    fill->setPosition({ 10.25, 12.5 });
    auto turned = plat::SpriteNode::createWithColor(Color::fromRGB(0.6, 0.5, 0.2, 0.9), { 9.5, 5 });
    turned->setPosition({ 28, 20 });
    turned->setZRotation(0.4);
    auto screened = plat::SpriteNode::create(plat::Texture::fromImage(plat::Image::fromPixels(9, 7, uprightTestPicture(9, 7), 1)));
    screened->setSize({ 12, 10 });
    screened->setPosition({ 26.5, 8.25 });
    screened->setBlendMode(plat::SpriteBlendMode::Screen);
    for (const auto& node : { fill, turned, screened }) {
        node->setHidden(true);
        scene->addChild(node);
    }
    renderer.render(*scene, size, 1);
    for (const auto& node : { fill, turned, screened })
        node->setHidden(false);
    auto inPart = renderer.render(*scene, size, 1);
    auto whole = plat::SceneRenderer().render(*scene, size, 1);
    ASSERT_TRUE(inPart && whole);
    const auto pixels = sceneDamagePixels(*whole);
    EXPECT_EQ(std::ranges::count_if(pixels, [](std::uint32_t pixel) { return pixel >> 24 != 0xFF; }), 0);
    EXPECT_EQ(sceneDamageDifferingPixels(sceneDamagePixels(*inPart), pixels), 0);
}

TEST_F(SceneSpriteTest, WhatLiesBeneathMovingParticlesIsCopiedAsItIsNowWhateverChangedBeneath)
{
    // 64 × 48 points at one pixel a point: a picture, a screened one and a turned translucent fill
    // (cairo paints those two) under a soft layer of clouds, particles over it that move at every
    // frame. Beneath the particles, the parts drawn again are copied from what was kept of the
    // layer and what lies under it: whatever changed there since, every frame is the frame drawn
    // whole.
    constexpr int Width = 64, Height = 48;
    const plat::Size size { Width, Height };
    scene = plat::Scene::create(size);
    scene->setBackgroundColor(Color::fromRGB(0.05, 0.1, 0.3));
    auto cloudPicture = uprightTestTexture(9, 7), flakePicture = uprightTestTexture(3, 3);
    auto moon = placedSprite(cloudPicture, { 14, 12 }, { 20.5, 30.25 });
    scene->addChild(moon);
    auto screened = placedSprite(cloudPicture, { 12, 10 }, { 44.5, 14.25 });
    screened->setBlendMode(plat::SpriteBlendMode::Screen);
    scene->addChild(screened);
    auto turnedFill = plat::SpriteNode::createWithColor(Color::fromRGB(0.6, 0.5, 0.2, 0.9), { 9.5, 5 });
    turnedFill->setPosition({ 44, 30 });
    turnedFill->setZRotation(0.4);
    scene->addChild(turnedFill);
    auto soft = plat::Node::create();
    soft->setSoft(true);
    scene->addChild(soft);
    std::vector<std::shared_ptr<plat::SpriteNode>> clouds;
    for (int i = 0; i < 4; ++i) {
        clouds.push_back(placedSprite(cloudPicture, { 22, 16 }, { 10.3 + 14.5 * i, 12.6 + 6 * i }));
        clouds.back()->setAlpha(0.8);
        soft->addChild(clouds.back());
    }
    std::vector<std::shared_ptr<plat::SpriteNode>> flakes;
    for (int i = 0; i < 12; ++i) {
        flakes.push_back(placedSprite(flakePicture, { 3, 3 }, { 3.0 + 5 * i, 40.0 - 3 * i }));
        scene->addChild(flakes.back());
    }
    // And a veil over all of it that fades a little at every frame, so the whole frame is drawn
    // again each time: anything stale beneath would show.
    auto veil = plat::SpriteNode::createWithColor(Color::fromRGB(0.8, 0.8, 0.9, 0.1), size);
    veil->setAnchorPoint({ 0, 0 });
    scene->addChild(veil);
    double fall = 0;
    auto flakesFall = [&] {
        fall += 1.25;
        veil->setAlpha(0.5 + 0.4 * std::sin(fall));
        for (std::size_t i = 0; i < flakes.size(); ++i)
            flakes[i]->setPosition({ 3.0 + 5 * i + 0.5 * fall, std::fmod(40.0 - 3 * i - fall + 48, 48.0) });
    };
    auto expectDrawnWhole = [&](const char* when) {
        auto frame = renderer.render(*scene, size, 1);
        plat::SceneRenderer fresh;
        auto whole = fresh.render(*scene, size, 1);
        ASSERT_TRUE(frame && whole);
        EXPECT_EQ(sceneDamageDifferingPixels(sceneDamagePixels(*frame), sceneDamagePixels(*whole)), 0) << when;
    };
    expectDrawnWhole("the first frame");
    flakesFall();
    expectDrawnWhole("the first drawn in part");

    std::vector<std::shared_ptr<const plat::Image>> shown;
    struct Step {
        const char* name;
        std::function<void()> change;
    };
    const Step steps[] = {
        { "only the particles move", [] {} },
        { "a cloud drifts and another fades: the layer composed again",
            [&] {
                clouds[1]->setPosition({ 27.9, 17.1 });
                clouds[3]->setAlpha(0.3);
            } },
        { "the picture beneath the layer moves", [&] { moon->setPosition({ 23.75, 28.5 }); } },
        { "the screened picture beneath moves", [&] { screened->setPosition({ 46.75, 12 }); } },
        { "the turned fill beneath turns", [&] { turnedFill->setZRotation(0.9); } },
        { "the background changes", [&] { scene->setBackgroundColor(Color::fromRGB(0.3, 0.1, 0.2)); } },
        { "a cloud leaves the layer", [&] { clouds[0]->removeFromParent(); } },
        { "a blurred frame between, while the picture beneath moves",
            [&] {
                scene->setFilter(plat::SceneFilter::gaussianBlur(2));
                scene->setShouldEnableEffects(true);
                renderer.render(*scene, size, 1);
                scene->setFilter(std::nullopt);
                moon->setPosition({ 30, 22 });
            } },
        { "a frame of another size between", [&] { renderer.render(*scene, { Width, Height - 6 }, 1); } },
        { "both bitmaps held, a frame drawn whole into a new one, while the picture beneath moves",
            [&] {
                shown = { renderer.render(*scene, size, 1), renderer.render(*scene, size, 1) };
                moon->setPosition({ 12, 18 });
            } },
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        flakesFall();
        expectDrawnWhole("the frame of the change");
        shown.clear();
        // The frames after it, the particles alone moving, copy what lies beneath them.
        for (int frame = 0; frame < 2; ++frame) {
            flakesFall();
            expectDrawnWhole("a frame after it");
        }
        EXPECT_GT(renderer.lastFrame().pixelsFromUnderlay, 0u);
    }
}

TEST_F(SceneSpriteTest, AFrameDrawnInPartOverTheLastIsTheFrameDrawnWholeAndItsDamageCoversWhatChanged)
{
    // 96 × 64 points at one pixel per point: sprites laid over and added by the compositor (one
    // tinted, soft-edged clouds and fully visible 4 × 4 stars), a turned one and a screened one
    // cairo paints, and a fill with edges between pixels.
    constexpr int Width = 96, Height = 64;
    const plat::Size size { Width, Height };
    scene = plat::Scene::create(size);
    scene->setBackgroundColor(Color::fromRGB(0.05, 0.1, 0.3));
    auto cloudPicture = uprightTestTexture(9, 7), starPicture = uprightTestTexture(4, 4);
    auto sprite = [&](const std::shared_ptr<plat::Texture>& picture, plat::Size extent, Point at) {
        auto node = placedSprite(picture, extent, at);
        scene->addChild(node);
        return node;
    };
    auto cloud = sprite(cloudPicture, { 30, 20 }, { 30.3, 40.6 });
    std::vector<std::shared_ptr<plat::SpriteNode>> stars;
    for (int i = 0; i < 8; ++i) {
        stars.push_back(sprite(starPicture, { 4, 4 }, { 8.0 + 11 * i, 10.0 + (i % 3) * 17 }));
        stars.back()->setBlendMode(plat::SpriteBlendMode::Add);
        stars.back()->setAlpha(0.6 + 0.05 * i);
    }
    auto tinted = sprite(cloudPicture, { 18, 14 }, { 70.2, 30.7 });
    tinted->setColor(Color::fromRGB(1, 0.3, 0.2));
    tinted->setColorBlendFactor(0.5);
    auto turned = sprite(cloudPicture, { 16, 12 }, { 50, 22 });
    turned->setZRotation(0.5);
    auto screened = sprite(cloudPicture, { 12, 10 }, { 14.5, 48.25 });
    screened->setBlendMode(plat::SpriteBlendMode::Screen);
    auto fill = plat::SpriteNode::createWithColor(Color::fromRGB(0.9, 0.4, 0.1, 0.7), { 10.5, 6.25 });
    fill->setPosition({ 20.25, 12.5 });
    scene->addChild(fill);
    auto turnedFill = plat::SpriteNode::createWithColor(Color::fromRGB(0.3, 0.9, 0.2, 0.8), { 9.5, 5 });
    turnedFill->setPosition({ 84, 52 });
    turnedFill->setZRotation(0.3);
    scene->addChild(turnedFill);
    // Over a corner of the turned sprite.
    auto corner = sprite(starPicture, { 4, 4 }, { 57, 27 });
    corner->setBlendMode(plat::SpriteBlendMode::Add);

    auto first = renderer.render(*scene, size, 1);
    ASSERT_TRUE(first);
    EXPECT_FALSE(renderer.lastDamage()) << "the first frame";
    auto before = sceneDamagePixels(*first);
    // Drawn while the first is held, the second frame goes into a bitmap of its own, made anew.
    EXPECT_TRUE(renderer.render(*scene, size, 1));
    EXPECT_FALSE(renderer.lastDamage()) << "a new bitmap";
    first.reset();

    // Each step changes the scene; a frame it holds keeps the view's copy, so the next frame is
    // drawn into the other bitmap (over the frame before last).
    struct Step {
        const char* name;
        std::function<void()> change;
        bool hold { false };
    };
    std::shared_ptr<plat::Node> extra;
    const Step steps[] = {
        { "nothing changed", [] {} },
        { "one star fainter", [&] { stars[3]->setAlpha(0.2); } },
        { "the cloud drifts, the turned sprite turns, a star fades",
            [&] {
                cloud->setPosition({ 33.0, 39.3 });
                turned->setZRotation(0.7);
                stars[5]->setAlpha(0.3);
            },
            true },
        { "a star appears, one goes",
            [&] {
                extra = sprite(starPicture, { 5, 5 }, { 61.5, 50.5 });
                stars[0]->removeFromParent();
            },
            true },
        { "the order changes", [&] { cloud->setZPosition(2); }, true },
        { "a star over part of the turned sprite and one over the turned fill fade",
            [&] {
                corner->setAlpha(0.4);
                stars[7]->setPosition({ 85, 50 });
            } },
        { "tint, colour and blend change, the screened sprite moves",
            [&] {
                tinted->setColor(Color::fromRGB(0.2, 0.9, 0.4));
                fill->setColor(Color::fromRGB(0.1, 0.8, 0.9, 0.5));
                fill->setBlendMode(plat::SpriteBlendMode::Subtract);
                screened->setPosition({ 16.75, 46 });
            } },
        { "a sprite leaves the frame, the new star fades", [&] {
             cloud->setPosition({ -40, 39.3 });
             extra->setAlpha(0.5);
         } },
    };
    std::shared_ptr<const plat::Image> shown;
    for (std::size_t n = 0; n < std::size(steps); ++n) {
        const auto& step = steps[n];
        SCOPED_TRACE(step.name);
        step.change();
        auto frame = renderer.render(*scene, size, 1);
        plat::SceneRenderer fresh;
        auto whole = fresh.render(*scene, size, 1);
        ASSERT_TRUE(frame && whole);
        auto after = sceneDamagePixels(*whole);
        EXPECT_EQ(sceneDamageDifferingPixels(sceneDamagePixels(*frame), after), 0);
        ASSERT_TRUE(renderer.lastDamage());
        const auto& damage = *renderer.lastDamage();
        int uncovered = 0;
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < Width; ++x)
                if (before[y * Width + x] != after[y * Width + x])
                    uncovered += std::ranges::none_of(damage, [&](const plat::Rect& r) { return r.contains(Point { x + 0.5, y + 0.5 }); });
        EXPECT_EQ(uncovered, 0);
        if (n == 0) {
            EXPECT_TRUE(damage.empty());
            EXPECT_EQ(renderer.lastFrame().pixelsRedrawn, 0u);
        }
        // The star at (41, 10), 4 points wide, is the pixels 39…43 across and 52…56 down.
        if (n == 1) {
            EXPECT_EQ(damage, std::vector<plat::Rect> { plat::Rect(39, 52, 4, 4) });
        }
        before = after;
        shown = step.hold ? frame : nullptr;
    }
    shown.reset();

    // Frames that may differ anywhere from the one before, each still drawn as a whole one is.
    auto expectWhole = [&](const char* name) {
        auto frame = renderer.render(*scene, size, 1);
        EXPECT_FALSE(renderer.lastDamage()) << name;
        plat::SceneRenderer fresh;
        EXPECT_EQ(sceneDamageDifferingPixels(sceneDamagePixels(*frame), sceneDamagePixels(*fresh.render(*scene, size, 1))), 0) << name;
    };
    scene->setBackgroundColor(Color::fromRGB(0.1, 0.1, 0.2));
    expectWhole("another background");
    scene->setFilter(plat::SceneFilter::gaussianBlur(2));
    scene->setShouldEnableEffects(true);
    expectWhole("blurred");
    scene->setFilter(std::nullopt);
    expectWhole("after a blurred frame");
    {
        auto shownFirst = renderer.render(*scene, size, 1);
        auto shownSecond = renderer.render(*scene, size, 1);
        stars[2]->setAlpha(0.9);
        expectWhole("both bitmaps held: one is made anew");
    }
    for (auto [other, scale] : { std::pair { plat::Size { Width, Height - 8 }, 1.0 }, std::pair { size, 2.0 }, std::pair { size, 1.0 } }) {
        renderer.render(*scene, other, scale);
        EXPECT_FALSE(renderer.lastDamage()) << other.height << " at " << scale;
    }
}

TEST_F(SceneSpriteTest, ATurningGlowIsDrawnAgainOnlyAroundItsRoundLight)
{
    // A round glow of 40 × 40 points, turned an eighth of a turn further: its rectangle's corners
    // then reach 28 points from its centre, its light 20. The frame drawn over the last is the frame
    // drawn whole, and only the square around the light is drawn again.
    constexpr int Width = 96, Height = 64;
    const plat::Size size { Width, Height };
    scene = plat::Scene::create(size);
    scene->setBackgroundColor(Color::fromRGB(0.3, 0.5, 0.8));
    auto glow = plat::SpriteNode::create(plat::Texture::fromImage(plat::Image::fromPixels(40, 40, roundSpotPicture(40, 40, 20, 20, 20), 1)));
    glow->setPosition({ 48, 32 });
    glow->setBlendMode(plat::SpriteBlendMode::Add);
    glow->setAlpha(0.8);
    glow->setZRotation(0.1);
    scene->addChild(glow);
    ASSERT_TRUE(renderer.render(*scene, size, 1));
    glow->setZRotation(0.1 + M_PI / 4);
    auto frame = renderer.render(*scene, size, 1);
    plat::SceneRenderer fresh;
    auto whole = fresh.render(*scene, size, 1);
    ASSERT_TRUE(frame && whole && renderer.lastDamage());
    EXPECT_EQ(sceneDamageDifferingPixels(sceneDamagePixels(*frame), sceneDamagePixels(*whole)), 0);
    // The light, its filter and a pixel's rounding each way.
    const plat::Rect around(48 - 23, 32 - 23, 46, 46);
    ASSERT_FALSE(renderer.lastDamage()->empty());
    for (const auto& part : *renderer.lastDamage())
        EXPECT_TRUE(around.contains(part)) << part.x() << ", " << part.y() << " " << part.width() << " × " << part.height();
}

TEST_F(SceneSpriteTest, ThePaintersGiveEachPixelTheSameValueWhateverTheClip)
{
    // Painted whole, and painted again piece by piece through clips of odd tiles, every pixel must
    // come out the same: frames drawn in part rely on it.
    constexpr int Width = 40, Height = 30;
    const auto below = scrambledOpaqueFrame(Width, Height);
    auto picturePixels = uprightTestPicture(9, 7);
    struct Tile {
        int x0, y0, x1, y1;
    };
    std::vector<Tile> tiles;
    for (int y = 0; y < Height; y += 7)
        for (int x = 0; x < Width; x += 5)
            tiles.push_back({ x, y, std::min(x + 5, Width), std::min(y + 7, Height) });

    const plat::SpriteTint tint { 0.9, 0.2, 0.5, 0.4 };
    for (auto compositing : { plat::SpriteCompositing::Over, plat::SpriteCompositing::Add }) {
        const plat::UprightPlacement placement { 0.27, -1.3, -0.31, 8.4 };
        auto whole = below, tiled = below;
        plat::compositeUpright({ picturePixels.data(), 9, 7, 9 }, placement, { whole.data(), Width, Height, Width }, 0, 0, Width, Height, 0.8,
            compositing, &tint);
        for (const auto& t : tiles)
            plat::compositeUpright({ picturePixels.data(), 9, 7, 9 }, placement, { tiled.data(), Width, Height, Width }, t.x0, t.y0, t.x1, t.y1, 0.8,
                compositing, &tint);
        EXPECT_EQ(sceneDamageDifferingPixels(whole, tiled), 0) << "the compositor";
    }

    // Cairo's fills of upright rectangles with edges between pixels, laid over, added and
    // subtracted (the area inverted around an addition). (A turned rectangle's soft edges, and a
    // transformed picture's filtering, may differ by a step with the clip: the renderer paints
    // those whole.)
    auto uprightFill = [](cairo_t* cr, cairo_operator_t op, bool inverted) {
        auto invert = [&] {
            cairo_set_operator(cr, CAIRO_OPERATOR_DIFFERENCE);
            cairo_set_source_rgb(cr, 1, 1, 1);
            cairo_paint(cr);
        };
        cairo_translate(cr, 20.3, 14.6);
        cairo_scale(cr, 1, -1);
        cairo_rectangle(cr, -12.2, -5.35, 21.7, 9.9);
        cairo_clip(cr);
        cairo_identity_matrix(cr);
        if (inverted)
            invert();
        cairo_set_operator(cr, op);
        cairo_set_source_rgba(cr, 0.2, 0.7, 0.9, 0.6);
        cairo_paint(cr);
        if (inverted)
            invert();
    };
    const std::function<void(cairo_t*)> paintings[] = {
        [&](cairo_t* cr) { uprightFill(cr, CAIRO_OPERATOR_OVER, false); },
        [&](cairo_t* cr) { uprightFill(cr, CAIRO_OPERATOR_ADD, false); },
        [&](cairo_t* cr) { uprightFill(cr, CAIRO_OPERATOR_ADD, true); },
    };
    for (std::size_t n = 0; n < std::size(paintings); ++n) {
        SCOPED_TRACE(n);
        auto paintThrough = [&](std::vector<std::uint32_t>& pixels, std::span<const Tile> clip) {
            cairo_surface_t* target = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixels.data()), CAIRO_FORMAT_ARGB32, Width,
                Height, Width * 4);
            cairo_t* cr = cairo_create(target);
            for (const auto& t : clip)
                cairo_rectangle(cr, t.x0, t.y0, t.x1 - t.x0, t.y1 - t.y0);
            if (!clip.empty())
                cairo_clip(cr);
            paintings[n](cr);
            cairo_destroy(cr);
            cairo_surface_destroy(target);
        };
        auto whole = below, oneByOne = below, chequered = below;
        paintThrough(whole, {});
        for (const auto& t : tiles)
            paintThrough(oneByOne, { &t, 1 });
        // Every other tile in one clip, then the rest in another.
        std::vector<Tile> evenTiles, oddTiles;
        for (std::size_t i = 0; i < tiles.size(); ++i)
            (i % 2 ? oddTiles : evenTiles).push_back(tiles[i]);
        paintThrough(chequered, evenTiles);
        paintThrough(chequered, oddTiles);
        EXPECT_GT(sceneDamageDifferingPixels(whole, below), 100);
        EXPECT_EQ(sceneDamageDifferingPixels(whole, oneByOne), 0);
        EXPECT_EQ(sceneDamageDifferingPixels(whole, chequered), 0);
    }
}

// Frames shown one after another may leave a picture that barely moved where it was: it costs no
// drawing until it has moved a whole pixel, or its alpha a whole step, and is then drawn exactly
// where it stands. What is drawn is always a whole frame of the placements it holds.
TEST_F(SceneSpriteTest, APictureThatBarelyMovedStaysWhereItWasUntilItHasMovedAPixel)
{
    constexpr int Width = 48, Height = 32;
    const plat::Size size { Width, Height };
    scene = plat::Scene::create(size);
    scene->setBackgroundColor(Color::fromRGB(0.05, 0.1, 0.3));
    auto cloud = plat::SpriteNode::create(plat::Texture::fromImage(plat::Image::fromPixels(9, 7, uprightTestPicture(9, 7), 1)));
    cloud->setSize({ 18, 14 });
    cloud->setPosition({ 20.3, 16.6 });
    scene->addChild(cloud);
    auto star = plat::SpriteNode::create(plat::Texture::fromImage(plat::Image::fromPixels(4, 4, uprightTestPicture(4, 4), 1)));
    star->setPosition({ 40, 8 });
    scene->addChild(star);

    // The frame the scene draws now, drawn whole by a renderer of its own.
    auto drawnWhole = [&] {
        plat::SceneRenderer fresh;
        return sceneDamagePixels(*fresh.render(*scene, size, 1));
    };
    // The next frame, shown right after the one before.
    auto next = [&](bool hold) {
        if (hold)
            renderer.holdMotionBelow(1);
        auto frame = renderer.render(*scene, size, 1);
        return sceneDamagePixels(*frame);
    };
    auto shown = next(false);
    const auto atStart = drawnWhole();
    ASSERT_EQ(shown, atStart);

    struct Step {
        const char* name;
        std::function<void()> change;
        bool heldBack; // the frame still shows the cloud where the first frame drew it
    };
    const Step steps[] = {
        { "moved 0.4 px", [&] { cloud->setPosition({ 20.7, 16.6 }); }, true },
        { "moved 0.8 px in all", [&] { cloud->setPosition({ 21.1, 16.6 }); }, true },
        { "alpha less by half a step", [&] { cloud->setAlpha(1 - 0.5 / 255); }, true },
        { "grown by less than a pixel", [&] { cloud->setScale(1.02); }, true },
        { "moved 1.2 px in all", [&] { cloud->setPosition({ 21.5, 16.6 }); }, false },
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        shown = next(true);
        if (step.heldBack) {
            EXPECT_EQ(shown, atStart);
            ASSERT_TRUE(renderer.lastDamage());
            EXPECT_TRUE(renderer.lastDamage()->empty()) << "nothing to show again";
        } else {
            EXPECT_EQ(shown, drawnWhole()) << "drawn where it stands";
        }
    }

    // Without the hold, every move shows.
    cloud->setPosition({ 21.8, 16.6 });
    EXPECT_EQ(next(false), drawnWhole());
    // A star that fades by a step shows, whatever the hold.
    star->setAlpha(1 - 1.5 / 255);
    EXPECT_EQ(next(true), drawnWhole());
}
