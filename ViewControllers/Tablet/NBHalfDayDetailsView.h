#pragma once

#include "Platform/UI/InterfaceObject.h"
#include "Platform/UI/View.h"

#include <memory>
#include <string>

class NBDailyForecast;

namespace plat {
class ImageView;
class Label;
}

/// One half of an opened day on the tablet's daily graph: the day or the night, with its
/// picture, chance of precipitation, title, phrase, wind, cloud cover, gusts, and the UV index
/// with the sun's times (day) or the moon's phase with its times (night). Loaded from the nib
/// "NBHalfDayDetailsView" (`load`). Wind and gusts are in the user's units, like every other
/// value of the screen.
///
/// There is no constraint solver: the panel measures its own fitting height for a width from its
/// rows and fonts (`fittingHeightForWidth`). Main thread only.
class NBHalfDayDetailsView : public plat::View {
public:
    static constexpr const char* NibName = "NBHalfDayDetailsView";
    /// The UV index's name in the day's air-and-pollen list.
    static constexpr const char* UVIndexName = "UVIndex";

    /// Registers the nib (once; later calls do nothing).
    static void registerNib();
    /// A new panel from the nib, for `owner`.
    static std::shared_ptr<NBHalfDayDetailsView> load(plat::InterfaceObject owner = {});

    NBHalfDayDetailsView();

    /// Fills the panel with the day half (`isDay`) or the night half of the forecast.
    void configureWithForecast(const NBDailyForecast& forecast, bool isDay);
    /// The height the panel needs at `width` for what it shows now.
    double fittingHeightForWidth(double width) const;

    void layoutSubviews() override;

    const std::shared_ptr<plat::ImageView>& imageView() const { return m_imageView; }
    const std::shared_ptr<plat::Label>& precip() const { return m_precip; }
    const std::shared_ptr<plat::Label>& day() const { return m_day; }
    const std::shared_ptr<plat::Label>& forecast() const { return m_forecast; }
    const std::shared_ptr<plat::Label>& windLabel() const { return m_windLabel; }
    const std::shared_ptr<plat::Label>& wind() const { return m_wind; }
    const std::shared_ptr<plat::Label>& cloudLabel() const { return m_cloudLabel; }
    const std::shared_ptr<plat::Label>& cloud() const { return m_cloud; }
    const std::shared_ptr<plat::Label>& sunriseLabel() const { return m_sunriseLabel; }
    const std::shared_ptr<plat::Label>& sunrise() const { return m_sunrise; }
    const std::shared_ptr<plat::Label>& gustsLabel() const { return m_gustsLabel; }
    const std::shared_ptr<plat::Label>& gusts() const { return m_gusts; }
    const std::shared_ptr<plat::Label>& uvLabel() const { return m_uvLabel; }
    const std::shared_ptr<plat::Label>& uv() const { return m_uv; }
    const std::shared_ptr<plat::Label>& sunsetLabel() const { return m_sunsetLabel; }
    const std::shared_ptr<plat::Label>& sunset() const { return m_sunset; }

private:
    // The nib's views, added and styled.
    void build();

    std::shared_ptr<plat::ImageView> m_imageView;
    std::shared_ptr<plat::Label> m_precip;
    std::shared_ptr<plat::Label> m_day;
    std::shared_ptr<plat::Label> m_forecast;
    std::shared_ptr<plat::Label> m_windLabel;
    std::shared_ptr<plat::Label> m_wind;
    std::shared_ptr<plat::Label> m_cloudLabel;
    std::shared_ptr<plat::Label> m_cloud;
    std::shared_ptr<plat::Label> m_sunriseLabel;
    std::shared_ptr<plat::Label> m_sunrise;
    std::shared_ptr<plat::Label> m_gustsLabel;
    std::shared_ptr<plat::Label> m_gusts;
    std::shared_ptr<plat::Label> m_uvLabel;
    std::shared_ptr<plat::Label> m_uv;
    std::shared_ptr<plat::Label> m_sunsetLabel;
    std::shared_ptr<plat::Label> m_sunset;
};
