// The UI toolkit's screens drawn at the phone's scale.
// WebPageFirstFrame: a 30 kB page shaped like the weather-service stand-in's pages (a title, a
// heading and paragraphs, with the head's meta lines, a script and a style to skip) made into its
// text, laid out in a new web view of the phone's screen and drawn at 640 × 1136 pixels, with a
// new renderer. Goal: under 16 ms on one core.

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Services/UI/WebView.h"
#include "Platform/UI/Layer.h"
#include "Platform/UI/LayerRenderer.h"
#include "bench/MedianTable.h"

#include <benchmark/benchmark.h>

#include <iomanip>
#include <string>
#include <vector>

namespace {

std::vector<std::pair<std::string, double>>& toolkitGoals()
{
    static std::vector<std::pair<std::string, double>> table;
    return table;
}

bool toolkitGoal(const std::string& caseName, double milliseconds)
{
    toolkitGoals().emplace_back(caseName, milliseconds);
    return true;
}

/// After the closing table, each case's median CPU time against its goal.
class ToolkitGoalReporter : public bench::MedianTableReporter {
protected:
    void printGoals(std::ostream& out) override
    {
        out << "\n" << std::fixed << std::setprecision(2);
        for (const auto& [name, goalMs] : toolkitGoals()) {
            auto figures = medians(name);
            if (!figures)
                continue;
            const double cpu = figures->cpu * 1e3;
            out << name << ": " << cpu << " ms CPU, " << figures->wall * 1e3 << " ms wall, " << figures->repetitions << " figures (goal: under "
                << goalMs << " ms) " << (cpu < goalMs ? "met" : "MISSED") << "\n";
        }
    }
};

/// About 30 kB of page, as the stand-in writes its pages, with more paragraphs.
std::string standInPage()
{
    std::string page = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><meta name=\"viewport\" content=\"width=device-width\">"
                       "<title>Terms of Use</title><style>body { font-family: sans-serif; }</style>"
                       "<script>var tracked = true;</script></head><body><h1>Terms of Use</h1>";
    const std::string sentence = "Veldrin shows synthetic weather from a local stand-in service &amp; it is provided as is, without warranty of any kind. ";
    for (int paragraph = 1; page.size() < 30 * 1024; ++paragraph) {
        page += "<h2>Section " + std::to_string(paragraph) + "</h2><p>";
        for (int n = 0; n < 4; ++n)
            page += sentence;
        page += "</p>";
    }
    return page + "</body></html>";
}

void WebPageFirstFrame(benchmark::State& state)
{
    auto clock = plat::ManualClock::create();
    plat::RunLoop::main().setClock(clock);
    const std::string body = standInPage();
    const plat::Size screen { 320, 568 };
    auto frame = [&] {
        auto webView = plat::WebView::create({ { 0, 0 }, screen });
        webView->loadContent(body, "text/html; charset=utf-8");
        webView->layoutIfNeeded();
        plat::LayerRenderer renderer(screen, 2);
        benchmark::DoNotOptimize(renderer.render(*webView->layer()));
        return webView->page().paragraphs.size();
    };
    frame(); // the fonts a process loads once
    std::size_t paragraphs = 0;
    for (auto _ : state)
        paragraphs = frame();
    state.counters["paragraphs"] = double(paragraphs);
    state.counters["bytes"] = double(body.size());
}
BENCHMARK(WebPageFirstFrame)->Unit(benchmark::kMillisecond);
[[maybe_unused]] const bool webPageGoal = toolkitGoal("WebPageFirstFrame", 16);

}

int main(int argc, char** argv)
{
    plat::RunLoop::main();
    return bench::runWithMedianTable<ToolkitGoalReporter>(argc, argv);
}
