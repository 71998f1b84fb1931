/*
 * Draws into small bitmaps and reads colours back, by point with colorAt or by pixel with
 * pixelColor. The usual path is to make a context, set its state, draw, take the image and
 * compare. Pure colours are compared exactly, and blended ones through near, which allows for byte
 * rounding. A few tests look at the memory behind the bitmaps instead: whether it starts clear, is
 * prepared ahead, is reused or is left alone. The last one wraps a cairo context made outside and
 * checks that its state comes back.
 */
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Graphics/CairoBridge.h"
#include "Platform/Graphics/CairoSupport.h"
#include "Platform/Graphics/Gradient.h"
#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/Graphics/Image.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <numbers>

using namespace plat;

namespace {

// Components of 0 and 1 survive storage in bytes unchanged, which is why these can be compared
// with EXPECT_EQ.
const Color red = Color::fromRGB(1, 0, 0);
const Color green = Color::fromRGB(0, 1, 0);
const Color blue = Color::fromRGB(0, 0, 1);

// Scale 2 by default, so that a mix-up of points and pixels moves the result. The check inside
// records a failure but doesn't stop the test, and a null context would still be returned.
std::unique_ptr<GraphicsContext> canvas(Size size = { 40, 40 }, double scale = 2)
{
    auto context = GraphicsContext::create(size, scale);
    EXPECT_TRUE(context);
    return context;
}

// Colour components as bytes, for readable failures.
::testing::AssertionResult near(Color actual, Color expected, double tolerance = 2.5 / 255)
{
    // Alpha counts like the colour components. The default tolerance of 2.5 / 255 lets a value be
    // two byte steps off, but not three.
    if (std::abs(actual.red - expected.red) <= tolerance && std::abs(actual.green - expected.green) <= tolerance
        && std::abs(actual.blue - expected.blue) <= tolerance && std::abs(actual.alpha - expected.alpha) <= tolerance)
        return ::testing::AssertionSuccess();
    auto b = [](double v) { return std::to_string(int(v * 255 + 0.5)); };
    return ::testing::AssertionFailure() << "got rgba(" << b(actual.red) << "," << b(actual.green) << "," << b(actual.blue)
                                         << "," << b(actual.alpha) << ") want rgba(" << b(expected.red) << ","
                                         << b(expected.green) << "," << b(expected.blue) << "," << b(expected.alpha) << ")";
}

}

TEST(GraphicsContextTest, DrawsInPointsAtTheScale)
{
    auto context = canvas({ 10, 5 }, 2);
    // A size with no width gives a null context.
    EXPECT_FALSE(GraphicsContext::create({ 0, 5 })) << "nothing to draw into";
    context->setFillColor(red);
    context->fillRect(Rect(0, 0, 5, 5));
    auto image = context->makeImage();
    EXPECT_EQ(image->pixelWidth(), 20);
    // Five points at scale 2 are pixels 0 to 9, so (9, 9) is the last one filled and column 10 the
    // first left clear.
    EXPECT_EQ(image->pixelColor(9, 9), red);
    EXPECT_EQ(image->pixelColor(10, 0), Color::clear());
    EXPECT_TRUE(image->isTransparentIn(Rect(5, 0, 5, 5)));

    // The snapshot is a copy: later drawing doesn't reach it.
    context->fillRect(Rect(5, 0, 5, 5));
    EXPECT_EQ(image->pixelColor(15, 0), Color::clear());
    EXPECT_EQ(context->takeImage()->pixelColor(15, 0), red);
}

namespace {

// A bitmap of `size` at scale 2 starts clear, takes drawing to its last pixel and stays valid
// in the image taken from it (and in a copy made first, when asked: a bitmap of the same size).
void expectClearAndDrawableToItsLastPixel(Size size, bool copied)
{
    // The helper runs for many sizes, and the trace names the one that failed.
    SCOPED_TRACE(testing::Message() << size.width << " x " << size.height);
    auto context = canvas(size, 2);
    context->setFillColor(red);
    // The last point is the 2 by 2 pixels at the far corner, so this writes to the very end of the
    // bitmap.
    context->fillRect(Rect(size.width - 1, size.height - 1, 1, 1));
    auto copy = copied ? context->makeImage() : nullptr;
    auto image = context->takeImage();
    // The context goes before the pixels are read, so the images have to keep their memory alive
    // by themselves.
    context.reset();
    int w = image->pixelWidth(), h = image->pixelHeight();
    // Leaves out the bottom row of points, which holds the red corner.
    EXPECT_TRUE(image->isTransparentIn(Rect(0, 0, size.width, size.height - 1)));
    EXPECT_EQ(image->pixelColor(w - 1, h - 1), red);
    if (copy) {
        EXPECT_EQ(copy->pixelColor(w - 1, h - 1), red);
        EXPECT_EQ(copy->pixelColor(0, 0), Color::clear());
    }
}

}

