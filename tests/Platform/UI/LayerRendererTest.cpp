#include "Platform/UI/LayerRenderer.h"

#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/Graphics/Image.h"
#include "Platform/Graphics/Resample.h"
#include "Platform/UI/BackdropCompositor.h"
#include "Platform/UI/Animation.h"
#include "Platform/UI/GradientLayer.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Layer.h"
#include "Platform/UI/ShapeLayer.h"
#include "Platform/UI/TextLayer.h"
#include "Platform/UI/View.h"
#include "tests/Support/ManualClockTest.h"

#include <gtest/gtest.h>

#include <functional>
#include <tuple>

using namespace plat;

namespace {

class LayerRendererTest : public veldrin::test::ManualClockTest { };

void expectColor(const Image& image, Point at, Color expected, double tolerance = 0.02)
{
    Color actual = image.colorAt(at);
    SCOPED_TRACE(testing::Message() << "at " << at.x << "," << at.y << ": " << actual.red << " " << actual.green << " "
                                    << actual.blue << " " << actual.alpha);
    EXPECT_NEAR(actual.red, expected.red, tolerance);
    EXPECT_NEAR(actual.green, expected.green, tolerance);
    EXPECT_NEAR(actual.blue, expected.blue, tolerance);
    EXPECT_NEAR(actual.alpha, expected.alpha, tolerance);
}

std::shared_ptr<Layer> box(const Rect& frame, Color color)
{
    auto layer = Layer::create();
    layer->setFrame(frame);
    layer->setBackgroundColor(color);
    return layer;
}

/// Moves `layer`'s centre along x from `fromX` to `toX` over `duration` seconds: whatever holds it
/// is drawn afresh in every frame meanwhile.
void slideAlongX(Layer& layer, double fromX, double toX, double duration)
{
    auto slide = BasicAnimation::create("position.x");
    slide->fromValue = fromX;
    slide->toValue = toX;
    slide->duration = duration;
    layer.addAnimation(*slide);
}

TEST_F(LayerRendererTest, DrawsBackgroundsCornersOpacityAndTransforms)
{
    auto root = box({ 0, 0, 200, 200 }, Color::white());
    auto rounded = box({ 10, 10, 80, 80 }, Color::fromRGB(1, 0, 0));
    rounded->setCornerRadius(20);
    root->addSublayer(rounded);
    auto faint = box({ 100, 10, 80, 80 }, Color::fromRGB(0, 0, 1));
    faint->setOpacity(0.5);
    root->addSublayer(faint);
    auto moved = box({ 0, 0, 20, 20 }, Color::black());
    moved->setPosition({ 150, 150 });
    moved->setTransform(AffineTransform::makeScale(2, 2)); // covers 130...170
    root->addSublayer(moved);
    auto hidden = box({ 10, 150, 20, 20 }, Color::black());
    hidden->setHidden(true);
    root->addSublayer(hidden);

    LayerRenderer renderer({ 200, 200 }, 2);
    auto frame = renderer.render(*root);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->pixelWidth(), 400);
    expectColor(*frame, { 50, 50 }, Color::fromRGB(1, 0, 0));
    expectColor(*frame, { 12, 12 }, Color::white()); // cut by the corner radius
    expectColor(*frame, { 140, 50 }, Color::fromRGB(0.5, 0.5, 1));
    expectColor(*frame, { 135, 165 }, Color::black());
    expectColor(*frame, { 125, 150 }, Color::white());
    expectColor(*frame, { 20, 160 }, Color::white());
}

TEST_F(LayerRendererTest, ClipsMasksShapesGradientsBordersAndShadows)
{
    auto root = box({ 0, 0, 300, 300 }, Color::white());
    auto clipping = box({ 0, 0, 50, 50 }, Color::fromRGB(0, 1, 0));
    clipping->setMasksToBounds(true);
    clipping->addSublayer(box({ 25, 25, 100, 100 }, Color::fromRGB(0, 0, 1)));
    root->addSublayer(clipping);

    // Stroke only the first half of a horizontal line.
    auto shape = ShapeLayer::create();
    BezierPath line;
    line.moveTo({ 100, 25 });
    line.lineTo({ 200, 25 });
    shape->setPath(line);
    shape->setStrokeColor(Color::black());
    shape->setLineWidth(10);
    shape->setStrokeEnd(0.5);
    root->addSublayer(shape);

    auto gradient = GradientLayer::create();
    gradient->setFrame({ 0, 100, 100, 100 });
    gradient->setColors({ Color::black(), Color::white() });
    root->addSublayer(gradient);

    // A red square masked by a circle.
    auto masked = box({ 150, 100, 100, 100 }, Color::fromRGB(1, 0, 0));
    auto circle = ShapeLayer::create();
    circle->setPath(BezierPath::oval({ 0, 0, 100, 100 }));
    masked->setMask(circle);
    root->addSublayer(masked);

    auto bordered = box({ 0, 220, 60, 60 }, Color::white());
    bordered->setBorderWidth(4);
    bordered->setBorderColor(Color::fromRGB(0, 0, 1));
    root->addSublayer(bordered);

    auto shadowed = box({ 150, 220, 40, 40 }, Color::white());
    shadowed->setShadowOpacity(1);
    shadowed->setShadowRadius(0);
    shadowed->setShadowOffset({ 10, 10 });
    root->addSublayer(shadowed);

    LayerRenderer renderer({ 300, 300 }, 2);
    auto frame = renderer.render(*root);
    expectColor(*frame, { 40, 40 }, Color::fromRGB(0, 0, 1));
    expectColor(*frame, { 60, 60 }, Color::white()); // the blue box is clipped
    expectColor(*frame, { 120, 25 }, Color::black());
    expectColor(*frame, { 180, 25 }, Color::white()); // past strokeEnd
    expectColor(*frame, { 50, 101 }, Color::black(), 0.05);
    expectColor(*frame, { 50, 150 }, Color::fromRGB(0.5, 0.5, 0.5), 0.05);
    expectColor(*frame, { 200, 150 }, Color::fromRGB(1, 0, 0));
    expectColor(*frame, { 153, 103 }, Color::white()); // outside the circle
    expectColor(*frame, { 1, 250 }, Color::fromRGB(0, 0, 1));
    expectColor(*frame, { 30, 250 }, Color::white());
    expectColor(*frame, { 195, 265 }, Color::black()); // the shadow, down and right
    expectColor(*frame, { 145, 225 }, Color::white());
}

TEST_F(LayerRendererTest, AMaskLyingOverTheWholeLayerMasksAsADrawnMaskDoes)
{
    // The same fading gradient as the mask of two red boxes: on the left it is the mask itself,
    // on the right it lies inside a mask of its own, which has to be drawn into a bitmap first.
    auto fade = [] {
        auto gradient = GradientLayer::create();
        gradient->setFrame({ 0, 0, 60, 80 });
        gradient->setColors({ Color::clear(), Color::black(), Color::black(), Color::clear() });
        gradient->setLocations({ 0, 0.2, 0.9, 1 });
        return gradient;
    };
    auto root = box({ 0, 0, 140, 100 }, Color::white());
    auto left = box({ 5, 10, 60, 80 }, Color::fromRGB(1, 0, 0));
    left->setMask(fade());
    auto right = box({ 75, 10, 60, 80 }, Color::fromRGB(1, 0, 0));
    auto holder = Layer::create();
    holder->setFrame({ 0, 0, 60, 80 });
    holder->addSublayer(fade());
    right->setMask(holder);
    root->addSublayer(left);
    root->addSublayer(right);
    // Something inside each box moves, so neither keeps a group bitmap: the mask is applied
    // in every frame.
    for (auto& masked : { left, right }) {
        auto dot = box({ 20, 30, 10, 10 }, Color::fromRGB(0, 0, 1));
        masked->addSublayer(dot);
        slideAlongX(*dot, 20.0, 40.0, 10);
    }
    advance(1);

    // On the left the fade is opaque through most of the box: while the box changes, that part is
    // drawn straight and only its edges through the mask. Once still, it is kept as one group.
    LayerRenderer renderer({ 140, 100 }, 2);
    auto frame = renderer.render(*root);
    for (const char* when : { "moving", "still" }) {
        SCOPED_TRACE(when);
        expectColor(*frame, { 35, 50 }, Color::fromRGB(1, 0, 0));
        expectColor(*frame, { 35, 11 }, Color::fromRGB(1, 0.9, 0.9), 0.1); // faded in at the top
        for (int y = 10 * 2; y < 90 * 2; ++y) {
            for (int x = 5 * 2; x < 65 * 2; ++x) {
                if (frame->pixel(x, y) != frame->pixel(x + 70 * 2, y))
                    FAIL() << "pixel " << x << "," << y << " differs";
            }
        }
        advance(10);
        renderer.render(*root);
        frame = renderer.render(*root);
    }
}

