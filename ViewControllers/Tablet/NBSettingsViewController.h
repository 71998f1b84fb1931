#pragma once

#include "Platform/UI/ViewController.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>

class NBAnalyticsReporting;
class NBRefreshReloading;
class NBUnitPreferences;
class NBUserPreferences;
class NBiCloudController;
namespace plat {
class Control;
class Button;
class Label;
class SegmentedControl;
class Slider;
}

/// The tablet's settings form: units, the launch location and the background picture's opacity,
/// and buttons for the text-size hint, the tour, the rating prompt, the support mail and the terms
/// and privacy pages. Each segmented control has a fixed map from segment index to the stored
/// value; a change is written at once. When the form goes away after a unit change, every screen
/// reloads from the cache and the units go to the cloud store, so a later merge from another
/// device does not bring the old units back.
///
/// The scene "NBSettingsViewController" of the tablet storyboard. Main thread only.
class NBSettingsViewController final : public plat::ViewController {
public:
    static constexpr const char* StoryboardIdentifier = "NBSettingsViewController";
    using IndexMap = std::map<std::size_t, std::int32_t>;

    static std::shared_ptr<NBSettingsViewController> create();
    ~NBSettingsViewController() override;

    std::shared_ptr<NBRefreshReloading> refreshController() const { return m_refreshController.lock(); }
    void setRefreshController(std::weak_ptr<NBRefreshReloading> controller) { m_refreshController = std::move(controller); }
    std::shared_ptr<NBiCloudController> iCloudController() const { return m_iCloudController.lock(); }
    void setICloudController(std::weak_ptr<NBiCloudController> controller) { m_iCloudController = std::move(controller); }
    /// Handed to the tour for its screen views; none reports nothing.
    void setGoogleAnalyticsController(std::shared_ptr<NBAnalyticsReporting> controller) { m_googleAnalyticsController = std::move(controller); }

    // The form's controls, once the view is loaded.
    std::shared_ptr<plat::Label> unitsLabel() const { return m_unitsLabel.lock(); }
    std::shared_ptr<plat::Label> windSpeedLabel() const { return m_windSpeedLabel.lock(); }
    std::shared_ptr<plat::Label> windDirectionLabel() const { return m_windDirectionLabel.lock(); }
    std::shared_ptr<plat::Label> measurementLabel() const { return m_measurementLabel.lock(); }
    std::shared_ptr<plat::Label> pressureLabel() const { return m_pressureLabel.lock(); }
    std::shared_ptr<plat::Label> launchToLocationLabel() const { return m_launchToLocationLabel.lock(); }
    std::shared_ptr<plat::Label> backgroundImageOpacityLabel() const { return m_backgroundImageOpacityLabel.lock(); }
    std::shared_ptr<plat::SegmentedControl> unitsSegment() const { return m_unitsSegment.lock(); }
    std::shared_ptr<plat::SegmentedControl> windSpeedSegment() const { return m_windSpeedSegment.lock(); }
    std::shared_ptr<plat::SegmentedControl> windDirectionSegment() const { return m_windDirectionSegment.lock(); }
    std::shared_ptr<plat::SegmentedControl> measurementSegment() const { return m_measurementSegment.lock(); }
    std::shared_ptr<plat::SegmentedControl> pressureSegment() const { return m_pressureSegment.lock(); }
    std::shared_ptr<plat::SegmentedControl> launchToLocationSegment() const { return m_launchToLocationSegment.lock(); }
    std::shared_ptr<plat::Button> textSizeButton() const { return m_textSizeButton.lock(); }
    std::shared_ptr<plat::Button> tourButton() const { return m_tourButton.lock(); }
    std::shared_ptr<plat::Button> rateOurAppButton() const { return m_rateOurAppButton.lock(); }
    std::shared_ptr<plat::Button> contactSupportButton() const { return m_contactSupportButton.lock(); }
    std::shared_ptr<plat::Button> termsOfUseButton() const { return m_termsOfUseButton.lock(); }
    std::shared_ptr<plat::Button> privacyStatement() const { return m_privacyStatement.lock(); }
    std::shared_ptr<plat::Slider> backgroundImageOpacitySlider() const { return m_backgroundImageOpacitySlider.lock(); }

    // Segment index → stored value.
    const IndexMap& indexToUnitSystem() const { return m_indexToUnitSystem; }
    const IndexMap& indexToWindSpeed() const { return m_indexToWindSpeed; }
    const IndexMap& indexToWindDirection() const { return m_indexToWindDirection; }
    const IndexMap& indexToMeasurement() const { return m_indexToMeasurement; }
    const IndexMap& indexToPressure() const { return m_indexToPressure; }
    const IndexMap& indexToLaunchToLocation() const { return m_indexToLaunchToLocation; }

    /// The segment whose stored value is `value`; 0 when none is.
    static std::size_t keyForValue(std::int32_t value, const IndexMap& dictionary);

    /// Selects the segment of every current setting and sets the slider to the stored opacity.
    void loadSettings();
    /// Any of the five unit settings differs from what it was when the form last appeared.
    bool shouldReload() const;

    // Actions.
    void segmentedControlValueChanged(plat::Control& sender);
    void backgroundImageSliderValueChanged(plat::Control& sender);
    /// The text size follows the system's setting: a localized note that says so.
    void textSizePressed();
    void tourPressed();
    void rateOurAppPressed();
    void contactSupportPressed();
    void termsOfUsePressed();
    void privacyStatementPressed();

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;

private:
    struct CreationKey { };

public:
    explicit NBSettingsViewController(CreationKey);

private:
    void prepareSegmentMappings();
    void setupLocalizations();
    void snapshotUnitSettings();

    std::weak_ptr<NBRefreshReloading> m_refreshController;
    std::weak_ptr<NBiCloudController> m_iCloudController;
    std::shared_ptr<NBAnalyticsReporting> m_googleAnalyticsController;
    std::shared_ptr<NBUnitPreferences> m_unitPreferences;
    std::shared_ptr<NBUserPreferences> m_userPreferences;

    std::weak_ptr<plat::Label> m_unitsLabel, m_windSpeedLabel, m_windDirectionLabel, m_measurementLabel, m_pressureLabel,
        m_launchToLocationLabel, m_backgroundImageOpacityLabel;
    std::weak_ptr<plat::SegmentedControl> m_unitsSegment, m_windSpeedSegment, m_windDirectionSegment, m_measurementSegment, m_pressureSegment,
        m_launchToLocationSegment;
    std::weak_ptr<plat::Button> m_textSizeButton, m_tourButton, m_rateOurAppButton, m_contactSupportButton, m_termsOfUseButton,
        m_privacyStatement;
    std::weak_ptr<plat::Slider> m_backgroundImageOpacitySlider;

    IndexMap m_indexToUnitSystem;
    IndexMap m_indexToWindSpeed;
    IndexMap m_indexToWindDirection;
    IndexMap m_indexToMeasurement;
    IndexMap m_indexToPressure;
    IndexMap m_indexToLaunchToLocation;

    int m_initialUnitSystemType { 0 };
    int m_initialWindSpeedUnit { 0 };
    int m_initialPrecipitationUnitSystem { 0 };
    int m_initialPressureUnit { 0 };
    int m_initialWindDirectionUnit { 0 };
};