// At four bytes a pixel and scale 2, 10 x 10 takes 1,600 bytes and 200 x 100 takes 320,000. 320 x
// 568 takes 2,908,160 and 333 x 777 takes 4,139,856, both past 2 MiB (2,097,152) and neither a
// multiple of it.
TEST(GraphicsContextTest, BitmapsOfEverySizeStartClearAndOutliveTheirContext)
{
    // Small bitmaps come from the heap, big ones from mappings of their own (huge pages from
    // 2 MiB on, at a size that is no whole number of them).
    for (Size size : { Size { 10, 10 }, Size { 200, 100 }, Size { 320, 568 }, Size { 333, 777 } })
        expectClearAndDrawableToItsLastPixel(size, true);
}

// The prepared size of 640 by 1136 is in pixels, a 320 by 568 screen at scale 2. Heights of 568
// and 548 points fit into it, while 580 needs 1160 pixels.
TEST(GraphicsContextTest, PreparedBitmapsGoOnlyToRequestsTheyHoldAndStartClear)
{
    // Three screens' worth made ahead, as a window's launch does. A screen and a screen less a
    // bar take one each; a taller request and a small one do not, and the third is given back.
    graphics::prepareSurfaces(640, 1136, 3);
    // The bitmaps are finished while the run loop runs, so the test lets it settle before counting
    // on them.
    EXPECT_EQ(RunLoop::main().settle(5), 0u);
    for (Size size : { Size { 320, 568 }, Size { 320, 580 }, Size { 320, 548 }, Size { 100, 100 } })
        expectClearAndDrawableToItsLastPixel(size, false);
    // Three were made and two taken, which leaves one. The second call shows that a release
    // empties the store.
    EXPECT_EQ(graphics::releasePreparedSurfaces(), 1u);
    EXPECT_EQ(graphics::releasePreparedSurfaces(), 0u);

    // One still being made when the release comes is given back as soon as it is done.
    graphics::prepareSurfaces(640, 1136, 1);
    (void)graphics::releasePreparedSurfaces();
    // The count from the release just above is ignored because it depends on how far the work had
    // got. What must hold either way is that nothing is left once the loop has settled.
    EXPECT_EQ(RunLoop::main().settle(5), 0u);
    EXPECT_EQ(graphics::releasePreparedSurfaces(), 0u);
}

TEST(GraphicsContextTest, ALetGoBitmapIsDrawnIntoAgainClearedAndAHeldOneIsLeftAlone)
{
    auto first = canvas({ 10, 10 }, 2);
    first->setFillColor(red);
    first->fillRect(Rect(0, 0, 10, 10));
    auto held = first->takeImage();
    // Still held elsewhere: a new bitmap, and the held picture stays as it was.
    auto kept = held;
    // kept and held own the same image, so moving kept in still leaves another owner, and the
    // bitmap may not be drawn into.
    auto second = GraphicsContext::createReusing(std::move(kept), { 10, 10 }, 2);
    second->setFillColor(blue);
    second->fillRect(Rect(0, 0, 5, 5));
    auto secondImage = second->takeImage();
    EXPECT_NE(secondImage->nativeSurface(), held->nativeSurface());
    EXPECT_EQ(held->pixelColor(19, 19), red);

    // Let go of: the same pixels, cleared and drawn in points at the scale, whatever the image
    // made of them did to the surface.
    const void* surface = held->nativeSurface();
    // held is now the last owner, since kept went into the earlier call.
    auto third = GraphicsContext::createReusing(std::move(held), { 10, 10 }, 2);
    third->setFillColor(green);
    third->fillRect(Rect(5, 5, 5, 5));
    auto thirdImage = third->takeImage();
    EXPECT_EQ(thirdImage->nativeSurface(), surface);
    // This pixel was red in the old picture, so a clear one shows that the bitmap was wiped. Green
    // starting exactly at pixel 10 shows that 5 points are again 10 pixels.
    EXPECT_EQ(thirdImage->pixelColor(0, 0), Color::clear());
    EXPECT_EQ(thirdImage->pixelColor(9, 9), Color::clear());
    EXPECT_EQ(thirdImage->pixelColor(10, 10), green);
    EXPECT_EQ(thirdImage->pixelColor(19, 19), green);

    // Another size or scale takes a new bitmap.
    const void* before = thirdImage->nativeSurface();
    // Scale 1 needs 10 by 10 pixels where the old bitmap has 20 by 20.
    auto other = GraphicsContext::createReusing(std::move(thirdImage), { 10, 10 }, 1);
    EXPECT_NE(other->takeImage()->nativeSurface(), before);
}

