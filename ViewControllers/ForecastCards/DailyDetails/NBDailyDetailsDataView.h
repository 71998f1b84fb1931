#pragma once

#include "Platform/UI/View.h"

#include <memory>
#include <optional>
#include <string>

class NBDailyDetailsDataView;
class NBDailyForecast;
namespace plat {
class Button;
class DateFormatter;
class Image;
class ImageView;
class Label;
class LayoutConstraint;
}

/// Hears the Day and Night buttons of a details data view.
class NBDailyDetailsDataViewDelegate {
public:
    virtual ~NBDailyDetailsDataViewDelegate() = default;
    /// 0 for the day half, 1 for the night half.
    virtual void dailyDetailsDataView(NBDailyDetailsDataView& view, int halfDayForecastType) = 0;
};

/// Every figure of one forecast day, for its day half or its night half, in the user's units and
/// language, with a Day and a Night button that switch halves (the owner decides: the buttons
/// only tell the delegate). The temperatures, the UV index and the Thermara line are the day's
/// and read the same for both halves; sunrise and sunset show by day, moonrise, moonset and the
/// moon's phase by night. A missing figure reads "--", a missing forecast leaves every figure
/// that way.
///
/// The owner sizes it: `sizeThatFits` gives the height its texts need at a width. The buttons'
/// round backgrounds are drawn here in the tint colour at the screen's scale, again when the tint
/// or the buttons' size changes. Each layout pass keeps the Night title 15 points from the edge
/// it ends at (the left one in a right-to-left language) with a single correction of the
/// night button's spacing. Main thread only.
class NBDailyDetailsDataView : public plat::View {
public:
    static constexpr double Margin = 15;
    static constexpr double NightTitleMargin = 15;
    static constexpr plat::Size ButtonSize { 58, 30 };
    /// The black laid under the faint pill of the half not shown, so its title reads over the
    /// moon's disc as over the veiled night.
    static constexpr double UnselectedPillDimming = 0.35;
    /// Below this the thunderstorm line reads a single space.
    static constexpr int ThunderstormLikelyProbability = 75;

    static std::shared_ptr<NBDailyDetailsDataView> create(const plat::Rect& frame = {});
    explicit NBDailyDetailsDataView(const plat::Rect& frame = {});
    ~NBDailyDetailsDataView() override;

