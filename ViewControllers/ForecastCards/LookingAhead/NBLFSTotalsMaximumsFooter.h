#pragma once

#include "NBKit/Model/NBMeasurement.h"
#include "Platform/UI/CollectionReusableView.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class NBDailyForecast;
class NBForecastSummary;
namespace plat {
class AttributedString;
class Label;
}

/// The footer of a looking-ahead page: the rain, snow and ice expected over the affected days
/// (day and night halves summed, in the user's units) and the highest UV index, wind speed, gust
/// and cloud cover among them, each beside its title; a title whose value is missing or
/// negligible is faded. Everything is recomputed from the days at each configuration.
///
/// A half without a reading counts 0; the totals' unit comes from the first day whose day half
/// has a reading (as the unit texts do), so a day without one neither breaks nor changes it.
/// Without any such day the totals show no value. Main thread only.
class NBLFSTotalsMaximumsFooter : public plat::CollectionReusableView {
public:
    static constexpr const char* ReuseIdentifier = "NBLFSTotalsMaximumsFooter";
    /// Item titles longer than this many characters are set a point smaller.
    static constexpr std::size_t LongTitleLength = 11;
    static constexpr double Height = 110;

    /// What the footer shows, before it is turned into text.
    struct Summary {
        /// None without a day that has a day-half reading.
        std::optional<NBMeasurement> rainTotal, snowTotal, iceTotal;
        std::optional<std::string> rainUnit, snowUnit, iceUnit, windUnit, gustUnit;
        int highestUVIndex { 0 };
        int highestCloudCover { 0 };
        float highestWindSpeed { 0 };
        float highestGust { 0 };
    };
    static Summary summarize(const std::vector<NBDailyForecast>& affectedDays);

    /// Whether a value shows as zero at one decimal: times 10, rounded half away from zero, is 0.
    static bool valueIsNegligible(float value);
    /// The size of an item title: 14, or 13 for a title longer than `LongTitleLength` characters.
    static double itemTitleSize(const std::string& title);

    static std::shared_ptr<NBLFSTotalsMaximumsFooter> create(const plat::Rect& frame = {});
    explicit NBLFSTotalsMaximumsFooter(const plat::Rect& frame = {});

    /// `forecastSummary` is not read; either may be none.
    void configureForForecastSummary(const NBForecastSummary* forecastSummary, const std::vector<NBDailyForecast>* affectedDays);

    const std::shared_ptr<plat::Label>& totalsTitleLabel() const { return m_totalsTitleLabel; }
    const std::shared_ptr<plat::Label>& totalsLeftLabel() const { return m_totalsLeftLabel; }
    const std::shared_ptr<plat::Label>& totalsRightLabel() const { return m_totalsRightLabel; }
    const std::shared_ptr<plat::Label>& maximumsTitleLabel() const { return m_maximumsTitleLabel; }
    const std::shared_ptr<plat::Label>& maximumsLeftLabel() const { return m_maximumsLeftLabel; }
    const std::shared_ptr<plat::Label>& maximumsRightLabel() const { return m_maximumsRightLabel; }

    void awakeFromNib();
    void layoutSubviews() override;

private:
    std::shared_ptr<plat::Label> m_totalsTitleLabel;
    std::shared_ptr<plat::Label> m_totalsLeftLabel;
    std::shared_ptr<plat::Label> m_totalsRightLabel;
    std::shared_ptr<plat::Label> m_maximumsTitleLabel;
    std::shared_ptr<plat::Label> m_maximumsLeftLabel;
    std::shared_ptr<plat::Label> m_maximumsRightLabel;
};
