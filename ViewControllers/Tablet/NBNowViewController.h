#pragma once

#include "NBKit/Refresh/NBRefreshableHelperDelegate.h"
#include "NBKit/Services/NBNetworkService.h"
#include "Platform/Foundation/ObserverToken.h"
#include "Platform/UI/ReorderableCollectionViewFlowLayout.h"
#include "Platform/UI/ViewController.h"
#include "ViewControllers/ForecastCards/Bubbles/NBWeatherBubble.h"
#include "ViewControllers/ForecastCards/Landing/NBLandingScreenCircleViewDelegate.h"
#include "ViewControllers/Tablet/NBNavigationController.h"
#include "ViewControllers/Tablet/NBTabletRefreshAnswer.h"

#include <memory>
#include <optional>
#include <vector>

class NBCurrentConditions;
class NBForecastSummary;
class NBLandingScreenCircleView;
class NBLayoutModelsDataSource;
class NBLocationLookupViewController;
class NBNowGround;
class NBNowScrimView;
class NBNowTemperatureView;
class NBPrecipioStripViewControllerFactory;
class NBServiceQueue;
class NBSpringyReorderableCollectionViewFlowLayout;
class NBUserLocationsController;
class NBWeatherBubbleCell;
namespace plat {
class CollectionViewCell;
class Image;
class LayoutConstraint;
class ShapeLayer;
class Tween;
}

