/*
 * Builds the command lines for the executables and hands them to `runChild`. `run` puts the home
 * and service options ahead of the caller's and passes the list to `runBare`, which puts the
 * program's path in front and points the cloud store into this run's folder.
 */
#include "tests/Targets/ExecutableRun.h"

#include "tests/EndToEnd/EndToEndSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace veldrin::test {

std::string ExecutableRun::path(const std::string& program)
{
    return std::string(VELDRIN_BIN_DIR) + "/" + program;
}

std::string ExecutableRun::serviceURL()
{
    auto* process = WeatherServiceProcess::shared();
    if (!process) {
        // `ADD_FAILURE` marks the test as failed but doesn't leave the function, so callers still
        // get a well-formed URL to put on the command line.
        ADD_FAILURE() << "weather-service did not start: " << WeatherServiceProcess::failure();
        return "http://127.0.0.1:9";
    }
    return process->url();
}

ChildResult ExecutableRun::run(const std::string& program, const std::vector<std::string>& arguments, double timeout)
{
    std::vector<std::string> all { "--home", home().string(), "--service", serviceURL() };
    if (program == "veldrin")
        all.insert(all.end(), { "--tiles", serviceURL() });
    all.insert(all.end(), arguments.begin(), arguments.end());
    return runBare(program, all, timeout);
}

ChildResult ExecutableRun::runBare(const std::string& program, const std::vector<std::string>& arguments, double timeout)
{
    // The cloud store is shared by the apps of a machine: this run's is its own.
    ::setenv("VELDRIN_CLOUD_DIR", (folder() / "cloud").c_str(), 1);
    std::vector<std::string> all { path(program) };
    all.insert(all.end(), arguments.begin(), arguments.end());
    return runChild(all, timeout);
}

std::string ExecutableRun::writeFile(const std::string& name, const std::string& text) const
{
    auto file = folder() / name;
    // The temporary stream closes at the end of this statement, so the text is written out before
    // a child can open the path. Streaming a `std::string` uses its length, which keeps embedded
    // NUL bytes.
    std::ofstream(file, std::ios::binary) << text;
    return file.string();
}

std::string ExecutableRun::sanitizerReport(const std::string& output)
{
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        if (line.find("ERROR: AddressSanitizer") != std::string::npos || line.find("ERROR: LeakSanitizer") != std::string::npos
            || line.find("runtime error:") != std::string::npos)
            return line;
    }
    return {};
}

}