TEST(GraphicsContextTest, SaveAndRestoreBringBackColourTransformAndClip)
{
    auto context = canvas();
    context->setFillColor(red);
    {
        // The saver saves here and restores at the end of the block, taking back the colour, the
        // move and the clip together.
        GraphicsContext::StateSaver saver(*context);
        context->setFillColor(blue);
        context->translate(20, 0);
        context->clipToRect(Rect(0, 0, 10, 10));
        context->fillRect(Rect(0, 0, 40, 40)); // only (20,0)-(30,10) in base points
        EXPECT_EQ(context->currentTransform(), AffineTransform::makeTranslation(20, 0));
    }
    context->restoreState(); // unmatched: ignored, the context keeps working
    // No colour is set again here, so the red has to come from the restore.
    context->fillRect(Rect(0, 30, 10, 10));
    EXPECT_EQ(context->currentTransform(), AffineTransform::identity());
    auto image = context->takeImage();
    EXPECT_EQ(image->colorAt({ 25, 5 }), blue);
    EXPECT_EQ(image->colorAt({ 25, 15 }), Color::clear()) << "clipped";
    EXPECT_EQ(image->colorAt({ 5, 35 }), red) << "fill colour, transform and clip restored";
}

// Cairo keeps the first error on its context and ignores drawing from then on, so one bad matrix
// or dash that got through would silently blank out what follows.
TEST(GraphicsContextTest, BadInputNeverBreaksTheContextForLaterDrawing)
{
    auto context = canvas();
    context->setFillColor(red);
    {
        GraphicsContext::StateSaver saver(*context);
        // A scale of 0 has no inverse, and cairo refuses such a matrix with an error.
        context->scaleBy(0, 0); // a layer animating from scale 0
        context->fillRect(Rect(0, 0, 40, 40));
        // Cairo rejects a dash whose lengths are all 0, and one with a negative length, so these
        // must be kept from it.
        context->setLineDash(0, { 0, 0 });
        context->setLineDash(0, { -1, 2 });
        BezierPath broken;
        broken.moveTo({ 0, 0 });
        broken.lineTo({ NAN, 3 });
        context->fill(broken);
    }
    // Repeated outside the saver, where no restore can undo the effect before the final fill.
    context->setLineDash(0, { 0, 0 });
    context->setLineWidth(NAN);
    // Appears in the image just if the context came through the bad calls without an error.
    context->fillRect(Rect(0, 0, 10, 10));
    auto image = context->takeImage();
    EXPECT_EQ(image->colorAt({ 5, 5 }), red);
    EXPECT_EQ(image->colorAt({ 30, 30 }), Color::clear()) << "nothing drawn under the flat transform";
}

TEST(GraphicsContextTest, EvenOddClipLeavesAHoleAndDestinationOutPunchesOne)
{
    auto context = canvas();
    BezierPath frame = BezierPath::rect(Rect(0, 0, 40, 40));
    // Points in the inner square now lie in two rectangles, an even count, so the even-odd clip
    // leaves them out.
    frame.append(BezierPath::rect(Rect(10, 10, 20, 20)));
    {
        GraphicsContext::StateSaver saver(*context);
        context->clip(frame, FillRule::EvenOdd);
        context->fillAll(green);
    }
    auto clipped = context->makeImage();
    EXPECT_EQ(clipped->colorAt({ 5, 5 }), green);
    EXPECT_EQ(clipped->colorAt({ 20, 20 }), Color::clear());

    // The clip ended with the saver, so this fills the hole as well and gives the second half a
    // full green ground.
    context->fillAll(green);
    context->setBlendMode(BlendMode::DestinationOut);
    // Destination-out keeps the ground times one minus the source's alpha. The source's colour
    // doesn't matter, just that black is opaque.
    context->setFillColor(Color::black());
    context->fillEllipse(Rect(10, 10, 20, 20));
    // Back to normal, so that the image below punches through its own blend argument and not
    // through the context's mode.
    context->setBlendMode(BlendMode::Normal);
    // An image punches by its own alpha (a cloud cut out of the moon).
    context->drawImage(*Image::solidColor(Color::white().withAlpha(0.5), { 5, 5 }), Rect(0, 30, 5, 5), 1, BlendMode::DestinationOut);
    auto punched = context->takeImage();
    EXPECT_EQ(punched->colorAt({ 20, 20 }), Color::clear());
    EXPECT_EQ(punched->colorAt({ 2, 2 }), green);
    // Half of the green stays, as 1 - 0.5 = 0.5.
    EXPECT_TRUE(near(punched->colorAt({ 2, 32 }), green.withAlpha(0.5)));
    EXPECT_EQ(punched->colorAt({ 7, 32 }), green) << "only under the image";
}

