/*
 * Masks API keys and positions in messages, then writes them to the configured sinks and an
 * optional listener. Errors are written in the caller's thread after the queue has drained; the
 * other levels must pass the threshold and go through a bounded queue to a worker thread, or are
 * written directly once that thread is gone. One mutex guards the queue, its flags, the logger and
 * the listener, and it is released before a message is written. The process shares a single
 * writer, created at first use.
 */
#include "Platform/Foundation/Log.h"

#include "Platform/Foundation/WorkerThread.h"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/sinks/syslog_sink.h>
#include <spdlog/spdlog.h>

#include <syslog.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace plat::log {

namespace {

constexpr const char* Name = "veldrin";
constexpr size_t QueueLimit = 8192;

using Listener = std::function<void(Level, const std::string&)>;

spdlog::level::level_enum spdlogLevel(Level level)
{
    switch (level) {
    case Level::Debug: return spdlog::level::debug;
    case Level::Info: return spdlog::level::info;
    case Level::Warning: return spdlog::level::warn;
    case Level::Error: return spdlog::level::err;
    }
    return spdlog::level::warn;
}

// One spdlog logger over the sinks, written either in the caller's thread (errors) or by the
// writer thread (the other levels). The queue between caller and writer is bounded: when it is full
// the oldest message is dropped, so a flood of warnings never blocks or grows without limit.
class LogWriter {
public:
    LogWriter()
    {
        // The logger has to exist before the thread starts, because write() uses it without a null
        // test. Until setup() chooses otherwise, only the terminal is written to.
        configure(false, true);
        // The writer thread lives until the process stops its worker threads; this object lives
        // as long as the process. Without the thread, warnings are written in the caller's thread.
        m_thread = WorkerThread::start(WorkerThread::StopOrder::Logging, [this] { run(); }, [this] { requestStop(); });
        if (!m_thread)
            m_threadGone = true;
    }

    // The new logger is built without the lock and swapped in under it. A thread that already took
    // the old one finishes with the old sinks, kept alive by its shared pointer. With both flags
    // false there are no sinks, and only the listener receives messages.
    void configure(bool systemLog, bool terminal)
    {
        std::vector<spdlog::sink_ptr> sinks;
        if (systemLog)
            sinks.push_back(std::make_shared<spdlog::sinks::syslog_sink_mt>(Name, LOG_PID, LOG_USER, false));
        if (terminal)
            sinks.push_back(std::make_shared<spdlog::sinks::stderr_color_sink_mt>());
        auto logger = std::make_shared<spdlog::logger>(Name, sinks.begin(), sinks.end());
        logger->set_pattern("%Y-%m-%d %H:%M:%S.%e %^%l%$ [%t] %v");
        // The threshold is ours: the logger writes whatever it is handed.
        logger->set_level(spdlog::level::trace);
        logger->flush_on(spdlog::level::err);
        std::lock_guard lock(m_mutex);
        m_logger = std::move(logger);
    }

    void setListener(Listener listener)
    {
        std::lock_guard lock(m_mutex);
        m_listener = std::move(listener);
    }

    void setThreshold(Level level) { m_threshold = level; }
    Level threshold() const { return m_threshold; }
    // Errors pass at any threshold. The comparison relies on the Level values rising with
    // severity.
    bool isWritten(Level level) const { return level == Level::Error || level >= m_threshold; }

    void enqueue(Level level, std::string text)
    {
        std::unique_lock lock(m_mutex);
        if (m_threadGone) {
            // write() takes the same mutex, which is not recursive, so it must be released first.
            lock.unlock();
            write(level, text);
            return;
        }
        // With 8192 messages waiting, the oldest makes room for the new one; the writer thread
        // reports the number lost.
        if (m_queue.size() >= QueueLimit) {
            m_queue.pop_front();
            ++m_dropped;
        }
        m_queue.emplace_back(level, std::move(text));
        m_wake.notify_one();
    }

    // Waiting first keeps the order: an error appears after the warnings that were queued before
    // it.
    void writeNow(Level level, const std::string& text)
    {
        waitUntilDrained();
        write(level, text);
    }

    void flush()
    {
        waitUntilDrained();
        std::shared_ptr<spdlog::logger> logger;
        {
            std::lock_guard lock(m_mutex);
            logger = m_logger;
        }
        logger->flush();
    }

private:
    // Must not be reached from a listener running in the writer thread, so such a listener may not
    // log an error or flush: m_busy stays set until the listener returns, and the wait would not
    // end.
    void waitUntilDrained()
    {
        std::unique_lock lock(m_mutex);
        // An empty queue is not enough, since the last message may be taken out but not yet
        // written; m_busy covers that gap. Once the thread is gone nobody signals any more, hence
        // the last condition.
        m_drained.wait(lock, [this] { return (m_queue.empty() && !m_busy) || m_threadGone; });
    }

    // Both targets are copied under the lock and called without it, so a slow sink does not hold
    // up threads that are queueing messages.
    void write(Level level, const std::string& text)
    {
        std::shared_ptr<spdlog::logger> logger;
        Listener listener;
        {
            std::lock_guard lock(m_mutex);
            logger = m_logger;
            listener = m_listener;
        }
        logger->log(spdlogLevel(level), text);
        if (listener)
            listener(level, text);
    }

    // Only raises the flag and wakes the thread; run() still empties the queue before it ends.
    void requestStop()
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        m_wake.notify_one();
    }

