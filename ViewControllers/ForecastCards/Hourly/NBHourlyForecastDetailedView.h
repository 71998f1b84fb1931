#pragma once

#include "Platform/Foundation/ObserverToken.h"
#include "Platform/UI/View.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

class NBConditions;
class NBCurrentConditions;
class NBHourlyForecast;
class NBHourlyForecastDetailedView;
namespace plat {
class Button;
class GestureRecognizer;
class ImageView;
class Label;
class LongPressGestureRecognizer;
class TapGestureRecognizer;
}

/// What the detailed view tells its owner.
class NBHourlyForecastDetailViewDelegate {
public:
    virtual ~NBHourlyForecastDetailViewDelegate() = default;
    /// The user asked to leave the details from hour `hour` (the view's hour button).
    virtual void hourlyForecastDetailViewDidSelectHour(NBHourlyForecastDetailedView&, std::int64_t hour) = 0;
};

/// The hourly card's details mode: every reading of one hour of the card's hour list, a forecast
/// block for a forecast hour and an observation block for an observed one, and arrows that step to
/// the hour before or after. A press on an arrow's large touch area steps when the finger lifts,
/// whatever the press's length (also when the press is cancelled). Main thread only.
class NBHourlyForecastDetailedView : public plat::View {
public:
    using Hour = std::shared_ptr<const NBConditions>;
    static constexpr std::int64_t NotFound = std::numeric_limits<std::int64_t>::max();
    static constexpr double ArrowCircleSize = 29;
    enum class Direction { Previous, Next };

    static std::shared_ptr<NBHourlyForecastDetailedView> create(const plat::Rect& frame = { 0, 0, 320, 215 });

    const std::vector<Hour>& hourlyForecasts() const { return m_hourlyForecasts; }
    /// Stores the hours and shows the stored hour again.
    void setHourlyForecasts(std::vector<Hour> hours);
    void reloadData();
    /// The shown hour's index; `NotFound` when the shown conditions are not in the list.
    std::int64_t currentlySelectedHour() const { return m_currentlySelectedHour; }
    /// Shows the hour at `index`; an index outside the list (negative too) changes nothing.
    void setCurrentlySelectedHour(std::int64_t index);

    std::shared_ptr<NBHourlyForecastDetailViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<NBHourlyForecastDetailViewDelegate> delegate) { m_delegate = std::move(delegate); }

    void configureForHourlyForecast(const NBHourlyForecast&);
    void configureForCurrentConditions(const NBCurrentConditions&);
    /// The header and the rows every hour has; the arrows follow where `hour` stands in the list.
    void configureForConditions(const NBConditions& hour);

    /// Shows the hour before or after the shown one, held to the list's ends.
    void selectNextHour(Direction);
    /// The action of the arrows' large touch areas.
    void changeHourGestureRecognized(plat::GestureRecognizer&);
    /// The action of the hour button: tells the delegate.
    void pressedHourlyIconButton();
    void updateFonts();
    void contentSizeCategoryDidChange();

    // Outlets.
    const std::shared_ptr<plat::View>& forecastContainer() const { return m_forecastContainer; }
    const std::shared_ptr<plat::View>& historicalContainer() const { return m_historicalContainer; }
    const std::shared_ptr<plat::Label>& timestampLabel() const { return m_timestampLabel; }
    const std::shared_ptr<plat::ImageView>& weatherIconImageView() const { return m_weatherIconImageView; }
    const std::shared_ptr<plat::Label>& temperatureLabel() const { return m_temperatureLabel; }
    const std::shared_ptr<plat::Label>& currentConditionLabel() const { return m_currentConditionLabel; }
    const std::shared_ptr<plat::Label>& thermaraLabel() const { return m_thermaraLabel; }
    const std::shared_ptr<plat::Label>& thermaraValueLabel() const { return m_thermaraValueLabel; }
    const std::shared_ptr<plat::Label>& historicalThermaraLabel() const { return m_historicalThermaraLabel; }
    const std::shared_ptr<plat::Label>& historicalThermaraValueLabel() const { return m_historicalThermaraValueLabel; }
    const std::shared_ptr<plat::Label>& historicalPrecipitationLabel() const { return m_historicalPrecipitationLabel; }
    const std::shared_ptr<plat::Label>& historicalPrecipitationValueLabel() const { return m_historicalPrecipitationValueLabel; }
    const std::shared_ptr<plat::Label>& precipitationProbabilityLabel() const { return m_precipitationProbabilityLabel; }
    const std::shared_ptr<plat::Label>& precipitationProbabilityValueLabel() const { return m_precipitationProbabilityValueLabel; }
    const std::shared_ptr<plat::Label>& uvLabel() const { return m_uvLabel; }
    const std::shared_ptr<plat::Label>& uvValueLabel() const { return m_uvValueLabel; }
    const std::shared_ptr<plat::Label>& humidityLabel() const { return m_humidityLabel; }
    const std::shared_ptr<plat::Label>& humidityValueLabel() const { return m_humidityValueLabel; }
    const std::shared_ptr<plat::Label>& dewPointLabel() const { return m_dewPointLabel; }
    const std::shared_ptr<plat::Label>& dewPointValueLabel() const { return m_dewPointValueLabel; }
    const std::shared_ptr<plat::Label>& rainLabel() const { return m_rainLabel; }
    const std::shared_ptr<plat::Label>& rainValueLabel() const { return m_rainValueLabel; }
    const std::shared_ptr<plat::Label>& snowLabel() const { return m_snowLabel; }
    const std::shared_ptr<plat::Label>& snowValueLabel() const { return m_snowValueLabel; }
    const std::shared_ptr<plat::Label>& iceLabel() const { return m_iceLabel; }
    const std::shared_ptr<plat::Label>& iceValueLabel() const { return m_iceValueLabel; }
    const std::shared_ptr<plat::Label>& windLabel() const { return m_windLabel; }
    const std::shared_ptr<plat::Label>& windDirectionLabel() const { return m_windDirectionLabel; }
    const std::shared_ptr<plat::Label>& windSpeedLabel() const { return m_windSpeedLabel; }
    const std::shared_ptr<plat::Label>& windSpeedValueLabel() const { return m_windSpeedValueLabel; }
    const std::shared_ptr<plat::Label>& windGustsLabel() const { return m_windGustsLabel; }
    const std::shared_ptr<plat::Label>& windGustsValueLabel() const { return m_windGustsValueLabel; }
    const std::shared_ptr<plat::Label>& actualsLabel() const { return m_actualsLabel; }
    const std::shared_ptr<plat::Label>& liquidEquivalentLabel() const { return m_liquidEquivalentLabel; }
    const std::shared_ptr<plat::Button>& leftButton() const { return m_leftButton; }
    const std::shared_ptr<plat::Button>& rightButton() const { return m_rightButton; }
    const std::shared_ptr<plat::LongPressGestureRecognizer>& leftBigButton() const { return m_leftBigButton; }
    const std::shared_ptr<plat::LongPressGestureRecognizer>& rightBigButton() const { return m_rightBigButton; }
    const std::shared_ptr<plat::TapGestureRecognizer>& graphViewToggleButton() const { return m_graphViewToggleButton; }