// Both ways of choosing the mode are tried: as an argument of drawImage, and as the context's
// state for a fill.
TEST(GraphicsContextTest, SubtractTakesTheSourceFromWhatIsThereOnlyWhereItDraws)
{
    auto context = canvas();
    context->fillAll(Color::fromRGB(0.5, 0.8, 0.2));
    context->drawImage(*Image::solidColor(Color::fromRGB(0.25, 0.25, 0.25), { 10, 10 }), Rect(0, 0, 10, 10), 1, BlendMode::Subtract);
    context->setBlendMode(BlendMode::Subtract);
    context->setFillColor(Color::fromRGB(1, 0.5, 0, 0.5));
    context->fillRect(Rect(20, 0, 10, 10));
    auto image = context->takeImage();
    // 0.5 - 0.25 = 0.25 and 0.8 - 0.25 = 0.55, while 0.2 - 0.25 stops at 0.
    EXPECT_TRUE(near(image->colorAt({ 5, 5 }), Color::fromRGB(0.25, 0.55, 0))) << "clamped at 0";
    // Half alpha halves what is taken: 0.5 - 0.5 = 0, 0.8 - 0.25 = 0.55, and blue loses nothing.
    EXPECT_TRUE(near(image->colorAt({ 25, 5 }), Color::fromRGB(0, 0.55, 0.2))) << "the source's alpha scales it";
    EXPECT_TRUE(near(image->colorAt({ 15, 5 }), Color::fromRGB(0.5, 0.8, 0.2))) << "untouched between";
}

TEST(GraphicsContextTest, StrokesFollowWidthAndDash)
{
    auto context = canvas({ 40, 10 });
    context->setStrokeColor(blue);
    // Four points wide round y = 5 covers 3 to 7, so 3.25 is inside and 1 is outside.
    context->setLineWidth(4);
    // Drawn from 0 to 10, a gap to 20, drawn again to 30.
    context->setLineDash(0, { 10, 10 });
    BezierPath line;
    line.moveTo({ 0, 5 });
    line.lineTo({ 40, 5 });
    context->stroke(line);
    auto image = context->takeImage();
    EXPECT_EQ(image->colorAt({ 5, 5 }), blue);
    EXPECT_EQ(image->colorAt({ 5, 3.25 }), blue) << "half the width above the line";
    EXPECT_EQ(image->colorAt({ 5, 1 }), Color::clear());
    EXPECT_EQ(image->colorAt({ 15, 5 }), Color::clear()) << "dash gap";
    EXPECT_EQ(image->colorAt({ 25, 5 }), blue);
}

TEST(GraphicsContextTest, GradientsRunFromStartToEndAndExtendOnlyWhenAsked)
{
    Gradient gradient({ red, blue });
    EXPECT_EQ(gradient.colorAt(0.5), Color::fromRGB(0.5, 0, 0.5));

    auto context = canvas({ 100, 10 }, 1);
    // Runs from x = 20 to 80, which puts the even mix at 50.
    context->drawLinearGradient(gradient, { 20, 0 }, { 80, 0 });
    auto plain = context->takeImage();
    EXPECT_EQ(plain->colorAt({ 10, 5 }), Color::clear()) << "not extended before the start";
    // The pixel's centre is 20.5, already 0.5 / 60 of the way to blue. That is about 2 steps of
    // 255, hence the wider tolerance.
    EXPECT_TRUE(near(plain->colorAt({ 20, 5 }), red, 3.0 / 255));
    EXPECT_TRUE(near(plain->colorAt({ 50, 5 }), Color::fromRGB(0.5, 0, 0.5), 3.0 / 255));
    EXPECT_EQ(plain->colorAt({ 90, 5 }), Color::clear());

    context = canvas({ 100, 10 }, 1);
    context->drawLinearGradient(gradient, { 20, 0 }, { 80, 0 }, { .beforeStart = true, .afterEnd = false });
    auto extended = context->takeImage();
    EXPECT_EQ(extended->colorAt({ 5, 5 }), red);
    EXPECT_EQ(extended->colorAt({ 90, 5 }), Color::clear());

    context = canvas({ 40, 40 }, 1);
    // At 15 of the 20 points of radius about a quarter of the green is left. The corner pixel is
    // some 26 points from the centre, beyond the outer circle.
    context->drawRadialGradient(Gradient({ green, Color::clear() }), { 20, 20 }, 0, { 20, 20 }, 20);
    auto radial = context->takeImage();
    EXPECT_TRUE(near(radial->colorAt({ 20, 20 }), green, 0.05));
    EXPECT_LT(radial->colorAt({ 20, 35 }).alpha, 0.3);
    EXPECT_EQ(radial->colorAt({ 1, 1 }), Color::clear());
}

