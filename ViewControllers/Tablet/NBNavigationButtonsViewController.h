#pragma once

#include "NBKit/Model/NBWeatherMeasurements.h"
#include "Platform/UI/ViewController.h"
#include "ViewControllers/Tablet/NBTabletRefreshAnswer.h"

#include <memory>

class NBCurrentConditionsService;
class NBNavigationButtonsViewController;
class NBUserLocation;

namespace plat {
class Button;
}

/// Hears the presses of the tablet's button bar. Every method is optional: one left out makes its
/// button do nothing.
class NBNavigationButtonsViewControllerDelegate {
public:
    virtual ~NBNavigationButtonsViewControllerDelegate() = default;
    virtual void didPressLocationButton(NBNavigationButtonsViewController&, plat::Button&) { }
    virtual void didPressHourlyButton(NBNavigationButtonsViewController&, plat::Button&) { }
    virtual void didPressCurrentConditionsButton(NBNavigationButtonsViewController&, plat::Button&) { }
    virtual void didPressDailyButton(NBNavigationButtonsViewController&, plat::Button&) { }
    virtual void didPressShareButton(NBNavigationButtonsViewController&, plat::Button&) { }
    virtual void didPressSettingsButton(NBNavigationButtonsViewController&, plat::Button&) { }
    virtual void didPressAddLocationButton(NBNavigationButtonsViewController&, plat::Button&) { }
    virtual void didPressMapButton(NBNavigationButtonsViewController&, plat::Button&) { }
    virtual void didPressEventButton(NBNavigationButtonsViewController&, plat::Button&) { }
};

/// The strip of buttons along the top of the tablet interface: the active location's name, a
/// circle with its present temperature, and circles for the hourly and daily graphs, the map, a
/// new location, the event screen, sharing and the settings. It navigates nowhere itself: every
/// press goes to the delegate.
///
/// At most one fetch of the present conditions runs: a new location cancels the previous fetch
/// before the next starts, so a late answer for an old location never reaches the title.
///
/// It is a refreshable of its location: asked by the refresh coordinator (new units, the timer)
/// it fetches the present conditions again, and titles the circle in the units of the moment, from
/// the answer or, without one, from the temperature it holds. Main thread only.
class NBNavigationButtonsViewController : public plat::ViewController
    , public NBRefreshable {
public:
    /// What the temperature circle shows before an answer, or when the answer has no value.
    static constexpr const char* MissingTemperature = "--";
    static constexpr double BarHeight = 64;
    static constexpr double ButtonDiameter = 44;

    static std::shared_ptr<NBNavigationButtonsViewController> create();

    std::weak_ptr<NBNavigationButtonsViewControllerDelegate> delegate() const { return m_delegate; }
    void setDelegate(std::weak_ptr<NBNavigationButtonsViewControllerDelegate> delegate) { m_delegate = std::move(delegate); }

    const std::shared_ptr<NBUserLocation>& userLocation() const { return m_userLocation; }
    /// Shows the location's name and fetches its present temperature; the location already held
    /// changes nothing.
    void setUserLocation(std::shared_ptr<NBUserLocation> userLocation);

    const std::shared_ptr<NBCurrentConditionsService>& currentConditionsService() const { return m_currentConditionsService; }

    // Outlets, once the view is loaded.
    std::shared_ptr<plat::Button> locationNameButton() const { return m_locationNameButton.lock(); }
    std::shared_ptr<plat::Button> currentConditionsButton() const { return m_currentConditionsButton.lock(); }
    std::shared_ptr<plat::Button> hourlyButton() const { return m_hourlyButton.lock(); }
    std::shared_ptr<plat::Button> dailyButton() const { return m_dailyButton.lock(); }
    std::shared_ptr<plat::Button> mapButton() const { return m_mapButton.lock(); }
    std::shared_ptr<plat::Button> addButton() const { return m_addButton.lock(); }
    std::shared_ptr<plat::Button> eventButton() const { return m_eventButton.lock(); }
    std::shared_ptr<plat::Button> shareButton() const { return m_shareButton.lock(); }
    std::shared_ptr<plat::Button> settingsButton() const { return m_settingsButton.lock(); }

    // The buttons' touch-up actions.
    void locationButtonPressed();
    void hourlyButtonPressed();
    void currentConditionsButtonPressed();
    void dailyButtonPressed();
    void shareButtonPressed();
    void settingsButtonPressed();
    void addLocationButtonPressed();
    void mapButtonPressed();
    void eventButtonPressed();

    void loadView() override;
    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;

    /// The title of the temperature circle for a converted value: its whole degrees, rounded as
    /// the now screen's circle rounds, and "°", or "--" without a value.
    static std::string temperatureTitle(std::optional<double> value);

    // NBRefreshable: the location's.
    /// Fetches the present conditions again; one answer to the coordinator when it ends.
    void refreshImmediately() override;
    std::shared_ptr<NBRefreshDelegate> refreshDelegate() const override { return m_refreshAnswer.delegate(); }
    void setRefreshDelegate(const std::weak_ptr<NBRefreshDelegate>& delegate) override { m_refreshAnswer.setDelegate(delegate); }
    bool hasRefreshKey() const override { return true; }
    std::optional<std::string> refreshKey() const override;

private:
    struct CreationKey { };

public:
    explicit NBNavigationButtonsViewController(CreationKey) { }

private:
    using Press = void (NBNavigationButtonsViewControllerDelegate::*)(NBNavigationButtonsViewController&, plat::Button&);
    void tell(Press press, const std::weak_ptr<plat::Button>& button);
    void placeButtons();
    /// Starts the one fetch of the location's present conditions; false without a location key.
    bool fetchCurrentConditions();
    /// Titles the circle with the held temperature in the user's unit.
    void showTemperature();
    /// The eight circles, in the order they stand after the name.
    std::vector<std::shared_ptr<plat::Button>> circles() const;

    std::weak_ptr<NBNavigationButtonsViewControllerDelegate> m_delegate;
    std::shared_ptr<NBUserLocation> m_userLocation;
    std::shared_ptr<NBCurrentConditionsService> m_currentConditionsService;
    /// The last answer's temperature, in both unit systems as it came.
    std::optional<NBWeatherMeasurements> m_temperature;
    NBTabletRefreshAnswer m_refreshAnswer;
    std::weak_ptr<plat::Button> m_locationNameButton;
    std::weak_ptr<plat::Button> m_currentConditionsButton;
    std::weak_ptr<plat::Button> m_hourlyButton;
    std::weak_ptr<plat::Button> m_dailyButton;
    std::weak_ptr<plat::Button> m_mapButton;
    std::weak_ptr<plat::Button> m_addButton;
    std::weak_ptr<plat::Button> m_eventButton;
    std::weak_ptr<plat::Button> m_shareButton;
    std::weak_ptr<plat::Button> m_settingsButton;
};
