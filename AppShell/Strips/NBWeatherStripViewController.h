#pragma once

#include "AppShell/Navigation/NBLocationPage.h"
#include "AppShell/Refresh/NBRefreshable.h"
#include "AppShell/Strips/NBStripViewControllerDataSource.h"
#include "AppShell/Strips/NBStripViewControllerDelegate.h"

#include "Platform/Foundation/ObserverToken.h"
#include "Platform/UI/ViewController.h"
#include "UIToolkit/NBSky.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class NBAnimationViewController;
class NBGradientView;
class NBPullToRefreshGestureHandler;
class NBRefreshController;
class NBResizableViewControllerDelegate;
class NBScrollListenerController;
class NBStripViewCellViewController;
class NBStripViewCellViewControllerFactory;
class NBStripViewController;
class NBUserLocation;

/// One location page of the main screen: the weather cards of one location in a vertical,
/// scrolling, reorderable strip. The page is the data source and the delegate of its own strip.
///
/// Cards. The first time the strip asks for a card, the page makes its cards through the card
/// factory, one per card number of the saved card order (numbers that are not cards are skipped,
/// a card the factory declines is left out) and keeps each under the number it was made for. A
/// page never makes a card twice: pages are recycled, and a new location rebinds the cards
/// (`setUserLocation`). The order is saved as soon as the user drags a card to another place,
/// and the other pages take it when their strip is next reloaded or the page is activated.
///
/// Placing. The cards that show on the strip's first screen are placed (their views loaded, their
/// data pulled) as soon as the strip has them; the others on the next turn of the main queue,
/// after the frame being drawn: a page comes up as fast as its first screen, and the cards below
/// it are in place before anyone can scroll to them. A page lying beside the one in view when
/// that turn comes (a neighbour of the paging strip) waits with them until it is activated, as it
/// slides in: the user may never go there, and those cards' views, text and pictures are most of
/// what a page holds. Its first screen is in place all along, so it slides in complete. From then
/// on the strip places every card at once.
///
/// Sky. The cards' texts lie on the sky the scene shows behind the page, by day or by night: the
/// page bears it (`NBSkyBearing`), as the scene tells it for the page's location, and tells every
/// text that follows it when it changes, and each card as it is placed. Without a scene, or a
/// location, the texts take the night's colours, which read on any sky. The page asks the scene
/// when a text first asks it, not before: the scene reads the sky from the location's stored
/// forecast, and the pages beside the first are made before the first frame, their cards after it.
///
/// Ownership. The page owns its strip and the resize delegate bound to that strip; the strip owns
/// the cards; the cards hold the resize delegate weakly and the strip holds the page (its data
/// source and delegate) weakly, so releasing the page releases the strip and every card.
///
/// The page data source drives a page through `updateSizeAndPlacementOfViewControllers` (the page
/// is activated), `preloadDataOnViewControllers` (the page is next to the shown one),
/// `persistSizeAndPlacementOfViewControllers` (the page is left, or the app enters the background)
/// and `setUserLocation`. Made with `create`. Main thread only.
class NBWeatherStripViewController final : public plat::ViewController
    , public NBStripViewControllerDataSource
    , public NBStripViewControllerDelegate
    , public NBLocationPage
    , public NBHasRefreshables
    , public NBSkyBearing {
public:
    /// The numbers the saved card order keeps, one per card kind.
    enum CardNumber : std::int64_t {
        LandingScreen = 0,
        LookingAhead = 1,
        WeatherBubbles = 2,
        HourlyForecast = 3,
        DailyForecast = 4,
        SunAndMoon = 5,
        Map = 6,
    };
    static constexpr std::int64_t CardCount = 7;

    // The fade of the cards under the location bar and at the bottom edge, in points.
    static constexpr double TopFadeStart = 54;
    static constexpr double TopFadeEnd = 60;
    static constexpr double BottomFadeStart = 8;
    static constexpr double BottomFadeEnd = 0;
    /// How far above the updating refresh control a page let go while pulled down stays open.
    static constexpr double RefreshControlMargin = 20;

    /// The height a card of that number takes in the strip before its view has a size; 0 for a
    /// number that is not a card.
    static double estimatedHeightForCardNumber(std::int64_t cardNumber);

    /// The refresh control as the end of a drag needs it: its frame height while it shows its
    /// updating state, none while it does not.
    using UpdatingRefreshControlHeight = std::function<std::optional<double>()>;

    struct Collaborators {
        /// Maker of the cards; held weakly (the component factory owns it).
        std::weak_ptr<NBStripViewCellViewControllerFactory> stripViewCellViewControllerFactory;
        /// The page's own strip, new and vertical; the page becomes its data source and delegate.
        std::shared_ptr<NBStripViewController> stripViewController;
        /// The scene behind the pages; none while the app has no scene (its calls are skipped).
        std::shared_ptr<NBAnimationViewController> animationViewController;
        /// The refresh coordinator.
        std::shared_ptr<NBRefreshController> refreshController;
        /// Where every scroll event of the strip goes; shared by the pages.
        std::shared_ptr<NBScrollListenerController> scrollListenerController;
    };

    /// A page for `userLocation`. No card is made until the strip first asks for one.
    static std::shared_ptr<NBWeatherStripViewController> create(Collaborators collaborators, std::shared_ptr<NBUserLocation> userLocation);
    NBWeatherStripViewController(Collaborators collaborators, std::shared_ptr<NBUserLocation> userLocation);
    ~NBWeatherStripViewController() override;

    // Properties.
    const std::shared_ptr<NBStripViewController>& stripViewController() const { return m_stripViewController; }
    /// Bound to the page's strip and handed to every card. The page owns it; cards hold it weakly.
    const std::shared_ptr<NBResizableViewControllerDelegate>& resizeDelegate() const { return m_resizeDelegate; }
    /// The masking view that holds the strip's view; none until the view is loaded.
    const std::shared_ptr<NBGradientView>& fadeView() const { return m_fadeView; }
    std::shared_ptr<NBStripViewCellViewControllerFactory> stripViewCellViewControllerFactory() const { return m_stripViewCellViewControllerFactory.lock(); }
    const std::shared_ptr<NBAnimationViewController>& animationViewController() const { return m_animationViewController; }
    const std::shared_ptr<NBRefreshController>& refreshController() const { return m_refreshController; }
    void setRefreshController(std::shared_ptr<NBRefreshController> controller) { m_refreshController = std::move(controller); }
    const std::shared_ptr<NBScrollListenerController>& scrollListenerController() const { return m_scrollListenerController; }
    /// The pull-to-refresh handler hears every scroll step of the page's strip.
    void setPullToRefreshGestureHandler(std::weak_ptr<NBPullToRefreshGestureHandler> handler) { m_pullToRefreshGestureHandler = std::move(handler); }
    /// None (also the default): the end of a drag never touches the insets.
    void setUpdatingRefreshControlHeight(UpdatingRefreshControlHeight query) { m_updatingRefreshControlHeight = std::move(query); }

    /// The cards in display order; none until the strip first asks for a card.
    const std::optional<std::vector<std::shared_ptr<NBStripViewCellViewController>>>& viewControllers() const { return m_viewControllers; }
    /// Every card made, under the card number it was made for.
    const std::map<std::int64_t, std::shared_ptr<NBStripViewCellViewController>>& orderTagToViewControllers() const { return m_orderTagToViewControllers; }
    /// The number a card of this page was made for; none for anything else.
    std::optional<std::int64_t> cardNumberOf(const plat::ViewController& card) const;

    // Operations.
    /// Makes the cards in the saved order (once).
    void initializeViewControllers();
    /// Whether the cards below the first screen were placed (see Placing above).
    bool placesEveryCard() const { return m_placesEveryCard; }
    /// Puts the cards made in the saved order and hands that order to the strip, which re-lays
    /// out and re-presents only when it changed. Nothing while no card is made.
    void reorderViewControllers();
    /// Every card saves its layout; the card order is saved. A page without cards saves no
    /// order, so it cannot wipe the user's.
    void persistSizeAndPlacementOfViewControllers() override;
    /// Activation: the saved order, then every loaded card is placed again (it re-applies its
    /// layout and fetches once per binding), every card leaves presentation and the visible
    /// ones are presented again; finally the on-screen share of every loaded card. Cards below
    /// the first screen not placed yet follow on the next turn.
    void updateSizeAndPlacementOfViewControllers() override;
    /// Every card whose view is loaded loads its data (once per binding).
    void preloadDataOnViewControllers() override;

    // NBLocationPage
    std::shared_ptr<NBStripViewController> verticalStripViewController() const override { return m_stripViewController; }
    std::shared_ptr<NBUserLocation> userLocation() const override { return m_userLocation; }
    /// A location other than the one shown (by identity) is stored and handed to every card. The
    /// scroll position stays.
    void setUserLocation(std::shared_ptr<NBUserLocation> userLocation) override;

    // NBHasRefreshables
    /// The strip's: every card.
    NBRefreshableList childRefreshables() const override;

    // NBSkyBearing
    NBSky sky() const override;

    // plat::ViewController
    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;

    // NBStripViewControllerDataSource
    /// Makes the cards at the first request; every later request for index 0 (a reload)
    /// re-applies the saved order. None at or past the card count.
    std::shared_ptr<plat::ViewController> viewControllerAtIndex(NBStripViewController& strip, std::size_t index) override;
    /// Not until the cards below the first screen were placed (see Placing above).
    bool stripViewControllerShouldLoadViewsImmediately(NBStripViewController&) override { return m_placesEveryCard; }
    /// The page's width and the height of the card's number; height 0 for anything else.
    std::optional<plat::Size> estimatedSizeForViewController(NBStripViewController& strip, const plat::ViewController& child) override;
    bool isViewControllerReorderable(NBStripViewController& strip, const plat::ViewController& child) override;
    std::shared_ptr<plat::View> reorderHandleForViewController(NBStripViewController& strip, const plat::ViewController& child) override;
    /// Follows the strip's swap and saves the new order at once. Indexes out of range change nothing.
    void movedViewControllerAtIndex(NBStripViewController& strip, std::size_t fromIndex, std::size_t toIndex) override;

    // NBStripViewControllerDelegate
    void didPlaceViewControllerInStrip(NBStripViewController&, const std::shared_ptr<plat::ViewController>& child) override;
    void willActivateViewController(NBStripViewController&, const std::shared_ptr<plat::ViewController>& child) override;
    void willDeactivateViewController(NBStripViewController&, const std::shared_ptr<plat::ViewController>& child) override;
    void tearDownViewController(NBStripViewController&, const std::shared_ptr<plat::ViewController>& child) override;
    /// To the scroll listeners, then the scene's conditions fade (1 − 2y/h for the strip's
    /// height h; none while h is 0), then the on-screen share of every presented card.
    void didScrollToContentOffset(NBStripViewController& strip, plat::Point offset, NBStripScrollDirection direction) override;
    /// To the scroll listeners; a page let go while pulled down above an updating refresh control
    /// stays open by the control's height and a margin.
    void didEndDraggingAt(NBStripViewController& strip, plat::Point offset, bool willDecelerate) override;

private:
    /// The sky the scene shows behind the page's location.
    NBSky skyShown() const;
    /// Once a text has asked for the sky: asks the scene again and, when it changed, tells the texts.
    void updateSky();
    std::shared_ptr<NBStripViewCellViewController> makeCard(NBStripViewCellViewControllerFactory& factory, std::int64_t cardNumber);
    void saveViewControllerOrder() const;
    /// Places the cards below the first screen on the next turn of the main queue, if the page is
    /// in view by then.
    void placeEveryCardOnTheNextTurn();
    /// Whether the page's view shows any part of its window; a page out of any window counts as
    /// in view.
    bool isInView();
    /// Sets `percentOnScreen` of each card among `children` whose view is loaded.
    void updatePercentOnScreen(const std::vector<std::shared_ptr<plat::ViewController>>& children) const;

    std::shared_ptr<NBUserLocation> m_userLocation;
    std::shared_ptr<NBStripViewController> m_stripViewController;
    std::shared_ptr<NBGradientView> m_fadeView;
    std::shared_ptr<NBResizableViewControllerDelegate> m_resizeDelegate;
    std::optional<std::vector<std::shared_ptr<NBStripViewCellViewController>>> m_viewControllers;
    std::map<std::int64_t, std::shared_ptr<NBStripViewCellViewController>> m_orderTagToViewControllers;
    std::weak_ptr<NBStripViewCellViewControllerFactory> m_stripViewCellViewControllerFactory;
    std::shared_ptr<NBRefreshController> m_refreshController;
    std::shared_ptr<NBAnimationViewController> m_animationViewController;
    std::shared_ptr<NBScrollListenerController> m_scrollListenerController;
    UpdatingRefreshControlHeight m_updatingRefreshControlHeight;
    std::weak_ptr<NBPullToRefreshGestureHandler> m_pullToRefreshGestureHandler;
    bool m_placesEveryCard { false };
    bool m_everyCardQueued { false };
    // None until a text asks for it.
    mutable std::optional<NBSky> m_sky;
    plat::ObserverToken m_skyObservation;
};
