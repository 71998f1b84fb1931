#pragma once

#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/TimeZone.h"
#include "Platform/UI/CollectionViewCell.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class NBConditions;
class NBSkyLabel;
namespace plat {
class AttributedString;
class ImageView;
class Label;
}

/// One hour of the hourly card's strip: its time, its weather icon and one value (temperature,
/// Thermara temperature or chance of precipitation, by `cellType`). The selected hour stands out:
/// brighter, a larger value and a slightly larger icon. Main thread only.
class NBHourlyForecastCell : public plat::CollectionViewCell {
public:
    static constexpr double Width = 56;
    static constexpr double Height = 97;
    /// The selected look fades in and out over this long.
    static constexpr double SelectionFadeDuration = 0.2;

    static std::shared_ptr<NBHourlyForecastCell> create(const plat::Rect& frame = { 0, 0, Width, Height });

    void configureForTime(std::optional<plat::Date> time, std::optional<plat::TimeZone> timeZone, std::uint32_t cellType, const NBConditions& hour);
    void setSelected(bool selected) override;
    /// Restyles the cell for its own selected state; `selected` picks the time text's style.
    void setContentStateSelected(bool selected);

    /// The hour's time text: the friendly hour ("2 PM"), or the 24-hour time when that is longer
    /// than 5 characters; empty without a date.
    static plat::AttributedString timeAttributedString(std::optional<plat::Date> date, const std::optional<plat::TimeZone>& timeZone, bool selected);

    const std::optional<std::string>& weatherDataText() const { return m_weatherDataText; }
    std::shared_ptr<plat::Label> timeLabel() const;
    const std::shared_ptr<plat::ImageView>& weatherIconImageView() const { return m_weatherIconImageView; }
    std::shared_ptr<plat::Label> weatherDataLabel() const;

private:
    explicit NBHourlyForecastCell(const plat::Rect& frame);

    std::optional<plat::Date> m_time;
    std::optional<plat::TimeZone> m_timeZone;
    std::uint32_t m_cellType { 0 };
    std::optional<std::string> m_weatherDataText;
    std::shared_ptr<NBSkyLabel> m_timeLabel;
    std::shared_ptr<plat::ImageView> m_weatherIconImageView;
    std::shared_ptr<NBSkyLabel> m_weatherDataLabel;
};
