#pragma once

#include "Platform/Foundation/ObserverToken.h"
#include "Platform/Graphics/AttributedString.h"
#include "Platform/Media/MediaTime.h"
#include "Platform/UI/ViewController.h"

#include <array>
#include <memory>

class NBAnalyticsReporting;
class NBVideoTutorialViewControllerDelegate;
namespace plat {
class Button;
class Control;
class GestureRecognizer;
class ImageView;
class Label;
class LayoutConstraint;
class PageControl;
class PlayerLayer;
class VideoPlayer;
class View;
}

/// The video tour: a short video of the app ("Tutorial_Video") inside a picture of a phone, split
/// into five phases. Each phase plays from its start point and pauses at its hold point with a
/// caption faded in over the video; the user goes on by tapping the video, by the arrows or by the
/// page control, and leaves with a button that reads "SKIP TUTORIAL" until the last hold and
/// "LAUNCH APP" from then on. It opens with a zoom of the phone out of a white flash and plays
/// about 3 s after it came on screen.
///
/// Without its video (a missing or unreadable frame description) the tour still shows the phone
/// and the captions: the arrows, the page control and a tap on the video move between captions,
/// and the button reads "LAUNCH APP" on the last one, so the user can always leave.
///
/// Every change of phase reports a screen view of the tour to the analytics reporter (none: no
/// reports). Main thread only.
class NBVideoTutorialViewController final : public plat::ViewController {
public:
    static constexpr int NumberOfPhases = 5;
    static constexpr double CaptionFadeInDuration = 0.5;
    static constexpr double CaptionFadeOutDuration = 0.3;
    /// The dark cover shown while the tour opens: RGB (19, 19, 51).
    static constexpr std::uint32_t InitialMaskColor = 0x131333;

    static std::shared_ptr<NBVideoTutorialViewController> create(std::shared_ptr<NBAnalyticsReporting> googleAnalyticsController = nullptr);
    explicit NBVideoTutorialViewController(std::shared_ptr<NBAnalyticsReporting> googleAnalyticsController);
    ~NBVideoTutorialViewController() override;

    std::shared_ptr<NBVideoTutorialViewControllerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<NBVideoTutorialViewControllerDelegate> delegate) { m_delegate = std::move(delegate); }

    int currentVideoPhase() const { return m_currentVideoPhase; }
    /// Stores the phase, reports a screen view (on every call), and sets the page control and
    /// the arrows.
    void setCurrentVideoPhase(int phase);

    const std::array<plat::MediaTime, NumberOfPhases>& videoPhaseStartPoints() const { return m_videoPhaseStartPoints; }
    const std::array<plat::MediaTime, NumberOfPhases>& videoHoldPoints() const { return m_videoHoldPoints; }
    /// The caption of each phase fades in 3 frames (0.1 s) before its hold point.
    static plat::MediaTime captionFadeInPoint(plat::MediaTime holdPoint) { return { holdPoint.value - 3, holdPoint.timescale }; }
    const std::array<plat::AttributedString, NumberOfPhases>& tutorialTextStrings() const { return m_tutorialTextStrings; }
    static const std::array<double, NumberOfPhases>& tutorialTextVerticalPositions();

    // Controls.
    void playFromStartOfVideoPhase(int phase);
    void playNextVideoPhase();
    void playPreviousVideoPhase();
    void pageControlChanged(plat::Control&);
    void videoContainerTapped(plat::GestureRecognizer&);
    void skipTutorialButtonTapped();

    void setupTutorialTextStrings();
    void setupPhoneContainer();
    void updateTutorialTextLabel();
    void updateSkipTutorialTitle();

    // Parts, for the flow, the menu and tests.
    const std::shared_ptr<plat::VideoPlayer>& videoPlayer() const { return m_videoPlayer; }
    std::shared_ptr<plat::PlayerLayer> playerLayer() const { return m_playerLayer.lock(); }
    const std::shared_ptr<plat::View>& phoneContainerView() const { return m_phoneContainerView; }
    const std::shared_ptr<plat::View>& videoContainer() const { return m_videoContainer; }
    const std::shared_ptr<plat::ImageView>& phoneFrameImageView() const { return m_phoneFrameImageView; }
    const std::shared_ptr<plat::Label>& tutorialTextLabel() const { return m_tutorialTextLabel; }
    const std::shared_ptr<plat::PageControl>& pageControl() const { return m_pageControl; }
    const std::shared_ptr<plat::Button>& skipTutorialButton() const { return m_skipTutorialButton; }
    const std::shared_ptr<plat::Button>& leftArrowButton() const { return m_leftArrowButton; }
    const std::shared_ptr<plat::Button>& rightArrowButton() const { return m_rightArrowButton; }
    std::shared_ptr<plat::View> initialBlueMaskView() const { return m_initialBlueMaskView.lock(); }
    const std::shared_ptr<plat::LayoutConstraint>& tutorialTextLabelVerticalConstraint() const { return m_tutorialTextLabelVerticalConstraint; }
    const std::shared_ptr<plat::LayoutConstraint>& phoneContainerTopSpacingConstraint() const { return m_phoneContainerTopSpacingConstraint; }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidLayoutSubviews() override;
    bool prefersStatusBarHidden() const override { return true; }

private:
    std::shared_ptr<NBVideoTutorialViewController> self();
    void addVideoPlayer();
    void performInitialAnimation();
    void videoPhaseStartPointReached();
    void tutorialTextFadeInPointReached();
    void videoHoldPointReached();
    void fadeInTutorialText();
    bool isVideoUnavailable() const;
    void layoutTour();

    std::weak_ptr<NBVideoTutorialViewControllerDelegate> m_delegate;
    std::shared_ptr<NBAnalyticsReporting> m_googleAnalyticsController;
    int m_currentVideoPhase { 0 };
    std::array<plat::MediaTime, NumberOfPhases> m_videoPhaseStartPoints;
    std::array<plat::MediaTime, NumberOfPhases> m_videoHoldPoints;
    std::array<plat::AttributedString, NumberOfPhases> m_tutorialTextStrings;
    bool m_openingAnimationDone { false };

    std::shared_ptr<plat::VideoPlayer> m_videoPlayer;
    std::weak_ptr<plat::PlayerLayer> m_playerLayer;
    plat::ObserverToken m_videoPhaseStartPointsTimeObserver;
    plat::ObserverToken m_tutorialTextFadeInPointsTimeObserver;
    plat::ObserverToken m_videoHoldPointsTimeObserver;

    std::shared_ptr<plat::LayoutConstraint> m_tutorialTextLabelVerticalConstraint;
    std::shared_ptr<plat::LayoutConstraint> m_phoneContainerTopSpacingConstraint;
    std::shared_ptr<plat::View> m_phoneContainerView;
    std::shared_ptr<plat::View> m_videoContainer;
    std::shared_ptr<plat::ImageView> m_phoneFrameImageView;
    std::shared_ptr<plat::Label> m_tutorialTextLabel;
    std::shared_ptr<plat::PageControl> m_pageControl;
    std::shared_ptr<plat::Button> m_skipTutorialButton;
    std::shared_ptr<plat::Button> m_leftArrowButton;
    std::shared_ptr<plat::Button> m_rightArrowButton;
    std::weak_ptr<plat::View> m_initialBlueMaskView;
};
