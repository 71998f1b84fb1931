#pragma once

#include "Platform/Foundation/ObserverToken.h"
#include "Platform/UI/GestureRecognizer.h"
#include "Platform/UI/View.h"

#include <array>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

class NBCurrentConditions;
class NBLandingScreenCircleViewDelegate;
class NBPrecipioForecast;
namespace plat {
class BezierPath;
class Button;
class ConicGradientLayer;
class ImageView;
class Label;
class LayoutConstraint;
class LongPressGestureRecognizer;
enum class UserInterfaceIdiom;
}

/// The round centrepiece of the landing card: the present temperature, the feels-like line and the
/// weather text in an inner circle (the container, which grows with its text), and around it at
/// the view's edge a 5-point ring showing the coming two hours of minute precipitation clockwise
/// from 12 o'clock, tinted where precipitation falls, with a round precipitation icon where the
/// first span ends and a tick from the ring down to the inner circle.
///
/// Holding the view 0.1 s (only while a forecast with intervals is shown, and not starting on the
/// alert button while it shows) tells the delegate of the hold; lifting inside reports a press.
/// The ring's colours and the icon are rebuilt when the data, the fonts or the text size change;
/// the container's diameter only at the layout pass after such a change.
///
/// Made with `create`. Main thread only.
class NBLandingScreenCircleView final : public plat::View
    , public plat::GestureRecognizerDelegate {
public:
    /// The ring's width, at the view's edge.
    static constexpr double RingWidth = 5;
    static constexpr double IconSide = 29;

    static std::shared_ptr<NBLandingScreenCircleView> create(const plat::Rect& frame = {});
    explicit NBLandingScreenCircleView(const plat::Rect& frame);
    ~NBLandingScreenCircleView() override;

    std::shared_ptr<NBLandingScreenCircleViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<NBLandingScreenCircleViewDelegate> delegate) { m_delegate = std::move(delegate); }

    const std::shared_ptr<const NBCurrentConditions>& currentConditions() const { return m_currentConditions; }
    /// Rebuilds the three texts ("--" for a missing value); the diameter follows at the next layout.
    void setCurrentConditions(std::shared_ptr<const NBCurrentConditions> conditions);
    const std::shared_ptr<const NBPrecipioForecast>& precipioForecast() const { return m_precipioForecast; }
    /// Rebuilds the ring's stops and places the icon.
    void setPrecipioForecast(std::shared_ptr<const NBPrecipioForecast> forecast);
    bool hasAlerts() const { return m_hasAlerts; }
    /// Shows the alert button exactly while true.
    void setHasAlerts(bool hasAlerts);

    /// Whether the view is held; read the next time the ring and the icon are built (setting it
    /// redraws nothing by itself).
    bool isPrecipioCircleHighlighted() const { return m_precipioCircleHighlighted; }
    void setPrecipioCircleHighlighted(bool highlighted) { m_precipioCircleHighlighted = highlighted; }

    /// The margin added to the container's fitting size: 6 points on the phone and 24 on the pad,
    /// on the phone 12 more at the large text sizes (class 2) and 12 more for a temperature of 100
    /// or more (its whole-number value).
    static double circleMargin(plat::UserInterfaceIdiom idiom, int contentSizeClass, std::optional<double> temperature);
    /// The side the view wants: its ring around the container with room to spare.
    plat::Size sizeThatFits(plat::Size size) const override;

    double circleRadius() const { return bounds().size.width / 2; }
    /// The circle of radius `radius` about the centre of the (square) bounds.
    plat::BezierPath bezierPathForCenteredCircleWithRadius(double radius) const;

    // Parts, for the host and for tests.
    const std::shared_ptr<plat::ImageView>& backgroundImageView() const { return m_backgroundImageView; }
    const std::shared_ptr<plat::View>& circleContainerView() const { return m_circleContainerView; }
    const std::shared_ptr<plat::Label>& thermaraLabel() const { return m_thermaraLabel; }
    const std::shared_ptr<plat::Label>& temperatureLabel() const { return m_temperatureLabel; }
    const std::shared_ptr<plat::Label>& weatherTextLabel() const { return m_weatherTextLabel; }
    const std::shared_ptr<plat::Button>& alertButton() const { return m_alertButton; }
    const std::shared_ptr<plat::ConicGradientLayer>& ringGradientLayer() const { return m_ringGradientLayer; }
    const std::shared_ptr<plat::ImageView>& precipIconImageView() const { return m_precipIconImageView; }
    const std::shared_ptr<plat::LongPressGestureRecognizer>& pressRecognizer() const { return m_pressRecognizer; }
    /// The container's height and width, both the diameter.
    const std::array<std::shared_ptr<plat::LayoutConstraint>, 2>& circleSizeConstraints() const { return m_circleSizeConstraints; }
    bool requiresLayoutPass() const { return m_requiresLayoutPass; }

    void setupFonts();
    void adjustCircleDiameter();
    void drawPrecipioCircle();
    void positionPrecipioIcon();

    void layoutSubviews() override;
    void drawRect(const plat::Rect& rect, plat::GraphicsContext& context) override;

    // plat::GestureRecognizerDelegate
    bool gestureRecognizerShouldBegin(plat::GestureRecognizer& recognizer) override;

private:
    void setup();
    void handleContentSizeNotification();
    void handlePrecipioCircleTapGesture(plat::GestureRecognizer& recognizer);
    void alertButtonPressed();
    /// The temperature's, the feels-like line's and the weather text's sizes.
    std::array<plat::Size, 3> labelSizes() const;
    /// The container's size from its texts, before the margin.
    plat::Size containerFittingSize() const;
    void layoutContainer();
    /// Asks for a redraw only when what drawRect draws has moved or changed: layout passes and
    /// new forecasts come often, and the outline stays as it is.
    void setNeedsDisplayIfOutlineChanged();
    /// Interval count, and the forecast's records at a summary's start and end, clamped into
    /// the intervals; none without intervals.
    std::optional<std::pair<int, int>> startAndEndIndexes(int startMinute, int endMinute) const;

    std::weak_ptr<NBLandingScreenCircleViewDelegate> m_delegate;
    std::shared_ptr<const NBCurrentConditions> m_currentConditions;
    std::shared_ptr<const NBPrecipioForecast> m_precipioForecast;
    bool m_hasAlerts { false };
    bool m_precipioCircleHighlighted { false };
    bool m_requiresLayoutPass { true };
    /// The temperature shown, for the margin.
    std::optional<double> m_shownTemperature;
    /// What the last drawRect was asked for: forecast or not, the bounds, the container's and the
    /// ring's frames.
    std::optional<std::tuple<bool, plat::Rect, plat::Rect, plat::Rect>> m_drawnOutline;

    std::shared_ptr<plat::ImageView> m_backgroundImageView;
    std::shared_ptr<plat::View> m_circleContainerView;
    std::shared_ptr<plat::Label> m_thermaraLabel;
    std::shared_ptr<plat::Label> m_temperatureLabel;
    std::shared_ptr<plat::Label> m_weatherTextLabel;
    std::shared_ptr<plat::Button> m_alertButton;
    std::shared_ptr<plat::ConicGradientLayer> m_ringGradientLayer;
    std::shared_ptr<plat::ImageView> m_precipIconImageView;
    std::shared_ptr<plat::LongPressGestureRecognizer> m_pressRecognizer;
    std::array<std::shared_ptr<plat::LayoutConstraint>, 2> m_circleSizeConstraints;
    plat::ObserverToken m_contentSizeObservation;
};
