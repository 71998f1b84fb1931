/*
 * Collects log lines through a listener that shares ownership of the store with the capture.
 * Reading and clearing both flush the log, then lock the store; counting goes through `lines`.
 */
#include "tests/Support/LogCapture.h"

#include <algorithm>
#include <mutex>
#include <utility>

namespace veldrin::test {

struct LogCapture::Kept {
    std::mutex mutex;
    std::vector<std::pair<plat::log::Level, std::string>> lines;
};

LogCapture::LogCapture(std::optional<plat::log::Level> threshold)
    : m_kept(std::make_shared<Kept>())
    , m_previousThreshold(plat::log::threshold())
{
    // What an earlier test queued is written out to nobody.
    plat::log::flush();
    if (threshold)
        plat::log::setThreshold(*threshold);
    plat::log::setListener([kept = m_kept](plat::log::Level level, const std::string& text) {
        std::lock_guard lock(kept->mutex);
        kept->lines.emplace_back(level, text);
    });
}

LogCapture::~LogCapture()
{
    // Flushed while the listener is still set, so lines queued during the capture go to it and not
    // to whoever listens next.
    plat::log::flush();
    plat::log::setListener({});
    plat::log::setThreshold(m_previousThreshold);
}

std::vector<std::string> LogCapture::lines(plat::log::Level atLeast) const
{
    // Must come before the lock: the listener takes the same mutex on the writer thread, so
    // flushing with it held could wait forever.
    plat::log::flush();
    std::lock_guard lock(m_kept->mutex);
    std::vector<std::string> texts;
    for (const auto& [level, text] : m_kept->lines) {
        if (level >= atLeast)
            texts.push_back(text);
    }
    return texts;
}

std::size_t LogCapture::count(std::string_view part, plat::log::Level atLeast) const
{
    auto texts = lines(atLeast);
    // Counts lines, not occurrences: a line with `part` in it twice adds one, and an empty `part`
    // matches every line.
    return static_cast<std::size_t>(std::ranges::count_if(texts, [part](const std::string& text) { return text.find(part) != std::string::npos; }));
}

void LogCapture::clear()
{
    plat::log::flush();
    std::lock_guard lock(m_kept->mutex);
    m_kept->lines.clear();
}

}
