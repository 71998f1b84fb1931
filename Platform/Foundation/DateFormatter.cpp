/*
 * Formats and parses dates through ICU, from an explicit pattern, a template skeleton or a pair of
 * date and time styles. Each way ends in an Impl holding a strict ICU format, or none when there
 * is nothing valid to format with. parse() and format() first bring the ICU objects to the zone in
 * force, then use them. For styled formatters with relative formatting on, format() tries a word
 * for yesterday, today or tomorrow before falling back to the plain date. Pattern generators are
 * shared by all formatters behind one lock.
 */
#include "Platform/Foundation/DateFormatter.h"

#include "Platform/Foundation/ICUSupport.h"

#include <unicode/calendar.h>
#include <unicode/dtfmtsym.h>
#include <unicode/dtptngen.h>
#include <unicode/reldatefmt.h>
#include <unicode/smpdtfmt.h>

#include <map>
#include <mutex>

namespace plat {

namespace {

icu::DateFormat::EStyle icuStyle(DateFormatter::Style style)
{
    switch (style) {
    case DateFormatter::Style::None:
        return icu::DateFormat::kNone;
    case DateFormatter::Style::Short:
        return icu::DateFormat::kShort;
    case DateFormatter::Style::Medium:
        return icu::DateFormat::kMedium;
    case DateFormatter::Style::Long:
        return icu::DateFormat::kLong;
    case DateFormatter::Style::Full:
        return icu::DateFormat::kFull;
    }
    // Reached only by a value outside the enumeration; it counts as no style.
    return icu::DateFormat::kNone;
}

// Pattern generators are costly to make (they load the locale's whole calendar data), so one per
// locale is kept; their lookups are not thread-safe, hence the lock.
struct PatternGenerators {
    std::mutex mutex;
    std::map<std::string, std::unique_ptr<icu::DateTimePatternGenerator>> byLocale;

    // Runs body with the locale's generator while the lock is held, so body must not call with()
    // again: the mutex is not recursive. body gets null when the generator could not be made. The
    // empty slot stays in the map, and the next call for that locale tries again.
    template<typename Body>
    auto with(const Locale& locale, Body body) -> decltype(body(std::declval<icu::DateTimePatternGenerator*>()))
    {
        std::lock_guard lock(mutex);
        auto& generator = byLocale[locale.identifier()];
        if (!generator) {
            UErrorCode status = U_ZERO_ERROR;
            generator.reset(icu::DateTimePatternGenerator::createInstance(icu_support::locale(locale), status));
            if (U_FAILURE(status))
                generator.reset();
        }
        return body(generator.get());
    }
};

PatternGenerators& patternGenerators()
{
    // Allocated once and never deleted, so formatters used while static objects are torn down at
    // exit still find it.
    static PatternGenerators* generators = new PatternGenerators;
    return *generators;
}

// ICU accepts a pattern with an unquoted letter that is no field and then silently leaves that
// field out of its output; such a pattern is a programming error, so it is refused instead.
bool hasOnlyFieldLetters(std::string_view pattern)
{
    const char16_t* fields = icu::DateFormatSymbols::getPatternUChars();
    bool quoted = false;
    for (char c : pattern) {
        // A doubled quote flips the state twice and so leaves it as it was. Outside quotes only
        // ASCII letters are checked: "yyyy-MM-ddTHH:mm" is refused for its T, while
        // "yyyy-MM-dd'T'HH:mm" passes.
        if (c == '\'')
            quoted = !quoted;
        else if (!quoted && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) && !std::char_traits<char16_t>::find(fields, std::char_traits<char16_t>::length(fields), char16_t(c)))
            return false;
    }
    return true;
}

std::unique_ptr<icu::SimpleDateFormat> strictFormat(std::unique_ptr<icu::SimpleDateFormat> format)
{
    if (!format)
        return format;
    // Strict: out-of-range fields and texts that only loosely match are rejected, as the phone's
    // fixed-locale formatters do. A whole-text match is checked in parse().
    format->setLenient(false);
    return format;
}

}

