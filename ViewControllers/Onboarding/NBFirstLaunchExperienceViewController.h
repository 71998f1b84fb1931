#pragma once

#include "Locations/Search/NBLocationSearchControllerDelegate.h"
#include "Platform/UI/AlertView.h"
#include "Platform/UI/ViewController.h"
#include "ViewControllers/Onboarding/NBVideoTutorialViewControllerDelegate.h"

#include <functional>
#include <memory>

class NBAnalyticsReporting;
class NBFirstLaunchExperienceControllerDelegate;
class NBFirstLaunchProgressRing;
class NBSearchViewController;
class NBUserLocationsController;
namespace plat {
class ActivityIndicatorView;
class Button;
class ImageView;
class Label;
}

/// What a new user sees on the first run: over a tall sky that scrolls with each stage, a ring
/// that fills as the user comes closer to a first location. The stages run in a fixed order —
/// load, intro (1.0 s later), the choice between the GPS location and a city search, the search
/// (optional), the finish — and end in the video tour; when the tour is left the flow reports
/// the tour's page to analytics and tells its delegate, which replaces it. The flow writes no
/// preference.
///
/// Late answers are tolerated: a GPS answer after the user chose Search still counts, and a
/// failure still shows its alert. The finish stage runs once, whatever reaches it first.
///
/// The sky is drawn for a phone's width. On a wider screen (a tablet, in either orientation) it is
/// shown scaled up to the screen's width, and every background offset with it, so the same sky
/// fills the screen at each stage; a new width lays it out again.
///
/// Main thread only. Made with `create`; the start-up controller sets the locations controller,
/// the analytics reporter and the delegate before the view loads.
class NBFirstLaunchExperienceViewController final : public plat::ViewController
    , public NBLocationSearchControllerDelegate
    , public NBVideoTutorialViewControllerDelegate
    , public plat::AlertViewDelegate {
public:
    /// The alert shown when no GPS location came back.
    static constexpr int GPSErrorAlertTag = 9999;
    static constexpr double IntroDelay = 1.0;
    static constexpr double SelectionToFinishDelay = 0.2;
    /// Screens shorter than this start 46 points higher.
    static constexpr double ShortScreenHeight = 568;
    static constexpr double ShortScreenShift = 46;
    static constexpr double IntroBackgroundOffset = 975;
    static constexpr double SearchBackgroundOffset = 1610;
    static constexpr double FinishBackgroundOffset = 1605;

    /// Makes the embedded city search; none disables the search stage's screen.
    using SearchScreenMaker = std::function<std::shared_ptr<NBSearchViewController>()>;

    static std::shared_ptr<NBFirstLaunchExperienceViewController> create();
    NBFirstLaunchExperienceViewController() = default;

    const std::shared_ptr<NBUserLocationsController>& userLocationsController() const { return m_userLocationsController; }
    void setUserLocationsController(std::shared_ptr<NBUserLocationsController> controller) { m_userLocationsController = std::move(controller); }
    const std::shared_ptr<NBAnalyticsReporting>& googleAnalyticsController() const { return m_googleAnalyticsController; }
    void setGoogleAnalyticsController(std::shared_ptr<NBAnalyticsReporting> reporter) { m_googleAnalyticsController = std::move(reporter); }
    std::shared_ptr<NBFirstLaunchExperienceControllerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<NBFirstLaunchExperienceControllerDelegate> delegate) { m_delegate = std::move(delegate); }
    void setSearchScreenMaker(SearchScreenMaker maker) { m_searchScreenMaker = std::move(maker); }

    // The stages.
    void setupLocationModeSelection();
    void advanceToLocationModeSelection();
    void advanceToLocationSearch();
    void advanceToFinish();
    void startVideoTutorial();
    /// One animation of `duration` that moves the content container up by `contentOffset` and the
    /// background by `backgroundOffset` (both from their places at load); `completion` runs when
    /// it ends, finished or not.
    void slideToContentContainerOffset(double contentOffset, double backgroundOffset, double duration,
        std::function<void()> completion = {});
    void addLocationSearchViewControllerWithFrame(const plat::Rect& frame);

    // Actions and callbacks.
    void locationModeCurrentButtonTapped();
    void locationModeSearchButtonTapped();
    void locationSearchViewControllerSelectedLocation(NBLocationSearchController&, const NBLocation& location) override;
    void videoTutorialViewControllerDidFinish(NBVideoTutorialViewController& tour, int page) override;
    void willDismissWithButtonIndex(plat::AlertView& alert, long index) override;

    // Parts, for tests.
    std::shared_ptr<plat::View> backgroundContainerView() const { return m_backgroundContainerView.lock(); }
    const std::shared_ptr<plat::View>& contentContainerView() const { return m_contentContainerView; }
    const std::shared_ptr<NBFirstLaunchProgressRing>& progressRingView() const { return m_progressRingView; }
    const std::shared_ptr<plat::View>& locationsModeChoiceView() const { return m_locationsModeChoiceView; }
    const std::shared_ptr<plat::Label>& locationsModeInstructionLabel() const { return m_locationsModeInstructionLabel; }
    const std::shared_ptr<plat::Button>& locationsModeCurrentButton() const { return m_locationsModeCurrentButton; }
    const std::shared_ptr<plat::Button>& locationsModeSearchButton() const { return m_locationsModeSearchButton; }
    const std::shared_ptr<plat::ActivityIndicatorView>& currentLocationActivityIndicator() const { return m_currentLocationActivityIndicator; }
    const std::shared_ptr<NBSearchViewController>& locationSearchViewController() const { return m_locationSearchViewController; }
    const std::shared_ptr<plat::ImageView>& backgroundTopImageView() const { return m_backgroundTopImageView; }
    bool hasStartedFinish() const { return m_finishStarted; }

    /// How much the sky is scaled: the view's width over the sky pictures' width, when wider.
    double backgroundScale();

    void loadView() override;
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    bool prefersStatusBarHidden() const override { return true; }

private:
    std::shared_ptr<NBFirstLaunchExperienceViewController> self();
    void runIntro();
    void showGPSErrorAlert();
    /// Sizes the sky for the view's width and puts it at its present offset.
    void layoutBackground();

    std::shared_ptr<NBUserLocationsController> m_userLocationsController;
    std::shared_ptr<NBAnalyticsReporting> m_googleAnalyticsController;
    std::weak_ptr<NBFirstLaunchExperienceControllerDelegate> m_delegate;
    SearchScreenMaker m_searchScreenMaker;

    std::weak_ptr<plat::View> m_backgroundContainerView;
    std::shared_ptr<plat::ImageView> m_backgroundTopImageView;
    std::shared_ptr<plat::View> m_contentContainerView;
    std::shared_ptr<NBFirstLaunchProgressRing> m_progressRingView;
    std::shared_ptr<plat::View> m_locationsModeChoiceView;
    std::shared_ptr<plat::Label> m_locationsModeInstructionLabel;
    std::shared_ptr<plat::Button> m_locationsModeCurrentButton;
    std::shared_ptr<plat::Button> m_locationsModeSearchButton;
    std::shared_ptr<plat::ActivityIndicatorView> m_currentLocationActivityIndicator;
    std::shared_ptr<NBSearchViewController> m_locationSearchViewController;
    bool m_finishStarted { false };
    /// The sky pictures' size in points (the top one's width and height, the bottom one's height).
    plat::Size m_skyTopSize;
    double m_skyBottomHeight { 0 };
    /// Where the sky last slid to, in the pictures' points.
    double m_backgroundOffset { 0 };
    /// The view's size the sky was last laid out for.
    plat::Size m_laidOutSize;
};
