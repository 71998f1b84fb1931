#pragma once

#include "Platform/Graphics/Color.h"
#include "Platform/UI/View.h"

#include <memory>
#include <optional>
#include <vector>

class NBPrecipioAnalytics;
class NBPrecipioWheelGestureRecognizer;
class NBPrecipioWheelView;
namespace plat {
class BezierPath;
class ConicGradientLayer;
class GestureRecognizer;
class GradientLayer;
class ShapeLayer;
}

/// Where the wheel's minutes come from. Main thread only.
class NBPrecipioWheelViewDataSource {
public:
    virtual ~NBPrecipioWheelViewDataSource() = default;
    virtual int numberOfForecastsForPrecipioWheel(NBPrecipioWheelView& wheel) = 0;
    virtual int precipitationTypeForForecastAtIndex(NBPrecipioWheelView& wheel, int index) = 0;
    /// None draws the minute in the wheel's empty colour.
    virtual std::optional<plat::Color> precipitationColorForForecastAtIndex(NBPrecipioWheelView& wheel, int index) = 0;
};

class NBPrecipioWheelViewDelegate {
public:
    virtual ~NBPrecipioWheelViewDelegate() = default;
    /// Sent each time the marker has been placed (after its animation), also when the index did
    /// not change. With no minutes the index is 0, which the receiver must not use as an index.
    virtual void didSelectForecastAtIndex(NBPrecipioWheelView& wheel, int index) = 0;
};

/// The minute wheel: the forecast's minutes as a 5-point ring, minute 0 at 12 o'clock and one
/// full turn for all of them, clockwise, each in its colour; a marker (a small ring joined to the
/// centre by a faint line, with a faint glow behind it clockwise) at the selected minute; a fixed
/// faint line at 12 o'clock for now.
///
/// Dragging moves the marker with the finger and steps the selected minute; a tap within 10 points
/// of the ring's centre line snaps to the tapped minute; a tap anywhere else jumps to the next
/// change of precipitation type (or 15 minutes on when the type never changes).
///
/// The wheel is inert until `setSetupAfterNextLayout()`; it then builds its layers and recognizer
/// at its next layout pass, when its size is final, and swings an arrow marker from 11 to
/// 12 o'clock once. `reloadData` rereads the data source at the next layout pass and selects
/// minute 0. The marker moves by a layer transform with implicit animations off, so a drag
/// redraws nothing but the marker. Main thread only.
class NBPrecipioWheelView final : public plat::View {
public:
    static constexpr double WheelThickness = 5;
    /// How far from the ring's centre line a tap still picks a minute.
    static constexpr double TapTolerance = 10;
    /// The step of the next-change jump when the type never changes.
    static constexpr int UnchangingStep = 15;
    static constexpr double MarkerDuration = 0.5;
    static constexpr double LaunchDuration = 1.0;

    static std::shared_ptr<NBPrecipioWheelView> create(const plat::Rect& frame = {});
    explicit NBPrecipioWheelView(const plat::Rect& frame);
    ~NBPrecipioWheelView() override;