// The settings and the ICU objects built from them. The const methods parse() and format() change
// this state too: they set zones and, for relative text, fill in the objects made on demand.
struct DateFormatter::Impl {
    std::string pattern;
    Locale locale;
    std::optional<TimeZone> timeZone;
    bool relative { false };
    Style dateStyle { Style::None };
    Style timeStyle { Style::None };
    bool styled { false };

    // None when both styles are None or the pattern is invalid: the formatter then formats to ""
    // and parses nothing.
    std::unique_ptr<icu::SimpleDateFormat> format;
    // The time part alone, for relative formatting of styled formatters with a time style.
    std::unique_ptr<icu::SimpleDateFormat> timeFormat;
    // Identifier of the zone last set on both formats, so that applyZone() can skip setting the
    // same one again.
    std::string appliedZone;

    Impl() = default;
    // ICU objects are cloned, so copies share none of them. The clones keep their zone, which is
    // why appliedZone is copied along. The day words and day calendar are left out and made anew
    // when the copy needs them.
    Impl(const Impl& other)
        : pattern(other.pattern)
        , locale(other.locale)
        , timeZone(other.timeZone)
        , relative(other.relative)
        , dateStyle(other.dateStyle)
        , timeStyle(other.timeStyle)
        , styled(other.styled)
        , format(other.format ? other.format->clone() : nullptr)
        , timeFormat(other.timeFormat ? other.timeFormat->clone() : nullptr)
        , appliedZone(other.appliedZone)
    {
    }

    // Without a zone of its own the formatter asks for the device's at each use, so a change there
    // shows in the next call.
    TimeZone effectiveZone() const { return timeZone ? *timeZone : TimeZone::device(); }

    void applyZone(const TimeZone& zone)
    {
        if (zone.identifier() == appliedZone)
            return;
        if (format)
            format->setTimeZone(icu_support::zone(zone));
        if (timeFormat)
            timeFormat->setTimeZone(icu_support::zone(zone));
        appliedZone = zone.identifier();
    }

    std::optional<std::string> relativeText(Date date, const TimeZone& zone);

    // Made on first relative use and kept: both are costly to make.
    std::unique_ptr<icu::RelativeDateTimeFormatter> dayWords;
    std::unique_ptr<icu::Calendar> dayCalendar;
};

// Gives the day word, with the time when there is a time style. None means that the day is not a
// neighbour of today or that ICU failed; format() then writes the ordinary date. The caller must
// have applied the zone already, because timeFormat is used as it stands.
std::optional<std::string> DateFormatter::Impl::relativeText(Date date, const TimeZone& zone)
{
    // The day difference is counted against our clock's "now" (not ICU's wall clock), in the
    // formatter's zone, so a manual clock in tests decides what "today" is.
    UErrorCode status = U_ZERO_ERROR;
    if (!dayCalendar) {
        dayCalendar.reset(icu::Calendar::createInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status)) {
            dayCalendar.reset();
            return std::nullopt;
        }
    }
    // The calendar is kept between calls, while the zone may have changed since the last one.
    dayCalendar->setTimeZone(icu_support::zone(zone));
    dayCalendar->setTime(icu_support::toUDate(Date::now()), status);
    // Julian day numbers change at local midnight, so the difference counts calendar days, not
    // spans of 24 hours. In UTC, 1418000000 falls on day 2457000 and the moment one hour earlier
    // on day 2456999, a difference of -1 and so "yesterday".
    int32_t today = dayCalendar->get(UCAL_JULIAN_DAY, status);
    dayCalendar->setTime(icu_support::toUDate(date), status);
    int32_t day = dayCalendar->get(UCAL_JULIAN_DAY, status);
    if (U_FAILURE(status))
        return std::nullopt;

    UDateDirection direction;
    switch (day - today) {
    case -1:
        direction = UDAT_DIRECTION_LAST;
        break;
    case 0:
        direction = UDAT_DIRECTION_THIS;
        break;
    case 1:
        direction = UDAT_DIRECTION_NEXT;
        break;
    default:
        return std::nullopt;
    }
    if (!dayWords) {
        dayWords = std::make_unique<icu::RelativeDateTimeFormatter>(icu_support::locale(locale), nullptr, UDAT_STYLE_LONG,
            UDISPCTX_CAPITALIZATION_FOR_BEGINNING_OF_SENTENCE, status);
        if (U_FAILURE(status)) {
            // Dropped on failure, so a later call tries again instead of using a broken object.
            dayWords.reset();
            return std::nullopt;
        }
    }
    icu::UnicodeString word;
    dayWords->format(direction, UDAT_ABSOLUTE_DAY, word, status);
    if (U_FAILURE(status) || word.isEmpty())
        return std::nullopt;
    // There is no time format when the time style is None; the word then stands alone.
    if (!timeFormat)
        return icu_support::toUTF8(word);

    icu::UnicodeString time;
    timeFormat->format(icu_support::toUDate(date), time);
    // The locale's pattern for joining a date, {1}, and a time, {0}. With the fallback "{1} {0}",
    // "Today" and "12:53 AM" become "Today 12:53 AM". The lambda returns a copy, so nothing of the
    // generator is used after the lock is released.
    icu::UnicodeString glue = patternGenerators().with(locale, [](icu::DateTimePatternGenerator* generator) {
        return generator ? generator->getDateTimeFormat() : icu::UnicodeString(u"{1} {0}");
    });
    glue.findAndReplace(u"{1}", word);
    glue.findAndReplace(u"{0}", time);
    return icu_support::toUTF8(glue);
}

