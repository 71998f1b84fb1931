#pragma once

#include "Platform/Graphics/Geometry.h"

#include <cstddef>
#include <map>
#include <string>
#include <utility>
#include <vector>

class NBHourlyForecastHours;

/// The weekday names over the hourly card's day sections: upper-cased, long in the hour strip and
/// three letters in the bar graph, in the user's locale at the time the hours were installed. The
/// layouts ask for a label's size on every scroll step, so the names are worked out once per hour
/// list and the sizes are measured once per name, until the text size changes.
///
/// A value the card keeps. Main thread only (the sizes are measured with the label's font).
class NBHourlyForecastDayLabels {
public:
    enum class Style { Strip, Graph };

    /// The weekday of a section's first hour, at most `maximumStringLength` characters; empty
    /// for a section without hours or an hour without a time.
    static std::string dayString(const NBHourlyForecastHours& hours, std::size_t section, std::size_t maximumStringLength);

    /// Works the names out again for a new hour list; measured sizes are kept.
    void setHours(const NBHourlyForecastHours& hours);
    /// Empty past the last section.
    const std::string& text(std::size_t section, Style style) const;
    /// The label's size for `text`, measured once.
    plat::Size size(const std::string& text);
    /// The size the layouts give a section's label: a graph label has room below the name for
    /// its day-start dot.
    plat::Size referenceSize(std::size_t section, Style style);
    /// Measures again from now on: the label's font follows the text size.
    void forgetSizes() { m_sizes.clear(); }

private:
    // Per section: the strip's name, then the graph's.
    std::vector<std::pair<std::string, std::string>> m_texts;
    std::map<std::string, plat::Size> m_sizes;
};