    std::shared_ptr<NBDailyDetailsDataViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<NBDailyDetailsDataViewDelegate> delegate) { m_delegate = std::move(delegate); }

    /// Fills every label for `forecast` (none: the empty texts) and `halfDayForecastType`
    /// (0 day, 1 night) and selects the matching button. `latitude`, the location's, tells a day
    /// of polar night, whose day half shows its sky without the sun, from one of midnight sun.
    void configureViewForForecast(const NBDailyForecast* forecast, int halfDayForecastType, std::optional<double> latitude = std::nullopt);
    /// The buttons' action: the day button reports 0, the night button 1; another sender nothing.
    void tappedButton(const plat::View& sender);
    /// A filled ellipse inset by 2 points in the tint colour (selected) or white at 0.2, in an
    /// image of `size` at the main screen's scale.
    std::shared_ptr<const plat::Image> buttonBackgroundForSize(plat::Size size, bool selected) const;

    // Outlets.
    const std::shared_ptr<plat::Label>& temperatureLabel() const { return m_temperatureLabel; }
    const std::shared_ptr<plat::Label>& thermaraLabel() const { return m_thermaraLabel; }
    const std::shared_ptr<plat::Label>& thermaraTemperatureLabel() const { return m_thermaraTemperatureLabel; }
    const std::shared_ptr<plat::ImageView>& weatherIconImageView() const { return m_weatherIconImageView; }
    const std::shared_ptr<plat::Label>& weatherSummaryLabel() const { return m_weatherSummaryLabel; }
    const std::shared_ptr<plat::Label>& precipitationLabel() const { return m_precipitationLabel; }
    const std::shared_ptr<plat::Label>& rainLabel() const { return m_rainLabel; }
    const std::shared_ptr<plat::Label>& snowLabel() const { return m_snowLabel; }
    const std::shared_ptr<plat::Label>& iceLabel() const { return m_iceLabel; }
    const std::shared_ptr<plat::Label>& thunderstormLabel() const { return m_thunderstormLabel; }
    const std::shared_ptr<plat::Label>& cloudCoverLabel() const { return m_cloudCoverLabel; }
    const std::shared_ptr<plat::Label>& uvIndexLabel() const { return m_uvIndexLabel; }
    const std::shared_ptr<plat::Label>& timeOfRisingLabel() const { return m_timeOfRisingLabel; }
    const std::shared_ptr<plat::Label>& timeOfSettingLabel() const { return m_timeOfSettingLabel; }
    const std::shared_ptr<plat::Label>& moonPhaseLabel() const { return m_moonPhaseLabel; }
    const std::shared_ptr<plat::Label>& windTitleLabel() const { return m_windTitleLabel; }
    const std::shared_ptr<plat::Label>& windSpeedLabel() const { return m_windSpeedLabel; }
    const std::shared_ptr<plat::Label>& windGustsLabel() const { return m_windGustsLabel; }
    const std::shared_ptr<plat::Label>& windDirectionLabel() const { return m_windDirectionLabel; }
    const std::shared_ptr<plat::Button>& dayButton() const { return m_dayButton; }
    const std::shared_ptr<plat::Button>& nightButton() const { return m_nightButton; }
    /// The night button's distance from the trailing edge; the layout corrects its constant.
    const std::shared_ptr<plat::LayoutConstraint>& nightButtonRightSpacingConstraint() const { return m_nightButtonRightSpacingConstraint; }

    /// How many corrections of the night button's spacing the layout has made (tests).
    int nightButtonCorrections() const { return m_nightButtonCorrections; }

    void tintColorDidChange() override;
    void layoutSubviews() override;
    plat::Size sizeThatFits(plat::Size size) const override;

private:
    // Subviews join once the view is owned, so they can know their superview.
    void build();
    void makeButtonBackgrounds();
    /// The rows below the buttons, laid out for `width`; answers the height they end at.
    double layoutRows(double width, bool apply) const;
    plat::DateFormatter& timeFormatter();

    std::weak_ptr<NBDailyDetailsDataViewDelegate> m_delegate;
    std::unique_ptr<plat::DateFormatter> m_timeFormatter;
    plat::Size m_buttonBackgroundSize;
    int m_nightButtonCorrections { 0 };

    std::shared_ptr<plat::Label> m_temperatureLabel;
    std::shared_ptr<plat::Label> m_thermaraLabel;
    std::shared_ptr<plat::Label> m_thermaraTemperatureLabel;
    std::shared_ptr<plat::ImageView> m_weatherIconImageView;
    std::shared_ptr<plat::Label> m_weatherSummaryLabel;
    std::shared_ptr<plat::Label> m_precipitationLabel;
    std::shared_ptr<plat::Label> m_rainLabel;
    std::shared_ptr<plat::Label> m_snowLabel;
    std::shared_ptr<plat::Label> m_iceLabel;
    std::shared_ptr<plat::Label> m_thunderstormLabel;
    std::shared_ptr<plat::Label> m_cloudCoverLabel;
    std::shared_ptr<plat::Label> m_uvIndexLabel;
    std::shared_ptr<plat::Label> m_timeOfRisingLabel;
    std::shared_ptr<plat::Label> m_timeOfSettingLabel;
    std::shared_ptr<plat::Label> m_moonPhaseLabel;
    std::shared_ptr<plat::Label> m_windTitleLabel;
    std::shared_ptr<plat::Label> m_windSpeedLabel;
    std::shared_ptr<plat::Label> m_windGustsLabel;
    std::shared_ptr<plat::Label> m_windDirectionLabel;
    std::shared_ptr<plat::Button> m_dayButton;
    std::shared_ptr<plat::Button> m_nightButton;
    std::shared_ptr<plat::LayoutConstraint> m_nightButtonRightSpacingConstraint;
};