DateFormatter::DateFormatter(std::unique_ptr<Impl> impl)
    : m_impl(std::move(impl))
{
}

DateFormatter::DateFormatter(std::string pattern, Locale locale, std::optional<TimeZone> timeZone)
    : m_impl(std::make_unique<Impl>())
{
    m_impl->locale = std::move(locale);
    m_impl->timeZone = std::move(timeZone);
    UErrorCode status = U_ZERO_ERROR;
    auto format = std::make_unique<icu::SimpleDateFormat>(icu_support::fromUTF8(pattern), icu_support::locale(m_impl->locale), status);
    // Moved only now, after ICU has read it. The text is kept even when the pattern is refused, so
    // pattern() still returns it.
    m_impl->pattern = std::move(pattern);
    // An invalid pattern (an unquoted letter that is no field) gives a formatter that formats "" and parses nothing.
    if (U_SUCCESS(status) && hasOnlyFieldLetters(m_impl->pattern))
        m_impl->format = strictFormat(std::move(format));
}

DateFormatter DateFormatter::fromTemplate(std::string skeleton, Locale locale)
{
    // The pattern is made in its own statement because the next one moves the locale away.
    std::string pattern = patternFromTemplate(skeleton, locale);
    return DateFormatter(std::move(pattern), std::move(locale));
}

// Lets ICU order and punctuate the skeleton's fields for the locale: "yMMMd" gives "MMM d, y" in
// US English. When ICU fails, the skeleton itself is returned as the pattern.
std::string DateFormatter::patternFromTemplate(std::string_view skeleton, const Locale& locale)
{
    return patternGenerators().with(locale, [&](icu::DateTimePatternGenerator* generator) {
        if (!generator)
            return std::string(skeleton);
        UErrorCode status = U_ZERO_ERROR;
        icu::UnicodeString pattern = generator->getBestPattern(icu_support::fromUTF8(skeleton), status);
        return U_FAILURE(status) ? std::string(skeleton) : icu_support::toUTF8(pattern);
    });
}

