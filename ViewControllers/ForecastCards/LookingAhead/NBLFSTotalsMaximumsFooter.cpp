/*
 * Reduces the affected days to three precipitation totals and four maximums, then shows them as
 * two blocks of text. The reduction is a pure step that yields plain values; configuration turns
 * those into attributed strings, and layout places and trims the labels. Each block is a pair of
 * multi-line labels, titles and values, whose rows match only because both strings are built in
 * the same order with the same line breaks. The labels must exist before configuration or layout
 * has any effect.
 */
#include "ViewControllers/ForecastCards/LookingAhead/NBLFSTotalsMaximumsFooter.h"

#include "NBKit/Model/NBDailyForecast.h"
#include "UIToolkit/NBFont.h"
#include "UIToolkit/NBUnitFormatters.h"
#include "UIToolkit/NBValueStringUtilities.h"

#include "Platform/Foundation/Resources.h"
#include "Platform/Graphics/AttributedString.h"
#include "Platform/UI/Label.h"
#include "UIToolkit/NBDateUtilities.h"

#include <algorithm>
#include <cmath>

namespace {

/// A half's reading in the user's unit; none without a value.
std::optional<NBMeasurement> converted(const NBMeasurement& measurement)
{
    if (!measurement.value())
        return std::nullopt;
    auto inUserUnit = measurement.nb_measurementForCurrentUnitPreference();
    // The converted measurement has an optional value of its own, so it is checked again before
    // callers dereference it.
    if (!inUserUnit.value())
        return std::nullopt;
    return inUserUnit;
}

// A missing reading and a true zero both give 0 here, which is why the total tracks its unit
// separately.
double amount(const NBMeasurement& measurement)
{
    auto reading = converted(measurement);
    return reading ? *reading->value() : 0;
}

// Returns float to match the summary's fields, as the lists given to std::max must hold a single
// type.
float speed(const NBWind& wind)
{
    auto reading = wind.speed().nb_measurementForCurrentUnitPreference();
    return reading.value() ? static_cast<float>(*reading.value()) : 0.0f;
}

/// One of the three totals: summed over the days, with the unit type and unit text of the first
/// day whose day half has a reading.
struct Total {
    double sum { 0 };
    std::optional<int> unitType;
    std::optional<std::string> unitText;

    void add(const NBMeasurement& day, const NBMeasurement& night)
    {
        // Both halves are converted before adding, so the sum is in the user's unit whatever units
        // the forecast came in.
        sum += amount(day) + amount(night);
        if (!unitType) {
            // Only the day half can set the unit. With a first day of no day reading and 2 at
            // night, then a second day of 3 and no night reading, the sum is 5 and the unit comes
            // from the second day.
            if (auto reading = converted(day)) {
                unitType = reading->unitType();
                unitText = reading->nb_localizedUnit();
            }
        }
    }
    std::optional<NBMeasurement> measurement() const
    {
        // The unit decides, not the sum: days that all read zero give a measurement of 0, while
        // days without a day reading give none.
        if (!unitType)
            return std::nullopt;
        return NBMeasurement::measurementWithValue(sum, *unitType, std::string());
    }
};

}

// Works in one pass over the days. The maximums start at 0, so an empty list gives zeros without
// units, and a negative reading would not lower them.
NBLFSTotalsMaximumsFooter::Summary NBLFSTotalsMaximumsFooter::summarize(const std::vector<NBDailyForecast>& affectedDays)
{
    Total rain, snow, ice;
    Summary summary;
    for (const auto& day : affectedDays) {
        rain.add(day.day().rain(), day.night().rain());
        snow.add(day.day().snow(), day.night().snow());
        ice.add(day.day().ice(), day.night().ice());
        for (const auto& entry : day.airAndPollen()) {
            // The UV index is one entry among the air and pollen values, found by name; a day
            // without it leaves the maximum as it was.
            if (entry.name() == "UVIndex")
                summary.highestUVIndex = std::max(summary.highestUVIndex, entry.airQualityValue());
        }
        summary.highestCloudCover = std::max({ summary.highestCloudCover, day.day().cloudCover(), day.night().cloudCover() });
        summary.highestGust = std::max({ summary.highestGust, speed(day.day().windGust()), speed(day.night().windGust()) });
        summary.highestWindSpeed = std::max({ summary.highestWindSpeed, speed(day.day().wind()), speed(day.night().wind()) });
        // The unit may come from a different day or half than the maximum itself; that works
        // because every speed is converted to the user's preference. Wind and gust are looked up
        // separately, as a day may have one reading without the other.
        if (!summary.windUnit) {
            auto reading = day.day().wind().speed().nb_measurementForCurrentUnitPreference();
            if (reading.value())
                summary.windUnit = reading.nb_localizedUnit();
        }
        if (!summary.gustUnit) {
            auto reading = day.day().windGust().speed().nb_measurementForCurrentUnitPreference();
            if (reading.value())
                summary.gustUnit = reading.nb_localizedUnit();
        }
    }
    summary.rainTotal = rain.measurement();
    summary.snowTotal = snow.measurement();
    summary.iceTotal = ice.measurement();
    summary.rainUnit = rain.unitText;
    summary.snowUnit = snow.unitText;
    summary.iceUnit = ice.unitText;
    return summary;
}

