#pragma once

#include "NBKit/Model/NBDailyForecast.h"
#include "Platform/Foundation/ObserverToken.h"
#include "Platform/Graphics/Color.h"
#include "Platform/UI/CollectionViewCell.h"
#include "UIToolkit/NBSky.h"

#include <memory>
#include <optional>

class NBSeparatorView;
class NBTintedLabel;
namespace plat {
class AttributedString;
class ImageView;
class Label;
}

/// One forecast day of the daily card: the day half's icon, the date with its weekday, the short
/// phrase, the larger precipitation chance of the two halves and the high/low temperatures.
/// Without a forecast the row is empty: no icon, no date, "--" for the chance and both
/// temperatures. Texts follow the user's text size.
///
/// In the daily card the row lies on the sky: every text carries the sky halo of its colour, the
/// temperatures take the tint's colour for that sky, and a faint chance fades the halo's way. On a
/// plain panel (the looking-ahead overlay's rows) the texts read by their own colours, a faint
/// chance at half alpha. The row looks again when it moves or the sky changes. Main thread only.
class NBDailyForecastCell : public plat::CollectionViewCell
    , public NBSkyFollowing {
public:
    static constexpr const char* ReuseIdentifier = "NBDailyForecastCell";
    /// How strong the low shows beside the high.
    static constexpr double LowTemperatureFade = 0.7;
    /// How strong a faint chance shows on the night sky (half alpha on a panel).
    static constexpr double FaintChanceOnSky = 0.6;

    static std::shared_ptr<NBDailyForecastCell> create(const plat::Rect& frame = {});
    explicit NBDailyForecastCell(const plat::Rect& frame = {});

    const std::optional<NBDailyForecast>& forecast() const { return m_forecast; }
    void configureForForecast(const NBDailyForecast* forecast);

    /// The temperatures' colour (the low at 0.7 of it); the app tint unless set.
    plat::Color temperatureLabelColor() const;
    void setTemperatureLabelColor(std::optional<plat::Color> color);
    bool usesTranslucentWeatherIcon() const { return m_usesTranslucentWeatherIcon; }
    void setUsesTranslucentWeatherIcon(bool translucent);
    bool showsSeparator() const;
    void setShowsSeparator(bool shows);

    void updateFonts();

    /// "<Precip>: <p>" with p the larger chance of the two halves, "--" without a forecast,
    /// followed by a "%" at three quarters of the size; in `color`.
    static plat::AttributedString precipitationText(const NBDailyForecast* forecast, const plat::Color& color = plat::Color::white());
    /// Whether the chance text shows at full strength: only for a chance above zero.
    static bool isPrecipitationLikely(const NBDailyForecast* forecast);
    /// "hi°/lo°" in the user's unit, "--" for a missing value; hi, its degree sign and the slash
    /// in `color`, lo and its sign in `color` at 0.7.
    static plat::AttributedString temperatureText(const NBDailyForecast* forecast, const plat::Color& color, const std::optional<NBSky>& sky);
    /// The month and day then the weekday, full in English and short otherwise; empty without a date.
    static std::string dateText(const NBDailyForecast* forecast);

    std::shared_ptr<plat::ImageView> weatherIconImageView() const { return m_icon; }
    std::shared_ptr<NBTintedLabel> dateLabel() const { return m_dateLabel; }
    std::shared_ptr<plat::Label> summaryLabel() const { return m_summaryLabel; }
    std::shared_ptr<plat::Label> precipitationLabel() const { return m_precipitationLabel; }
    std::shared_ptr<plat::Label> temperatureRangeLabel() const { return m_temperatureLabel; }
    std::shared_ptr<NBSeparatorView> separatorView() const { return m_separator; }

    void layoutSubviews() override;
    void tintColorDidChange() override;
    void skyDidChange() override;

private:
    // Subviews join once the cell is owned, so they can know their superview.
    void build();

    std::optional<NBDailyForecast> m_forecast;
    std::optional<plat::Color> m_temperatureLabelColor;
    // The sky the texts were last coloured for (none inside: on no sky); none outside: never yet.
    std::optional<std::optional<NBSky>> m_configuredSky;
    bool m_usesTranslucentWeatherIcon { false };
    plat::ObserverToken m_contentSizeObservation;

    std::shared_ptr<plat::ImageView> m_icon;
    std::shared_ptr<NBTintedLabel> m_dateLabel;
    std::shared_ptr<plat::Label> m_summaryLabel;
    std::shared_ptr<plat::Label> m_precipitationLabel;
    std::shared_ptr<plat::Label> m_temperatureLabel;
    std::shared_ptr<NBSeparatorView> m_separator;
};