TEST(GraphicsContextTest, ShadowsFallUnderTheShapeAtTheirOffsetWhateverTheTransform)
{
    auto context = canvas({ 60, 60 });
    // Were the offset scaled too, the shadow would lie at (30, 30)-(50, 50) and blacken the last
    // probe at (45, 45).
    context->scaleBy(2, 2); // the offset and blur stay in base points
    context->setShadow({ .offset = { 10, 10 }, .blur = 0, .color = Color::black() });
    context->setFillColor(red);
    context->fillRect(Rect(5, 5, 10, 10)); // base (10,10)-(30,30); shadow (20,20)-(40,40)
    auto image = context->takeImage();
    EXPECT_EQ(image->colorAt({ 15, 15 }), red);
    EXPECT_EQ(image->colorAt({ 25, 25 }), red) << "the shape stays over its shadow";
    EXPECT_EQ(image->colorAt({ 35, 35 }), Color::black());
    EXPECT_EQ(image->colorAt({ 45, 45 }), Color::clear());

    auto blurred = canvas({ 60, 60 });
    blurred->setShadow({ .offset = { 0, 0 }, .blur = 6, .color = Color::black() });
    blurred->setFillColor(red);
    blurred->fillRect(Rect(20, 20, 20, 20));
    auto soft = blurred->takeImage();
    // The edge is at x = 40, so these probes are 1 and 5 points out and must fade in that order.
    // At 15 points out the shadow has ended completely.
    double justOutside = soft->colorAt({ 41, 30 }).alpha;
    double further = soft->colorAt({ 45, 30 }).alpha;
    EXPECT_GT(justOutside, 0.2);
    EXPECT_GT(justOutside, further);
    EXPECT_GT(further, 0.0);
    EXPECT_EQ(soft->colorAt({ 55, 30 }).alpha, 0.0);

    // Soft shadows stay centred on their shape, for every blur size.
    for (double blur : { 1.0, 3.0, 6.0, 14.0 }) {
        auto context = canvas({ 80, 80 });
        context->setShadow({ .offset = { 0, 0 }, .blur = blur, .color = Color::black() });
        context->setFillColor(red);
        context->fillRect(Rect(30, 30, 20, 20));
        auto image = context->takeImage();
        for (double d : { 0.75, 2.25, blur / 2 }) {
            // Taking off 0.01 keeps the far probes on the mirrored pixel. With d = 0.5 the left
            // probe is 29.5, the first pixel outside. On the right 50.5 would start the second
            // pixel, while 50.49 is still in the first.
            double left = image->colorAt({ 30 - d, 40 }).alpha, right = image->colorAt({ 50 + d - 0.01, 40 }).alpha;
            double top = image->colorAt({ 40, 30 - d }).alpha, bottom = image->colorAt({ 40, 50 + d - 0.01 }).alpha;
            EXPECT_NEAR(left, right, 0.04) << "blur " << blur << " at " << d;
            EXPECT_NEAR(top, bottom, 0.04) << "blur " << blur << " at " << d;
            // Across and down must agree as well, so that the blur is as wide one way as the
            // other.
            EXPECT_NEAR(left, top, 0.04) << "blur " << blur << " at " << d;
        }
    }
}

// A spread grows the shadow's shape before the blur: round a thin line (text's strokes are such)
// a blur alone leaves a faint fringe, a spread a dense halo that fades further out.
TEST(GraphicsContextTest, ASpreadGrowsTheShadowsShapeBeforeTheBlur)
{
    // Gives the halo's alpha at a distance from the line's right edge, x = 31, on a fresh canvas
    // for each call. A negative distance reaches past the line: -2 is x = 29, one point left of
    // its left edge at 30, just as 1 is one point right of the other edge.
    const auto haloAt = [](double spread, double distance) {
        auto context = canvas({ 60, 60 });
        context->setShadow({ .offset = { 0, 0 }, .blur = 1, .color = Color::black(), .spread = spread });
        context->setFillColor(red);
        context->fillRect(Rect(30, 10, 1, 40));
        auto image = context->takeImage();
        return image->colorAt({ 31 + distance, 30 }).alpha;
    };
    EXPECT_LT(haloAt(0, 1), 0.3) << "a blur alone";
    EXPECT_GT(haloAt(2, 1), 0.9) << "within the spread";
    EXPECT_GT(haloAt(2, 2), 0.2) << "fading at its edge";
    EXPECT_LT(haloAt(2, 2), 0.9);
    EXPECT_EQ(haloAt(2, 4), 0.0) << "and gone a few points out";
    // The same on the other side: the halo stays centred on the line.
    EXPECT_NEAR(haloAt(2, -2), haloAt(2, 1), 0.05);
}

