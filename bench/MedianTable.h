#pragma once

// The closing table every benchmark prints: each case repeated, and at the end the median of its
// repetitions in wall and CPU time, the CPU spread (lowest to highest), and the median of each of
// its counters, then the goals of the benchmarks that have them. One slow repetition on a loaded
// machine then shows as spread instead of passing for the figure.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <iomanip>
#include <map>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace bench {

// The median of a case's repetitions (the mean of the middle two for an even count).
inline double median(std::vector<double> values)
{
    std::ranges::sort(values);
    auto n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Seconds as microseconds below a millisecond, otherwise as milliseconds.
inline std::string formatSeconds(double seconds)
{
    std::ostringstream text;
    text << std::fixed << std::setprecision(seconds < 1e-3 ? 2 : 3);
    if (seconds < 1e-3)
        text << seconds * 1e6 << " us";
    else
        text << seconds * 1e3 << " ms";
    return text.str();
}

// Prints the runs as the console does, then the closing table. Benchmarks with goals derive from
// it and print them after the table (`printGoals`), reading the figures with `medians`.
class MedianTableReporter : public benchmark::ConsoleReporter {
public:
    // The medians of a case's repetitions, and the CPU spread.
    struct Medians {
        double wall { 0 };
        double cpu { 0 };
        double lowestCPU { 0 };
        double highestCPU { 0 };
        std::size_t repetitions { 0 };
        std::map<std::string, double> counters;
        std::map<std::string, std::pair<double, double>> counterSpreads; // lowest and highest

        double counter(const std::string& name) const
        {
            auto it = counters.find(name);
            return it == counters.end() ? 0 : it->second;
        }
        std::pair<double, double> counterSpread(const std::string& name) const
        {
            auto it = counterSpreads.find(name);
            return it == counterSpreads.end() ? std::pair { 0.0, 0.0 } : it->second;
        }
    };

    MedianTableReporter()
        : ConsoleReporter(::isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular)
    {
    }

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (auto& run : runs) {
            if (run.error_occurred)
                continue;
            // Each repetition; where a run reports its aggregates alone, their median stands in.
            bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type != Run::RT_Iteration && !median)
                continue;
            auto name = run.run_name.function_name + (run.run_name.args.empty() ? "" : "/" + run.run_name.args);
            auto [it, inserted] = (median ? m_reportedMedians : m_samples).try_emplace(name);
            if (inserted && std::ranges::find(m_order, name) == m_order.end())
                m_order.push_back(name);
            auto& sample = it->second;
            auto perSecond = benchmark::GetTimeUnitMultiplier(run.time_unit);
            sample.wall.push_back(run.GetAdjustedRealTime() / perSecond);
            sample.cpu.push_back(run.GetAdjustedCPUTime() / perSecond);
            for (auto& [counter, value] : run.counters)
                sample.counters[counter].push_back(value.value);
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        auto& out = GetOutputStream();
        out << "\nMedians of the repetitions; CPU spread lowest-highest; counters as medians\n";
        std::size_t width = 8;
        for (auto& name : m_order)
            width = std::max(width, name.size() + 2);
        out << std::left << std::setw(static_cast<int>(width)) << "case" << std::right << std::setw(12) << "wall" << std::setw(12) << "CPU"
            << std::setw(26) << "CPU spread" << "  reps  counters\n";
        for (auto& name : m_order) {
            auto figures = *medians(name);
            out << std::left << std::setw(static_cast<int>(width)) << name << std::right << std::setw(12) << formatSeconds(figures.wall)
                << std::setw(12) << formatSeconds(figures.cpu) << std::setw(26) << (formatSeconds(figures.lowestCPU) + " - " + formatSeconds(figures.highestCPU))
                << std::setw(6) << figures.repetitions << " ";
            for (auto& [counter, value] : figures.counters) {
                std::ostringstream text;
                text << std::setprecision(4) << value;
                out << " " << counter << "=" << text.str();
            }
            out << "\n";
        }
        auto flags = out.flags();
        auto precision = out.precision();
        printGoals(out);
        out.flags(flags);
        out.precision(precision);
    }

protected:
    virtual void printGoals(std::ostream&) { }

    // A case by its function name and arguments ("BM_MemoryHitAmong/entries:100"); none when it did
    // not run.
    std::optional<Medians> medians(const std::string& name) const
    {
        auto it = m_samples.find(name);
        if (it == m_samples.end() && (it = m_reportedMedians.find(name)) == m_reportedMedians.end())
            return std::nullopt;
        auto& sample = it->second;
        Medians figures { median(sample.wall), median(sample.cpu), *std::ranges::min_element(sample.cpu), *std::ranges::max_element(sample.cpu), sample.cpu.size(), {}, {} };
        for (auto& [counter, values] : sample.counters) {
            figures.counters[counter] = median(values);
            figures.counterSpreads[counter] = { *std::ranges::min_element(values), *std::ranges::max_element(values) };
        }
        return figures;
    }

private:
    struct Sample {
        std::vector<double> wall;
        std::vector<double> cpu;
        std::map<std::string, std::vector<double>> counters;
    };

    std::vector<std::string> m_order;
    std::map<std::string, Sample> m_samples;
    std::map<std::string, Sample> m_reportedMedians;
};

/// Runs the benchmarks with the table at the end (and what a reporter of its own adds, such as its
/// goals), each case repeated `repetitions` times unless the command line says otherwise.
template<class Reporter = MedianTableReporter>
int runWithMedianTable(int argc, char** argv, int repetitions = 5)
{
    std::vector<char*> arguments(argv, argv + argc);
    std::string repeat = "--benchmark_repetitions=" + std::to_string(repetitions);
    bool repeatGiven = std::ranges::any_of(arguments, [](const char* argument) { return std::strncmp(argument, "--benchmark_repetitions", 23) == 0; });
    if (!repeatGiven)
        arguments.insert(arguments.begin() + 1, repeat.data());
    int count = static_cast<int>(arguments.size());
    arguments.push_back(nullptr);
    benchmark::Initialize(&count, arguments.data());
    if (benchmark::ReportUnrecognizedArguments(count, arguments.data()))
        return 1;
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

}