TEST_F(LayerRendererTest, SublayersDrawInOrderUnlessTheirZPositionsSayOtherwise)
{
    auto root = box({ 0, 0, 40, 20 }, Color::white());
    auto red = box({ 0, 0, 30, 20 }, Color::fromRGB(1, 0, 0));
    auto green = box({ 10, 0, 30, 20 }, Color::fromRGB(0, 1, 0));
    auto blue = box({ 20, 0, 20, 20 }, Color::fromRGB(0, 0, 1));
    for (auto& layer : { red, green, blue })
        root->addSublayer(layer);
    LayerRenderer renderer({ 40, 20 }, 2);
    auto frame = renderer.render(*root);
    expectColor(*frame, { 15, 10 }, Color::fromRGB(0, 1, 0));
    expectColor(*frame, { 25, 10 }, Color::fromRGB(0, 0, 1));

    // Raised above its later siblings; those of equal z keep their order among themselves.
    red->setZPosition(1);
    frame = renderer.render(*root);
    expectColor(*frame, { 15, 10 }, Color::fromRGB(1, 0, 0));
    expectColor(*frame, { 25, 10 }, Color::fromRGB(1, 0, 0));
    expectColor(*frame, { 35, 10 }, Color::fromRGB(0, 0, 1));
    green->setZPosition(1);
    frame = renderer.render(*root);
    expectColor(*frame, { 15, 10 }, Color::fromRGB(0, 1, 0));
    expectColor(*frame, { 35, 10 }, Color::fromRGB(0, 1, 0));
}

TEST_F(LayerRendererTest, DrawsPresentationValuesAndReusesUnchangedWork)
{
    auto root = box({ 0, 0, 100, 100 }, Color::white());
    auto mover = box({ 0, 0, 10, 10 }, Color::black());
    root->addSublayer(mover);
    // Layers with drawn content (an image) keep it as a bitmap; plain colours are filled.
    std::vector<std::shared_ptr<Layer>> others;
    for (int i = 0; i < 5; ++i) {
        others.push_back(Layer::create());
        others.back()->setFrame({ double(i) * 10, 80, 10, 10 });
        others.back()->setContents(Image::solidColor(Color::fromRGB(0, 0, 1), { 10, 10 }));
        root->addSublayer(others.back());
    }

    LayerRenderer renderer({ 100, 100 }, 2);
    renderer.render(*root);
    EXPECT_EQ(renderer.lastStats().contentsDrawn, 5);
    EXPECT_EQ(renderer.lastStats().backgroundsFilled, 2);
    renderer.render(*root);
    EXPECT_TRUE(renderer.lastStats().reusedFrame);

    others[2]->setContents(Image::solidColor(Color::fromRGB(1, 0, 0), { 10, 10 }));
    auto frame = renderer.render(*root);
    EXPECT_FALSE(renderer.lastStats().reusedFrame);
    EXPECT_EQ(renderer.lastStats().contentsDrawn, 1);
    expectColor(*frame, { 25, 85 }, Color::fromRGB(1, 0, 0));
    expectColor(*frame, { 35, 85 }, Color::fromRGB(0, 0, 1));

    slideAlongX(*mover, 5.0, 85.0, 1);
    advance(0.5);
    frame = renderer.render(*root);
    EXPECT_EQ(renderer.lastStats().contentsDrawn, 0); // moved, not redrawn
    expectColor(*frame, { 45, 5 }, Color::black());
    expectColor(*frame, { 5, 5 }, Color::white());
    advance(1);
    frame = renderer.render(*root);
    expectColor(*frame, { 5, 5 }, Color::black());
}

TEST_F(LayerRendererTest, AMovingGroupIsDrawnOnlyWhereItPaintsInThisFrame)
{
    auto root = box({ 0, 0, 100, 100 }, Color::white());
    // A shadowed card beside the frame with something moving inside: a group, drawn afresh in
    // every frame while the dot moves.
    auto card = box({ 120, 10, 60, 60 }, Color::fromRGB(0, 0, 1));
    card->setShadowOpacity(1);
    card->setShadowRadius(2);
    auto dot = box({ 10, 10, 10, 10 }, Color::fromRGB(1, 0, 0));
    card->addSublayer(dot);
    root->addSublayer(card);
    slideAlongX(*dot, 15.0, 45.0, 10);
    advance(1);

    LayerRenderer renderer({ 100, 100 }, 2);
    auto frame = renderer.render(*root);
    EXPECT_EQ(renderer.lastStats().backgroundsFilled, 1) << "only the root";
    expectColor(*frame, { 99, 40 }, Color::white());

    // A translucent group whose dot moves into the frame: where the dot stands now counts, not
    // its place in the model.
    card->setShadowOpacity(0);
    card->setOpacity(0.5);
    dot->removeAllAnimations();
    slideAlongX(*dot, -50.0, -50.0, 10);
    advance(1); // past the implicit animations of the changes
    frame = renderer.render(*root);
    EXPECT_EQ(renderer.lastStats().backgroundsFilled, 3) << "the card is drawn";
    expectColor(*frame, { 70, 25 }, Color::fromRGB(1, 0.5, 0.5));
}

// A shadowed layer that slides in is drawn afresh in every frame through a group no larger than
// what it paints now: a sublayer reaching out of its bounds, one moving out of them, and the
// shadows of all three still show, where they stand in this frame.
// A shadow's spread reaches past what the layer paints before it is blurred: round a thin layer
// (a line of text's strokes) the halo is dense beside it and fades a few points out, and the group
// it is drawn from is large enough for all of it.
TEST_F(LayerRendererTest, AShadowsSpreadMakesADenseHaloRoundAThinLayer)
{
    auto root = box({ 0, 0, 100, 60 }, Color::white());
    auto line = box({ 50, 10, 1, 40 }, Color::fromRGB(0, 0, 1));
    line->setShadowColor(Color::black());
    line->setShadowOpacity(1);
    line->setShadowRadius(1);
    line->setShadowOffset({ 0, 0 });
    line->setShadowSpread(3);
    root->addSublayer(line);
    LayerRenderer renderer({ 100, 60 }, 2);
    auto frame = renderer.render(*root);
    ASSERT_TRUE(frame);
    expectColor(*frame, { 50.5, 30 }, Color::fromRGB(0, 0, 1));
    EXPECT_LT(frame->colorAt({ 52.5, 30 }).red, 0.1) << "dense a point and a half out";
    EXPECT_LT(frame->colorAt({ 48.5, 30 }).red, 0.1) << "on both sides";
    EXPECT_LT(frame->colorAt({ 50.5, 8 }).red, 0.1) << "and past the ends";
    EXPECT_EQ(frame->colorAt({ 60, 30 }), Color::white()) << "gone a few points further";

    // The spread is part of what a changed shadow redraws.
    line->setShadowSpread(0);
    auto thinner = renderer.render(*root);
    EXPECT_GT(thinner->colorAt({ 52.5, 30 }).red, 0.6);
}

