#pragma once

#include "AppShell/Navigation/NBAdBarContainerViewController.h"
#include "Locations/LocationList/NBLocationListViewControllerDelegate.h"
#include "Locations/Search/NBLocationSearchControllerDelegate.h"
#include "NBKit/Refresh/NBRefreshable.h"
#include "Platform/Foundation/ObserverToken.h"
#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/Geometry.h"
#include "Platform/UI/GestureRecognizer.h"
#include "Platform/UI/ViewController.h"
#include "ViewControllers/Menu/NBAnimatedGifGenerating.h"
#include "ViewControllers/Tablet/NBNavigationButtonsViewController.h"
#include "ViewControllers/Tablet/NBNavigationController.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class NBDebugEnabling;
class NBLocationListViewController;
class NBMapOverlayViewController;
class NBMapOverlayViewControllerFactory;
class NBPulldownHandleView;
class NBSearchViewController;
class NBUserLocation;
class NBUserLocationsController;
namespace plat {
class Control;
class FormSheetController;
class Image;
class ImageView;
class LayoutConstraint;
class PanGestureRecognizer;
class TapGestureRecognizer;
}

/// The root of the tablet interface. From back to front: the "SnowOnBranches" background in a
/// sharp and a blurred copy, cross-faded by the swipe navigation and never above the user's
/// background-opacity preference; the swipe navigation's holder; the radar map panel, resting
/// off the right edge, just below the ad-and-branding bar's holder; the panel's pull tab; the
/// location-list strip over a frosted picture of the screen; the button bar along the top; and the
/// "Alpha" badge in the bottom-left corner.
///
/// The strip slides down from above the top edge, behind the bar, and comes to rest below it, so
/// the bar's buttons stay in reach while it is open: the name button closes it as it opened it,
/// and any other button of the bar does its work and closes it. Any touch below the open strip
/// (a tap, a flick, a drag) only closes it (the user has moved on): a clear cover over the screens,
/// the map panel and its tab and the ad-and-branding bar takes it, so nothing under the strip
/// acts on it. The last location going away closes the strip too. The name button opens no strip
/// that would list nothing.
///
/// It routes every button of the bar (each navigation closes the map panel first), picks the
/// active location at load by the launch preference, shares a screenshot or, while the map
/// panel is not fully closed, the radar's animated GIF, and opens the city search in a form
/// sheet. The active location reaches the bar and the map panel through an observation.
///
/// Everything it shows that draws weather data (the bar, the screens of the navigation, the map
/// panel) it offers to the refresh coordinator as its refreshables, so that new units, from the
/// settings form or the cloud store, redraw all of it as they redraw the phone's pages.
///
/// The navigation and the bar come through embed segues before `viewDidLoad`; the platform does
/// not solve constraints, so `viewDidLayoutSubviews` places the children from the constraint
/// records the Part of each child keeps. Main thread only.
class NBNavigationContainerViewController final : public NBAdBarContainerViewController
    , public NBNavigationButtonsViewControllerDelegate
    , public NBLocationListViewControllerDelegate
    , public plat::GestureRecognizerDelegate
    , public NBNavigationControllerDelegate
    , public NBLocationSearchControllerDelegate
    , public NBHasRefreshables {
public:
    static constexpr const char* StoryboardIdentifier = "NBNavigationContainerViewController";
    static constexpr const char* ToNavigationControllerSegue = "ToNavigationController";
    static constexpr const char* ToAdAndBrandingSegue = "ToAdAndBrandingViewController";
    static constexpr const char* BackgroundPictureName = "SnowOnBranches";
    static constexpr const char* BadgePictureName = "Alpha";
    static constexpr double ButtonBarHeight = 100;
    static constexpr double LocationListHeight = 150;
    /// The strip's top, open: at the bar's bottom edge. Closed, it waits above the screen.
    static constexpr double LocationListShownTop = ButtonBarHeight;
    static constexpr double AdAndBrandingBarHeight = 110;
    static constexpr double SlideDuration = 0.3;
    static constexpr double ListBackgroundTransitionDuration = 0.1;
    static constexpr double BlurRadius = 10;
    static constexpr double FormSheetBlurRadius = 5;
    /// The shade over the blurred picture behind the graphs, the map and the settings: the
    /// picture's pale snow and sky, blurred, lie under white type, which needs them darkened to read.
    static constexpr plat::Color FrostShade = plat::Color::fromWhite(0, 0.45);
    static constexpr plat::Size SearchSheetSize { 600, 600 };
    // The map panel and its tab.
    static constexpr plat::Size MapTabFrameSize { 200, 20 };
    static constexpr double MapReleaseVelocity = 800;

    static std::shared_ptr<NBNavigationContainerViewController> create();

    // Injected.
    const std::shared_ptr<NBLocationListViewController>& locationListViewController() const { return m_locationListViewController; }
    void setLocationListViewController(std::shared_ptr<NBLocationListViewController> list) { m_locationListViewController = std::move(list); }
    const std::shared_ptr<NBNavigationButtonsViewController>& navigationButtonsViewController() const { return m_navigationButtonsViewController; }
    void setNavigationButtonsViewController(std::shared_ptr<NBNavigationButtonsViewController> bar) { m_navigationButtonsViewController = std::move(bar); }
    const std::shared_ptr<NBUserLocationsController>& userLocationsController() const { return m_userLocationsController; }
    void setUserLocationsController(std::shared_ptr<NBUserLocationsController> controller) { m_userLocationsController = std::move(controller); }
    const std::shared_ptr<plat::ImageView>& backgroundImageView() const { return m_backgroundImageView; }
    void setBackgroundImageView(std::shared_ptr<plat::ImageView> view) { m_backgroundImageView = std::move(view); }
    const std::shared_ptr<plat::ImageView>& blurredBackgroundImageView() const { return m_blurredBackgroundImageView; }
    void setBlurredBackgroundImageView(std::shared_ptr<plat::ImageView> view) { m_blurredBackgroundImageView = std::move(view); }
    const std::shared_ptr<NBDebugEnabling>& debugController() const { return m_debugController; }
    void setDebugController(std::shared_ptr<NBDebugEnabling> controller) { m_debugController = std::move(controller); }
    /// Makes the radar screen of the map panel; without one it is made bare.
    void setMapOverlayViewControllerFactory(std::weak_ptr<NBMapOverlayViewControllerFactory> factory) { m_mapOverlayFactory = std::move(factory); }
    /// Makes the city search of the add button; without one the button does nothing.
    void setLocationSearchViewControllerMaker(std::function<std::shared_ptr<NBSearchViewController>()> maker) { m_searchMaker = std::move(maker); }

    // Embedded.
    /// The swipe navigation; takes the place of the platform's accessor of the same name.
    const std::shared_ptr<NBNavigationController>& navigationController() const { return m_navigationController; }
    const std::shared_ptr<plat::ViewController>& adAndBrandingViewController() const { return m_adAndBrandingViewController; }
    // Made at load.
    const std::shared_ptr<plat::LayoutConstraint>& locationListVerticalPositionConstraint() const { return m_locationListVerticalPositionConstraint; }
    const std::shared_ptr<NBMapOverlayViewController>& mapOverlayViewController() const { return m_mapOverlayViewController; }
    const std::shared_ptr<NBPulldownHandleView>& mapPulloutTab() const { return m_mapPulloutTab; }
    const std::shared_ptr<plat::LayoutConstraint>& leadingMapConstraint() const { return m_leadingMapConstraint; }
    const std::shared_ptr<plat::LayoutConstraint>& mapWidthConstraint() const { return m_mapWidthConstraint; }
    const std::shared_ptr<plat::LayoutConstraint>& tabToMapConstraint() const { return m_tabToMapConstraint; }
    const std::shared_ptr<plat::ImageView>& tagImageView() const { return m_tagImageView; }
    const std::shared_ptr<plat::FormSheetController>& searchFormSheet() const { return m_searchFormSheet; }
    bool isMapFullyClosed() const { return m_mapFullyClosed; }
    float maxBackgroundImageOpacity() const { return m_maxBackgroundImageOpacity; }

    // Life cycle.
    void loadView() override;
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    void updateViewConstraints() override;
    void didRotateFromInterfaceOrientation(int orientation) override;
    void prepareForSegue(const std::string& identifier, const std::shared_ptr<plat::ViewController>& destination) override;

    /// Picks the active location by the launch preference (see the source for the rules).
    void applyUserLocationBasedForCurrentLaunchToSetting();

    // The location list strip.
    /// Opens the strip when it is closed and there is a location to list, else closes it.
    void toggleLocationListViewControllerPosition();
    bool isLocationListShown() const;

    // Backgrounds.
    /// Stores the cap and applies it: the cross-fade at rest on the screen on top of the
    /// navigation, and the list's background picture.
    void setMaxBackgroundImageOpacity(float opacity);
    /// A blurred picture of the whole screen with the list hidden and the sharp background
    /// fully shown while it is taken; every alpha is put back as it was.
    std::shared_ptr<const plat::Image> updateBlurredScreenshot();
    /// Fresh pictures on every read, turned for the orientation (see the source).
    std::shared_ptr<const plat::Image> portraitScreenshot();
    std::shared_ptr<const plat::Image> landscapeScreenshot();
    std::shared_ptr<const plat::Image> backgroundImageForRect(const plat::Rect& rect);
    void placeBlurredBackgroundOnLocationList();

    // The map panel.
    void setMapOpen(bool open);
    void mapTabTapped();
    void panMapPosition(plat::PanGestureRecognizer& recognizer);
    /// The pan's steps with `x` the finger's horizontal place and `velocityX` its speed (points
    /// per second), both in the container.
    void moveMapPanel(plat::GestureRecognizer::State state, double x, double velocityX);
    /// Where a released panel goes: open for a flick left faster than 800 points per second,
    /// closed for one right faster than that, else open when released left of the middle.
    static bool shouldOpenMapOnRelease(double x, double velocityX, double containerWidth);

    // Sharing.
    void shareAnimatedGif(NBAnimatedGifGenerating& source);

    // NBNavigationButtonsViewControllerDelegate
    void didPressLocationButton(NBNavigationButtonsViewController&, plat::Button&) override;
    void didPressHourlyButton(NBNavigationButtonsViewController&, plat::Button&) override;
    void didPressCurrentConditionsButton(NBNavigationButtonsViewController&, plat::Button&) override;
    void didPressDailyButton(NBNavigationButtonsViewController&, plat::Button&) override;
    void didPressShareButton(NBNavigationButtonsViewController&, plat::Button&) override;
    void didPressSettingsButton(NBNavigationButtonsViewController&, plat::Button&) override;
    void didPressAddLocationButton(NBNavigationButtonsViewController&, plat::Button&) override;
    void didPressMapButton(NBNavigationButtonsViewController&, plat::Button&) override;
    void didPressEventButton(NBNavigationButtonsViewController&, plat::Button&) override;

    // NBLocationListViewControllerDelegate
    /// A tile tapped (`animated`): that location becomes active and the strip goes up.
    void didSelectLocationAtIndex(plat::ViewController& sender, std::size_t index, bool animated) override;
    /// A location gone, one by one or in a batch: the one on screen gone, its neighbour in the list
    /// becomes active (none left: none); an open strip left with nothing to list closes.
    void didRemoveLocationAtIndex(plat::ViewController& sender, std::size_t index) override;
    void locationListViewControllerDidMakeSignificantChangesToLocations(plat::ViewController& sender) override;

    // NBNavigationControllerDelegate
    void navigationControllerAnimationPercentageDidChange(NBNavigationController&, float percentage,
        const std::shared_ptr<plat::ViewController>& targetController) override;

    // NBLocationSearchControllerDelegate
    void locationSearchViewControllerSelectedLocation(NBLocationSearchController&, const NBLocation& location) override;

    // NBHasRefreshables
    /// The bar, every screen of the navigation's stack that draws weather data (the now screen at
    /// its root, a graph above it) and the map panel's radar screen.
    NBRefreshableList childRefreshables() const override;

    // plat::GestureRecognizerDelegate
    bool shouldRecognizeSimultaneously(plat::GestureRecognizer&, plat::GestureRecognizer&) override { return true; }

    struct CreationKey { };
    explicit NBNavigationContainerViewController(CreationKey) { }
    ~NBNavigationContainerViewController() override;

private:
    void prepareBackgroundImageViews();
    void prepareMapViewController();
    void prepareNavigationButtonsViewController();
    void prepareLocationListViewController();
    void prepareTagImage();
    void openLocationSearch();
    void setLocationListShown(bool shown);
    bool hasLocationsToList() const;
    /// When the active location is no longer listed, makes the one now at `index` active.
    void showNeighbourOfRemovedLocation(std::size_t index);
    /// Closes the open strip on a tap anywhere outside it; the name button's own press toggles it.
    void windowDidDetectTap(const std::shared_ptr<plat::View>& tappedView);
    void shareScreenshotOrAnimation();
    void applyCrossFade(float percentage, const std::shared_ptr<plat::ViewController>& target);
    std::shared_ptr<const plat::Image> turnedScreenshot(double degrees);

    std::shared_ptr<NBLocationListViewController> m_locationListViewController;
    std::shared_ptr<NBNavigationButtonsViewController> m_navigationButtonsViewController;
    std::shared_ptr<NBUserLocationsController> m_userLocationsController;
    std::shared_ptr<plat::ImageView> m_backgroundImageView;
    std::shared_ptr<plat::ImageView> m_blurredBackgroundImageView;
    std::shared_ptr<plat::LayoutConstraint> m_locationListVerticalPositionConstraint;
    /// Shown with the strip, under it and the bar, over everything else: takes every touch there.
    std::shared_ptr<plat::Control> m_locationListTouchCover;
    std::shared_ptr<NBNavigationController> m_navigationController;
    std::shared_ptr<plat::ViewController> m_adAndBrandingViewController;
    std::vector<plat::ObserverToken> m_kvoController;
    plat::ObserverToken m_tapObservation;
    std::shared_ptr<NBDebugEnabling> m_debugController;
    std::shared_ptr<NBMapOverlayViewController> m_mapOverlayViewController;
    std::shared_ptr<NBPulldownHandleView> m_mapPulloutTab;
    std::shared_ptr<plat::LayoutConstraint> m_leadingMapConstraint;
    std::shared_ptr<plat::LayoutConstraint> m_mapWidthConstraint;
    std::shared_ptr<plat::LayoutConstraint> m_tabToMapConstraint;
    bool m_mapFullyClosed { true };
    float m_maxBackgroundImageOpacity { 1.0f };

    std::weak_ptr<NBMapOverlayViewControllerFactory> m_mapOverlayFactory;
    std::function<std::shared_ptr<NBSearchViewController>()> m_searchMaker;
    std::shared_ptr<plat::ImageView> m_tagImageView;
    std::shared_ptr<plat::FormSheetController> m_searchFormSheet;
};