TEST(GraphicsContextTest, AClippedOutShapeStillCastsItsShadowAndTheClipAppliesToBoth)
{
    // A shadow around an outline without the outline: clip the outline away, fill it with a shadow.
    auto context = canvas({ 60, 60 });
    BezierPath card = BezierPath::rect(Rect(10, 10, 20, 20));
    BezierPath outside = BezierPath::rect(Rect(0, 0, 45, 60));
    // The card now lies inside two rectangles, which the even-odd rule counts as outside, so the
    // clip is the big rectangle without the card.
    outside.append(card);
    context->clip(outside, FillRule::EvenOdd); // also cuts everything right of x = 45
    // Ten points to the right puts the shadow at x = 20 to 40. Its left half lies on the card and
    // is cut away, so 30 to 40 is what remains.
    context->setShadow({ .offset = { 10, 0 }, .blur = 0, .color = blue });
    context->setFillColor(red);
    context->fill(card);
    auto image = context->takeImage();
    // The clip must cut the shape and its shadow one by one. Dropping the whole drawing because
    // the shape is hidden would lose the blue too.
    EXPECT_EQ(image->colorAt({ 20, 20 }), Color::clear()) << "the shape is clipped away";
    EXPECT_EQ(image->colorAt({ 35, 20 }), blue) << "its shadow is not";
    EXPECT_EQ(image->colorAt({ 25, 20 }), Color::clear()) << "the shadow under the shape is clipped too";
    EXPECT_EQ(image->colorAt({ 50, 20 }), Color::clear());
}

TEST(GraphicsContextTest, ImagesDrawScaledWithAlphaAndResizableCapsKeepTheirSize)
{
    auto tile = GraphicsContext::create({ 10, 10 }, 2);
    tile->fillAll(blue);
    tile->setFillColor(red);
    tile->fillRect(Rect(3, 3, 4, 4)); // the stretchable middle is red, the caps blue
    auto image = tile->takeImage()->resizable(EdgeInsets::all(3));

    auto context = canvas({ 60, 30 });
    // The caps stay 3 points wide, so the middle runs from x = 3 to 57 and the right cap from 57
    // to 60.
    context->drawImage(*image, Rect(0, 0, 60, 20));
    // With empty insets the whole picture scales as one. At half size the red middle lies between
    // 1.5 and 3.5 points, which is where (2.5, 22.5) looks.
    context->drawImage(*image->resizable({}), Rect(0, 20, 5, 5), 0.5);
    auto out = context->takeImage();
    EXPECT_EQ(out->colorAt({ 58.5, 10 }), blue) << "right cap keeps its 3 points";
    EXPECT_EQ(out->colorAt({ 56, 10 }), red) << "middle stretched up to the cap";
    EXPECT_EQ(out->colorAt({ 30, 1 }), blue) << "top edge stretched along x only";
    EXPECT_TRUE(near(out->colorAt({ 0.25, 20.25 }), blue.withAlpha(0.5))) << "scaled to half size, half alpha";
    EXPECT_TRUE(near(out->colorAt({ 2.5, 22.5 }), red.withAlpha(0.5)));
    EXPECT_EQ(out->colorAt({ 5.5, 22.5 }), Color::clear());
}