// A layer of content alone casts its shadow from its kept content bitmap rather than from a group
// of its own: it looks as the group would, plain, faint and turned; a layer drawn larger is still
// drawn through a group, so its letters are drawn at the size they show.
TEST_F(LayerRendererTest, AShadowCastFromTheContentAloneLooksAsItsGroupWould)
{
    struct Case {
        const char* what;
        AffineTransform transform;
        double opacity;
    };
    const Case cases[] = {
        { "plain", AffineTransform {}, 0.95 },
        { "faint", AffineTransform {}, 0.3 },
        { "turned", AffineTransform::makeRotation(0.3), 0.95 },
        { "scaled", AffineTransform::makeScale(1.5, 1.5), 0.95 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto draw = [&](bool withSublayer) {
            auto root = box({ 0, 0, 200, 100 }, Color::fromRGB(0.9, 0.9, 0.9));
            auto label = Label::create({ 40, 35, 120, 30 });
            label->setText("Partly sunny");
            label->setTextColor(Color::fromRGB(0.3, 0.6, 0.7));
            auto& halo = *label->layer();
            halo.setShadowColor(Color::black());
            halo.setShadowOpacity(c.opacity);
            halo.setShadowRadius(2);
            halo.setShadowSpread(1.5);
            halo.setShadowOffset({ 0, 0 });
            halo.setTransform(c.transform);
            // An empty sublayer makes the layer a group: the way its shadow was drawn before.
            if (withSublayer)
                halo.addSublayer(Layer::create());
            root->addSublayer(label->layer());
            auto frame = LayerRenderer({ 200, 100 }, 2).render(*root);
            label->layer()->removeFromSuperlayer();
            return frame;
        };
        auto kept = draw(false), grouped = draw(true);
        ASSERT_TRUE(kept && grouped);
        double total = 0, largest = 0;
        for (int y = 0; y < kept->pixelHeight(); ++y) {
            for (int x = 0; x < kept->pixelWidth(); ++x) {
                Color a = kept->pixelColor(x, y), b = grouped->pixelColor(x, y);
                double d = std::max({ std::abs(a.red - b.red), std::abs(a.green - b.green), std::abs(a.blue - b.blue) });
                total += d;
                largest = std::max(largest, d);
            }
        }
        EXPECT_LT(total / (kept->pixelWidth() * kept->pixelHeight()), 0.5 / 255) << "on average";
        EXPECT_LT(largest, 32.0 / 255) << "at worst, at the letters' edges, where the two resample differently";
    }
}

// A text's halo is blurred once, kept beside the text's bitmap and drawn from it while the text
// holds still or only moves; a new text, colour, size or shadow shape blurs it again, a new shadow
// strength or colour is only painted otherwise.
TEST_F(LayerRendererTest, AHaloIsBlurredOnceAndKeptUntilItsTextChanges)
{
    auto root = View::create({ 0, 0, 200, 100 });
    root->setBackgroundColor(Color::fromRGB(0.3, 0.6, 0.9));
    auto other = View::create({ 150, 60, 20, 20 });
    root->addSubview(other);
    auto label = Label::create({ 20, 20, 120, 30 });
    label->setText("Partly sunny");
    label->setTextColor(Color::white());
    auto& halo = *label->layer();
    halo.setShadowColor(Color::black());
    halo.setShadowOpacity(0.7);
    halo.setShadowRadius(2);
    halo.setShadowSpread(1.5);
    halo.setShadowOffset({ 0, 0 });
    root->addSubview(label);
    LayerRenderer renderer({ 200, 100 }, 2);
    ASSERT_TRUE(renderer.render(*root->layer()));
    EXPECT_EQ(renderer.lastStats().shadowsDrawn, 1) << "the first frame";

    struct Case {
        const char* what;
        std::function<void()> change;
        int blurred;
    };
    const Case cases[] = {
        { "something else changes", [&] { other->setBackgroundColor(Color::fromRGB(1, 0, 0)); }, 0 },
        { "the text moves", [&] { label->setFrame({ 30, 40, 120, 30 }); }, 0 },
        { "a new text", [&] { label->setText("Mostly cloudy"); }, 1 },
        { "a new colour", [&] { label->setTextColor(Color::fromRGB(1, 1, 0)); }, 1 },
        { "a new size", [&] { label->setFrame({ 30, 40, 140, 30 }); }, 1 },
        { "a stronger shadow", [&] { halo.setShadowOpacity(0.9); }, 0 },
        { "a wider shadow", [&] { halo.setShadowRadius(3); }, 1 },
        { "still again", [&] { other->setBackgroundColor(Color::fromRGB(0, 1, 0)); }, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        ASSERT_TRUE(renderer.render(*root->layer()));
        EXPECT_EQ(renderer.lastStats().shadowsDrawn, c.blurred);
    }
}

TEST_F(LayerRendererTest, ASlidingShadowedLayerShowsAllItPaintsWhereItStandsNow)
{
    auto root = box({ 0, 0, 100, 100 }, Color::white());
    auto card = box({ 10, 10, 30, 30 }, Color::fromRGB(0, 0, 1));
    card->setShadowOpacity(1);
    card->setShadowRadius(0);
    card->setShadowOffset({ 0, 40 });
    auto tab = box({ 30, 5, 20, 10 }, Color::fromRGB(0, 1, 0));
    auto dot = box({ 5, 20, 5, 5 }, Color::fromRGB(1, 0, 0));
    card->addSublayer(tab);
    card->addSublayer(dot);
    root->addSublayer(card);
    slideAlongX(*card, 25, 65, 10);
    slideAlongX(*dot, 7.5, 57.5, 10);
    advance(5); // the card spans x 30...60, the dot x 60...65 on the root

    LayerRenderer renderer({ 100, 100 }, 2);
    auto frame = renderer.render(*root);
    struct Case {
        const char* what;
        Point at;
        Color color;
    } cases[] = {
        { "the card", { 35, 30 }, Color::fromRGB(0, 0, 1) },
        { "where the card was", { 20, 25 }, Color::white() },
        { "the tab, out of the card's bounds", { 75, 20 }, Color::fromRGB(0, 1, 0) },
        { "the dot, moved out of them", { 62.5, 32.5 }, Color::fromRGB(1, 0, 0) },
        { "the card's shadow", { 45, 65 }, Color::black() },
        { "the tab's shadow", { 75, 60 }, Color::black() },
        { "the dot's shadow", { 62.5, 72.5 }, Color::black() },
        { "beside them", { 90, 90 }, Color::white() },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        expectColor(*frame, c.at, c.color);
    }
}

TEST_F(LayerRendererTest, TextLayerAndViewDrawing)
{
    class Cross : public View {
    public:
        using View::View;
        int draws { 0 };
        void drawRect(const Rect& rect, GraphicsContext& context) override
        {
            ++draws;
            context.setFillColor(Color::fromRGB(0, 1, 0));
            context.fillRect({ rect.midX() - 2, 0, 4, rect.height() });
        }
    };
    auto root = View::create({ 0, 0, 200, 100 });
    root->setBackgroundColor(Color::white());
    auto cross = std::make_shared<Cross>(Rect(150, 0, 40, 40));
    root->addSubview(cross);
    auto text = TextLayer::create();
    text->setFrame({ 0, 0, 140, 60 });
    text->setFont(Font::system(40, Font::Weight::Bold));
    text->setForegroundColor(Color::black());
    text->setText("WWW");
    root->layer()->addSublayer(text);

    LayerRenderer renderer({ 200, 100 }, 2);
    auto frame = renderer.render(*root->layer());
    expectColor(*frame, { 170, 20 }, Color::fromRGB(0, 1, 0));
    EXPECT_FALSE(frame->isTransparentIn({ 0, 0, 140, 60 }));
    bool inked = false;
    for (double x = 0; x < 140 && !inked; x += 1)
        inked = frame->colorAt({ x, 30 }).red < 0.2;
    EXPECT_TRUE(inked);
    EXPECT_EQ(cross->draws, 1);
    renderer.render(*root->layer());
    EXPECT_EQ(cross->draws, 1);
    // A plain container (a view or a subclass that leaves drawRect alone) is known to draw
    // nothing before its first frame: it costs no bitmap at all.
    class Plain : public View {
    public:
        using View::View;
    };
    auto container = View::create({ 0, 0, 200, 100 });
    auto subclassed = std::make_shared<Plain>(Rect(0, 0, 200, 100));
    root->addSubview(container);
    root->addSubview(subclassed);
    EXPECT_FALSE(container->layer()->hasContent());
    EXPECT_FALSE(subclassed->layer()->hasContent());
    renderer.render(*root->layer());
    EXPECT_EQ(renderer.lastStats().contentsDrawn, 0);
    cross->setNeedsDisplay();
    renderer.render(*root->layer());
    EXPECT_EQ(cross->draws, 2);
}

TEST_F(LayerRendererTest, ViewDrawingThatCallsThePlainDrawingFirstKeepsBeingDrawn)
{
    // An override may call View::drawRect before its own drawing; the view still draws, frame
    // after frame (the plain drawing once marked such a view as drawing nothing, and its bitmap
    // was dropped).
    class Bar : public View {
    public:
        using View::View;
        Color color { Color::fromRGB(0, 1, 0) };
        void drawRect(const Rect& rect, GraphicsContext& context) override
        {
            View::drawRect(rect, context);
            context.setFillColor(color);
            context.fillRect(rect);
        }
    };
    auto root = View::create({ 0, 0, 40, 20 });
    root->setBackgroundColor(Color::white());
    auto bar = std::make_shared<Bar>(Rect(0, 0, 20, 20));
    root->addSubview(bar);
    LayerRenderer renderer({ 40, 20 }, 2);
    for (Color color : { Color::fromRGB(0, 1, 0), Color::fromRGB(1, 0, 0) }) {
        bar->color = color;
        bar->setNeedsDisplay();
        auto frame = renderer.render(*root->layer());
        expectColor(*frame, { 10, 10 }, color);
        expectColor(*frame, { 30, 10 }, Color::white());
    }
}

}

namespace {

TEST_F(LayerRendererTest, ShadowedGroupsRedrawWhenSomethingInsideChanges)
{
    auto root = box({ 0, 0, 100, 100 }, Color::white());
    auto card = box({ 10, 10, 60, 60 }, Color::fromRGB(0, 0, 1));
    card->setShadowOpacity(1);
    card->setShadowRadius(2);
    auto inner = box({ 10, 10, 20, 20 }, Color::fromRGB(1, 0, 0));
    card->addSublayer(inner);
    root->addSublayer(card);

    LayerRenderer renderer({ 100, 100 }, 2);
    auto frame = renderer.render(*root);
    expectColor(*frame, { 30, 30 }, Color::fromRGB(1, 0, 0));
    inner->setBackgroundColor(Color::fromRGB(0, 1, 0));
    frame = renderer.render(*root);
    expectColor(*frame, { 30, 30 }, Color::fromRGB(0, 1, 0));
    inner->setPosition({ 40, 40 });
    frame = renderer.render(*root);
    expectColor(*frame, { 30, 30 }, Color::fromRGB(0, 0, 1));
    expectColor(*frame, { 50, 50 }, Color::fromRGB(0, 1, 0));
    // Moving the card itself keeps its cached look.
    card->setPosition({ 50, 50 });
    frame = renderer.render(*root);
    EXPECT_EQ(renderer.lastStats().contentsDrawn, 0);
    EXPECT_EQ(renderer.lastStats().backgroundsFilled, 1) << "only the root: the card's subtree is not drawn again";
    expectColor(*frame, { 60, 60 }, Color::fromRGB(0, 1, 0));
}

}

namespace {

std::shared_ptr<Layer> picture(const Rect& frame, Color color)
{
    auto layer = Layer::create();
    layer->setFrame(frame);
    layer->setContents(Image::solidColor(color, frame.size));
    return layer;
}

TEST_F(LayerRendererTest, PagesBesideTheFrameKeepNoBitmapsUntilTheySlideIn)
{
    // Three pages side by side, the middle one in view; the right one is a shadowed card (a
    // group) over a picture.
    auto root = box({ 0, 0, 100, 100 }, Color::white());
    auto strip = Layer::create();
    strip->setFrame({ -100, 0, 300, 100 });
    root->addSublayer(strip);
    auto left = picture({ 0, 0, 100, 100 }, Color::fromRGB(1, 0, 0));
    auto middle = picture({ 100, 0, 100, 100 }, Color::fromRGB(0, 1, 0));
    auto card = box({ 210, 10, 80, 80 }, Color::fromRGB(0, 0, 1));
    card->setShadowOpacity(1);
    card->addSublayer(picture({ 10, 10, 20, 20 }, Color::fromRGB(1, 1, 0)));
    for (auto& page : { left, middle, card })
        strip->addSublayer(page);

    LayerRenderer renderer({ 100, 100 }, 2);
    auto frame = renderer.render(*root);
    EXPECT_EQ(renderer.lastStats().contentsDrawn, 1) << "only the page in view";
    expectColor(*frame, { 50, 50 }, Color::fromRGB(0, 1, 0));

    // A swipe to the right page, halfway and all the way: the page that leaves lets go of its
    // bitmap once no frame shows it.
    strip->setPosition({ 0, 50 });
    frame = renderer.render(*root);
    EXPECT_EQ(renderer.lastStats().contentsDrawn, 1) << "the card's picture, drawn into its group";
    EXPECT_EQ(renderer.lastStats().bitmapsReleased, 0);
    expectColor(*frame, { 30, 50 }, Color::fromRGB(0, 1, 0));
    expectColor(*frame, { 80, 50 }, Color::fromRGB(0, 0, 1));
    strip->setPosition({ -50, 50 });
    frame = renderer.render(*root);
    EXPECT_EQ(renderer.lastStats().contentsDrawn, 0);
    EXPECT_EQ(renderer.lastStats().bitmapsReleased, 1) << "the middle page; the card's picture stays with its group";
    expectColor(*frame, { 25, 25 }, Color::fromRGB(1, 1, 0));
    card->setBackgroundColor(Color::fromRGB(0, 1, 1));
    frame = renderer.render(*root);
    EXPECT_EQ(renderer.lastStats().contentsDrawn, 0) << "the group is made again from the bitmaps it was made of";
    expectColor(*frame, { 60, 60 }, Color::fromRGB(0, 1, 1));
    expectColor(*frame, { 25, 25 }, Color::fromRGB(1, 1, 0));

    // Back again: the middle page is drawn anew, the same as before; the card goes with its group.
    strip->setPosition({ 50, 50 });
    frame = renderer.render(*root);
    EXPECT_EQ(renderer.lastStats().contentsDrawn, 1);
    EXPECT_EQ(renderer.lastStats().bitmapsReleased, 2);
    expectColor(*frame, { 50, 50 }, Color::fromRGB(0, 1, 0));
}

TEST_F(LayerRendererTest, AFrameNothingElseHoldsTakesTheNextOneAndAHeldOneStaysAsItIs)
{
    auto root = box({ 0, 0, 10, 10 }, Color::white());
    LayerRenderer renderer({ 10, 10 }, 2);
    auto bitmapOf = [](const Image& image) { return image.nativeSurface(); };
    auto frame = renderer.render(*root);
    const auto* first = bitmapOf(*frame);
    // Shown and let go of (a window copies it): the next frame is drawn into the same bitmap.
    frame.reset();
    root->setBackgroundColor(Color::black());
    frame = renderer.render(*root);
    EXPECT_EQ(bitmapOf(*frame), first);
    expectColor(*frame, { 5, 5 }, Color::black());
    // Still held: it keeps its pixels, and the next frame goes elsewhere.
    auto held = frame;
    root->setBackgroundColor(Color::fromRGB(1, 0, 0));
    frame = renderer.render(*root);
    EXPECT_NE(bitmapOf(*frame), bitmapOf(*held));
    expectColor(*held, { 5, 5 }, Color::black());
    expectColor(*frame, { 5, 5 }, Color::fromRGB(1, 0, 0));
}

TEST_F(LayerRendererTest, AGroupKeepsWhatItWasMadeOfButNotItsMask)
{
    // Opaque on the left half, clear on the right.
    auto halfMask = [](double width) {
        auto mask = Layer::create();
        mask->setFrame({ 0, 0, width, 100 });
        auto context = GraphicsContext::create({ width, 100 }, 2);
        context->setFillColor(Color::black());
        context->fillRect({ 0, 0, 50, 100 });
        mask->setContents(context->takeImage());
        return mask;
    };
    struct Case {
        const char* name;
        double maskWidth;
    };
    const Case cases[] = {
        { "a mask of its own size, drawn into a bitmap for the group", 50 },
        // A page's fade: its own drawn content serves as the mask, and is not kept either.
        { "a mask lying over the whole layer", 100 },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto root = box({ 0, 0, 100, 100 }, Color::white());
        auto faded = Layer::create();
        faded->setFrame({ 0, 0, 100, 100 });
        auto inner = picture({ 0, 0, 100, 100 }, Color::fromRGB(1, 0, 0));
        faded->addSublayer(inner);
        faded->setMask(halfMask(c.maskWidth));
        root->addSublayer(faded);
        auto elsewhere = box({ 90, 90, 10, 10 }, Color::black());
        root->addSublayer(elsewhere);

        LayerRenderer renderer({ 100, 100 }, 2);
        renderer.render(*root);
        EXPECT_EQ(renderer.lastStats().contentsDrawn, 2);
        // A frame that draws the group as it was lets go of the mask's bitmap only.
        elsewhere->setBackgroundColor(Color::fromRGB(0, 0, 1));
        auto frame = renderer.render(*root);
        EXPECT_EQ(renderer.lastStats().bitmapsReleased, 1);
        expectColor(*frame, { 25, 50 }, Color::fromRGB(1, 0, 0));
        expectColor(*frame, { 75, 50 }, Color::white());
        // Made again, the group draws its mask anew and its picture from the bitmap it kept.
        faded->setBorderWidth(1);
        frame = renderer.render(*root);
        EXPECT_EQ(renderer.lastStats().contentsDrawn, 1);
        expectColor(*frame, { 25, 50 }, Color::fromRGB(1, 0, 0));
        expectColor(*frame, { 75, 50 }, Color::white());
    }
}

TEST_F(LayerRendererTest, APageHeldStillKeepsItsSmallPartsBitmapsButNotItsLargeOnes)
{
    // A page fading out at its edges, as under the bars, over a large picture (a ring's box:
    // 320 × 320 pixels) and a small one.
    auto root = box({ 0, 0, 200, 200 }, Color::white());
    auto page = Layer::create();
    page->setFrame({ 0, 0, 200, 200 });
    auto fade = GradientLayer::create();
    fade->setFrame({ 0, 0, 200, 200 });
    fade->setColors({ Color::clear(), Color::black(), Color::black(), Color::clear() });
    fade->setLocations({ 0, 0.05, 0.95, 1 });
    page->setMask(fade);
    auto large = picture({ 20, 20, 160, 160 }, Color::fromRGB(1, 0, 0));
    auto small = picture({ 185, 100, 10, 10 }, Color::fromRGB(0, 0, 1));
    page->addSublayer(large);
    page->addSublayer(small);
    root->addSublayer(page);
    auto elsewhere = box({ 0, 0, 4, 4 }, Color::black());
    root->addSublayer(elsewhere);
    const std::size_t largeBytes = 320 * 320 * 4, smallBytes = 20 * 20 * 4, fadeBytes = 400 * 400 * 4;

    LayerRenderer renderer({ 200, 200 }, 2);
    renderer.render(*root); // drawn through the fade, whose bitmap is its mask: the page has only just changed
    EXPECT_EQ(renderer.lastStats().contentsDrawn, 3);
    elsewhere->setBackgroundColor(Color::fromRGB(0, 1, 0));
    auto frame = renderer.render(*root); // held still: the page is kept as one group
    const std::size_t withGroup = renderer.keptBytes();
    EXPECT_GE(withGroup, largeBytes + smallBytes + fadeBytes);

    elsewhere->setBackgroundColor(Color::black());
    auto still = renderer.render(*root);
    EXPECT_EQ(renderer.lastStats().contentsDrawn, 0);
    // The fade's bitmap goes as well, as it always has: it served only to make the group.
    EXPECT_EQ(renderer.lastStats().bitmapsReleased, 2);
    EXPECT_EQ(renderer.keptBytes(), withGroup - largeBytes - fadeBytes);
    for (Point at : { Point { 100, 100 }, Point { 190, 105 }, Point { 100, 2 } })
        EXPECT_EQ(still->colorAt(at), frame->colorAt(at));
    expectColor(*still, { 100, 100 }, Color::fromRGB(1, 0, 0));

    // A change in the page draws the large part (and the fade) again, and the page looks as it
    // should.
    small->setPosition({ 190, 120 });
    auto moved = renderer.render(*root);
    EXPECT_EQ(renderer.lastStats().contentsDrawn, 2);
    expectColor(*moved, { 100, 100 }, Color::fromRGB(1, 0, 0));
    expectColor(*moved, { 190, 120 }, Color::fromRGB(0, 0, 1));
    expectColor(*moved, { 190, 105 }, Color::white());
}

TEST_F(LayerRendererTest, WhatTheFrameNoLongerShowsLetsGoOfItsBitmapAndComesBackTheSame)
{
    struct Case {
        const char* name;
        std::function<void(Layer& root, const std::shared_ptr<Layer>& picture)> leave;
        std::function<void(Layer& root, const std::shared_ptr<Layer>& picture)> comeBack;
    };
    const Case cases[] = {
        { "moved out of the frame", [](Layer&, auto& picture) { picture->setPosition({ 150, 150 }); },
            [](Layer&, auto& picture) { picture->setPosition({ 50, 50 }); } },
        { "hidden", [](Layer&, auto& picture) { picture->setHidden(true); }, [](Layer&, auto& picture) { picture->setHidden(false); } },
        { "transparent", [](Layer&, auto& picture) { picture->setOpacity(0); }, [](Layer&, auto& picture) { picture->setOpacity(1); } },
        { "out of the tree", [](Layer&, auto& picture) { picture->removeFromSuperlayer(); },
            [](Layer& root, auto& picture) { root.addSublayer(picture); } },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto root = box({ 0, 0, 100, 100 }, Color::white());
        auto shown = picture({ 25, 25, 50, 50 }, Color::fromRGB(1, 0, 0));
        root->addSublayer(shown);
        LayerRenderer renderer({ 100, 100 }, 2);
        renderer.render(*root);
        EXPECT_EQ(renderer.lastStats().contentsDrawn, 1);

        c.leave(*root, shown);
        auto frame = renderer.render(*root);
        EXPECT_EQ(renderer.lastStats().bitmapsReleased, 1);
        expectColor(*frame, { 50, 50 }, Color::white());
        c.comeBack(*root, shown);
        frame = renderer.render(*root);
        EXPECT_EQ(renderer.lastStats().contentsDrawn, 1);
        EXPECT_EQ(renderer.lastStats().bitmapsReleased, 0);
        expectColor(*frame, { 50, 50 }, Color::fromRGB(1, 0, 0));
    }
}

TEST_F(LayerRendererTest, CrossDissolveFadesTheOldLookIntoTheNewAndSnapshotsCopyTheLook)
{
    auto root = View::create({ 0, 0, 100, 100 });
    root->setBackgroundColor(Color::white());
    auto panel = View::create({ 0, 0, 50, 50 });
    panel->setBackgroundColor(Color::fromRGB(1, 0, 0));
    root->addSubview(panel);

    std::vector<bool> done;
    View::transition(*panel, 1.0, { .curve = AnimationCurve::Linear, .transitionCrossDissolve = true },
        [&] { panel->setBackgroundColor(Color::fromRGB(0, 0, 1)); }, [&](bool finished) { done.push_back(finished); });
    EXPECT_EQ(panel->backgroundColor(), Color::fromRGB(0, 0, 1)); // the model changed at once

    LayerRenderer renderer({ 100, 100 }, 2);
    advance(0.5);
    auto frame = renderer.render(*root->layer());
    Color middle = frame->colorAt({ 25, 25 });
    EXPECT_NEAR(middle.red, 0.5, 0.1);
    EXPECT_NEAR(middle.blue, 0.5, 0.1);
    advance(0.5);
    EXPECT_EQ(done, std::vector<bool> { true });
    expectColor(*renderer.render(*root->layer()), { 25, 25 }, Color::fromRGB(0, 0, 1));

    auto copy = root->snapshotView();
    EXPECT_EQ(copy->frame(), root->frame());
    auto copied = renderer.render(*copy->layer());
    expectColor(*copied, { 25, 25 }, Color::fromRGB(0, 0, 1));
    expectColor(*copied, { 75, 75 }, Color::white());
    panel->setBackgroundColor(Color::black()); // the snapshot does not follow
    expectColor(*renderer.render(*copy->layer()), { 25, 25 }, Color::fromRGB(0, 0, 1));
}


/// A view that paints its whole bounds in one colour, as an opaque bitmap of its own handed to the
/// renderer, or through drawRect when it has none.
class OpaqueBackdrop : public View {
public:
    using View::View;
    Color color { Color::fromRGB(0, 0, 1) };
    bool handsOverBitmap { true };
    bool opaque { true };
    int draws { 0 };
    int handedOver { 0 };
    // Whether the bitmap handed before was still held by anyone when the next one was asked for.
    bool previousHeldWhenAsked { false };
    std::weak_ptr<const Image> previous;
    void drawRect(const Rect& rect, GraphicsContext& context) override
    {
        ++draws;
        context.setFillColor(color);
        context.fillRect(rect);
    }
    std::shared_ptr<const Image> contentImage(double scale) override
    {
        if (!handsOverBitmap)
            return nullptr;
        ++handedOver;
        previousHeldWhenAsked = !previous.expired();
        auto image = Image::solidColor(color, bounds().size, scale);
        previous = image;
        return image;
    }
    bool drawsOpaqueContent() const override { return opaque; }
};

TEST_F(LayerRendererTest, WhatAnOpaqueViewCoversIsNotDrawnAndTheFrameLooksTheSame)
{
    struct Case {
        const char* name;
        Rect backdrop;
        bool opaque;
        int layersCovered;
        int backgroundsFilled; // the root's black and the red card's, where they still show
    };
    const Case cases[] = {
        { "covering everything", { 0, 0, 100, 100 }, true, 1, 0 },
        { "covering the top: the root is filled below it only", { 0, 0, 100, 70 }, true, 0, 2 },
        { "not known to be opaque", { 0, 0, 100, 100 }, false, 0, 2 },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto root = View::create({ 0, 0, 100, 100 });
        root->setBackgroundColor(Color::black());
        auto card = View::create({ 10, 10, 30, 30 });
        card->setBackgroundColor(Color::fromRGB(1, 0, 0));
        root->addSubview(card);
        // The backdrop sits inside a full-size container, as a scene sits in its screen's view.
        auto container = View::create({ 0, 0, 100, 100 });
        root->addSubview(container);
        auto backdrop = std::make_shared<OpaqueBackdrop>(c.backdrop);
        backdrop->opaque = c.opaque;
        container->addSubview(backdrop);
        auto label = View::create({ 20, 20, 10, 10 });
        label->setBackgroundColor(Color::white());
        container->addSubview(label);

        LayerRenderer renderer({ 100, 100 }, 2);
        auto frame = renderer.render(*root->layer());
        EXPECT_EQ(renderer.lastStats().layersCovered, c.layersCovered);
        // The label over the backdrop is filled besides.
        EXPECT_EQ(renderer.lastStats().backgroundsFilled, c.backgroundsFilled + 1);
        expectColor(*frame, { 5, 5 }, Color::fromRGB(0, 0, 1));
        expectColor(*frame, { 25, 25 }, Color::white());
        expectColor(*frame, { 50, 60 }, Color::fromRGB(0, 0, 1));
        expectColor(*frame, { 50, 90 }, c.backdrop.height() < 100 ? Color::black() : Color::fromRGB(0, 0, 1));
    }
}

TEST_F(LayerRendererTest, AViewsOwnBitmapIsShownAsItStandsAndDrawRectServesWhenThereIsNone)
{
    auto root = View::create({ 0, 0, 40, 40 });
    root->setBackgroundColor(Color::white());
    auto backdrop = std::make_shared<OpaqueBackdrop>(Rect(0, 0, 20, 40));
    root->addSubview(backdrop);
    LayerRenderer renderer({ 40, 40 }, 2);
    auto frame = renderer.render(*root->layer());
    EXPECT_EQ(backdrop->handedOver, 1);
    EXPECT_EQ(backdrop->draws, 0);
    EXPECT_EQ(renderer.lastStats().contentsDrawn, 0);
    expectColor(*frame, { 10, 20 }, Color::fromRGB(0, 0, 1));
    expectColor(*frame, { 30, 20 }, Color::white());

    // Kept until the view asks to be drawn again.
    renderer.render(*root->layer());
    backdrop->color = Color::fromRGB(0, 1, 0);
    backdrop->setNeedsDisplay();
    frame = renderer.render(*root->layer());
    EXPECT_EQ(backdrop->handedOver, 2);
    // The bitmap handed before is let go of first: a scene composes the next frame into it
    // instead of keeping a second one.
    EXPECT_FALSE(backdrop->previousHeldWhenAsked);
    expectColor(*frame, { 10, 20 }, Color::fromRGB(0, 1, 0));

    // A view with no bitmap at hand (or one of another size) draws as any other.
    backdrop->handsOverBitmap = false;
    backdrop->color = Color::fromRGB(1, 0, 0);
    backdrop->setNeedsDisplay();
    frame = renderer.render(*root->layer());
    EXPECT_EQ(backdrop->draws, 1);
    expectColor(*frame, { 10, 20 }, Color::fromRGB(1, 0, 0));
}

}

namespace {

/// A view that hands its content as a bitmap of its own: a backdrop with coloured patches, and,
/// when it changes, the parts that changed (as a scene names the sprites it moved).
class PatchedBackdrop : public View {
public:
    using View::View;
    std::vector<std::pair<Rect, Color>> patches;
    std::optional<std::vector<Rect>> damage;
    std::uint64_t handed { 0 };
    std::uint64_t handedBefore { 0 };

    void change(std::vector<std::pair<Rect, Color>> now, std::optional<std::vector<Rect>> changed)
    {
        patches = std::move(now);
        damage = std::move(changed);
        layer()->setNeedsDisplayInChangedParts();
    }
    void drawRect(const Rect&, GraphicsContext& context) override
    {
        context.setFillColor(Color::fromRGB(0.1, 0.2, 0.5));
        context.fillRect(bounds());
        for (auto& [rect, color] : patches) {
            context.setFillColor(color);
            context.fillRect(rect);
        }
    }
    std::shared_ptr<const Image> contentImage(double scale) override
    {
        auto drawing = GraphicsContext::create(bounds().size, scale);
        drawRect(bounds(), *drawing);
        auto image = drawing->takeImage();
        handedBefore = std::exchange(handed, image->serial());
        return image;
    }
    std::optional<std::vector<Rect>> contentDamage(std::uint64_t previous) const override
    {
        return previous == handedBefore ? damage : std::nullopt;
    }
    bool drawsOpaqueContent() const override { return true; }
};

bool samePixels(const Image& a, const Image& b)
{
    if (a.pixelWidth() != b.pixelWidth() || a.pixelHeight() != b.pixelHeight())
        return false;
    for (int y = 0; y < a.pixelHeight(); ++y) {
        for (int x = 0; x < a.pixelWidth(); ++x) {
            if (a.pixel(x, y) != b.pixel(x, y))
                return false;
        }
    }
    return true;
}

}

TEST_F(LayerRendererTest, ContentChangedInPartsIsRedrawnOnlyThereAndTheFrameIsTheSameAsOneDrawnWhole)
{
    // A screen as the app's: a backdrop handing its own frames, under a translucent card with a
    // shadowed badge, a faded text and a gradient, all placed off the pixel grid by a scaled,
    // moved container.
    auto root = View::create({ 0, 0, 120, 160 });
    auto container = View::create({ 0.25, 0, 120, 160 });
    root->addSubview(container);
    auto backdrop = std::make_shared<PatchedBackdrop>(Rect(0, 0, 120, 160));
    container->addSubview(backdrop);
    auto card = View::create({ 10, 40, 100, 60 });
    card->setBackgroundColor(Color::white().withAlpha(0.4));
    card->layer()->setCornerRadius(8);
    card->setAlpha(0.8);
    auto badge = View::create({ 60, 10, 30, 20 });
    badge->setBackgroundColor(Color::fromRGB(1, 0.5, 0));
    badge->layer()->setShadowOpacity(0.6);
    badge->layer()->setShadowRadius(4);
    card->addSubview(badge);
    container->addSubview(card);
    auto text = TextLayer::create();
    text->setFrame({ 14, 44, 80, 20 });
    text->setText("Clear night");
    text->setForegroundColor(Color::white());
    container->layer()->addSublayer(text);
    auto fade = GradientLayer::create();
    fade->setFrame({ 0, 120, 120, 40 });
    fade->setColors({ Color::black().withAlpha(0), Color::black().withAlpha(0.7) });
    container->layer()->addSublayer(fade);

    const Color star = Color::fromRGB(1, 1, 0.8);
    backdrop->change({ { { 20, 20, 2, 2 }, star }, { { 70, 50, 3, 3 }, star } }, std::nullopt);
    LayerRenderer renderer({ 120, 160 }, 2);
    (void)renderer.render(*root->layer());

    struct Step {
        const char* name;
        std::vector<std::pair<Rect, Color>> patches;
        std::vector<Rect> changed;
    };
    const Step steps[] = {
        { "a star in the open fades", { { { 20, 20, 2, 2 }, star.withAlpha(0.5) }, { { 70, 50, 3, 3 }, star } }, { { 20, 20, 2, 2 } } },
        { "a star under the card, its text and the badge's shadow brightens",
            { { { 20, 20, 2, 2 }, star.withAlpha(0.5) }, { { 70, 50, 3, 3 }, Color::fromRGB(1, 0, 0) } }, { { 70, 50, 3, 3 } } },
        { "one moves under the fade, one appears at the edge",
            { { { 20, 130, 2, 2 }, star.withAlpha(0.5) }, { { 70, 50, 3, 3 }, Color::fromRGB(1, 0, 0) }, { { 118, 0, 2, 2 }, star } },
            { { 20, 20, 2, 2 }, { 20, 130, 2, 2 }, { 118, 0, 2, 2 } } },
        { "nothing shows a difference", { { { 20, 130, 2, 2 }, star.withAlpha(0.5) }, { { 70, 50, 3, 3 }, Color::fromRGB(1, 0, 0) }, { { 118, 0, 2, 2 }, star } }, {} },
    };
    for (auto& step : steps) {
        SCOPED_TRACE(step.name);
        backdrop->change(step.patches, step.changed);
        auto frame = renderer.render(*root->layer());
        ASSERT_TRUE(renderer.lastStats().redrawn.has_value());
        EXPECT_EQ(renderer.lastStats().redrawn->size(), step.changed.size());
        for (const Rect& part : *renderer.lastStats().redrawn) {
            EXPECT_LE(part.width() * part.height(), 14 * 14);
            EXPECT_EQ(part, part.integral());
        }
        LayerRenderer whole({ 120, 160 }, 2);
        auto reference = whole.render(*root->layer());
        EXPECT_TRUE(samePixels(*frame, *reference));
        frame.reset();
    }
}

TEST_F(LayerRendererTest, AFrameIsDrawnWholeWhenItsPartsCannotBeTrusted)
{
    auto root = View::create({ 0, 0, 60, 60 });
    auto backdrop = std::make_shared<PatchedBackdrop>(Rect(0, 0, 60, 60));
    root->addSubview(backdrop);
    auto label = View::create({ 30, 30, 20, 20 });
    label->setBackgroundColor(Color::white());
    root->addSubview(label);
    const Color star = Color::fromRGB(1, 1, 0.8);
    const std::vector<std::pair<Rect, Color>> one { { { 10, 10, 2, 2 }, star } }, other { { { 12, 10, 2, 2 }, star } };

    struct Case {
        const char* name;
        std::function<void(LayerRenderer&, std::shared_ptr<const Image>&)> meanwhile;
        std::optional<std::vector<Rect>> damage { std::vector<Rect> { { 10, 10, 4, 2 } } };
    };
    const Case cases[] = {
        { "something else changed too", [&](auto&, auto&) { label->setBackgroundColor(Color::fromRGB(0, 1, 0)); } },
        { "the content changed and was drawn for a snapshot meanwhile", [&](auto&, auto&) {
             backdrop->change({}, std::vector<Rect> {});
             (void)LayerRenderer::snapshot(*root->layer());
         } },
        { "the last frame is still held", [&](auto& renderer, auto& held) { held = renderer.render(*root->layer()); } },
        { "the content cannot say where it changed", [](auto&, auto&) { }, std::nullopt },
        { "a shadow spreads what changes beneath it", [&](auto& renderer, auto&) {
             backdrop->layer()->setShadowOpacity(0.5);
             (void)renderer.render(*root->layer());
         } },
    };
    bool flip = false;
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        LayerRenderer renderer({ 60, 60 }, 2);
        backdrop->change(flip ? other : one, std::nullopt);
        (void)renderer.render(*root->layer());
        std::shared_ptr<const Image> held;
        c.meanwhile(renderer, held);
        flip = !flip;
        backdrop->change(flip ? other : one, c.damage);
        auto heldBefore = held ? held->pixel(20, 20) : 0;
        auto frame = renderer.render(*root->layer());
        EXPECT_FALSE(renderer.lastStats().redrawn.has_value());
        LayerRenderer whole({ 60, 60 }, 2);
        EXPECT_TRUE(samePixels(*frame, *whole.render(*root->layer())));
        if (held) {
            EXPECT_EQ(held->pixel(20, 20), heldBefore);
        }
        backdrop->layer()->setShadowOpacity(0);
        label->setBackgroundColor(Color::white());
    }
}