    void run()
    {
        std::unique_lock lock(m_mutex);
        while (true) {
            m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
            // The wait ends with an empty queue only when stopping, so messages queued before the
            // stop are written first.
            if (m_queue.empty()) {
                // Stopping: whatever comes later is written by its caller.
                m_threadGone = true;
                m_drained.notify_all();
                return;
            }
            auto [level, text] = std::move(m_queue.front());
            m_queue.pop_front();
            // Read and cleared under the lock, so a loss is reported once: after three drops, "3
            // log messages dropped" comes before the next message.
            size_t dropped = std::exchange(m_dropped, 0);
            m_busy = true;
            lock.unlock();
            if (dropped)
                write(Level::Warning, std::to_string(dropped) + " log messages dropped");
            write(level, text);
            lock.lock();
            m_busy = false;
            if (m_queue.empty())
                m_drained.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_drained;
    std::deque<std::pair<Level, std::string>> m_queue;
    size_t m_dropped { 0 };
    bool m_busy { false };
    bool m_stopping { false };
    bool m_threadGone { false };
    std::shared_ptr<spdlog::logger> m_logger;
    Listener m_listener;
    // Atomic because it is read on the logging calls without taking the mutex.
    std::atomic<Level> m_threshold { Level::Warning };
    std::shared_ptr<WorkerThread> m_thread;
};

LogWriter& writer()
{
    // Never destroyed: logging must keep working while other statics are torn down at exit.
    static LogWriter* instance = new LogWriter;
    return *instance;
}

// The value of a "q" item that is a position ("40.02,-105.27", the comma maybe escaped): the
// device's own whereabouts travel in the position searches and the minute forecast.
std::string redactedPositions(std::string text)
{
    auto isValueEnd = [](char c) { return c == '&' || c == '#' || c == '"' || c == '\'' || c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    for (size_t at = text.find("q="); at != std::string::npos; at = text.find("q=", at + 2)) {
        // Only a "q" directly after "?" or "&" is a parameter name; the match inside "seq=1,2" is
        // passed over.
        if (at == 0 || (text[at - 1] != '?' && text[at - 1] != '&'))
            continue;
        size_t start = at + 2, end = start;
        while (end < text.size() && !isValueEnd(text[end]))
            ++end;
        std::string value = text.substr(start, end - start);
        // Escaped commas are decoded in this copy, which serves the test alone; the text keeps its
        // escapes unless the value is replaced.
        for (size_t comma; (comma = value.find("%2C")) != std::string::npos || (comma = value.find("%2c")) != std::string::npos;)
            value.replace(comma, 3, ",");
        size_t comma = value.find(',');
        // Accepts one optional sign, then digits and dots with at least one digit: "-105.27"
        // passes, "-." and "12a" do not.
        auto isNumber = [](std::string_view part) {
            if (!part.empty() && (part[0] == '-' || part[0] == '+'))
                part.remove_prefix(1);
            bool digit = false;
            for (char c : part) {
                if (c >= '0' && c <= '9')
                    digit = true;
                else if (c != '.')
                    return false;
            }
            return digit;
        };
        // Splitting at the first comma leaves exactly two numbers for a position.
        // "q=40.02,-105.27" is replaced, while "q=Boulder,CO" and "q=1,2,3" stay readable.
        if (comma == std::string::npos || !isNumber(std::string_view(value).substr(0, comma)) || !isNumber(std::string_view(value).substr(comma + 1)))
            continue;
        text.replace(start, end - start, "REDACTED");
    }
    return text;
}

// The position must not lie beyond the end of the text, or the unsigned subtraction would wrap.
// Capital letters are folded to small ones, so "APIKEY=" matches as well.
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
    // Drains the queue first, so messages already logged go to the sinks that were set when they
    // were queued.
    writer().flush();
    writer().configure(systemLog, terminal);
}

void flush()
{
    writer().flush();
}

void error(std::string_view message)
{
    writer().writeNow(Level::Error, redactedURL(message));
}

void setThreshold(Level level)
{
    writer().setThreshold(level);
}

Level threshold()
{
    return writer().threshold();
}

void warning(std::string_view message)
{
    // The threshold is tested before masking, so a suppressed message costs no string work.
    if (writer().isWritten(Level::Warning))
        writer().enqueue(Level::Warning, redactedURL(message));
}

void info(std::string_view message)
{
    if (writer().isWritten(Level::Info))
        writer().enqueue(Level::Info, redactedURL(message));
}

void debug(std::string_view message)
{
    if (writer().isWritten(Level::Debug))
        writer().enqueue(Level::Debug, redactedURL(message));
}

// Keeps the key name as written and replaces its value up to the next delimiter, even an empty
// value. "?APIKEY=abc&q=1,2" becomes "?APIKEY=REDACTED&q=REDACTED", the second part by the
// position pass at the end.
std::string redactedURL(std::string_view url)
{
    constexpr std::string_view replacement = "REDACTED";
    constexpr size_t keyLength = 7; // "apikey="
    std::string result;
    result.reserve(url.size());
    size_t i = 0;
    while (i < url.size()) {
        if (!startsWithKey(url, i)) {
            result += url[i++];
            continue;
        }
        result.append(url.substr(i, keyLength));
        i += keyLength;
        while (i < url.size() && url[i] != '&' && url[i] != '#' && url[i] != '"' && url[i] != '\''
            && url[i] != ' ' && url[i] != '\t' && url[i] != '\n' && url[i] != '\r')
            ++i;
        result.append(replacement);
    }
    return redactedPositions(result);
}

// Replaces the earlier listener; an empty function turns it off. It receives masked text, in
// whichever thread does the writing.
void setListener(std::function<void(Level, const std::string&)> listener)
{
    writer().setListener(std::move(listener));
}

}
