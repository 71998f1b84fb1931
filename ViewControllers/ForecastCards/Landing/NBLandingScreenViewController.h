#pragma once

#include "AppShell/Strips/NBStripViewCellViewController.h"
#include "Platform/Foundation/ObserverToken.h"
#include "UIToolkit/NBSky.h"
#include "ViewControllers/ForecastCards/Landing/NBLandingScreenCircleViewDelegate.h"

#include <array>
#include <memory>
#include <optional>
#include <vector>

class NBCurrentConditions;
class NBDailyDetailsPagingViewControllerFactory;
class NBDailyDetailsViewControllerLayoutModel;
class NBDailyForecast;
class NBForecastSummary;
class NBGenericPagingViewControllerFactory;
class NBLandingScreenCircleView;
class NBPrecipioForecast;
class NBPrecipioStripViewControllerFactory;
class NBPresentableViewController;
namespace plat {
class Button;
class LayoutConstraint;
class View;
}

/// The first card of every location page, filling the first screen: the landing circle with the
/// present conditions and, where the location has the minute forecast, the ring of the coming two
/// hours; under it the precipitation button (the forecast's phrase, or an invitation to open the
/// minute forecast) and the today button (today's or tonight's high and low). The precipitation
/// button and a press on the circle open the minute overlay, the today button the daily details
/// at today's day or night half.
///
/// Its view is laid out in code from its constraint objects: the circle centred, the top button
/// 15 points under it (the precipitation button while the location has the minute forecast, else
/// the today button).
///
/// Data: current conditions, a 25-day forecast and (only where the location has it) the minute
/// forecast. Each service is judged by its own error: a failed one with nothing stored leaves
/// what the card shows. Main thread only.
class NBLandingScreenViewController : public NBStripViewCellViewController
    , public NBLandingScreenCircleViewDelegate
    , public NBSkyFollowing {
public:
    static constexpr const char* ClassName = "NBLandingScreenViewController";
    /// The gap between the circle and the top button.
    static constexpr double CircleToButtonGap = 15.0;
    /// The minute overlay opens as every card opens it: entrance 2 with the location list closed,
    /// the scene stopped, the ad bar hidden and the location bar disabled.
    static constexpr int PrecipioPresentationType = 2;
    static constexpr unsigned PrecipioPresentationOptions = 204;
    /// The daily details fade in.
    static constexpr int DailyDetailsPresentationType = 3;

    explicit NBLandingScreenViewController(CreationKey key);
    ~NBLandingScreenViewController() override;

    const char* className() const override { return ClassName; }

    // Collaborators, injected by the card factory. Held weakly: they are assemblies of the app's
    // component factory, which owns (through the pages) this card.
    std::shared_ptr<NBDailyDetailsPagingViewControllerFactory> dailyDetailsPagingViewControllerFactory() const { return m_dailyDetailsFactory.lock(); }
    void setDailyDetailsPagingViewControllerFactory(std::weak_ptr<NBDailyDetailsPagingViewControllerFactory> factory) { m_dailyDetailsFactory = std::move(factory); }
    std::shared_ptr<NBPrecipioStripViewControllerFactory> precipioStripViewControllerFactory() const { return m_precipioFactory.lock(); }
    void setPrecipioStripViewControllerFactory(std::weak_ptr<NBPrecipioStripViewControllerFactory> factory) { m_precipioFactory = std::move(factory); }
    /// The alerts pager the circle's alert button opens (the card shows that button only when it
    /// is told of alerts).
    std::shared_ptr<NBGenericPagingViewControllerFactory> alertsPagingViewControllerFactory() const { return m_alertsFactory.lock(); }
    void setAlertsPagingViewControllerFactory(std::weak_ptr<NBGenericPagingViewControllerFactory> factory) { m_alertsFactory = std::move(factory); }

    // Views (made when the view loads).
    const std::shared_ptr<NBLandingScreenCircleView>& landingScreenCircleView() const { return m_circleView; }
    const std::shared_ptr<plat::Button>& todayButton() const { return m_todayButton; }
    const std::shared_ptr<plat::Button>& precipioButton() const { return m_precipioButton; }
    const std::shared_ptr<plat::View>& stripSeparatorView() const { return m_stripSeparatorView; }

    // Constraints.
    /// The constraints the card's view holds now; layout reads them.
    const std::vector<std::shared_ptr<plat::LayoutConstraint>>& viewConstraints() const { return m_viewConstraints; }
    /// The precipitation button's own two (the spacing to the today button, its centring), added
    /// and removed with it.
    const std::array<std::shared_ptr<plat::LayoutConstraint>, 2>& precipioButtonConstraints() const { return m_precipioButtonConstraints; }
    /// The top button's top to the circle's bottom; replaced at every constraint update.
    const std::shared_ptr<plat::LayoutConstraint>& landingScreenCircleVerticalConstraint() const { return m_circleVerticalConstraint; }

    // Shown data.
    const std::shared_ptr<const NBForecastSummary>& forecastSummary() const { return m_forecastSummary; }
    const std::shared_ptr<const NBPrecipioForecast>& precipioForecast() const { return m_precipioForecast; }
    /// Which half of today the today button opens.
    bool isDay() const { return m_isDay; }

    // Card hooks.
    NBServiceList dataRetrievalServices() override;
    void dataRetrievalDidCompleteWithServices(const NBServiceList& services, const std::optional<plat::Error>& error) override;
    bool isReorderable() const override { return false; }
    /// Rebinds, and with the view loaded drops the minute forecast and follows the new location's
    /// coverage at once.
    void setUserLocation(std::shared_ptr<NBUserLocation> userLocation) override;
    /// The precipitation line takes the tint's colour for the sky the card lies on.
    void skyDidChange() override { configureViewForPrecipioForecast(m_precipioForecast); }

    // Actions.
    void precipioButtonPressed();
    /// Opens the daily details at today's day or night half; before a forecast is held, at their
    /// first day.
    void todayButtonPressed();

    // NBLandingScreenCircleViewDelegate
    void landingScreenCircleViewTouchDown(NBLandingScreenCircleView&, bool touchDown) override;
    void landingScreenCircleViewPressed(NBLandingScreenCircleView&) override;
    /// Opens the alerts overlay at the card's location, up from the bottom, the scene stopped.
    void landingScreenCircleViewAlertButtonWasPressed(NBLandingScreenCircleView&) override;

    // Content.
    void configureViewForCurrentConditions(std::shared_ptr<const NBCurrentConditions> conditions);
    void configureViewForForecastSummary(std::shared_ptr<const NBForecastSummary> summary);
    void configureViewForPrecipioForecast(std::shared_ptr<const NBPrecipioForecast> forecast);
    /// The day of `forecastSummary` that is today (same year, month and day in the location's
    /// zone), else its first day; none without days.
    std::optional<NBDailyForecast> todaysForecast() const;
    void setupFonts();
    void adjustPrecipioButtonFont();
    void handleContentSizeNotifications();

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    void updateViewConstraints() override;

protected:
    /// The minute overlay for the card's location: the factory's, as a presentable screen; none
    /// while the factory makes none.
    virtual std::shared_ptr<NBPresentableViewController> makePrecipioOverlay();
    /// The daily details opened with `layoutModel`; none while the factory makes none.
    virtual std::shared_ptr<NBPresentableViewController> makeDailyDetailsOverlay(const std::shared_ptr<NBDailyDetailsViewControllerLayoutModel>& layoutModel);

private:
    bool hasPrecipio() const;
    void addViewConstraint(std::shared_ptr<plat::LayoutConstraint> constraint);
    void removeViewConstraint(const std::shared_ptr<plat::LayoutConstraint>& constraint);
    bool holdsViewConstraint(const std::shared_ptr<plat::LayoutConstraint>& constraint) const;
    void layoutCard();

    std::weak_ptr<NBDailyDetailsPagingViewControllerFactory> m_dailyDetailsFactory;
    std::weak_ptr<NBPrecipioStripViewControllerFactory> m_precipioFactory;
    std::weak_ptr<NBGenericPagingViewControllerFactory> m_alertsFactory;
    std::shared_ptr<NBLandingScreenCircleView> m_circleView;
    std::shared_ptr<plat::Button> m_todayButton;
    std::shared_ptr<plat::Button> m_precipioButton;
    std::shared_ptr<plat::View> m_stripSeparatorView;
    std::vector<std::shared_ptr<plat::LayoutConstraint>> m_viewConstraints;
    std::array<std::shared_ptr<plat::LayoutConstraint>, 2> m_precipioButtonConstraints;
    std::shared_ptr<plat::LayoutConstraint> m_circleVerticalConstraint;
    std::shared_ptr<const NBForecastSummary> m_forecastSummary;
    std::shared_ptr<const NBPrecipioForecast> m_precipioForecast;
    bool m_isDay { true };
    /// Whether the last fetch of this binding asked for the minute forecast; none before one.
    std::optional<bool> m_servicesCoverPrecipio;
    plat::ObserverToken m_contentSizeObservation;
};
