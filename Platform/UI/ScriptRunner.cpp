#include "Platform/UI/ScriptRunner.h"

#include "Platform/Foundation/RunLoop.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/TouchScript.h"
#include "Platform/UI/Window.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace plat {

namespace {

struct Shape {
    const char* name;
    int numbers;     // leading numeric arguments
    bool restOfLine; // one free-text argument after them
};

constexpr Shape shapes[] = {
    { "wait", 1, false },
    { "tap", 2, false },
    { "drag", 5, false },
    { "longpress", 3, false },
    { "screenshot", 0, true },
    { "background", 0, false },
    { "foreground", 0, false },
    { "open-url", 0, true },
    { "push", 0, true },
    { "location", 2, false },
    { "memory-warning", 0, false },
    { "quit", 0, false },
};

std::optional<double> number(const std::string& text)
{
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

double argument(const ScriptRunner::Command& command, std::size_t index) { return *number(command.arguments.at(index)); }

void log(const std::string& message) { std::fprintf(stderr, "script: %s\n", message.c_str()); }

}

std::optional<ScriptRunner> ScriptRunner::parse(std::string_view text, Error* error)
{
    ScriptRunner runner;
    std::istringstream lines { std::string(text) };
    std::string line;
    int lineNumber = 0;
    auto fail = [&](const std::string& message) {
        if (error)
            *error = Error::make(ErrorDomain, 1, "line " + std::to_string(lineNumber) + ": " + message);
        return std::nullopt;
    };
    while (std::getline(lines, line)) {
        ++lineNumber;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#')
            continue;
        std::istringstream words(line.substr(start));
        Command command;
        command.line = lineNumber;
        words >> command.name;
        const Shape* shape = nullptr;
        for (auto& candidate : shapes) {
            if (command.name == candidate.name)
                shape = &candidate;
        }
        if (!shape)
            return fail("unknown command \"" + command.name + "\"");
        for (int i = 0; i < shape->numbers; ++i) {
            std::string word;
            if (!(words >> word))
                return fail(command.name + " needs " + std::to_string(shape->numbers) + " numbers");
            if (!number(word))
                return fail("\"" + word + "\" is not a number");
            command.arguments.push_back(word);
        }
        std::string rest;
        std::getline(words, rest);
        std::size_t first = rest.find_first_not_of(" \t");
        rest = first == std::string::npos ? std::string() : rest.substr(first);
        while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t'))
            rest.pop_back();
        if (shape->restOfLine) {
            if (rest.empty())
                return fail(command.name + " needs an argument");
            command.arguments.push_back(rest);
        } else if (!rest.empty()) {
            return fail("unexpected \"" + rest + "\" after " + command.name);
        }
        if ((command.name == "wait" || command.name == "drag" || command.name == "longpress") && argument(command, command.arguments.size() - 1) < 0)
            return fail("a negative time");
        runner.m_commands.push_back(std::move(command));
    }
    return runner;
}

std::optional<ScriptRunner> ScriptRunner::load(const std::filesystem::path& file, Error* error)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        if (error)
            *error = Error::make(ErrorDomain, 2, "cannot read " + file.string());
        return std::nullopt;
    }
    std::stringstream text;
    text << in.rdbuf();
    return parse(text.str(), error);
}

void ScriptRunner::start(std::function<void()> finished)
{
    m_state = std::make_shared<State>();
    m_state->commands = m_commands;
    m_state->handlers = m_handlers;
    m_state->onFinished = std::move(finished);
    auto state = m_state;
    RunLoop::main().post([state] { step(state); });
}

void ScriptRunner::step(const std::shared_ptr<State>& state)
{
    auto finish = [&] {
        if (state->finished)
            return;
        state->finished = true;
        if (auto done = std::move(state->onFinished))
            done();
    };
    if (state->next >= state->commands.size())
        return finish();
    const Command command = state->commands[state->next++];
    TimeInterval duration = 0;
    auto window = Window::keyWindow();
    auto handler = state->handlers.find(command.name);
    if (handler != state->handlers.end() && handler->second) {
        handler->second(command);
        if (command.name == "quit")
            return finish();
    } else if (command.name == "wait") {
        duration = argument(command, 0);
    } else if (command.name == "tap") {
        TouchScript::tap(window, { argument(command, 0), argument(command, 1) });
        duration = 0.1;
    } else if (command.name == "drag") {
        duration = argument(command, 4);
        TouchScript::drag(window, { argument(command, 0), argument(command, 1) }, { argument(command, 2), argument(command, 3) }, duration);
        duration += 0.01;
    } else if (command.name == "longpress") {
        duration = argument(command, 2);
        TouchScript::longPress(window, { argument(command, 0), argument(command, 1) }, duration);
        duration += 0.01;
    } else if (command.name == "background") {
        Application::shared().enterBackground();
    } else if (command.name == "foreground") {
        Application::shared().enterForeground();
    } else if (command.name == "open-url") {
        Application::shared().handleIncomingURL(command.arguments.at(0));
    } else if (command.name == "memory-warning") {
        Application::shared().simulateMemoryWarning();
    } else if (command.name == "quit") {
        return finish();
    } else {
        log("line " + std::to_string(command.line) + ": nothing handles \"" + command.name + "\"; skipped");
    }
    RunLoop::main().scheduleAfter(duration, [state] { step(state); });
}

}
