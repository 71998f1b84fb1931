#include "Platform/Foundation/Log.h"

#include <spdlog/async.h>
#include <spdlog/async_logger.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/sinks/syslog_sink.h>
#include <spdlog/spdlog.h>

#include <syslog.h>

#include <mutex>

namespace plat::log {

namespace {

constexpr const char* Name = "veldrin";
constexpr size_t QueueSize = 8192;

struct State {
    std::mutex mutex;
    std::shared_ptr<spdlog::details::thread_pool> pool;
    // Errors go through `direct` (written and flushed in the caller's thread); the rest through
    // `queued`. Both write to the same sinks.
    std::shared_ptr<spdlog::logger> direct;
    std::shared_ptr<spdlog::logger> queued;
    std::function<void(Level, const std::string&)> listener;
};

State& state()
{
    // Never destroyed: logging must keep working while other statics are torn down at exit.
    static State* instance = new State;
    return *instance;
}

void configure(State& s, bool systemLog, bool terminal)
{
    std::vector<spdlog::sink_ptr> sinks;
    if (systemLog)
        sinks.push_back(std::make_shared<spdlog::sinks::syslog_sink_mt>(Name, LOG_PID, LOG_USER, false));
    if (terminal)
        sinks.push_back(std::make_shared<spdlog::sinks::stderr_color_sink_mt>());
    if (!s.pool)
        s.pool = std::make_shared<spdlog::details::thread_pool>(QueueSize, 1);
    if (s.queued)
        s.queued->flush();
    s.direct = std::make_shared<spdlog::logger>(Name, sinks.begin(), sinks.end());
    s.queued = std::make_shared<spdlog::async_logger>(Name, sinks.begin(), sinks.end(), s.pool,
        spdlog::async_overflow_policy::overrun_oldest);
    for (auto& logger : { s.direct, s.queued }) {
        logger->set_pattern("%Y-%m-%d %H:%M:%S.%e %^%l%$ [%t] %v");
        logger->set_level(spdlog::level::warn);
    }
    s.direct->flush_on(spdlog::level::err);
}

void write(Level level, std::string_view message)
{
    if (level < Level::Warning)
        return;
    std::string text = redactedURL(message);
    std::shared_ptr<spdlog::logger> logger;
    std::function<void(Level, const std::string&)> listener;
    {
        auto& s = state();
        std::lock_guard lock(s.mutex);
        if (!s.direct)
            configure(s, false, true);
        logger = level == Level::Error ? s.direct : s.queued;
        listener = s.listener;
    }
    if (listener)
        listener(level, text);
    if (level == Level::Error) {
        logger->error("{}", text);
        logger->flush();
    } else {
        logger->warn("{}", text);
    }
}

bool startsWithKey(std::string_view text, size_t at)
{
    static constexpr std::string_view key = "apikey=";
    if (text.size() - at < key.size())
        return false;
    for (size_t i = 0; i < key.size(); ++i) {
        char c = text[at + i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + ('a' - 'A'));
        if (c != key[i])
            return false;
    }
    return true;
}

}

void setup(bool systemLog, bool terminal)
{
    auto& s = state();
    std::lock_guard lock(s.mutex);
    configure(s, systemLog, terminal);
}

void flush()
{
    std::shared_ptr<spdlog::logger> direct, queued;
    {
        auto& s = state();
        std::lock_guard lock(s.mutex);
        direct = s.direct;
        queued = s.queued;
    }
    if (queued)
        queued->flush();
    if (direct)
        direct->flush();
}

void error(std::string_view message) { write(Level::Error, message); }
void warning(std::string_view message) { write(Level::Warning, message); }
void info(std::string_view message) { write(Level::Info, message); }
void debug(std::string_view message) { write(Level::Debug, message); }

std::string redactedURL(std::string_view url)
{
    constexpr std::string_view replacement = "REDACTED";
    std::string result;
    result.reserve(url.size());
    size_t i = 0;
    while (i < url.size()) {
        if (!startsWithKey(url, i)) {
            result += url[i++];
            continue;
        }
        result.append(url.substr(i, 7));
        i += 7;
        while (i < url.size() && url[i] != '&' && url[i] != '#' && url[i] != '"' && url[i] != '\''
            && url[i] != ' ' && url[i] != '\t' && url[i] != '\n' && url[i] != '\r')
            ++i;
        result.append(replacement);
    }
    return result;
}

void setListener(std::function<void(Level, const std::string&)> listener)
{
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.listener = std::move(listener);
}

}