TEST(GraphicsContextTest, TransparencyLayersCompositeAsOneWithAlphaAndMask)
{
    auto context = canvas({ 40, 20 });
    // Between begin and end the drawing is collected apart and laid down once. Filled directly at
    // half alpha, the overlap from x = 10 to 20 would reach 0.75.
    context->beginTransparencyLayer();
    context->setFillColor(red);
    context->fillRect(Rect(0, 0, 20, 20));
    context->fillRect(Rect(10, 0, 20, 20)); // overlap must not be darker
    context->endTransparencyLayer(0.5);
    auto layered = context->takeImage();
    EXPECT_TRUE(near(layered->colorAt({ 5, 10 }), red.withAlpha(0.5)));
    EXPECT_TRUE(near(layered->colorAt({ 15, 10 }), red.withAlpha(0.5)));

    auto maskContext = GraphicsContext::create({ 10, 10 }, 2);
    maskContext->setFillColor(Color::black());
    // The mask works by its alpha, so its black doesn't tint the green.
    maskContext->fillRect(Rect(0, 0, 5, 10)); // left half opaque
    auto mask = maskContext->takeImage();
    auto masked = canvas({ 40, 20 });
    masked->beginTransparencyLayer();
    masked->fillAll(green);
    // The mask is stretched over the whole canvas, so its opaque left half covers x = 0 to 20.
    masked->endTransparencyLayer(*mask, Rect(0, 0, 40, 20));
    auto out = masked->takeImage();
    EXPECT_EQ(out->colorAt({ 10, 10 }), green);
    EXPECT_EQ(out->colorAt({ 30, 10 }), Color::clear());

    masked = canvas({ 40, 20 });
    // The context must stay usable after an end without a begin, which the fill below shows.
    masked->endTransparencyLayer(0.5); // no layer open: ignored
    masked->fillAll(green);
    EXPECT_EQ(masked->takeImage()->colorAt({ 1, 1 }), green);
}

TEST(GraphicsContextTest, ATransparencyLayerCastsTheShadowOfItsContent)
{
    // With and without bounds the layer's shadow is the same; bounds only save work.
    for (bool bounded : { false, true }) {
        auto context = canvas({ 60, 60 });
        // Set before the layer opens, so it is the finished layer that casts the shadow when it
        // ends.
        context->setShadow({ .offset = { 5, 5 }, .blur = 2, .color = Color::black() });
        if (bounded)
            context->beginTransparencyLayer(Rect(10, 10, 20, 20));
        else
            context->beginTransparencyLayer();
        context->setFillColor(red);
        context->fillRect(Rect(10, 10, 20, 20));
        context->setFillColor(blue);
        context->fillRect(Rect(0, 40, 5, 5)); // outside the bounds: dropped when bounded
        context->endTransparencyLayer(1);
        auto image = context->takeImage();
        EXPECT_EQ(image->colorAt({ 20, 20 }), red) << bounded;
        // The square ends at 30 and its shadow at 35, so (32, 32) is shadow alone. The next probe
        // is 1.5 points past the shadow's corner, where the blur has thinned it.
        EXPECT_TRUE(near(image->colorAt({ 32, 32 }), Color::black())) << bounded;
        EXPECT_LT(image->colorAt({ 36.5, 36.5 }).alpha, 0.5) << bounded;
        EXPECT_EQ(image->colorAt({ 2, 42 }) == blue, !bounded);
    }

    // The layer's alpha fades its shadow with it.
    auto context = canvas({ 60, 60 });
    context->setShadow({ .offset = { 10, 10 }, .blur = 0, .color = Color::black() });
    context->beginTransparencyLayer(Rect(10, 10, 20, 20));
    context->setFillColor(red);
    context->fillRect(Rect(10, 10, 20, 20));
    // One alpha covers the square and its shadow alike. (15, 15) is on the square and not under
    // the shadow, and (35, 35) the other way round.
    context->endTransparencyLayer(0.5);
    auto faded = context->takeImage();
    EXPECT_TRUE(near(faded->colorAt({ 15, 15 }), red.withAlpha(0.5)));
    EXPECT_TRUE(near(faded->colorAt({ 35, 35 }), Color::black().withAlpha(0.5)));
}

