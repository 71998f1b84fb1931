#pragma once

// Forward declarations of the Foundation module, for headers that only name these types (by
// reference, pointer, shared_ptr, or in a function's declaration). Include the type's own header
// where it is used.

#include <cstdint>
#include <vector>

namespace plat {

/// Seconds, as a double (see Date.h).
using TimeInterval = double;
/// Raw bytes: file contents, archives, HTTP bodies (see PropertyList.h).
using Data = std::vector<std::uint8_t>;

class Calendar;
class Clock;
class Container;
class Date;
class DateFormatter;
class DelayedCalls;
class DispatchQueue;
class KeyedArchiver;
class KeyedUnarchiver;
class LegacyKeyedArchive;
class Locale;
class ManualClock;
class NotificationCenter;
class NumberFormatter;
class ObserverToken;
class PropertyList;
class RunLoop;
class StringTable;
class TimeZone;
class Timer;
class URL;
class UserDefaults;
struct DateComponents;
struct Error;
struct Notification;

template<typename T>
class Observable;

}