namespace {

/// `image` (of premultiplied pixels) shrunk by a whole `factor` as a window of points shows a
/// frame of the screen's pixels.
std::vector<std::uint32_t> shrunk(const Image& image, int factor)
{
    const int width = image.pixelWidth() / factor, height = image.pixelHeight() / factor;
    std::vector<std::uint32_t> source(std::size_t(image.pixelWidth() * image.pixelHeight()));
    for (int y = 0; y < image.pixelHeight(); ++y)
        for (int x = 0; x < image.pixelWidth(); ++x)
            source[std::size_t(y * image.pixelWidth() + x)] = image.pixel(x, y);
    std::vector<std::uint32_t> target(std::size_t(width * height));
    shrinkByWholeFactor(source.data(), image.pixelWidth(), factor, target.data(), width, width, height);
    return target;
}

}

namespace {

// A screen of scale 2 in a window of 60 by 80 points: a backdrop handing its own frames, under an
// opaque card placed off the pixel grid, with a text on the card.
struct ScreenOverBackdrop {
    std::shared_ptr<View> root;
    std::shared_ptr<PatchedBackdrop> backdrop;
    std::shared_ptr<View> card;
    std::shared_ptr<TextLayer> text;
};

ScreenOverBackdrop screenOverBackdrop()
{
    auto root = View::create({ 0, 0, 60, 80 });
    auto backdrop = std::make_shared<PatchedBackdrop>(Rect(0, 0, 60, 80));
    root->addSubview(backdrop);
    auto card = View::create({ 10.25, 10.5, 30, 20 });
    card->setBackgroundColor(Color::fromRGB(0.9, 0.9, 0.8));
    root->addSubview(card);
    auto text = TextLayer::create();
    text->setFrame({ 2, 2, 26, 14 });
    text->setText("Fog");
    text->setForegroundColor(Color::black());
    card->layer()->addSublayer(text);
    return { std::move(root), std::move(backdrop), std::move(card), std::move(text) };
}

}

