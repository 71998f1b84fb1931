#pragma once

// The closing table shared by the benchmarks that have no goals of their own to print: each case
// repeated, and at the end the median of its repetitions in wall and CPU time, the CPU spread
// (lowest to highest), and the median of each of its counters. One slow repetition on a loaded
// machine then shows as spread instead of passing for the figure.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <iomanip>
#include <map>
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

class MedianTableReporter : public benchmark::ConsoleReporter {
public:
    MedianTableReporter()
        : ConsoleReporter(::isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular)
    {
    }

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (auto& run : runs) {
            if (run.error_occurred || run.run_type != Run::RT_Iteration)
                continue;
            auto name = run.benchmark_name();
            auto [it, inserted] = m_samples.try_emplace(name);
            if (inserted)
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
            auto& sample = m_samples[name];
            auto [low, high] = std::ranges::minmax(sample.cpu);
            out << std::left << std::setw(static_cast<int>(width)) << name << std::right << std::setw(12) << formatSeconds(median(sample.wall))
                << std::setw(12) << formatSeconds(median(sample.cpu)) << std::setw(26) << (formatSeconds(low) + " - " + formatSeconds(high)) << std::setw(6)
                << sample.cpu.size() << " ";
            for (auto& [counter, values] : sample.counters) {
                std::ostringstream value;
                value << std::setprecision(4) << median(values);
                out << " " << counter << "=" << value.str();
            }
            out << "\n";
        }
    }

private:
    struct Sample {
        std::vector<double> wall;
        std::vector<double> cpu;
        std::map<std::string, std::vector<double>> counters;
    };

    std::vector<std::string> m_order;
    std::map<std::string, Sample> m_samples;
};

/// Runs the benchmarks with the table at the end, each case repeated `repetitions` times unless
/// the command line says otherwise.
inline int runWithMedianTable(int argc, char** argv, int repetitions = 5)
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
    MedianTableReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

}
