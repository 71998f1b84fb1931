#pragma once

#include "Platform/UI/CollectionViewCell.h"

#include <memory>
#include <optional>
#include <string>

class NBDailyForecast;

namespace plat {
class ImageView;
class Label;
class LayoutConstraint;
}

/// The bars' insets on the daily graph's shared scale: the low end's inset from the leading
/// edge and the high end's from the trailing edge of a container `width` wide.
struct NBDailyGraphBarInsets {
    float low { 0 };
    float high { 0 };
    bool operator==(const NBDailyGraphBarInsets&) const = default;
};

/// One day of the tablet's daily graph: date, icon, phrase and chance of precipitation beside
/// the day's temperature bar and its feels-like bar on a scale shared by all days. A row 100
/// points tall or less is a collapsed one (another day is open): no date, no separator.
class NBDailyGraphCell : public plat::CollectionViewCell {
public:
    static constexpr const char* ReuseIdentifier = "NBDailyGraphCell";
    /// Rows taller than this show their date.
    static constexpr double CollapsedHeightLimit = 100;

    static std::shared_ptr<NBDailyGraphCell> create();
    NBDailyGraphCell();

    /// Shows the day on the scale from `min` to `max`.
    virtual void configureViewForDailyForecast(const NBDailyForecast& forecast, int max, int min);

    /// The insets of a bar from `low` to `high` on the scale from `min` to `max`, in a container
    /// `width` wide: none when either end is missing (no bar is drawn); with a spread of 0 (every
    /// value alike) the bar spans the whole width.
    static std::optional<NBDailyGraphBarInsets> barInsets(float width, std::optional<int> low, std::optional<int> high, int min, int max);
    /// The chance of precipitation over the whole day, from its halves' chances.
    static int wholeDayPrecipitation(int dayProbability, int nightProbability);
    /// "%d°"; "--" without a value.
    static std::string degrees(std::optional<int> value);

    int maxTemperature() const { return m_maxTemperature; }
    int minTemperature() const { return m_minTemperature; }
    int spread() const { return m_spread; }

    const std::shared_ptr<plat::View>& graphContainer() const { return m_graphContainer; }
    const std::shared_ptr<plat::LayoutConstraint>& loTemp() const { return m_loTemp; }
    const std::shared_ptr<plat::LayoutConstraint>& hiTemp() const { return m_hiTemp; }
    const std::shared_ptr<plat::LayoutConstraint>& loThermara() const { return m_loThermara; }
    const std::shared_ptr<plat::LayoutConstraint>& hiThermara() const { return m_hiThermara; }
    const std::shared_ptr<plat::Label>& highLabel() const { return m_highLabel; }
    const std::shared_ptr<plat::Label>& lowLabel() const { return m_lowLabel; }
    const std::shared_ptr<plat::Label>& dateLabel() const { return m_dateLabel; }
    const std::shared_ptr<plat::Label>& forecastLabel() const { return m_forecastLabel; }
    const std::shared_ptr<plat::ImageView>& icon() const { return m_icon; }
    const std::shared_ptr<plat::Label>& precipLabel() const { return m_precipLabel; }
    const std::shared_ptr<plat::View>& seperator() const { return m_seperator; }
    /// The two bars, hidden when their day has no range.
    const std::shared_ptr<plat::View>& temperatureBar() const { return m_temperatureBar; }
    const std::shared_ptr<plat::View>& thermaraBar() const { return m_thermaraBar; }

    void layoutSubviews() override;

protected:
    /// Stores the scale and sets the four bar constraints for the day.
    void placeBars(const NBDailyForecast& forecast, int max, int min);
    /// The date in two cuts: the weekday light, the month and day ultra-light, size 15.
    void showDate(const NBDailyForecast& forecast);
    /// Lays the two bars into `container` from the constraints.
    void layoutBars(double barHeight, double thermaraHeight, double gap);
    std::shared_ptr<plat::Label> makeLabel(double size, bool light);
    void build();

    int m_maxTemperature { 0 };
    int m_minTemperature { 0 };
    int m_spread { 0 };
    std::shared_ptr<plat::View> m_graphContainer;
    std::shared_ptr<plat::LayoutConstraint> m_loTemp;
    std::shared_ptr<plat::LayoutConstraint> m_hiTemp;
    std::shared_ptr<plat::LayoutConstraint> m_loThermara;
    std::shared_ptr<plat::LayoutConstraint> m_hiThermara;
    std::shared_ptr<plat::View> m_temperatureBar;
    std::shared_ptr<plat::View> m_thermaraBar;
    std::shared_ptr<plat::Label> m_highLabel;
    std::shared_ptr<plat::Label> m_lowLabel;
    std::shared_ptr<plat::Label> m_dateLabel;
    std::shared_ptr<plat::Label> m_forecastLabel;
    std::shared_ptr<plat::ImageView> m_icon;
    std::shared_ptr<plat::Label> m_precipLabel;
    std::shared_ptr<plat::View> m_seperator;
};