// Small negatives count too: -0.04 becomes -0.4 and rounds to -0, which compares equal to 0.
bool NBLFSTotalsMaximumsFooter::valueIsNegligible(float value)
{
    // std::round takes halves away from zero: 0.05 shows as 0.1, 0.04 as 0.0.
    return std::round(value * 10.0f) == 0;
}

double NBLFSTotalsMaximumsFooter::itemTitleSize(const std::string& title)
{
    // The limit itself is not long: 11 characters keep size 14, 12 get 13.
    return nb_characterCount(title) > LongTitleLength ? 13 : 14;
}

std::shared_ptr<NBLFSTotalsMaximumsFooter> NBLFSTotalsMaximumsFooter::create(const plat::Rect& frame)
{
    auto footer = std::make_shared<NBLFSTotalsMaximumsFooter>(frame);
    // The constructor makes no labels; until this call, configuration and layout return early.
    footer->awakeFromNib();
    return footer;
}

NBLFSTotalsMaximumsFooter::NBLFSTotalsMaximumsFooter(const plat::Rect& frame)
    : plat::CollectionReusableView(frame)
{
}

// To be run once per footer: a second call would add six more labels on top of the first ones.
void NBLFSTotalsMaximumsFooter::awakeFromNib()
{
    setBackgroundColor(plat::Color::clear());
    auto make = [&](int lines, plat::TextAlignment alignment) {
        auto label = plat::Label::create();
        label->setNumberOfLines(lines);
        label->setTextAlignment(alignment);
        addSubview(label);
        return label;
    };
    m_totalsTitleLabel = make(1, plat::TextAlignment::Left);
    m_totalsLeftLabel = make(0, plat::TextAlignment::Left);
    m_totalsRightLabel = make(0, plat::TextAlignment::Right);
    m_maximumsTitleLabel = make(1, plat::TextAlignment::Left);
    m_maximumsLeftLabel = make(0, plat::TextAlignment::Left);
    m_maximumsRightLabel = make(0, plat::TextAlignment::Right);
    // Fills in the titles and zero maximums, so the footer is not blank before the first days
    // arrive.
    configureForForecastSummary(nullptr, nullptr);
}

