#pragma once

#include "Platform/Foundation/Locale.h"

#include <memory>
#include <string>

namespace plat {

/// Formats numbers for display in a locale.
///
/// Style::None is a bare number: no grouping, no fraction digits unless asked for
/// (maximumFractionDigits defaults to 0). Style::Decimal groups thousands and shows up to three
/// fraction digits by default. Rounding is half-even unless set otherwise; a negative value that
/// rounds to zero keeps its sign ("-0"), as the callers expect and correct for themselves.
/// format() may be called from any thread; setters may not race with it.
class NumberFormatter {
public:
    enum class Style { None, Decimal, Percent };
    enum class RoundingMode { HalfEven, HalfUp, HalfDown, Ceiling, Floor, Up, Down };

    explicit NumberFormatter(Style style = Style::None, Locale locale = Locale::current());
    NumberFormatter(const NumberFormatter&);
    NumberFormatter& operator=(const NumberFormatter&);
    NumberFormatter(NumberFormatter&&) noexcept;
    NumberFormatter& operator=(NumberFormatter&&) noexcept;
    ~NumberFormatter();

    Style style() const;
    const Locale& locale() const;
    void setLocale(Locale);

    int minimumFractionDigits() const;
    void setMinimumFractionDigits(int);
    int maximumFractionDigits() const;
    void setMaximumFractionDigits(int);
    int minimumIntegerDigits() const;
    void setMinimumIntegerDigits(int);
    bool usesGroupingSeparator() const;
    void setUsesGroupingSeparator(bool);
    RoundingMode roundingMode() const;
    void setRoundingMode(RoundingMode);

    std::string format(double value) const;

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

}