private:
    explicit NBHourlyForecastDetailedView(const plat::Rect& frame);
    void build();
    void awakeFromNib();
    void determineIndexOfConditions(const NBConditions& hour);
    void configureThermaraLabel(plat::Label& title, plat::Label& value, const NBConditions& hour);
    std::vector<std::shared_ptr<plat::Label>> rowLabels() const;

    std::vector<Hour> m_hourlyForecasts;
    // Stays 0 until a list arrives, so the first hour shows then.
    std::int64_t m_currentlySelectedHour { 0 };
    std::weak_ptr<NBHourlyForecastDetailViewDelegate> m_delegate;
    plat::ObserverToken m_contentSizeObservation;

    std::shared_ptr<plat::View> m_forecastContainer;
    std::shared_ptr<plat::View> m_historicalContainer;
    std::shared_ptr<plat::Label> m_timestampLabel;
    std::shared_ptr<plat::ImageView> m_weatherIconImageView;
    std::shared_ptr<plat::Label> m_temperatureLabel;
    std::shared_ptr<plat::Label> m_currentConditionLabel;
    std::shared_ptr<plat::Label> m_thermaraLabel;
    std::shared_ptr<plat::Label> m_thermaraValueLabel;
    std::shared_ptr<plat::Label> m_historicalThermaraLabel;
    std::shared_ptr<plat::Label> m_historicalThermaraValueLabel;
    std::shared_ptr<plat::Label> m_historicalPrecipitationLabel;
    std::shared_ptr<plat::Label> m_historicalPrecipitationValueLabel;
    std::shared_ptr<plat::Label> m_precipitationProbabilityLabel;
    std::shared_ptr<plat::Label> m_precipitationProbabilityValueLabel;
    std::shared_ptr<plat::Label> m_uvLabel;
    std::shared_ptr<plat::Label> m_uvValueLabel;
    std::shared_ptr<plat::Label> m_humidityLabel;
    std::shared_ptr<plat::Label> m_humidityValueLabel;
    std::shared_ptr<plat::Label> m_dewPointLabel;
    std::shared_ptr<plat::Label> m_dewPointValueLabel;
    std::shared_ptr<plat::Label> m_rainLabel;
    std::shared_ptr<plat::Label> m_rainValueLabel;
    std::shared_ptr<plat::Label> m_snowLabel;
    std::shared_ptr<plat::Label> m_snowValueLabel;
    std::shared_ptr<plat::Label> m_iceLabel;
    std::shared_ptr<plat::Label> m_iceValueLabel;
    std::shared_ptr<plat::Label> m_windLabel;
    std::shared_ptr<plat::Label> m_windDirectionLabel;
    std::shared_ptr<plat::Label> m_windSpeedLabel;
    std::shared_ptr<plat::Label> m_windSpeedValueLabel;
    std::shared_ptr<plat::Label> m_windGustsLabel;
    std::shared_ptr<plat::Label> m_windGustsValueLabel;
    std::shared_ptr<plat::Label> m_actualsLabel;
    std::shared_ptr<plat::Label> m_liquidEquivalentLabel;
    std::shared_ptr<plat::Button> m_leftButton;
    std::shared_ptr<plat::Button> m_rightButton;
    std::shared_ptr<plat::LongPressGestureRecognizer> m_leftBigButton;
    std::shared_ptr<plat::LongPressGestureRecognizer> m_rightBigButton;
    std::shared_ptr<plat::TapGestureRecognizer> m_graphViewToggleButton;
    std::vector<std::shared_ptr<plat::View>> m_dottedSeparatorViews;
};
