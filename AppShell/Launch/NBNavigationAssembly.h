#pragma once

#include "AppShell/Launch/NBAssembly.h"
#include "AppShell/Navigation/NBLocationSearchPresentation.h"

#include <functional>
#include <memory>

class NBRefreshController;
class NBStripViewController;
class NBLocationBarTransitionViewController;
class NBLocationBarViewController;
class NBLocationListViewController;
class NBLocationLookupViewController;
class NBNavigationViewController;
class NBPageStripViewControllerDataSource;
class NBMainScreenLocationBarDelegate;
class NBMainScreenPresentationDelegate;
class NBNavigationButtonsViewController;
class NBNavigationController;
class NBAnimationTransitionController;
class NBAnimationViewController;
class NBNavigationContainerViewController;
class NBStackablePresentationController;
class NBPullToRefreshGestureHandler;
class NBRefreshUserInterfacePolicy;
namespace plat {
class ImageView;
class ViewController;
}

/// The main screen and what hangs off it: the page strip and its data source, the location bar, the
/// location list, the presentation and refresh controllers, the animation view and the side menu.
///
/// Its other definitions arrive with the classes they build; until then a factory call answers none.
class NBNavigationAssembly final : public NBAssembly {
public:
    const char* name() const override { return "NBNavigationAssembly"; }

    /// Singleton: the one refresh coordinator. Also bound as the refresh delegate of whatever
    /// shows weather data and as the cloud-sync controller's `NBRefreshReloading`.
    std::shared_ptr<NBRefreshController> refreshController();

    /// Singleton: the main screen, over the page strip, with the animated scene below the pages. Its
    /// refresh controller, bar transition, locations controller and page data source are filled
    /// by type.
    std::shared_ptr<NBNavigationViewController> navigationViewController();

    /// Singleton: the horizontal, paging strip of location pages; `pageStripViewControllerDataSource`
    /// is its data source and delegate.
    std::shared_ptr<NBStripViewController> pageStripViewController();
    /// Singleton: serves the page strip, with the horizontal scroll listener and the weather-strip
    /// assembly as page factory. Its `locationBarTransitionViewController` and
    /// `userLocationsController` are filled by type; it fades the scene's locations while paging.
    std::shared_ptr<NBPageStripViewControllerDataSource> pageStripViewControllerDataSource();

    /// Singleton; holds the location bar and slides its copies. Its `locationBarViewController`
    /// is filled by type.
    std::shared_ptr<NBLocationBarTransitionViewController> locationBarTransitionViewController();
    /// Singleton; the one location bar of the main screen. Its `delegate` is filled by type once
    /// the bar's delegate is part of the app.
    std::shared_ptr<NBLocationBarViewController> locationBarViewController();
    /// Singleton: the one location list, with add tiles unless the device is a tablet; the refresh
    /// controller hears its refreshes. Its `userLocationsController` is filled by type.
    std::shared_ptr<NBLocationListViewController> locationListViewController();

    /// Singleton: the one presenter of overlays, also bound as the push controller's
    /// `NBAlertsOverlayPresenting`. Its `delegate`, `locationBarDelegate` and
    /// `locationBarTransitionViewController` are filled by type; the alerts pager comes from its
    /// assembly; it blurs, pauses and lays still images over the scene.
    std::shared_ptr<NBStackablePresentationController> presentationController();
    /// Singleton: the presenter's delegate, hosting overlays in `pageStripViewController`. Its
    /// `presentationController` and `userLocationsController` are filled by type; the location
    /// list joins with its class.
    std::shared_ptr<NBMainScreenPresentationDelegate> presentationControllerDelegate();
    /// Singleton: the bar's delegate and the list-and-pages layout, over `pageStripViewController`.
    /// Its `presentationController` and `userLocationsController` are filled by type; the location
    /// list, the city search and the refresh state join with their classes.
    std::shared_ptr<NBMainScreenLocationBarDelegate> locationBarDelegate();
    /// Makes the city search, with or without its cancel button, for the bar's add button and the
    /// location list's add tiles.
    NBLocationSearchPresentation::Maker locationSearchMaker();
    /// Singleton: the pull-to-refresh handler, over the page strip. Its coordinator and location
    /// bar are filled by type; the list, the presenter and the bar's delegate join with them.
    std::shared_ptr<NBPullToRefreshGestureHandler> pullToRefreshGestureHandler();
    /// Singleton: the refresh coordinator's delegate (the refresh user-interface policy), over the
    /// page strip, collecting the scene's refreshables. Its handler is filled by type; the presenter
    /// and the list join with them.
    std::shared_ptr<NBRefreshUserInterfacePolicy> refreshControllerDelegate();