// Two routes to the same picture: a shadow cast by a layer as it ends, and one slipped under
// pixels already drawn. The first serves as the reference for the second.
TEST(GraphicsContextTest, AShadowPutBeneathTheDrawingLooksAsTheShadowOfALayer)
{
    // Blurs small and large enough to be worked at full, half and quarter resolution, offsets off
    // the pixel grid, a moved and scaled user space, and a translucent shape the shadow shows
    // through.
    for (double blur : { 0.0, 1.5, 5.0, 14.0 }) {
        Shadow shadow { .offset = { 2.25, -3.5 }, .blur = blur, .color = Color::fromRGB(0.2, 0, 0.4).withAlpha(0.7) };
        // The move and the scale stay in force after drawing, so drawShadowBeneath is called with
        // them set and must still take the offset and blur in base points, as the layer does.
        auto draw = [](GraphicsContext& context) {
            context.translate(3.5, 4);
            context.scaleBy(1.5, 1.5);
            context.setFillColor(red);
            context.fill(BezierPath::roundedRect(Rect(10, 10, 20, 16), 5));
            context.setFillColor(blue.withAlpha(0.4));
            context.fillRect(Rect(24, 20, 14, 14));
        };
        auto layered = canvas({ 90, 90 });
        layered->setShadow(shadow);
        layered->beginTransparencyLayer();
        draw(*layered);
        layered->endTransparencyLayer();
        auto expected = layered->takeImage();

        auto beneath = canvas({ 90, 90 });
        // The drawing has to come first, as the shadow is made from what the context already
        // holds.
        draw(*beneath);
        beneath->drawShadowBeneath(shadow);
        auto drawn = beneath->takeImage();

        // Finds the largest difference in a single byte over the whole bitmap, taking the four
        // channels out of each 32-bit pixel by shifting.
        int worst = 0;
        for (int y = 0; y < drawn->pixelHeight(); ++y)
            for (int x = 0; x < drawn->pixelWidth(); ++x)
                for (int shift : { 0, 8, 16, 24 })
                    worst = std::max(worst, std::abs(int(drawn->pixel(x, y) >> shift & 0xFF) - int(expected->pixel(x, y) >> shift & 0xFF)));
        // One step of 255 is left for rounding between the two routes.
        EXPECT_LE(worst, 1) << "blur " << blur;
        // The comparison would also pass if neither route drew a shadow. This point is just right
        // of the rounded rectangle, which ends at 10 * 1.5 + 20 * 1.5 + 3.5 = 48.5, and inside its
        // shadow.
        EXPECT_GT(drawn->colorAt({ 49.5, 25 }).alpha, 0.1) << "the shadow is there, blur " << blur;
    }
}

TEST(GraphicsContextTest, GlobalAlphaAppliesToEveryKindOfDrawing)
{
    auto context = canvas({ 30, 10 });
    // Set once, then a fill, an image and a gradient follow. Their sources are opaque, so the 0.5
    // found in the image comes from here.
    context->setAlpha(0.5);
    context->setFillColor(red);
    context->fillRect(Rect(0, 0, 10, 10));
    context->drawImage(*Image::solidColor(blue, { 10, 10 }), Rect(10, 0, 10, 10));
    // The same colour at both ends leaves alpha as the one thing to check.
    context->drawLinearGradient(Gradient({ green, green }), { 20, 0 }, { 30, 0 });
    auto image = context->takeImage();
    EXPECT_TRUE(near(image->colorAt({ 5, 5 }), red.withAlpha(0.5)));
    EXPECT_TRUE(near(image->colorAt({ 15, 5 }), blue.withAlpha(0.5)));
    EXPECT_TRUE(near(image->colorAt({ 25, 5 }), green.withAlpha(0.5)));
}

TEST(GraphicsContextTest, WrappingARenderersCairoContextLeavesItsStateAsItWas)
{
    // The surface and the context are made with cairo directly, standing in for a renderer that
    // owns them.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 20, 20);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, 2, 2); // the renderer draws in points at scale 2
    {
        auto context = GraphicsContext::wrap(cr, { 10, 10 }, 2);
        ASSERT_TRUE(context);
        // The wrapper draws with the very context it was given, so its changes do reach the
        // renderer's state until it undoes them.
        EXPECT_EQ(cairo::context(*context), cr);
        context->translate(5, 0);
        // After the move the clip is (5, 0)-(10, 5). The shadow, 5 points down, falls wholly
        // outside it.
        context->clipToRect(Rect(0, 0, 5, 5));
        context->setShadow({ .offset = { 0, 5 }, .blur = 0, .color = Color::black() });
        context->setFillColor(red);
        context->fillRect(Rect(0, 0, 10, 10));
        context->saveState(); // left open: unwound when the context goes
    }
    cairo_matrix_t m;
    // The renderer's own scale of 2 must still be there, and the wrapper's move must be gone.
    cairo_get_matrix(cr, &m);
    EXPECT_EQ(m.xx, 2);
    EXPECT_EQ(m.x0, 0);
    double x0, y0, x1, y1;
    cairo_clip_extents(cr, &x0, &y0, &x1, &y1);
    // Clip extents come in user space: 20 pixels at scale 2 are 10 units, the whole width.
    EXPECT_EQ(x1 - x0, 10) << "clip undone";
    EXPECT_EQ(cairo_status(cr), CAIRO_STATUS_SUCCESS);
    // The surface has a reference of its own and outlives the context. It goes to adopt next and
    // isn't destroyed here.
    cairo_destroy(cr);

    auto image = cairo::adopt(surface, 2);
    EXPECT_EQ(image->colorAt({ 7, 2 }), red);
    EXPECT_EQ(image->colorAt({ 2, 2 }), Color::clear());
    EXPECT_EQ(image->colorAt({ 7, 7 }), Color::clear()) << "the shadow is clipped too";
}