TEST_F(LayerRendererTest, AFrameShownAtFewerPixelsIsComposedOverTheBackdropWhereItChangedAndLooksAsTheWindowShowedIt)
{
    // The screen, with a translucent veil over it.
    const auto screen = screenOverBackdrop();
    const auto& root = screen.root;
    const auto& backdrop = screen.backdrop;
    const auto& card = screen.card;
    auto veil = View::create({ 0, 40, 60, 10 });
    veil->setBackgroundColor(Color::black().withAlpha(0.3));
    root->addSubview(veil);
    const Color star = Color::fromRGB(1, 1, 0.8);
    backdrop->change({ { { 50, 60, 2, 2 }, star } }, std::nullopt);

    const std::vector<const Layer*> roots { root->layer().get() };
    ASSERT_EQ(BackdropCompositor::findBackdrop(roots, { 60, 80 }), backdrop->layer().get());
    LayerRenderer renderer({ 60, 80 }, 2);
    BackdropCompositor compositor;
    auto frame = compositor.compose(renderer, roots, *backdrop->layer(), 1);
    ASSERT_TRUE(frame);
    ASSERT_EQ(frame->pixelWidth(), 60);
    ASSERT_EQ(frame->pixelHeight(), 80);
    EXPECT_FALSE(compositor.redrawn().has_value());
    // The frames drawn here to compare with ask the backdrop for content too, which the
    // compositor must not take for its own.
    auto compared = [&](auto&& compare) {
        const auto kept = std::pair(backdrop->handed, backdrop->handedBefore);
        compare();
        std::tie(backdrop->handed, backdrop->handedBefore) = kept;
    };
    compared([&] {
        // Where the card and its text cover the backdrop, the pixels the window showed of the
        // screen's frame; where nothing does, the backdrop's own at the window's scale.
        LayerRenderer screen({ 60, 80 }, 2);
        auto window = shrunk(*screen.render(roots), 2);
        auto own = backdrop->contentImage(1);
        for (int y = 0; y < 80; ++y) {
            for (int x = 0; x < 60; ++x) {
                const bool underCard = x >= 11 && x < 40 && y >= 11 && y < 30;
                const bool open = (x < 10 || x > 40 || y < 10 || y > 30) && (y < 40 || y >= 50);
                if (underCard) {
                    EXPECT_EQ(frame->pixel(x, y), window[std::size_t(y * 60 + x)]) << x << "," << y;
                } else if (open) {
                    EXPECT_EQ(frame->pixel(x, y), own->pixel(x, y)) << x << "," << y;
                }
            }
        }
    });

    struct Step {
        const char* name;
        std::function<void()> change;
        std::optional<std::vector<Rect>> redrawn;
    };
    const Step steps[] = {
        { "a star moves in the open", [&] { backdrop->change({ { { 52, 61, 2, 2 }, star } }, std::vector<Rect> { { 50, 60, 4, 3 } }); },
            std::vector<Rect> { { 50, 60, 4, 3 } } },
        { "a star moves under the veil and the card, between pixels",
            [&] { backdrop->change({ { { 20.5, 44, 2, 2 }, star } }, std::vector<Rect> { { 52, 61, 2, 2 }, { 20.5, 44, 2, 2 } }); },
            std::vector<Rect> { { 52, 61, 2, 2 }, { 20, 44, 3, 2 } } },
        { "nothing shows a difference", [&] { backdrop->change({ { { 20.5, 44, 2, 2 }, star } }, std::vector<Rect> {}); }, std::vector<Rect> {} },
        { "the card changes: composed whole", [&] { card->setBackgroundColor(Color::fromRGB(0.2, 0.4, 0.9)); }, std::nullopt },
        { "the backdrop cannot say where it changed", [&] { backdrop->change({ { { 5, 5, 2, 2 }, star } }, std::nullopt); }, std::nullopt },
    };
    for (auto& step : steps) {
        SCOPED_TRACE(step.name);
        const auto before = frame->serial();
        frame.reset();
        step.change();
        frame = compositor.compose(renderer, roots, *backdrop->layer(), 1);
        ASSERT_TRUE(frame);
        EXPECT_EQ(compositor.redrawn(), step.redrawn);
        if (step.redrawn) {
            EXPECT_EQ(compositor.redrawnOver(), before);
        }
        // Composed in parts, the frame is the one composed whole.
        compared([&] {
            LayerRenderer fresh({ 60, 80 }, 2);
            BackdropCompositor whole;
            EXPECT_TRUE(samePixels(*frame, *whole.compose(fresh, roots, *backdrop->layer(), 1)));
        });
    }
}

