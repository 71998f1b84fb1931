// What a frame of the layer tree costs at the phone's screen size (640 × 1136 pixels), for a
// screen of about 300 layers: text, images, gradients, shadows and rounded corners. Three cases
// in one run: the first frame (every layer's content drawn), a frame after one label changed (one
// content redrawn, everything composited), and a frame with nothing changed (the last frame
// answered again). Goals: a full frame under 16 ms on one core, a one-label change under a
// quarter of a full frame, an unchanged frame under 1 ms.

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/Graphics/Image.h"
#include "Platform/UI/GradientLayer.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Layer.h"
#include "Platform/UI/LayerRenderer.h"
#include "Platform/UI/View.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

using namespace plat;

namespace {

struct ScreenOf300 {
    std::shared_ptr<View> root;
    std::vector<std::shared_ptr<Label>> labels;
    std::vector<std::shared_ptr<Layer>> all;
};

std::shared_ptr<const Image> icon()
{
    static auto image = [] {
        auto context = GraphicsContext::create({ 32, 32 });
        context->setFillColor(Color::fromRGB(1, 0.8, 0.1));
        context->fillEllipse({ 4, 4, 24, 24 });
        return context->takeImage();
    }();
    return image;
}

/// Ten cards of 30 layers: a shadowed rounded card with a gradient, rows of labels and icons.
ScreenOf300 makeScreen()
{
    ScreenOf300 screen;
    screen.root = View::create({ 0, 0, 320, 568 });
    screen.root->setBackgroundColor(Color::fromHex(0x1B3A6B));
    for (int card = 0; card < 10; ++card) {
        auto cardView = View::create({ 8, 8 + card * 56.0, 304, 52 });
        cardView->layer()->setCornerRadius(8);
        cardView->layer()->setShadowOpacity(0.4);
        cardView->layer()->setShadowRadius(4);
        cardView->layer()->setShadowOffset({ 0, 2 });
        for (int item = 0; item < 14; ++item) {
            double x = 4 + (item % 7) * 43.0;
            double y = item < 7 ? 2 : 27;
            if (item % 2 == 0) {
                auto label = Label::create({ x, y, 40, 22 });
                label->setFont(Font::named("HelveticaNeue-Light", 13).value_or(Font::system(13)));
                label->setTextColor(Color::white());
                label->setText(std::to_string(card * 10 + item) + "°");
                cardView->addSubview(label);
                screen.labels.push_back(label);
            } else {
                auto image = ImageView::create(icon());
                image->setFrame({ x, y, 22, 22 });
                image->layer()->setCornerRadius(4);
                cardView->addSubview(image);
            }
        }
        // One more small badge per card to make 30 layers a card (card, gradient, 14 items, 14 badges).
        for (int badge = 0; badge < 14; ++badge) {
            auto dot = Layer::create();
            dot->setFrame({ 6 + badge * 21.0, 48, 3, 3 });
            dot->setBackgroundColor(Color::white());
            dot->setCornerRadius(1.5);
            cardView->layer()->addSublayer(dot);
        }
        // The gradient goes beneath the labels and icons, whatever order the subviews' layers took.
        auto gradient = GradientLayer::create();
        gradient->setFrame(cardView->bounds());
        gradient->setCornerRadius(8);
        gradient->setColors({ Color::fromHex(0x6FA8DC), Color::fromHex(0x3D85C6) });
        cardView->layer()->insertSublayer(gradient, 0);
        screen.root->addSubview(cardView);
    }
    return screen;
}

void setUpClock()
{
    static bool done = [] {
        RunLoop::main().setClock(ManualClock::create());
        return true;
    }();
    (void)done;
}

void FullFrame(benchmark::State& state)
{
    setUpClock();
    auto screen = makeScreen();
    LayerRenderer renderer({ 320, 568 }, 2);
    std::vector<const Layer*> roots { screen.root->layer().get() };
    std::function<void(const Layer&)> invalidate = [&](const Layer& layer) {
        const_cast<Layer&>(layer).setNeedsDisplay();
        for (auto& sublayer : layer.sublayers())
            invalidate(*sublayer);
    };
    for (auto _ : state) {
        state.PauseTiming();
        invalidate(*screen.root->layer());
        state.ResumeTiming();
        benchmark::DoNotOptimize(renderer.render(roots));
    }
    state.counters["layers"] = renderer.lastStats().layersComposited;
    state.counters["contents"] = renderer.lastStats().contentsDrawn;
    state.counters["fills"] = renderer.lastStats().backgroundsFilled;
    // VELDRIN_BENCH_PNG=<file> keeps the screen as drawn, to look at.
    if (const char* file = std::getenv("VELDRIN_BENCH_PNG"))
        renderer.render(roots)->writePNG(file);
}
BENCHMARK(FullFrame)->Unit(benchmark::kMillisecond);

void OneLabelChanged(benchmark::State& state)
{
    setUpClock();
    auto screen = makeScreen();
    LayerRenderer renderer({ 320, 568 }, 2);
    renderer.render(*screen.root->layer());
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        screen.labels[std::size_t(n % int(screen.labels.size()))]->setText(std::to_string(n) + "°");
        ++n;
        state.ResumeTiming();
        benchmark::DoNotOptimize(renderer.render(*screen.root->layer()));
    }
    state.counters["contents"] = renderer.lastStats().contentsDrawn;
}
BENCHMARK(OneLabelChanged)->Unit(benchmark::kMillisecond);

void NothingChanged(benchmark::State& state)
{
    setUpClock();
    auto screen = makeScreen();
    LayerRenderer renderer({ 320, 568 }, 2);
    renderer.render(*screen.root->layer());
    for (auto _ : state)
        benchmark::DoNotOptimize(renderer.render(*screen.root->layer()));
}
BENCHMARK(NothingChanged)->Unit(benchmark::kMillisecond);

}

BENCHMARK_MAIN();