    /// Singleton: the one animation view behind the pages (the scene, or plain colours on old
    /// devices), from the definition installed at start-up (its classes live above the shell);
    /// none before one is installed, and every holder then skips its calls.
    std::shared_ptr<NBAnimationViewController> animationViewController()
    {
        if (!m_animationViewController && m_animationViewControllerDefinition)
            m_animationViewController = m_animationViewControllerDefinition();
        return m_animationViewController;
    }
    void setAnimationViewControllerDefinition(std::function<std::shared_ptr<NBAnimationViewController>()> definition)
    {
        m_animationViewControllerDefinition = std::move(definition);
    }

    /// Per request: the side menu, the root of the deck's left navigation controller, from the
    /// definition installed at start-up; none before one is installed.
    std::shared_ptr<plat::ViewController> menuViewController() { return m_menuDefinition ? m_menuDefinition(*this) : nullptr; }
    using MenuDefinition = std::function<std::shared_ptr<plat::ViewController>(NBNavigationAssembly&)>;
    /// The menu's class lives above the shell; its library installs how to make it and sets its
    /// properties there.
    void setMenuDefinition(MenuDefinition definition) { m_menuDefinition = std::move(definition); }
    /// Singleton: the tablet's button bar, from the definition installed at start-up (its class
    /// lives above the shell); none before one is installed.
    std::shared_ptr<NBNavigationButtonsViewController> navigationButtonsViewController()
    {
        if (!m_navigationButtonsViewController && m_navigationButtonsDefinition)
            m_navigationButtonsViewController = m_navigationButtonsDefinition();
        return m_navigationButtonsViewController;
    }
    void setNavigationButtonsDefinition(std::function<std::shared_ptr<NBNavigationButtonsViewController>()> definition)
    {
        m_navigationButtonsDefinition = std::move(definition);
    }

    /// Per request: the tablet's swipe navigation (its locations controller and a new
    /// `animationController` as its animator) and the animator of its pushes and pops, from the
    /// definitions installed at start-up (their classes live above the shell); none before.
    struct TabletNavigationDefinitions {
        std::function<std::shared_ptr<NBNavigationController>()> navigationController;
        std::function<std::shared_ptr<NBAnimationTransitionController>()> animationController;
    };
    void setTabletNavigationDefinitions(TabletNavigationDefinitions definitions) { m_tabletNavigation = std::move(definitions); }
    std::shared_ptr<NBNavigationController> navigationController()
    {
        return m_tabletNavigation.navigationController ? m_tabletNavigation.navigationController() : nullptr;
    }
    std::shared_ptr<NBAnimationTransitionController> animationController()
    {
        return m_tabletNavigation.animationController ? m_tabletNavigation.animationController() : nullptr;
    }

    /// Singleton: the tablet's root container (its locations controller, button bar, location
    /// list, the two background image views and, by type, the debug controller), from the
    /// definition installed at start-up (its class lives above the shell); none before.
    std::shared_ptr<NBNavigationContainerViewController> navigationContainerViewController()
    {
        if (!m_navigationContainerViewController && m_navigationContainerDefinition)
            m_navigationContainerViewController = m_navigationContainerDefinition();
        return m_navigationContainerViewController;
    }
    void setNavigationContainerDefinition(std::function<std::shared_ptr<NBNavigationContainerViewController>()> definition)
    {
        m_navigationContainerDefinition = std::move(definition);
    }
    /// Singletons: the plain image views of the tablet's sharp and blurred backgrounds.
    std::shared_ptr<plat::ImageView> backgroundImageView();
    std::shared_ptr<plat::ImageView> blurredBackgroundImageView();
    /// The tablet's lookup of the device's position, made on the first request (a phone never
    /// asks; its main screen has a lookup of its own): the refreshable the start-up controller
    /// registers, whose message the now screen shows.
    std::shared_ptr<NBLocationLookupViewController> tabletLocationLookupViewController();

private:
    void registerDefinitions() override;

    MenuDefinition m_menuDefinition;
    std::function<std::shared_ptr<NBAnimationViewController>()> m_animationViewControllerDefinition;
    std::shared_ptr<NBAnimationViewController> m_animationViewController;
    std::function<std::shared_ptr<NBNavigationButtonsViewController>()> m_navigationButtonsDefinition;
    std::shared_ptr<NBNavigationButtonsViewController> m_navigationButtonsViewController;
    TabletNavigationDefinitions m_tabletNavigation;
    std::function<std::shared_ptr<NBNavigationContainerViewController>()> m_navigationContainerDefinition;
    std::shared_ptr<NBNavigationContainerViewController> m_navigationContainerViewController;
    std::shared_ptr<plat::ImageView> m_backgroundImageView;
    std::shared_ptr<plat::ImageView> m_blurredBackgroundImageView;
    std::shared_ptr<NBLocationLookupViewController> m_tabletLocationLookupViewController;
};
