#pragma once

#include "AppShell/Strips/NBStripViewCellViewController.h"
#include "ViewControllers/ForecastCards/Precipio/NBPrecipioWheelView.h"

#include <memory>
#include <optional>
#include <string>

class NBPrecipioAnalytics;
class NBPrecipioCircleViewController;
class NBPrecipioForecast;
class NBPrecipioIconView;
class NBPrecipioMinute;
namespace plat {
class Button;
class Label;
}

/// What the wheel page tells the overlay. All optional.
class NBPrecipioCircleViewControllerDelegate {
public:
    virtual ~NBPrecipioCircleViewControllerDelegate() = default;
    virtual void viewMinuteByMinuteListButtonPressed(NBPrecipioCircleViewController&, plat::Button&) { }
    /// Also with none, when a forecast goes away.
    virtual void didUpdatePrecipioForecast(NBPrecipioCircleViewController&, const std::shared_ptr<const NBPrecipioForecast>&) { }
    virtual void didSelectPrecipioMinute(NBPrecipioCircleViewController&, const NBPrecipioMinute&) { }
};

/// The upper page of the minute overlay: fetches the minute forecast at the location's exact
/// coordinate, hands its minutes to the wheel, and shows the selected minute as a line above the
/// wheel (its short phrase and clock time in the location's zone) and in the icon view at the
/// wheel's centre. Below the wheel: the minute-60 mark and the button that pages to the list.
///
/// Data: each service answers for itself. A fresh forecast is shown; without one, a stored one
/// only while its minutes still lie ahead (an old stored forecast would tell of rain that has
/// passed as if it were coming), else the empty wheel; a failure with nothing stored leaves what
/// is shown. Main thread only.
class NBPrecipioCircleViewController final : public NBStripViewCellViewController
    , public NBPrecipioWheelViewDataSource
    , public NBPrecipioWheelViewDelegate {
public:
    static constexpr const char* ClassName = "NBPrecipioCircleViewController";
    /// Screens taller than this get the larger wheel.
    static constexpr double SmallScreenHeight = 480;

    /// The page for `userLocation`, filed under `refreshKey` when one is given.
    static std::shared_ptr<NBPrecipioCircleViewController> create(std::shared_ptr<NBUserLocation> userLocation,
        std::optional<std::string> refreshKey);
    explicit NBPrecipioCircleViewController(CreationKey key);
    ~NBPrecipioCircleViewController() override;

    const char* className() const override { return ClassName; }

    std::shared_ptr<NBPrecipioCircleViewControllerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<NBPrecipioCircleViewControllerDelegate> delegate) { m_delegate = std::move(delegate); }
    void setAnalytics(std::weak_ptr<NBPrecipioAnalytics> analytics);
    const std::shared_ptr<const NBPrecipioForecast>& precipioForecast() const { return m_precipioForecast; }

    // Views (made when the view loads).
    const std::shared_ptr<plat::Label>& timeLabel() const { return m_timeLabel; }
    const std::shared_ptr<NBPrecipioWheelView>& wheelView() const { return m_wheelView; }
    const std::shared_ptr<NBPrecipioIconView>& precipioIconView() const { return m_iconView; }
    const std::shared_ptr<plat::Label>& minuteLabel60() const { return m_minuteLabel60; }
    const std::shared_ptr<plat::Button>& minByMinListButton() const { return m_listButton; }
    /// The wheel's side and the icon view's, by screen height.
    static double wheelSideForScreenHeight(double height) { return height > SmallScreenHeight ? 233 : 180; }
    static double iconSideForScreenHeight(double height) { return height > SmallScreenHeight ? 98 : 75; }

    // Card hooks.
    NBServiceList dataRetrievalServices() override;
    void dataRetrievalDidCompleteWithServices(const NBServiceList& services, const std::optional<plat::Error>& error) override;

    void configureViewForPrecipioForecast(std::shared_ptr<const NBPrecipioForecast> forecast);
    void configureForPrecipioMinute(const NBPrecipioMinute* minute);
    /// Selects `minute` on the wheel when the page's own forecast holds it at another index.
    void setSelectedPrecipioMinute(const NBPrecipioMinute& minute, bool animated);
    void setMinuteByMinuteListButtonTitle(const std::string& title);
    void updateWheel();
    void viewMinuteByMinuteListPressed();

    // NBPrecipioWheelViewDataSource
    int numberOfForecastsForPrecipioWheel(NBPrecipioWheelView&) override;
    int precipitationTypeForForecastAtIndex(NBPrecipioWheelView&, int index) override;
    std::optional<plat::Color> precipitationColorForForecastAtIndex(NBPrecipioWheelView&, int index) override;
    // NBPrecipioWheelViewDelegate
    void didSelectForecastAtIndex(NBPrecipioWheelView&, int index) override;

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

private:
    const NBPrecipioMinute* minuteAt(int index) const;

    std::weak_ptr<NBPrecipioCircleViewControllerDelegate> m_delegate;
    std::weak_ptr<NBPrecipioAnalytics> m_analytics;
    std::shared_ptr<const NBPrecipioForecast> m_precipioForecast;
    std::shared_ptr<plat::Label> m_timeLabel;
    std::shared_ptr<NBPrecipioWheelView> m_wheelView;
    std::shared_ptr<NBPrecipioIconView> m_iconView;
    std::shared_ptr<plat::Label> m_minuteLabel60;
    std::shared_ptr<plat::Button> m_listButton;
    double m_wheelSide { 233 };
    double m_iconSide { 98 };
};
