#pragma once

#include "tests/Support/ChildProcess.h"
#include "tests/Support/TemporaryDirectory.h"

#include <filesystem>
#include <string>
#include <vector>

namespace veldrin::test {

/// One of the built executables (`veldrin`, `nimbrix-widget`, `precipio-widget`) run whole, as a
/// user runs it: headless, in a fresh container of its own (with a cloud store of its own), against
/// the weather-service executable that `WeatherServiceProcess` starts for the test binary.
class ExecutableRun {
public:
    static constexpr double DefaultTimeout = 120;

    /// The path of a built executable.
    static std::string path(const std::string& program);

    /// Runs `program` with `--home` (this run's fresh container) and `--service` (the stand-in)
    /// before `arguments`; the widgets take no `--tiles`, the app gets the stand-in there too.
    ChildResult run(const std::string& program, const std::vector<std::string>& arguments, double timeout = DefaultTimeout);
    /// Runs `program` with exactly these arguments after its path (the cloud store is still this
    /// run's own).
    ChildResult runBare(const std::string& program, const std::vector<std::string>& arguments, double timeout = DefaultTimeout);

    /// This run's folder: `home/` is the container, the rest is free for scripts.
    const std::filesystem::path& folder() const { return m_folder.path(); }
    std::filesystem::path home() const { return m_folder.path() / "home"; }
    /// Writes `text` to a file of this run's folder and answers its path.
    std::string writeFile(const std::string& name, const std::string& text) const;

    /// The sanitizers' first words when they find a fault (AddressSanitizer, LeakSanitizer,
    /// UndefinedBehaviorSanitizer): the line that says so, or empty when none appears.
    static std::string sanitizerReport(const std::string& output);
    /// The stand-in's URL; a fatal test failure when it did not start.
    static std::string serviceURL();

private:
    TemporaryDirectory m_folder;
};

}