TEST_F(LayerRendererTest, WhatLiesOverTheBackdropHeldStillIsLetGoOfAtTheScreensScaleAndComposedAgainWhenItChanges)
{
    const auto screen = screenOverBackdrop();
    const auto& root = screen.root;
    const auto& backdrop = screen.backdrop;
    const auto& card = screen.card;
    const auto& text = screen.text;
    const Color star = Color::fromRGB(1, 1, 0.8);
    const std::vector<const Layer*> roots { root->layer().get() };
    std::shared_ptr<View> added;

    // The frame composed whole, from nothing, as it should look now.
    auto expectComposedRight = [&](const Image& frame) {
        const auto kept = std::pair(backdrop->handed, backdrop->handedBefore);
        LayerRenderer fresh({ 60, 80 }, 2);
        BackdropCompositor whole;
        auto expected = whole.compose(fresh, roots, *backdrop->layer(), 1);
        ASSERT_TRUE(expected);
        EXPECT_TRUE(samePixels(frame, *expected));
        std::tie(backdrop->handed, backdrop->handedBefore) = kept;
    };

    struct Case {
        const char* name;
        std::function<void()> change;
    };
    const Case cases[] = {
        { "the card's colour", [&] { card->setBackgroundColor(Color::fromRGB(0.2, 0.4, 0.9)); } },
        { "the text", [&] { text->setText("Sleet"); } },
        { "a view laid over it", [&] {
             added = View::create({ 30, 50, 20, 20 });
             added->setBackgroundColor(Color::fromRGB(0.8, 0.1, 0.1));
             root->addSubview(added);
         } },
        { "the card moved", [&] { card->setFrame({ 20, 30, 30, 20 }); } },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        LayerRenderer renderer({ 60, 80 }, 2);
        BackdropCompositor compositor;
        double x = 50;
        Rect changed;
        // The scene moves on at every frame; the pages over it hold still for `seconds`.
        auto sceneFrame = [&](TimeInterval seconds) {
            advance(seconds);
            changed = { x, 60, 3, 2 };
            backdrop->change({ { { x + 1, 60, 2, 2 }, star } }, std::vector<Rect> { changed });
            x = x == 50 ? 49 : 50;
            auto frame = compositor.compose(renderer, roots, *backdrop->layer(), 1);
            EXPECT_TRUE(frame);
            return frame;
        };
        backdrop->change({}, std::nullopt);
        ASSERT_TRUE(compositor.compose(renderer, roots, *backdrop->layer(), 1));
        (void)sceneFrame(BackdropCompositor::OverStillBeforeLettingGo / 2);
        EXPECT_GT(renderer.keptBytes(), 0u) << "a change in part of the pages would need them";

        // Held still long enough: the renderer keeps no bitmap, its frame included, and the
        // frames go on being composed in parts over the shrunk copy.
        auto frame = sceneFrame(BackdropCompositor::OverStillBeforeLettingGo / 2);
        EXPECT_EQ(renderer.keptBytes(), 0u);
        frame.reset();
        frame = sceneFrame(0.1);
        ASSERT_TRUE(frame);
        EXPECT_EQ(compositor.redrawn(), std::vector<Rect> { changed });
        expectComposedRight(*frame);
        {
            const auto kept = std::pair(backdrop->handed, backdrop->handedBefore);
            EXPECT_FALSE(renderer.renderOver(roots, *backdrop->layer())) << "the frame at the screen's scale is gone";
            EXPECT_TRUE(renderer.lastStats().reusedFrame);
            std::tie(backdrop->handed, backdrop->handedBefore) = kept;
        }

        // The pages change: drawn anew at the screen's scale and composed whole, right.
        c.change();
        frame.reset();
        frame = sceneFrame(0.1);
        ASSERT_TRUE(frame);
        EXPECT_FALSE(compositor.redrawn().has_value());
        EXPECT_GT(renderer.keptBytes(), 0u);
        expectComposedRight(*frame);
        // And let go of again once they hold still anew.
        (void)sceneFrame(BackdropCompositor::OverStillBeforeLettingGo);
        EXPECT_EQ(renderer.keptBytes(), 0u);

        // A screen that settled lets go of both; the next frame is still composed, whole.
        compositor.releaseFrames();
        renderer.releaseLastFrame();
        frame.reset();
        frame = sceneFrame(0.1);
        ASSERT_TRUE(frame);
        EXPECT_FALSE(compositor.redrawn().has_value());
        expectComposedRight(*frame);

        card->setBackgroundColor(Color::fromRGB(0.9, 0.9, 0.8));
        card->setFrame({ 10.25, 10.5, 30, 20 });
        text->setText("Fog");
        if (auto view = std::exchange(added, nullptr))
            view->removeFromSuperview();
        advance(1);
    }
}