    std::shared_ptr<NBPrecipioWheelViewDataSource> dataSource() const { return m_dataSource.lock(); }
    /// Also asks for a reload.
    void setDataSource(std::weak_ptr<NBPrecipioWheelViewDataSource> dataSource);
    std::shared_ptr<NBPrecipioWheelViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<NBPrecipioWheelViewDelegate> delegate) { m_delegate = std::move(delegate); }
    /// Told of every touch that ends on the wheel; none sends nothing.
    void setAnalytics(std::weak_ptr<NBPrecipioAnalytics> analytics) { m_analytics = std::move(analytics); }

    int selectedForecastIndex() const { return m_selectedForecastIndex; }
    /// Selects a minute and moves the marker to its angle. An index outside the minutes is held
    /// to them (0 with none).
    void setSelectedForecastIndex(int index, bool animated);
    double selectedAngle() const { return m_selectedAngle; }
    double lastSelectedAngle() const { return m_lastSelectedAngle; }
    void setSelectedAngle(double angle, bool animated);

    const std::vector<plat::Color>& forecastColors() const { return m_forecastColors; }
    /// The minutes whose type differs from the minute before, from 0; none without minutes.
    const std::optional<std::vector<int>>& precipitationChangeIndexes() const { return m_precipitationChangeIndexes; }
    /// The radius of the ring's centre line.
    double wheelRadius() const { return bounds().size.width / 2 - 4; }
    plat::BezierPath bezierPathForCenteredCircleWithRadius(double radius) const;

    void reloadData();
    void setSetupAfterNextLayout() { m_setupAfterNextLayout = true; setNeedsLayout(); }

    // The rules, on their own.
    /// The minute at `angle` (radians clockwise from 12 o'clock) of `count` minutes, within them.
    static int indexForAngle(double angle, int count);
    /// The angle of `index` of `count` minutes; 0 without minutes.
    static double angleForIndex(int index, int count);
    /// The marker's middle stop from `last` to `selected`, so a step back from the wheel's first
    /// half and a step forward of more than half a turn run clockwise; none for the short way.
    static std::optional<double> middleAngle(double last, double selected);
    /// Where a tap off the ring jumps from `selected`.
    static int nextPrecipitationEvent(const std::optional<std::vector<int>>& changeIndexes, int selected, int count);

    // Layers, for the page and for tests.
    const std::shared_ptr<plat::ConicGradientLayer>& wheelLayer() const { return m_wheelLayer; }
    const std::shared_ptr<plat::GradientLayer>& nowMarkerRadiusLayer() const { return m_nowMarkerRadiusLayer; }
    const std::shared_ptr<plat::ShapeLayer>& handleAndRingLayer();
    const std::shared_ptr<plat::ShapeLayer>& handleAndArrowLayer();
    const std::shared_ptr<plat::ShapeLayer>& arrowLayer();
    const std::shared_ptr<NBPrecipioWheelGestureRecognizer>& wheelRecognizer() const { return m_recognizer; }

    void layoutSubviews() override;
    /// The recognizer's action.
    void panned(plat::GestureRecognizer& recognizer);
    void moveToNextPrecipitationEvent();

private:
    void setup();
    void cleanUpView();
    void performLaunchAnimation();
    void configureWheel();
    void drawWheel(bool animated);
    void setWheelColors();
    void positionMarkerAnimated(bool animated);
    void applyArrowBlinkEffect();
    std::shared_ptr<plat::ConicGradientLayer> createConicalGradientLayerWithFrame(const plat::Rect& frame) const;
    std::shared_ptr<plat::GradientLayer> createRadiusGradientLayer() const;
    std::shared_ptr<plat::ShapeLayer> makeMarkerLayer(const std::shared_ptr<plat::Layer>& tip);
    int forecastCount() const { return static_cast<int>(m_forecastColors.size()); }

    std::weak_ptr<NBPrecipioWheelViewDataSource> m_dataSource;
    std::weak_ptr<NBPrecipioWheelViewDelegate> m_delegate;
    std::weak_ptr<NBPrecipioAnalytics> m_analytics;
    int m_selectedForecastIndex { 0 };
    double m_selectedAngle { 0 };
    double m_lastSelectedAngle { 0 };
    std::vector<plat::Color> m_forecastColors;
    /// Whether the wheel has read minutes before: later readings dim and swap.
    bool m_hasDrawnColors { false };
    std::optional<std::vector<int>> m_precipitationChangeIndexes;
    bool m_setupAfterNextLayout { false };
    bool m_needsReload { false };
    std::shared_ptr<plat::ConicGradientLayer> m_wheelLayer;
    std::shared_ptr<plat::GradientLayer> m_nowMarkerRadiusLayer;
    std::shared_ptr<plat::ShapeLayer> m_handleAndRingLayer;
    std::shared_ptr<plat::ShapeLayer> m_handleAndArrowLayer;
    std::shared_ptr<plat::ShapeLayer> m_arrowLayer;
    std::shared_ptr<NBPrecipioWheelGestureRecognizer> m_recognizer;
};
