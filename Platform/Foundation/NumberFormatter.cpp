/*
 * Formats doubles through an ICU DecimalFormat held behind Impl. The digit limits and grouping
 * live only in that ICU object, while style, locale and rounding mode are kept beside it. Changing
 * the locale therefore reads the digit settings back, builds a new ICU object and puts them and
 * the rounding mode on it. Construction goes through the same build step, but copying clones the
 * ICU object instead.
 */
#include "Platform/Foundation/NumberFormatter.h"

#include "Platform/Foundation/ICUSupport.h"

#include <unicode/decimfmt.h>
#include <unicode/numfmt.h>

#include <optional>

namespace plat {

struct NumberFormatter::Impl {
    Style style { Style::None };
    Locale locale;
    RoundingMode rounding { RoundingMode::HalfEven };
    std::unique_ptr<icu::DecimalFormat> format;

    struct Digits {
        int minimumFraction, maximumFraction, minimumInteger;
        bool grouping;
    };

    // With keep empty, as on construction when there is no format to read yet, the digit limits
    // and grouping come from the pattern; otherwise keep overrides them.
    void build(std::optional<Digits> keep)
    {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale icuLocale = icu_support::locale(locale);
        std::unique_ptr<icu::NumberFormat> made;
        if (style == Style::None) {
            // A bare number: the locale's digits and decimal mark, but no grouping and, until asked,
            // no fraction digits.
            made = std::make_unique<icu::DecimalFormat>(u"0", new icu::DecimalFormatSymbols(icuLocale, status), status);
        } else {
            made.reset(icu::NumberFormat::createInstance(icuLocale, style == Style::Percent ? UNUM_PERCENT : UNUM_DECIMAL, status));
        }
        auto* decimal = dynamic_cast<icu::DecimalFormat*>(made.get());
        // A failed status or a result that is not a DecimalFormat ends in a plain root-locale
        // format whatever the style, so format is not null after build and the other methods use
        // it unchecked.
        if (U_FAILURE(status) || !decimal) {
            status = U_ZERO_ERROR;
            made = std::make_unique<icu::DecimalFormat>(u"0", new icu::DecimalFormatSymbols(icu::Locale::getRoot(), status), status);
            decimal = static_cast<icu::DecimalFormat*>(made.get());
        }
        // Both pointers name the same object, so ownership passes from made to format without
        // deleting it.
        made.release();
        format.reset(decimal);
        if (keep) {
            format->setMinimumFractionDigits(keep->minimumFraction);
            format->setMaximumFractionDigits(keep->maximumFraction);
            format->setMinimumIntegerDigits(keep->minimumInteger);
            format->setGroupingUsed(keep->grouping);
        }
        applyRounding();
    }

    Digits digits() const
    {
        return { format->getMinimumFractionDigits(), format->getMaximumFractionDigits(), format->getMinimumIntegerDigits(),
            static_cast<bool>(format->isGroupingUsed()) };
    }

    // Ceiling and Floor follow the number line, while Up and Down go by distance from zero: with
    // no fraction digits, -1.5 becomes -1 with Ceiling or Down, and -2 with Floor or Up.
    void applyRounding()
    {
        icu::DecimalFormat::ERoundingMode mode = icu::DecimalFormat::kRoundHalfEven;
        switch (rounding) {
        case RoundingMode::HalfEven:
            mode = icu::DecimalFormat::kRoundHalfEven;
            break;
        case RoundingMode::HalfUp:
            mode = icu::DecimalFormat::kRoundHalfUp;
            break;
        case RoundingMode::HalfDown:
            mode = icu::DecimalFormat::kRoundHalfDown;
            break;
        case RoundingMode::Ceiling:
            mode = icu::DecimalFormat::kRoundCeiling;
            break;
        case RoundingMode::Floor:
            mode = icu::DecimalFormat::kRoundFloor;
            break;
        case RoundingMode::Up:
            mode = icu::DecimalFormat::kRoundUp;
            break;
        case RoundingMode::Down:
            mode = icu::DecimalFormat::kRoundDown;
            break;
        }
        format->setRoundingMode(mode);
    }
};

NumberFormatter::NumberFormatter(Style style, Locale locale)
    : m_impl(std::make_unique<Impl>())
{
    m_impl->style = style;
    m_impl->locale = std::move(locale);
    m_impl->build(std::nullopt);
}

NumberFormatter::NumberFormatter(const NumberFormatter& other)
    : m_impl(std::make_unique<Impl>())
{
    *this = other;
}

NumberFormatter& NumberFormatter::operator=(const NumberFormatter& other)
{
    if (this == &other)
        return *this;
    // Built aside and moved in last, so an exception on the way leaves this formatter as it was.
    // The clone brings the digit limits, grouping and rounding mode with it.
    auto impl = std::make_unique<Impl>();
    impl->style = other.m_impl->style;
    impl->locale = other.m_impl->locale;
    impl->rounding = other.m_impl->rounding;
    impl->format.reset(other.m_impl->format->clone());
    m_impl = std::move(impl);
    return *this;
}

// Defined here because destroying m_impl needs the complete Impl. A moved-from formatter has no
// Impl, so it may only be assigned to or destroyed.
NumberFormatter::NumberFormatter(NumberFormatter&&) noexcept = default;
NumberFormatter& NumberFormatter::operator=(NumberFormatter&&) noexcept = default;
NumberFormatter::~NumberFormatter() = default;

NumberFormatter::Style NumberFormatter::style() const { return m_impl->style; }
const Locale& NumberFormatter::locale() const { return m_impl->locale; }

void NumberFormatter::setLocale(Locale locale)
{
    m_impl->locale = std::move(locale);
    m_impl->build(m_impl->digits());
}

int NumberFormatter::minimumFractionDigits() const { return m_impl->format->getMinimumFractionDigits(); }
// ICU raises the maximum when the minimum passes it: a minimum of 2 on a new Style::None
// formatter, whose maximum is 0, makes both 2.
void NumberFormatter::setMinimumFractionDigits(int digits) { m_impl->format->setMinimumFractionDigits(digits); }
int NumberFormatter::maximumFractionDigits() const { return m_impl->format->getMaximumFractionDigits(); }
void NumberFormatter::setMaximumFractionDigits(int digits) { m_impl->format->setMaximumFractionDigits(digits); }
int NumberFormatter::minimumIntegerDigits() const { return m_impl->format->getMinimumIntegerDigits(); }
void NumberFormatter::setMinimumIntegerDigits(int digits) { m_impl->format->setMinimumIntegerDigits(digits); }
bool NumberFormatter::usesGroupingSeparator() const { return m_impl->format->isGroupingUsed(); }
void NumberFormatter::setUsesGroupingSeparator(bool grouping) { m_impl->format->setGroupingUsed(grouping); }
NumberFormatter::RoundingMode NumberFormatter::roundingMode() const { return m_impl->rounding; }

void NumberFormatter::setRoundingMode(RoundingMode mode)
{
    m_impl->rounding = mode;
    m_impl->applyRounding();
}

std::string NumberFormatter::format(double value) const
{
    // With Style::None and the default half-even rounding, 2.5 gives 2 and 3.5 gives 4, written in
    // the locale's digits.
    icu::UnicodeString text;
    m_impl->format->format(value, text);
    return icu_support::toUTF8(text);
}

}