TEST_F(LayerRendererTest, OnlyALayerThatHidesAllBeneathItAndCoversTheScreenPlainlyIsABackdrop)
{
    struct Case {
        const char* name;
        std::function<void(View& container, PatchedBackdrop&)> arrange;
        bool found;
    };
    const Case cases[] = {
        { "covering the screen, moved by its container", [](View& container, PatchedBackdrop&) { container.setFrame({ 5, 0, 60, 80 }); container.setBounds({ 5, 0, 60, 80 }); }, true },
        { "beside the screen", [](View& container, PatchedBackdrop&) { container.setFrame({ 5, 0, 60, 80 }); }, false },
        { "smaller than the screen", [](View&, PatchedBackdrop& backdrop) { backdrop.setFrame({ 0, 0, 60, 70 }); }, false },
        { "faded", [](View& container, PatchedBackdrop&) { container.setAlpha(0.5); }, false },
        { "hidden", [](View&, PatchedBackdrop& backdrop) { backdrop.setHidden(true); }, false },
        { "turned", [](View& container, PatchedBackdrop&) { container.setTransform(AffineTransform::makeScale(1.5, 1.5)); }, false },
        { "with a sublayer of its own", [](View&, PatchedBackdrop& backdrop) { backdrop.addSubview(View::create({ 0, 0, 5, 5 })); }, false },
        { "with rounded corners", [](View&, PatchedBackdrop& backdrop) { backdrop.layer()->setCornerRadius(4); }, false },
        { "with a shadow on the way up", [](View& container, PatchedBackdrop&) { container.layer()->setShadowOpacity(0.5); }, false },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto root = View::create({ 0, 0, 60, 80 });
        auto container = View::create({ 0, 0, 60, 80 });
        root->addSubview(container);
        auto backdrop = std::make_shared<PatchedBackdrop>(Rect(0, 0, 60, 80));
        container->addSubview(backdrop);
        root->addSubview(View::create({ 10, 10, 20, 20 }));
        c.arrange(*container, *backdrop);
        backdrop->change({}, std::nullopt);
        const Layer* found = BackdropCompositor::findBackdrop({ root->layer().get() }, { 60, 80 });
        EXPECT_EQ(found, c.found ? backdrop->layer().get() : nullptr);
    }
}
