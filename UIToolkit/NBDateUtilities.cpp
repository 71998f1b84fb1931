/*
 * Turns dates into short labels by trying the preferred formatter first and falling back when its
 * text does not suit. The weekday and hour labels come from the shared formatters for a zone, and
 * the styled time text is built from a string that is already formatted. Length and digit checks
 * decode UTF-8, so they hold for scripts whose characters take several bytes.
 */
#include "UIToolkit/NBDateUtilities.h"

#include "Platform/Foundation/Locale.h"
#include "Platform/Foundation/TextUtilities.h"
#include "Platform/Graphics/Font.h"
#include "UIToolkit/NBFormatterFactory.h"
#include "UIToolkit/NBLocalizationUtilities.h"

namespace {

// Decodes one code point at `i` (advancing it); malformed bytes read as themselves.
char32_t nextCodePoint(std::string_view text, std::size_t& i)
{
    // `i` must be inside the text. At least one byte is consumed per call, which is what ends the
    // callers' loops.
    auto byte = static_cast<unsigned char>(text[i++]);
    // The lead byte tells how many bytes follow. D9 A3 has one: 0x19 shifted left by 6, joined
    // with 0x23, is U+0663, an Arabic-Indic three.
    int extra = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : byte >= 0xC0 ? 1 : 0;
    char32_t cp = extra == 3 ? byte & 0x07 : extra == 2 ? byte & 0x0F : extra == 1 ? byte & 0x1F : byte;
    for (int k = 0; k < extra && i < text.size(); ++k) {
        auto next = static_cast<unsigned char>(text[i]);
        // A byte that doesn't continue the sequence is left for the next call, so a cut-off
        // character never swallows its neighbour.
        if ((next & 0xC0) != 0x80)
            break;
        cp = (cp << 6) | (next & 0x3F);
        ++i;
    }
    return cp;
}

bool isDecimalDigit(char32_t cp)
{
    // The zero of each script; its digits one to nine follow it directly, so one range check per
    // script is enough.
    static constexpr char32_t zeros[] = { U'0', 0x0660, 0x06F0, 0x07C0, 0x0966, 0x09E6, 0x0A66, 0x0AE6, 0x0B66,
        0x0BE6, 0x0C66, 0x0CE6, 0x0D66, 0x0E50, 0x0ED0, 0x0F20, 0x1040, 0x17E0, 0x1810, 0xFF10 };
    for (char32_t zero : zeros)
        if (cp >= zero && cp <= zero + 9)
            return true;
    return false;
}

}

bool nb_containsDecimalDigit(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();)
        if (isDecimalDigit(nextCodePoint(text, i)))
            return true;
    return false;
}

std::size_t nb_characterCount(std::string_view text)
{
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++count)
        nextCodePoint(text, i);
    return count;
}

plat::Calendar& NBDateUtilities::sharedCalendar()
{
    static plat::Calendar calendar = plat::Calendar::gregorian();
    return calendar;
}

std::string NBDateUtilities::dayOfWeekStringFromDate(plat::Date date, const Zone& timeZone, std::size_t maximumStringLength)
{
    std::string text = NBFormatterFactory::sharedDayOfWeekFormatterForTimeZone(timeZone).format(date);
    // The short name is returned without a second length check, so it may still exceed the limit.
    if (nb_characterCount(text) > maximumStringLength)
        text = NBFormatterFactory::sharedShortDayOfWeekFormatterForTimeZone(timeZone).format(date);
    return text;
}

std::string NBDateUtilities::relativeDayOfWeekStringFromDate(plat::Date date, const Zone& timeZone, std::size_t maximumStringLength)
{
    std::string text = NBFormatterFactory::sharedRelativeDateFormatterForTimeZone(timeZone).format(date);
    // A digit means the formatter wrote a numeric date instead of a word such as "Today".
    if (!nb_containsDecimalDigit(text) && nb_characterCount(text) <= maximumStringLength)
        return text;
    return dayOfWeekStringFromDate(date, timeZone, maximumStringLength);
}

std::string NBDateUtilities::friendlyHourOfDayStringFromDate(plat::Date date, const Zone& timeZone)
{
    // One zone for reading the hour and for formatting it: the given one, else the device's.
    plat::TimeZone zone = timeZone.value_or(plat::TimeZone::device());
    plat::Calendar& calendar = sharedCalendar();
    if (!(calendar.timeZone() == zone))
        calendar.setTimeZone(zone);
    auto components = calendar.components(date);
    // 11:40 becomes 12:40 and reads as noon, while 2:20 stays at 2. The components are read again
    // because the added hour can also cross midnight.
    if (components.minute.value_or(0) >= 30) {
        date = date.addingTimeInterval(3600);
        components = calendar.components(date);
    }
    if (components.hour == 12)
        return NBLocalizationUtilities::localizedStringForKey("Noon", "NOON");
    return NBFormatterFactory::sharedHourOfDayFormatterForTimeZone(zone).format(date);
}

plat::AttributedString NBDateUtilities::attributedStringByFormattingTimeString(const std::string& timeString,
    const plat::TextAttributes& attributes, bool smallCase, double* baselineOffset)
{
    const plat::Locale locale = plat::Locale::current();
    std::string text = smallCase ? plat::lowercase(timeString, locale) : plat::uppercase(timeString, locale);
    // Case and spaces are settled before the digits are located, since both can change the byte
    // offsets that the ranges below rely on.
    text = plat::removingAllSpaces(text);

    const plat::Font baseFont = attributes.font.value_or(plat::Font::system(17));
    const plat::Font smallFont = baseFont.withSize(baseFont.pointSize() * 0.75);
    plat::AttributedString result(text, attributes);
    plat::TextAttributes small;
    small.font = smallFont;

    std::optional<std::size_t> firstDigit, endOfLastDigit;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t start = i;
        if (isDecimalDigit(nextCodePoint(text, i))) {
            if (!firstDigit)
                firstDigit = start;
            // `i` is already past the digit here, so this is an end offset. In "10:45pm" the
            // digits span 0 to 5, the colon keeps the base font, and the small range starts at 5
            // with length 2.
            endOfLastDigit = i;
        }
    }
    if (!firstDigit) {
        result.addAttributes(small, { 0, text.size() });
        if (baselineOffset)
            *baselineOffset = smallFont.descender() - baseFont.descender();
        return result;
    }
    if (*firstDigit > 0)
        result.addAttributes(small, { 0, *firstDigit });
    if (*endOfLastDigit < text.size())
        result.addAttributes(small, { *endOfLastDigit, text.size() - *endOfLastDigit });
    if (baselineOffset)
        *baselineOffset = 0;
    return result;
}
