#pragma once

#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Locale.h"
#include "Platform/Foundation/TimeZone.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace plat {

/// Formats and parses dates with the phone's date-format patterns ("yyyy-MM-dd'T'HH:mm:ssZZZZ",
/// "EEE',' dd' 'MMM' 'yyyy HH':'mm':'ss zzz"), with locale templates ("dM", "EEEE", "ha") or with
/// date and time styles.
///
/// Parsing is strict: the whole text must match the pattern, fields must be in range, and anything
/// else (trailing garbage, "2014-13-45...") gives none.
///
/// Not thread-safe: use one formatter per thread (copies are independent).
class DateFormatter {
public:
    enum class Style { None, Short, Medium, Long, Full };

    /// A formatter for a fixed pattern. Without a time zone, the device zone at the time of each
    /// call applies (a parsed text that names its own offset decides the instant itself). An
    /// invalid pattern (an unquoted letter that is no field) gives a formatter that formats "" and parses nothing.
    DateFormatter(std::string pattern, Locale locale, std::optional<TimeZone> timeZone = {});
    /// The locale's best pattern for a skeleton of fields ("dM" gives "d/M" in en_GB, "M/d" in en_US).
    static DateFormatter fromTemplate(std::string skeleton, Locale locale);
    static DateFormatter withStyles(Style date, Style time, Locale locale);

    DateFormatter(const DateFormatter&);
    DateFormatter& operator=(const DateFormatter&);
    DateFormatter(DateFormatter&&) noexcept;
    DateFormatter& operator=(DateFormatter&&) noexcept;
    ~DateFormatter();

    /// The locale's pattern for a skeleton, as `fromTemplate` uses it.
    static std::string patternFromTemplate(std::string_view skeleton, const Locale& locale);

    const std::string& pattern() const;
    const Locale& locale() const;
    const std::optional<TimeZone>& timeZone() const;
    /// None: the device zone at each call.
    void setTimeZone(std::optional<TimeZone>);
    /// With styles: today, tomorrow and yesterday read as words ("Today", "Tomorrow") in the
    /// formatter's language; other days keep the date style. "Today" is Date::now() of the run
    /// loop's clock, in the formatter's zone.
    void setDoesRelativeDateFormatting(bool);
    bool doesRelativeDateFormatting() const;

    std::optional<Date> parse(std::string_view text) const;
    std::string format(Date date) const;

    struct Impl;

private:
    explicit DateFormatter(std::unique_ptr<Impl>);
    std::unique_ptr<Impl> m_impl;
};

}