// Builds the full format and a second one for the time alone, which relativeText() joins to the
// day word. Marking the Impl as styled is what lets relative formatting take effect.
DateFormatter DateFormatter::withStyles(Style date, Style time, Locale locale)
{
    auto impl = std::make_unique<Impl>();
    impl->locale = std::move(locale);
    impl->styled = true;
    impl->dateStyle = date;
    impl->timeStyle = time;
    icu::Locale icuLocale = icu_support::locale(impl->locale);
    auto makeFormat = [&](Style dateStyle, Style timeStyle) -> std::unique_ptr<icu::SimpleDateFormat> {
        if (dateStyle == Style::None && timeStyle == Style::None)
            return nullptr;
        std::unique_ptr<icu::DateFormat> format(icu::DateFormat::createDateTimeInstance(icuStyle(dateStyle), icuStyle(timeStyle), icuLocale));
        if (auto* simple = dynamic_cast<icu::SimpleDateFormat*>(format.get())) {
            // Ownership passes to the pointer of the derived type; without the release both would
            // delete the object. A format of another class stays with the first pointer and is
            // freed on return.
            format.release();
            return strictFormat(std::unique_ptr<icu::SimpleDateFormat>(simple));
        }
        return nullptr;
    };
    impl->format = makeFormat(date, time);
    impl->timeFormat = makeFormat(Style::None, time);
    if (impl->format) {
        icu::UnicodeString pattern;
        // ICU chose the pattern from the styles, so it is read back for pattern() to report.
        impl->format->toPattern(pattern);
        impl->pattern = icu_support::toUTF8(pattern);
    }
    return DateFormatter(std::move(impl));
}

DateFormatter::DateFormatter(const DateFormatter& other)
    : m_impl(std::make_unique<Impl>(*other.m_impl))
{
}

DateFormatter& DateFormatter::operator=(const DateFormatter& other)
{
    // The new Impl is complete before the old one is replaced, so an exception while copying
    // leaves this formatter as it was.
    if (this != &other)
        m_impl = std::make_unique<Impl>(*other.m_impl);
    return *this;
}

// Defaulted here, where Impl is a complete type that unique_ptr can delete. A moved-from formatter
// holds no Impl: it may only be assigned to or destroyed.
DateFormatter::DateFormatter(DateFormatter&&) noexcept = default;
DateFormatter& DateFormatter::operator=(DateFormatter&&) noexcept = default;
DateFormatter::~DateFormatter() = default;

const std::string& DateFormatter::pattern() const
{
    return m_impl->pattern;
}

const Locale& DateFormatter::locale() const
{
    return m_impl->locale;
}

const std::optional<TimeZone>& DateFormatter::timeZone() const
{
    return m_impl->timeZone;
}

void DateFormatter::setTimeZone(std::optional<TimeZone> timeZone)
{
    // Only stored here; the next parse() or format() applies it to the ICU objects. None goes back
    // to the device's zone.
    m_impl->timeZone = std::move(timeZone);
}

void DateFormatter::setDoesRelativeDateFormatting(bool relative)
{
    // Has no effect on formatters made from a pattern, or on styled ones whose date style is None.
    m_impl->relative = relative;
}

bool DateFormatter::doesRelativeDateFormatting() const
{
    return m_impl->relative;
}

std::optional<Date> DateFormatter::parse(std::string_view text) const
{
    if (!m_impl->format)
        return std::nullopt;
    m_impl->applyZone(m_impl->effectiveZone());
    icu::UnicodeString input = icu_support::fromUTF8(text);
    icu::ParsePosition position(0);
    UDate result = m_impl->format->parse(input, position);
    // ICU stops quietly at the first character it cannot use, so the end position is checked as
    // well. With "yyyy-MM-dd", the text "2014-12-08x" stops at 10 of 11 and is refused.
    if (position.getErrorIndex() >= 0 || position.getIndex() != input.length())
        return std::nullopt;
    return icu_support::fromUDate(result);
}

std::string DateFormatter::format(Date date) const
{
    if (!m_impl->format)
        return {};
    // Looked up once, so that the day count and the formatted time use the same zone.
    TimeZone zone = m_impl->effectiveZone();
    m_impl->applyZone(zone);
    if (m_impl->relative && m_impl->styled && m_impl->dateStyle != Style::None) {
        if (auto text = m_impl->relativeText(date, zone))
            return *text;
    }
    icu::UnicodeString text;
    m_impl->format->format(icu_support::toUDate(date), text);
    return icu_support::toUTF8(text);
}

}