/// The tablet's first screen: the active location's present weather over a blurred picture of
/// what lies behind it. The landing circle of the phone stands in the middle, today's high and low
/// temperatures above and below it, and the user's current-conditions bubbles (less the map) in
/// two columns beside it, at most four each.
///
/// Every fetch for a location plays the intro once: the circle is revealed from its horizontal
/// centre line outwards in 2 s, the temperatures count up in 1 s while they move to the top and
/// the bottom, and once the low one has arrived the bubbles fade in. A new active location fetches
/// again; with none, nothing is fetched and the circle shows its placeholder. Each of the four
/// services falls back to its stored answer; with neither, what it feeds keeps what it shows.
///
/// It is a refreshable of the active location: asked by the refresh coordinator (new units, the
/// timer) it fetches again and redraws in place, in the units of the moment, without the intro;
/// what no answer renews is drawn again from what it holds. Values are shown in the user's units
/// whatever units they came in.
///
/// The circle and the bubbles show pieces of a blurred picture of what lies behind the screen,
/// cut at their own place, so they look like frosted glass; while the swipe navigation moves the
/// screen the pieces are cut where the screen stood. The picture is taken again whenever what lies
/// behind may have changed: each time the screen appears (the first launch's flow or tour gone, a
/// screen above it gone), after a rotation and with each intro; and never while the screen is out
/// of a window, where there is nothing of its own to see. A bubble dragged to the other column swaps places with the one
/// it lands on, so both columns keep their lengths; the order lives only on this screen.
///
/// The white type stands on the picture behind, pale sky and snow: the screen lays a soft shade
/// over the picture's sides, behind its columns and temperatures (`NBNowScrimView`), and the
/// pieces are cut from the picture as shaded, so a bubble's frosted glass is as deep as the ground
/// round it. Its texts cast only a faint, soft shadow (`NBNowTemperatureView`); a temperature's
/// text that rests on a bright branch of snow all the same (standing, the high one) wears a soft
/// shade as dense as the ground under it asks, measured on the same picture wherever it moves.
///
/// Made by `create`, from the tablet storyboard's scene "NowViewController". Main thread only.
class NBNowViewController : public plat::ViewController
    , public plat::ReorderableCollectionViewDataSource
    , public plat::ReorderableCollectionViewDelegate
    , public NBLandingScreenCircleViewDelegate
    , public NBViewControllerTransitioning
    , public NBRefreshable {
public:
    static constexpr const char* StoryboardIdentifier = "NowViewController";
    static constexpr int ForecastDays = 25;
    static constexpr std::size_t ColumnLength = 4;
    static constexpr double RevealDuration = 2.0;
    static constexpr double CountUpDuration = 1.0;
    static constexpr double MoveDuration = 1.0;
    static constexpr double BubblesFadeDuration = 0.7;
    /// Where the temperatures' centres end: below the top and above the bottom.
    static constexpr double HighTopMargin = 30;
    static constexpr double LowBottomMargin = 50;
    static constexpr double BlurRadius = 10;
    static constexpr double ColumnMargin = 60;
    static constexpr double BubbleSpacing = 12;
    static constexpr double EditingPressDuration = 0.5;

    static std::shared_ptr<NBNowViewController> create();

    const std::shared_ptr<NBUserLocationsController>& userLocationsController() const { return m_userLocationsController; }
    void setUserLocationsController(std::shared_ptr<NBUserLocationsController> controller) { m_userLocationsController = std::move(controller); }
    std::shared_ptr<NBPrecipioStripViewControllerFactory> precipioStripViewControllerFactory() const { return m_precipioFactory.lock(); }
    void setPrecipioStripViewControllerFactory(std::weak_ptr<NBPrecipioStripViewControllerFactory> factory) { m_precipioFactory = std::move(factory); }
    /// The store of the shared bubbles layout; the process's own unless set (tests).
    void setLayoutModelsDataSource(std::shared_ptr<NBLayoutModelsDataSource> dataSource) { m_layoutModels = std::move(dataSource); }
    /// The lookup of the device's position, whose message (a spinner and what is being done, what
    /// failed and why, or that there is no location and how to add one) stands in the middle of the
    /// screen in place of the circle, the temperatures and the bubbles while there is no location;
    /// set before the view loads.
    const std::shared_ptr<NBLocationLookupViewController>& locationLookupViewController() const { return m_locationLookupViewController; }
    void setLocationLookupViewController(std::shared_ptr<NBLocationLookupViewController> lookup) { m_locationLookupViewController = std::move(lookup); }

    // Outlets and parts.
    std::shared_ptr<plat::View> nowContainerView() const { return m_nowContainerView.lock(); }
    std::shared_ptr<plat::CollectionView> weatherBubblesCollectionView() const { return m_weatherBubblesCollectionView.lock(); }
    std::shared_ptr<NBSpringyReorderableCollectionViewFlowLayout> bubblesLayout() const;
    const std::shared_ptr<NBLandingScreenCircleView>& landingScreenCircleView() const { return m_landingScreenCircleView; }
    const std::shared_ptr<NBNowTemperatureView>& highTemperatureView() const { return m_highTemperatureView; }
    const std::shared_ptr<NBNowTemperatureView>& lowTemperatureView() const { return m_lowTemperatureView; }
    const std::shared_ptr<plat::LayoutConstraint>& highCenterAlignment() const { return m_highCenterAlignment; }
    const std::shared_ptr<plat::LayoutConstraint>& lowCenterAlignment() const { return m_lowCenterAlignment; }
    /// The shade over the picture behind, the backmost of the screen's views; it reaches up to the
    /// window's top.
    const std::shared_ptr<NBNowScrimView>& shadeView() const { return m_shadeView; }
    /// The reveal's mask on the container while the intro has played.
    const std::shared_ptr<plat::ShapeLayer>& revealMask() const { return m_revealMask; }

    // State.
    const std::shared_ptr<NBServiceQueue>& serviceQueue() const { return m_serviceQueue; }
    const std::shared_ptr<const NBCurrentConditions>& currentConditions() const { return m_currentConditions; }
    const std::shared_ptr<const NBForecastSummary>& forecastSummary() const { return m_forecastSummary; }
    const std::vector<NBWeatherBubble>& leftWeatherBubbles() const { return m_leftWeatherBubbles; }
    const std::vector<NBWeatherBubble>& rightWeatherBubbles() const { return m_rightWeatherBubbles; }
    const std::shared_ptr<const plat::Image>& blurredScreenshot() const { return m_blurredScreenshot; }
    bool isAnimating() const { return m_animating; }
    bool moved() const { return m_moved; }
    const std::optional<plat::IndexPath>& indexPathBeingEdited() const { return m_indexPathBeingEdited; }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    /// What lies behind the screen may have changed while it was away: the pieces are cut anew.
    void viewDidAppear(bool animated) override;
    void viewDidLayoutSubviews() override;
    void willRotateToInterfaceOrientation(int orientation, plat::TimeInterval duration) override;
    void didRotateFromInterfaceOrientation(int orientation) override;

    /// Fetches the four results for the active location and shows them; with no active location
    /// (or one without a key yet) fetches nothing and shows the circle's placeholder.
    void loadData();
    /// What a finished fetch shows: each service's fresh result or else its stored one, by kind;
    /// then the circle and the bubbles are drawn, and the intro plays unless it has played for the
    /// present location, when today's temperatures are set in place instead.
    void showResultsOfServices(const NBServiceList& services);
    /// Splits the shared bubbles (less the first map bubble) into the two columns and fills the cells.
    void configureViewForCurrentConditions(std::shared_ptr<const NBCurrentConditions> conditions);
    /// Plays the intro, unless it is playing or has played for the present data.
    void animate();

    /// The part of the blurred picture at `rect` (window coordinates), the picture made if needed;
    /// none while the screen is out of a window.
    std::shared_ptr<const plat::Image> backgroundImageForRect(const plat::Rect& rect);
    /// Takes the picture of what lies behind the screen anew (the screen's window without the
    /// screen and whatever stands in front of it) and blurs it; none out of a window.
    void updateBlurredScreenshot();
    /// Cuts the circle's and every visible bubble's piece again, from a picture `offset` away.
    void renewBackgrounds(plat::Point offset = {});
    /// How far the blurred picture is turned for an interface orientation: portrait 0, upside
    /// down 180, landscape left -90, landscape right 90, anything else 0.
    static double blurredScreenshotRotation(int interfaceOrientation);
    void updateBackgroundForCell(plat::CollectionViewCell& cell, const plat::IndexPath& indexPath, plat::Point offset = {});

    // NBViewControllerTransitioning
    void transitioningToContentOffset(plat::Point offset) override;

    // NBRefreshable: the active location's.
    /// Fetches again and redraws in place; one answer to the coordinator when the fetch ends.
    void refreshImmediately() override;
    std::shared_ptr<NBRefreshDelegate> refreshDelegate() const override { return m_refreshAnswer.delegate(); }
    void setRefreshDelegate(const std::weak_ptr<NBRefreshDelegate>& delegate) override { m_refreshAnswer.setDelegate(delegate); }
    bool hasRefreshKey() const override { return true; }
    std::optional<std::string> refreshKey() const override;

    // Collection view
    std::size_t numberOfSections(plat::CollectionView&) override { return 2; }
    std::size_t numberOfItemsInSection(plat::CollectionView&, std::size_t section) override;
    std::shared_ptr<plat::CollectionViewCell> cellForItemAtIndexPath(plat::CollectionView&, const plat::IndexPath&) override;
    std::optional<plat::EdgeInsets> insetForSectionAtIndex(plat::CollectionView&, plat::CollectionViewLayout&, std::size_t section) override;
    std::optional<double> minimumInteritemSpacingForSectionAtIndex(plat::CollectionView&, plat::CollectionViewLayout&, std::size_t section) override;
    // Reordering
    void willMoveItemAtIndexPath(plat::CollectionView&, const plat::IndexPath& from, const plat::IndexPath& toIndexPath) override;
    void didMoveItemAtIndexPath(plat::CollectionView&, const plat::IndexPath& from, const plat::IndexPath& toIndexPath) override;
    void willBeginDraggingItemAtIndexPath(plat::CollectionView&, plat::CollectionViewLayout&, const plat::IndexPath&) override;
    void didEndDraggingItemAtIndexPath(plat::CollectionView&, plat::CollectionViewLayout&, const plat::IndexPath&) override;
    void turnOffEditMode();

    // NBLandingScreenCircleViewDelegate: nothing on this screen.
    void landingScreenCircleViewAlertButtonWasPressed(NBLandingScreenCircleView&) override { }
    void openPrecipio() { }

private:
    struct CreationKey { };

public:
    explicit NBNowViewController(CreationKey);
    ~NBNowViewController() override;

private:
    /// Where a column of bubbles stands in a bubbles view `height` points tall: its top and the
    /// space between its bubbles.
    struct ColumnPlacement {
        double top { 0 };
        double spacing { 0 };
    };
    ColumnPlacement columnPlacement(double height) const;
    std::shared_ptr<NBLayoutModelsDataSource> layoutModels() const;
    std::vector<NBWeatherBubble>& column(std::size_t section) { return section == 0 ? m_leftWeatherBubbles : m_rightWeatherBubbles; }
    void showPlaceholder();
    /// Adds the lookup's message over the screen, which clears its own content while it shows.
    void embedLocationLookup();
    /// Starts the four services for the active location; false when there is none to ask.
    bool fetch();
    /// Today's high and low in the user's units at once, in place of a count-up.
    void showTodaysTemperatures();
    void layoutTemperatureViews();
    /// Gives each temperature's texts the shade the ground under them asks for, where they stand.
    void keepTemperaturesLegible();
    void swapCircleAndBubbles();
    void fadeInBubbles();

    std::shared_ptr<NBUserLocationsController> m_userLocationsController;
    std::weak_ptr<NBPrecipioStripViewControllerFactory> m_precipioFactory;
    std::shared_ptr<NBLayoutModelsDataSource> m_layoutModels;
    std::shared_ptr<NBLocationLookupViewController> m_locationLookupViewController;

    std::weak_ptr<plat::View> m_nowContainerView;
    std::weak_ptr<plat::CollectionView> m_weatherBubblesCollectionView;
    std::shared_ptr<NBLandingScreenCircleView> m_landingScreenCircleView;
    std::shared_ptr<NBNowScrimView> m_shadeView;
    std::shared_ptr<NBNowTemperatureView> m_highTemperatureView;
    std::shared_ptr<NBNowTemperatureView> m_lowTemperatureView;
    std::shared_ptr<plat::LayoutConstraint> m_highCenterAlignment;
    std::shared_ptr<plat::LayoutConstraint> m_lowCenterAlignment;
    std::shared_ptr<plat::ShapeLayer> m_revealMask;

    std::shared_ptr<NBServiceQueue> m_serviceQueue;
    std::shared_ptr<const NBCurrentConditions> m_currentConditions;
    std::shared_ptr<const NBForecastSummary> m_forecastSummary;
    std::vector<NBWeatherBubble> m_leftWeatherBubbles;
    std::vector<NBWeatherBubble> m_rightWeatherBubbles;
    std::shared_ptr<const plat::Image> m_blurredScreenshot;
    /// The picture the blurred one is made from, sharp, measured: the ground the temperatures'
    /// texts rest on.
    std::shared_ptr<const NBNowGround> m_ground;
    bool m_animating { false };
    bool m_moved { false };
    std::optional<plat::IndexPath> m_indexPathBeingEdited;
    plat::ObserverToken m_kvoController;
    /// The present intro's tweens, stopped when the next intro begins; its count-ups also when
    /// new temperatures are set in place.
    std::vector<std::weak_ptr<plat::Tween>> m_introTweens;
    std::vector<std::weak_ptr<plat::Tween>> m_countUpTweens;
    NBTabletRefreshAnswer m_refreshAnswer;
};
