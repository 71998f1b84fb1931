#pragma once

#include <functional>
#include <string>
#include <string_view>

/// The process log. Messages at warning and above are written, to the system log (syslog) and/or
/// a coloured terminal sink on stderr.
///
/// Errors are written synchronously: error() returns after the sinks have the message and are
/// flushed, so the last words before a crash are not lost. Warnings and below go through an
/// asynchronous logger (a background thread with a bounded queue that drops the oldest message when
/// full), so a caller on the main thread never waits for the system log. An error may therefore
/// reach the sinks before a warning logged just before it.
///
/// Every message is passed through redaction first: the value of an "apikey" query item is
/// replaced by "REDACTED", so request URLs may be logged as they are.
///
/// Until setup() is called, the terminal sink alone is used. All functions are safe from any thread.
namespace plat::log {

enum class Level { Debug, Info, Warning, Error };

void setup(bool systemLog, bool terminal);
/// Writes everything still queued. For shutdown.
void flush();

void error(std::string_view message);
void warning(std::string_view message);
void info(std::string_view message);
void debug(std::string_view message);

/// The text with the value of every "apikey=" item replaced by "REDACTED" (the name matched
/// without regard to case; the value runs to the next "&", "#", white space or quote).
std::string redactedURL(std::string_view url);

/// Tests: called synchronously, on the logging thread, with every message that passes the threshold
/// (after redaction). Pass an empty function to remove it.
void setListener(std::function<void(Level, const std::string&)> listener);

}
