#pragma once

#include <functional>
#include <string>
#include <string_view>

/// The process log. Messages at the threshold and above are written, to the system log (syslog)
/// and/or a coloured terminal sink on stderr; the rest are dropped. The threshold is the warning
/// level, so that what is written is what needs someone's attention; `--verbose` lowers it to info
/// (what the program does that is worth knowing, such as the calls the stand-ins of outside
/// clients record).
///
/// Warnings, and the info and debug messages the threshold lets through, are written
/// asynchronously: warning() puts the message on a bounded queue that one writer thread empties, so
/// a caller on the main thread never waits for the system log (when the queue is full the oldest
/// message is dropped and the drop is reported). Errors are always written, and synchronously:
/// error() first waits for the queued messages to be written (the order of messages is kept), then
/// writes the error in the caller's thread and flushes the sinks, so the last words before a crash
/// are not lost.
///
/// Every message is passed through redaction first: the value of an "apikey" item, and a position
/// given as "q", are replaced by "REDACTED", so request URLs may be logged as they are.
///
/// Until setup() is called, the terminal sink alone is used. All functions are safe from any thread.
namespace plat::log {

enum class Level { Debug, Info, Warning, Error };

void setup(bool systemLog, bool terminal);
/// The lowest level written (warning until set); errors are written whatever it is. Kept across
/// `setup`.
void setThreshold(Level level);
Level threshold();
/// Returns once everything queued so far is written and the sinks are flushed. For shutdown.
void flush();

void error(std::string_view message);
void warning(std::string_view message);
void info(std::string_view message);
void debug(std::string_view message);

/// The text with the value of every "apikey=" item replaced by "REDACTED" (the name matched
/// without regard to case; the value runs to the next "&", "#", white space or quote), and so
/// the value of every "q=" item that is a position ("40.02,-105.27"): a device's position is
/// never logged.
std::string redactedURL(std::string_view url);

/// Tests: called with every message written right after the sinks got it (after redaction): on the
/// writer thread for warnings, info and debug, on the caller's thread for errors. It must not log.
/// An empty function removes it.
void setListener(std::function<void(Level, const std::string&)> listener);

}