void NBLFSTotalsMaximumsFooter::configureForForecastSummary(const NBForecastSummary*, const std::vector<NBDailyForecast>* affectedDays)
{
    // The six labels are created together, so testing one covers them all.
    if (!m_totalsTitleLabel)
        return;
    const auto summary = summarize(affectedDays ? *affectedDays : std::vector<NBDailyForecast> {});
    const plat::Font base = NBFont::lightAppFontOfSize(14);
    const plat::Font medium = NBFont::mediumAppFontOfSize(14);
    auto localized = [](const char* key) { return plat::resources::localizedString(key); };

    m_totalsTitleLabel->setAttributedText(NBValueStringUtilities::titleStringWithTitle(localized("PrecipTotals"), base, false, false));
    m_maximumsTitleLabel->setAttributedText(NBValueStringUtilities::titleStringWithTitle(localized("Maximums"), base, false, false));

    // Totals: each title is faded exactly when its value came out negligible. A total without a
    // reading shows no value, and counts as negligible.
    plat::AttributedString values, titles;
    // The members are references into the local summary, so an item must not outlive this call.
    struct Item {
        const std::optional<NBMeasurement>& total;
        const std::optional<std::string>& unit;
        const char* title;
    };
    const Item items[] = {
        { summary.rainTotal, summary.rainUnit, "Rain_Abbr14" },
        { summary.snowTotal, summary.snowUnit, "Snow_Abbr14" },
        { summary.iceTotal, summary.iceUnit, "Ice" },
    };
    // The index is both the row in the table and the precipitation type given to the formatter, so
    // reordering the rows would also change how each amount is formatted.
    for (int type = 0; type < 3; ++type) {
        const auto& item = items[type];
        // The last row takes no line break; titles and values use the same flag to stay level.
        bool newLine = type < 2;
        bool negligible = true;
        // The formatter reports through the last argument whether the amount is negligible, so the
        // value has to be built before the title that is faded by it. Without a total the flag
        // keeps its initial true.
        if (item.total)
            values.append(NBValueStringUtilities::valueStringWithPrecipitationMeasurement(*item.total, type, item.unit, base, newLine, &negligible));
        else
            values.append(NBValueStringUtilities::valueStringWithValue(std::string(), std::nullopt, true, base, newLine));
        titles.append(NBValueStringUtilities::titleStringWithTitle(localized(item.title), medium, negligible, newLine));
    }
    m_totalsRightLabel->setAttributedText(values);
    m_totalsLeftLabel->setAttributedText(titles);

    // Maximums.
    plat::AttributedString maxTitles, maxValues;
    // The two wind titles shrink a point when long; the others keep M.
    auto itemTitle = [&](const char* key, bool sizedByLength, bool faded, bool newLine) {
        // Length is judged on the localized text, so the font size can differ between languages.
        std::string title = localized(key);
        auto font = sizedByLength ? NBFont::mediumAppFontOfSize(itemTitleSize(title)) : medium;
        maxTitles.append(NBValueStringUtilities::titleStringWithTitle(title, font, faded, newLine));
    };
    // For the whole-number maximums, testing for 0 agrees with the negligible test used on their
    // values below: 1 times 10 is 10, which is not 0.
    itemTitle("UVIndex_Abbr14", false, summary.highestUVIndex == 0, true);
    itemTitle("WindSpeed_Abbr14", true, valueIsNegligible(summary.highestWindSpeed), true);
    itemTitle("WindGusts_Abbr14", true, valueIsNegligible(summary.highestGust), true);
    itemTitle("CloudCover_Abbr14", false, summary.highestCloudCover == 0, false);

    // The values follow the order of the titles above: UV index, wind, gust, cloud cover. A change
    // to one list needs the same change in the other.
    maxValues.append(NBValueStringUtilities::valueStringWithNumber(summary.highestUVIndex, std::nullopt,
        valueIsNegligible(static_cast<float>(summary.highestUVIndex)), nullptr, base, true));
    maxValues.append(NBValueStringUtilities::valueStringWithValue(NBUnitFormatters::windSpeedOrGustsStringFromAmount(summary.highestWindSpeed),
        summary.windUnit, valueIsNegligible(summary.highestWindSpeed), base, true));
    maxValues.append(NBValueStringUtilities::valueStringWithValue(NBUnitFormatters::windSpeedOrGustsStringFromAmount(summary.highestGust),
        summary.gustUnit, valueIsNegligible(summary.highestGust), base, true));
    maxValues.append(NBValueStringUtilities::valueStringWithNumber(summary.highestCloudCover, std::string("%"),
        valueIsNegligible(static_cast<float>(summary.highestCloudCover)), nullptr, base, false));
    m_maximumsLeftLabel->setAttributedText(maxTitles);
    m_maximumsRightLabel->setAttributedText(maxValues);
    // Label heights are fitted to their text during layout, so new text needs a new pass.
    setNeedsLayout();
}

void NBLFSTotalsMaximumsFooter::layoutSubviews()
{
    plat::CollectionReusableView::layoutSubviews();
    // Two blocks side by side: the totals on the left, the maximums on the right, each a title
    // over its item titles with the values aligned to the block's right edge.
    const double inset = 15, gap = 20, titleHeight = 22;
    double width = bounds().size.width;
    // At a width of 375 each block is (375 - 30 - 20) / 2 = 162.5 wide; the second starts at 197.5
    // and ends at 360, 15 from the edge.
    double block = (width - 2 * inset - gap) / 2;
    // The 8 is the 4 above the title and 4 left below the body: a height of 110 gives a body of
    // 80, ending at 106. The floor of 0 keeps a very low footer from getting a negative height.
    double bodyHeight = std::max(0.0, bounds().size.height - titleHeight - 8);
    auto placeBlock = [&](double x, plat::Label& title, plat::Label& left, plat::Label& right) {
        title.setFrame({ x, 4, block, titleHeight });
        // Both span the block: titles run from the left, values end at the right.
        left.setFrame({ x, 4 + titleHeight, block, bodyHeight });
        right.setFrame({ x, 4 + titleHeight, block, bodyHeight });
    };
    // Has to come before the labels are dereferenced, as layout can run on a footer whose labels
    // are not made yet.
    if (!m_totalsTitleLabel)
        return;
    placeBlock(inset, *m_totalsTitleLabel, *m_totalsLeftLabel, *m_totalsRightLabel);
    placeBlock(inset + block + gap, *m_maximumsTitleLabel, *m_maximumsLeftLabel, *m_maximumsRightLabel);
    // The lines of a block's titles and values meet at the top.
    for (auto* label : { m_totalsLeftLabel.get(), m_totalsRightLabel.get(), m_maximumsLeftLabel.get(), m_maximumsRightLabel.get() }) {
        auto f = label->frame();
        // Measured against a height of 1000 so that the frame does not limit the result, then
        // rounded up so a fraction cannot clip the last line. In a body of 80, a text needing 50.4
        // gets 51 and one needing 95 is held to 80.
        double needed = std::ceil(label->sizeThatFits({ f.size.width, 1000 }).height);
        label->setFrame({ f.origin.x, f.origin.y, f.size.width, std::min(needed, f.size.height) });
    }
}
