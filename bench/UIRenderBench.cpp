// What a frame of the layer tree costs at the phone's screen size (640 × 1136 pixels), for a
// screen of about 300 layers: text, images, gradients, shadows and rounded corners. Four cases
// in one run: the first frame (every layer's content drawn), a frame after one label changed (one
// content redrawn, everything composited), a frame with nothing changed (the last frame answered
// again), and a frame of an animation in flight (every card sliding by its transform, one label
// redrawn per frame), the frame the screens live in while they move. Goals: a full frame under
// 16 ms on one core, a one-label change under a quarter of a full frame, an unchanged frame under
// 1 ms, an animation frame within the 16.7 ms of a frame at 60 Hz.
//
// The goals are judged on CPU time: other work on a loaded machine stretches wall time several
// times over, not the CPU time a frame takes. Each case runs fixed iterations, repeated; the table
// at the end gives the medians of the repetitions, wall and CPU, with the CPU spread.

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/Graphics/Image.h"
#include "Platform/UI/Animation.h"
#include "Platform/UI/GradientLayer.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Layer.h"
#include "Platform/UI/LayerRenderer.h"
#include "Platform/UI/View.h"
#include "bench/MedianTable.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <iomanip>
#include <map>
#include <sstream>
#include <unistd.h>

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

ManualClock& setUpClock()
{
    static auto clock = [] {
        auto clock = ManualClock::create();
        RunLoop::main().setClock(clock);
        return clock;
    }();
    return *clock;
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
BENCHMARK(FullFrame)->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(5);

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
BENCHMARK(OneLabelChanged)->Unit(benchmark::kMillisecond)->Iterations(50)->Repetitions(5);

void NothingChanged(benchmark::State& state)
{
    setUpClock();
    auto screen = makeScreen();
    LayerRenderer renderer({ 320, 568 }, 2);
    renderer.render(*screen.root->layer());
    for (auto _ : state)
        benchmark::DoNotOptimize(renderer.render(*screen.root->layer()));
}
BENCHMARK(NothingChanged)->Unit(benchmark::kMillisecond)->Iterations(2000)->Repetitions(5);

// The cards slide to and fro by their transforms (an animation that never ends, so every frame is
// a new one), while one label changes its text each frame: the frame composites all 300 layers at
// their animated places and redraws one content.
void AnimationFrame(benchmark::State& state)
{
    auto& clock = setUpClock();
    auto screen = makeScreen();
    for (auto& card : screen.root->subviews()) {
        auto slide = BasicAnimation::create("transform");
        slide->fromValue = AffineTransform::identity();
        slide->toValue = AffineTransform::makeTranslation(40, 0);
        slide->duration = 1.5;
        slide->autoreverses = true;
        slide->repeatCount = Animation::repeatForever();
        card->layer()->addAnimation(*slide, std::string("slide"));
    }
    LayerRenderer renderer({ 320, 568 }, 2);
    renderer.render(*screen.root->layer());
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        clock.advance(1.0 / 60);
        screen.labels[std::size_t(n % int(screen.labels.size()))]->setText(std::to_string(n) + "°");
        ++n;
        state.ResumeTiming();
        benchmark::DoNotOptimize(renderer.render(*screen.root->layer()));
    }
    state.counters["layers"] = renderer.lastStats().layersComposited;
    state.counters["contents"] = renderer.lastStats().contentsDrawn;
}
BENCHMARK(AnimationFrame)->Unit(benchmark::kMillisecond)->Iterations(50)->Repetitions(5);

// The goals, judged on CPU time (a loaded machine stretches wall time), after the closing table.
class FrameReporter : public bench::MedianTableReporter {
protected:
    void printGoals(std::ostream& out) override
    {
        auto cpu = [this](const char* name) { auto figures = medians(name); return figures ? std::optional(figures->cpu) : std::nullopt; };
        auto full = cpu("FullFrame");
        auto label = cpu("OneLabelChanged");
        auto unchanged = cpu("NothingChanged");
        auto animation = cpu("AnimationFrame");
        out << "\n";
        if (full)
            out << "full frame: " << bench::formatSeconds(*full) << " CPU (goal: under 16 ms)\n";
        if (full && label)
            out << "one label changed / full frame: " << std::fixed << std::setprecision(2) << *label / *full << " (goal: under 0.25)\n";
        if (unchanged)
            out << "nothing changed: " << bench::formatSeconds(*unchanged) << " CPU (goal: under 1 ms)\n";
        if (animation)
            out << "animation frame: " << bench::formatSeconds(*animation) << " CPU (goal: under 16.7 ms, a frame at 60 Hz)\n";
    }
};
}

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    FrameReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
