// What the drawing primitives cost at the phone's screen size (640 × 1136 pixels): the pieces a
// frame is made of. The reference is copying a full-screen image into a full-screen context, the
// least a frame can cost; compare the others against it in the same run.

#include "Platform/Graphics/AttributedString.h"
#include "Platform/Graphics/Blur.h"
#include "Platform/Graphics/Gradient.h"
#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/Graphics/Image.h"
#include "Platform/Graphics/TextLayout.h"

#include <benchmark/benchmark.h>

using namespace plat;

namespace {

// In points: at two pixels to the point this makes the phone's 640 × 1136 pixels. The contexts and
// the full-screen image share it, so the reference draws its image at the image's own size.
constexpr Size screen { 320, 568 };

std::shared_ptr<const Image> screenImage()
{
    // Drawn on the first call and kept for the whole run. The callers fetch it before their loops,
    // so the gradient's cost stays out of their figures.
    static auto image = [] {
        auto context = GraphicsContext::create(screen);
        context->drawLinearGradient(Gradient({ Color::fromHex(0x1B3A6B), Color::fromHex(0x6FA8DC) }), { 0, 0 }, { 0, screen.height });
        return context->takeImage();
    }();
    return image;
}

AttributedString label(const std::string& text)
{
    TextAttributes attributes;
    attributes.font = Font::named("HelveticaNeue-Light", 17);
    attributes.foregroundColor = Color::white();
    return AttributedString(text, attributes);
}

void Reference_FullScreenImageCopy(benchmark::State& state)
{
    auto context = GraphicsContext::create(screen);
    auto image = screenImage();
    for (auto _ : state)
        context->drawImage(*image, Rect({ 0, 0 }, screen));
}
BENCHMARK(Reference_FullScreenImageCopy)->Unit(benchmark::kMillisecond);

void HundredSmallImagesWithAlpha(benchmark::State& state)
{
    auto context = GraphicsContext::create(screen);
    auto icon = Image::solidColor(Color::fromHex(0xFFC83D, 0.8), { 40, 40 });
    // One pass is a hundred images, so divide the figure by 100 for one. Eight columns of 40
    // points fill the 320-point width; the last icon, i = 99, is in column 3 and row 12, at (120,
    // 480), and ends at 520 of 568, so none is clipped.
    for (auto _ : state)
        for (int i = 0; i < 100; ++i)
            context->drawImage(*icon, Rect((i % 8) * 40, (i / 8) * 40, 40, 40), 0.7);
}
BENCHMARK(HundredSmallImagesWithAlpha)->Unit(benchmark::kMillisecond);

void ShadowedRoundedCard(benchmark::State& state)
{
    auto context = GraphicsContext::create(screen);
    for (auto _ : state) {
        // Restores the state at the end of each pass, so every pass sets its shadow and fill
        // colour from the same start.
        GraphicsContext::StateSaver saver(*context);
        context->setShadow({ .offset = { 0, 2 }, .blur = 6, .color = Color::black().withAlpha(0.5) });
        context->setFillColor(Color::white());
        context->fill(BezierPath::roundedRect(Rect(10, 100, 300, 120), 12));
    }
}
BENCHMARK(ShadowedRoundedCard)->Unit(benchmark::kMillisecond);

// A layer with a shadow composited as a group, as the layer renderer does, with and without
// telling the group its bounds.
void ShadowedLayerGroup(benchmark::State& state)
{
    // The argument picks the variant: 0 opens the group without bounds, 1 gives it the card's
    // frame.
    bool bounded = state.range(0) != 0;
    auto context = GraphicsContext::create(screen);
    auto card = Image::solidColor(Color::white(), { 300, 120 });
    Rect frame(10, 100, 300, 120);
    for (auto _ : state) {
        GraphicsContext::StateSaver saver(*context);
        context->setShadow({ .offset = { 0, 3 }, .blur = 3, .color = Color::black().withAlpha(0.5) });
        if (bounded)
            context->beginTransparencyLayer(frame);
        else
            context->beginTransparencyLayer();
        // The shadow is in force when the group opens and belongs to the group as a whole. Without
        // clearing it here, the card drawn inside would cast one of its own.
        context->clearShadow();
        context->drawImage(*card, frame);
        context->endTransparencyLayer(1);
    }
}
BENCHMARK(ShadowedLayerGroup)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void LabelLayoutAndDraw(benchmark::State& state)
{
    auto context = GraphicsContext::create(screen);
    auto text = label("Partly cloudy, high of 72°");
    // The string is built ahead but no layout is, so layout falls inside the timed call.
    for (auto _ : state)
        context->drawText(text, Rect(10, 10, 300, 30));
}
BENCHMARK(LabelLayoutAndDraw)->Unit(benchmark::kMillisecond);

void WrappedParagraphMeasure(benchmark::State& state)
{
    auto text = label("Showers ending early, then clouds breaking for some sun in the afternoon; "
                      "breezy and cooler with a northwest wind around 15 miles per hour.");
    for (auto _ : state)
        benchmark::DoNotOptimize(TextLayout::measure(text, 280));
}
BENCHMARK(WrappedParagraphMeasure)->Unit(benchmark::kMillisecond);

void FullScreenBlurRadius15(benchmark::State& state)
{
    auto image = screenImage();
    for (auto _ : state)
        benchmark::DoNotOptimize(blurredImage(*image, { .radius = 15 }));
}
BENCHMARK(FullScreenBlurRadius15)->Unit(benchmark::kMillisecond);

// Both the radius and the colour work differ from the benchmark above, so the gap between the two
// figures is not the price of the tint alone.
void FullScreenBlurRadius5WithTint(benchmark::State& state)
{
    auto image = screenImage();
    for (auto _ : state)
        benchmark::DoNotOptimize(blurredImage(*image, { .radius = 5, .tintColor = Color::white().withAlpha(0.3), .saturationDeltaFactor = 1.8 }));
}
BENCHMARK(FullScreenBlurRadius5WithTint)->Unit(benchmark::kMillisecond);

}

// The library's main reads its own flags; a --benchmark_filter must also match the reference for a
// comparison within one run.
BENCHMARK_MAIN();
