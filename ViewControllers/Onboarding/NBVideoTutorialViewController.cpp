/*
 * Plays a captioned video tour inside a picture of a phone, pausing in each phase until the user
 * taps. Boundary observers on the player drive it: a phase start updates the current phase, a
 * fade-in point shows the caption, a hold point pauses. Arrows and page dots seek to a phase
 * start, after which the observers take over again. m_currentVideoPhase ties together caption,
 * dots, arrows and the number reported at the end. If the player has failed, the tour steps
 * through the captions alone. The views must exist before the player is added, and the caption
 * strings before the opening animation ends.
 */
#include "ViewControllers/Onboarding/NBVideoTutorialViewController.h"

#include "AppShell/Presentation/NBAnalyticsReporting.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/LocalizedFormat.h"
#include "Platform/Foundation/Resources.h"
#include "Platform/Graphics/Image.h"
#include "Platform/Media/PlayerLayer.h"
#include "Platform/Media/VideoPlayer.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/LayoutConstraint.h"
#include "Platform/UI/PageControl.h"
#include "Platform/UI/Screen.h"
#include "Platform/UI/TapGestureRecognizer.h"
#include "UIToolkit/NBFont.h"
#include "UIToolkit/NBLocalizationUtilities.h"
#include "ViewControllers/Onboarding/NBVideoTutorialViewControllerDelegate.h"

#include <algorithm>

namespace {

// The phase table, in frames of the 30 fps video.
constexpr std::array<std::int64_t, NBVideoTutorialViewController::NumberOfPhases> PhaseStartFrames { 9, 70, 300, 350, 660 };
// Each hold lies after its own phase's start and before the next one: phase 1 starts at 70 and
// holds at 139, phase 2 starts at 300. Keep that order when the video changes, since the phase is
// found from the start points.
constexpr std::array<std::int64_t, NBVideoTutorialViewController::NumberOfPhases> HoldFrames { 43, 139, 335, 451, 680 };
// Indexed by phase, like the frame tables. The first key serves languages other than English;
// setupTutorialTextStrings composes the English caption itself.
constexpr std::array<const char*, NBVideoTutorialViewController::NumberOfPhases> CaptionKeys {
    "YouCanTapItemThisColor",
    "PressHoldLocationInListToReorderOrDelete",
    "SwipeHorizontallyToSwitchLocations",
    "PressAndHoldToCustomizeYourWeatherApp",
    "DragArrowToShowYour2HourPrecipio",
};
constexpr double CaptionFontSize = 19;

// The tour's own layout, for the 320-point-wide phone: the phone picture and the video area in it
// (the video's own 320 × 568 at 0.5625), the arrows beside the video, the dots and the button under
// the phone.
constexpr plat::Size PhoneSize { 212, 410 };
const plat::Rect VideoArea { 16, 45, 180, 320 };
constexpr double TallScreenPhoneTop = 34;
// Negative, so on a short screen the phone's upper edge lies 5 points above the view.
constexpr double ShortScreenPhoneTop = -5;
constexpr double ShortScreenHeight = 568;
constexpr double CaptionInset = 8;
constexpr plat::Size ArrowSize { 36, 44 };
constexpr plat::Size ButtonSize { 200, 40 };
constexpr double PageControlHeight = 37;
constexpr plat::Color TourBackground = plat::Color::fromHex(0x1E1E4C);

// The frame number goes in as the time's value and the default timescale as its unit, so the
// tables above need no conversion to seconds.
plat::MediaTime frameTime(std::int64_t frame) { return { frame, plat::MediaTime::DefaultTimescale }; }

}

std::shared_ptr<NBVideoTutorialViewController> NBVideoTutorialViewController::create(std::shared_ptr<NBAnalyticsReporting> googleAnalyticsController)
{
    return std::make_shared<NBVideoTutorialViewController>(std::move(googleAnalyticsController));
}

NBVideoTutorialViewController::NBVideoTutorialViewController(std::shared_ptr<NBAnalyticsReporting> googleAnalyticsController)
    : m_googleAnalyticsController(std::move(googleAnalyticsController))
{
    // Copies the tables into media times, the form in which the observers, the seeks and the
    // comparisons with the current time use them.
    for (int phase = 0; phase < NumberOfPhases; ++phase) {
        m_videoPhaseStartPoints[phase] = frameTime(PhaseStartFrames[phase]);
        m_videoHoldPoints[phase] = frameTime(HoldFrames[phase]);
    }
}

// The tokens remove the three observers from the player as they go.
NBVideoTutorialViewController::~NBVideoTutorialViewController() = default;

// shared_from_this throws unless a shared_ptr already owns the object, so instances come from
// create and the constructor must not call this.
std::shared_ptr<NBVideoTutorialViewController> NBVideoTutorialViewController::self()
{
    return std::static_pointer_cast<NBVideoTutorialViewController>(shared_from_this());
}

// The caption's top edge for each phase, measured from the top of the video area. The third
// caption sits higher than the others, at 60.
const std::array<double, NBVideoTutorialViewController::NumberOfPhases>& NBVideoTutorialViewController::tutorialTextVerticalPositions()
{
    static constexpr std::array<double, NumberOfPhases> positions { 133, 133, 60, 133, 150 };
    return positions;
}

void NBVideoTutorialViewController::loadView()
{
    auto root = plat::View::create(plat::Screen::mainBounds());
    root->setBackgroundColor(TourBackground);
    setView(root);
    // Controls and recognisers get a weak reference: the controller owns them through its views,
    // and a strong one would close a cycle.
    std::weak_ptr<NBVideoTutorialViewController> weakSelf = self();

    m_phoneContainerView = plat::View::create({ {}, PhoneSize });
    m_phoneFrameImageView = plat::ImageView::create(plat::Image::named("Tutorial_Phone_Large"));
    m_phoneFrameImageView->setFrame({ {}, PhoneSize });
    m_phoneFrameImageView->setAutoresizingMask(plat::AutoresizingFlexibleWidth | plat::AutoresizingFlexibleHeight);
    m_phoneContainerView->addSubview(m_phoneFrameImageView);

    m_videoContainer = plat::View::create(VideoArea);
    m_videoContainer->setBackgroundColor(plat::Color::fromHex(InitialMaskColor));
    // Keeps the video and the caption within the phone's screen area.
    m_videoContainer->setClipsToBounds(true);
    m_videoContainer->addGestureRecognizer([&] {
        auto tap = plat::TapGestureRecognizer::create();
        tap->addTarget(weakSelf, &NBVideoTutorialViewController::videoContainerTapped);
        return tap;
    }());
    m_phoneContainerView->addSubview(m_videoContainer);

    m_tutorialTextLabel = plat::Label::create();
    m_tutorialTextLabel->setNumberOfLines(0);
    m_tutorialTextLabel->setTextAlignment(plat::TextAlignment::Center);
    m_tutorialTextLabel->setBackgroundColor(plat::Color::fromHex(InitialMaskColor, 0.72));
    m_tutorialTextLabel->layer()->setCornerRadius(6);
    // Stays hidden until the first fade-in, as it has no text yet.
    m_tutorialTextLabel->setHidden(true);
    m_videoContainer->addSubview(m_tutorialTextLabel);
    // layoutTour reads this constant back as the caption's top, so changing it takes effect with
    // the next layout.
    m_tutorialTextLabelVerticalConstraint = plat::LayoutConstraint::create({ .firstItem = m_tutorialTextLabel,
        .firstAttribute = plat::LayoutAttribute::Top, .secondItem = m_videoContainer, .secondAttribute = plat::LayoutAttribute::Top,
        .constant = tutorialTextVerticalPositions()[0] });
    m_phoneContainerTopSpacingConstraint = plat::LayoutConstraint::create({ .firstItem = m_phoneContainerView,
        .firstAttribute = plat::LayoutAttribute::Top, .secondItem = root, .secondAttribute = plat::LayoutAttribute::Top,
        .constant = TallScreenPhoneTop });
    root->addSubview(m_phoneContainerView);

    // Makes one arrow button and wraps the given method so that it can be called without the
    // sender. The frame's origin is left at zero here; layoutTour places the button.
    auto arrow = [&](const char* image, void (NBVideoTutorialViewController::*action)()) {
        auto button = plat::Button::create();
        button->setImage(plat::Image::named(image));
        button->setFrame({ {}, ArrowSize });
        button->addTarget(weakSelf, [action](NBVideoTutorialViewController& tour) { (tour.*action)(); }, plat::ControlEventTouchUpInside);
        root->addSubview(button);
        return button;
    };
    m_leftArrowButton = arrow("Tutorial_Arrow_Left", &NBVideoTutorialViewController::playPreviousVideoPhase);
    m_rightArrowButton = arrow("Tutorial_Arrow_Right", &NBVideoTutorialViewController::playNextVideoPhase);

    m_pageControl = plat::PageControl::create();
    m_pageControl->setPageIndicatorTintColor(plat::Color::white().withAlpha(0.35));
    m_pageControl->setCurrentPageIndicatorTintColor(plat::Color::white());
    m_pageControl->addTarget(weakSelf, &NBVideoTutorialViewController::pageControlChanged, plat::ControlEventValueChanged);
    root->addSubview(m_pageControl);

    m_skipTutorialButton = plat::Button::create();
    m_skipTutorialButton->setTitleColor(plat::Color::white());
    m_skipTutorialButton->titleLabel()->setFont(NBFont::mediumAppFontOfSize(15));
    m_skipTutorialButton->layer()->setBorderWidth(1);
    m_skipTutorialButton->layer()->setBorderColor(plat::Color::white().withAlpha(0.7));
    m_skipTutorialButton->layer()->setCornerRadius(ButtonSize.height / 2);
    m_skipTutorialButton->addTarget(weakSelf, [](NBVideoTutorialViewController& tour) { tour.skipTutorialButtonTapped(); },
        plat::ControlEventTouchUpInside);
    root->addSubview(m_skipTutorialButton);
}

// Runs after loadView, whose label, page control and buttons the calls here use. The title is set
// before there is a player and so starts as the skip title.
void NBVideoTutorialViewController::viewDidLoad()
{
    updateSkipTutorialTitle();
    addVideoPlayer();
    m_pageControl->setNumberOfPages(int(m_videoPhaseStartPoints.size()));
    setCurrentVideoPhase(0);

    // Added last, so it covers the whole tour until performInitialAnimation fades it out.
    auto cover = plat::View::create(view()->bounds());
    cover->setAutoresizingMask(plat::AutoresizingFlexibleWidth | plat::AutoresizingFlexibleHeight);
    cover->setBackgroundColor(plat::Color::fromHex(InitialMaskColor));
    view()->addSubview(cover);
    m_initialBlueMaskView = cover;
}

void NBVideoTutorialViewController::viewWillAppear(bool animated)
{
    // The phone is placed before the view shows, so the opening animation starts from the right
    // position for this screen.
    plat::ViewController::viewWillAppear(animated);
    setupPhoneContainer();
}

void NBVideoTutorialViewController::viewDidAppear(bool animated)
{
    plat::ViewController::viewDidAppear(animated);
    // The strings are ready before the animation starts, whose last step can already show a
    // caption when the video has failed.
    setupTutorialTextStrings();
    performInitialAnimation();
}

void NBVideoTutorialViewController::viewDidLayoutSubviews() { layoutTour(); }

// The nib's layout in code: the phone by its top spacing, the caption by its vertical position.
void NBVideoTutorialViewController::layoutTour()
{
    const plat::Rect bounds = view()->bounds();
    const double phoneTop = m_phoneContainerTopSpacingConstraint->constant();
    // Centre and bounds, not the frame: the opening animation scales the phone meanwhile.
    m_phoneContainerView->setBounds({ {}, PhoneSize });
    m_phoneContainerView->setCenter({ bounds.midX(), phoneTop + PhoneSize.height / 2 });
    const double phoneLeft = bounds.midX() - PhoneSize.width / 2;
    const double videoMiddle = phoneTop + VideoArea.midY();
    // On a 320-point-wide view the phone starts at 160 - 106 = 54, which puts the left arrow at 54
    // - 36 - 6 = 12 and the right one at 54 + 212 + 6 = 272. The max and min keep both inside a
    // narrower view.
    m_leftArrowButton->setFrame({ { std::max(0.0, phoneLeft - ArrowSize.width - 6), videoMiddle - ArrowSize.height / 2 }, ArrowSize });
    m_rightArrowButton->setFrame(
        { { std::min(bounds.maxX() - ArrowSize.width, phoneLeft + PhoneSize.width + 6), videoMiddle - ArrowSize.height / 2 }, ArrowSize });
    const double buttonTop = bounds.maxY() - ButtonSize.height - 6;
    m_skipTutorialButton->setFrame({ { bounds.midX() - ButtonSize.width / 2, buttonTop }, ButtonSize });
    // The dots go under the phone unless that would run into the button. At a height of 568 with
    // the phone at 34, 448 wins over 481; at 480 with the phone at -5, the limit above the button,
    // 393, wins over 409.
    const double dotsTop = std::min(phoneTop + PhoneSize.height + 4, buttonTop - PageControlHeight - 4);
    m_pageControl->setFrame({ 0, dotsTop, bounds.width(), PageControlHeight });

    const double captionWidth = VideoArea.width() - 2 * CaptionInset;
    // The width is fixed at 180 - 16 = 164 and the height follows the text: a fitted height of
    // 45.2 is rounded up to 46 and gets 12 points of room, 58 in all.
    plat::Size fitted = m_tutorialTextLabel->sizeThatFits({ captionWidth, VideoArea.height() });
    m_tutorialTextLabel->setFrame({ CaptionInset, m_tutorialTextLabelVerticalConstraint->constant(), captionWidth, std::ceil(fitted.height) + 12 });
}

void NBVideoTutorialViewController::addVideoPlayer()
{
    m_videoPlayer = plat::VideoPlayer::createWithResource("Tutorial_Video", "mp4");
    m_videoPlayer->setAllowsExternalPlayback(false);
    auto layer = plat::PlayerLayer::create(m_videoPlayer);
    layer->setVideoGravity(plat::ContentMode::ScaleAspectFill);
    layer->setBackgroundColor(plat::Color::fromHex(0xFF0000));
    // Shown only when the opening animation has ended, just before play.
    layer->setHidden(true);
    // A view of its own carries the layer, so the caption view stays in front of it.
    auto video = std::make_shared<plat::View>(m_videoContainer->bounds(), layer);
    video->setAutoresizingMask(plat::AutoresizingFlexibleWidth | plat::AutoresizingFlexibleHeight);
    // Lets taps through to the container, which carries the recogniser.
    video->setUserInteractionEnabled(false);
    m_videoContainer->insertSubview(video, 0);
    m_playerLayer = layer;
    m_videoContainer->bringSubviewToFront(*m_tutorialTextLabel);

    std::weak_ptr<NBVideoTutorialViewController> weakSelf = self();
    // Wraps an observer method so that it runs only while the controller exists. The controller
    // holds the observer tokens, so a strong capture here would keep it alive through its own
    // members.
    auto whileAlive = [weakSelf](void (NBVideoTutorialViewController::*reached)()) {
        return [weakSelf, reached] {
            if (auto tour = weakSelf.lock())
                ((*tour).*reached)();
        };
    };
    // One fade-in point per hold, derived from it, so moving a hold moves its caption along.
    std::vector<plat::MediaTime> fadeInPoints;
    for (const auto& hold : m_videoHoldPoints)
        fadeInPoints.push_back(captionFadeInPoint(hold));
    m_videoPhaseStartPointsTimeObserver = m_videoPlayer->addBoundaryTimeObserverForTimes(
        { m_videoPhaseStartPoints.begin(), m_videoPhaseStartPoints.end() }, whileAlive(&NBVideoTutorialViewController::videoPhaseStartPointReached));
    m_tutorialTextFadeInPointsTimeObserver = m_videoPlayer->addBoundaryTimeObserverForTimes(fadeInPoints,
        whileAlive(&NBVideoTutorialViewController::tutorialTextFadeInPointReached));
    m_videoHoldPointsTimeObserver = m_videoPlayer->addBoundaryTimeObserverForTimes(
        { m_videoHoldPoints.begin(), m_videoHoldPoints.end() }, whileAlive(&NBVideoTutorialViewController::videoHoldPointReached));
}

bool NBVideoTutorialViewController::isVideoUnavailable() const
{
    return !m_videoPlayer || m_videoPlayer->status() == plat::VideoPlayer::Status::Failed;
}

void NBVideoTutorialViewController::videoPhaseStartPointReached()
{
    const auto now = m_videoPlayer->currentTime();
    int phase = 0;
    // Searches from the last phase back, so the first match is the latest start already passed. At
    // frame 310 the starts 660 and 350 are still ahead and 300 matches, giving phase 2. A time
    // before the first start leaves phase 0.
    for (int index = NumberOfPhases - 1; index >= 0; --index) {
        if (m_videoPhaseStartPoints[index] <= now) {
            phase = index;
            break;
        }
    }
    setCurrentVideoPhase(phase);
}

void NBVideoTutorialViewController::tutorialTextFadeInPointReached()
{
    // The text is swapped while the old caption is out of the way, then faded in. It relies on the
    // phase start having been reached first, since it takes the caption of m_currentVideoPhase.
    updateTutorialTextLabel();
    fadeInTutorialText();
}

void NBVideoTutorialViewController::fadeInTutorialText()
{
    // A caption can be out of sight in two ways, hidden after a seek or at alpha 0 after a tap;
    // both are reset here before the fade.
    m_tutorialTextLabel->setHidden(false);
    m_tutorialTextLabel->setAlpha(0);
    auto label = m_tutorialTextLabel;
    plat::View::animate(CaptionFadeInDuration, [label] { label->setAlpha(1); });
}

void NBVideoTutorialViewController::videoHoldPointReached()
{
    m_videoPlayer->pause();
    // Matters at the last hold, where the title changes to the one for continuing.
    updateSkipTutorialTitle();
}

void NBVideoTutorialViewController::setupTutorialTextStrings()
{
    const plat::Color white = plat::Color::white();
    const plat::Color tint = view()->tintColor();
    auto attributes = [](const plat::Color& color) {
        plat::TextAttributes text;
        text.font = NBFont::lightAppFontOfSize(CaptionFontSize);
        text.foregroundColor = color;
        return text;
    };
    if (NBLocalizationUtilities::isCurrentLanguageEnglish()) {
        const std::string highlighted = "this color";
        std::string caption = plat::localizedFormat("You can tap any item in the app that is %@", { highlighted });
        plat::AttributedString text(caption, attributes(white));
        // The words are looked up in the finished caption, where they start at offset 40 and are
        // 10 characters long. If they are not found, the caption stays entirely white.
        if (auto at = caption.find(highlighted); at != std::string::npos) {
            // The tint sinks into the caption's dark backdrop: the words that show it lie on white,
            // as the tint lies on its light halo over the sky.
            plat::TextAttributes shown = attributes(tint);
            shown.backgroundColor = plat::Color::white();
            text.addAttributes(shown, { at, highlighted.size() });
        }
        m_tutorialTextStrings[0] = text;
    } else {
        // In other languages the position of the matching words is not known, so the whole caption
        // takes the tint.
        m_tutorialTextStrings[0] = plat::AttributedString(plat::resources::localizedString(CaptionKeys[0]), attributes(tint));
    }
    for (int phase = 1; phase < NumberOfPhases; ++phase)
        m_tutorialTextStrings[phase] = plat::AttributedString(plat::resources::localizedString(CaptionKeys[phase]), attributes(white));
}

void NBVideoTutorialViewController::updateTutorialTextLabel()
{
    m_tutorialTextLabel->setAttributedText(m_tutorialTextStrings[m_currentVideoPhase]);
    m_tutorialTextLabelVerticalConstraint->setConstant(tutorialTextVerticalPositions()[m_currentVideoPhase]);
    // A new text can need a different height and the phase a different top, so the frame is worked
    // out again.
    layoutTour();
}

void NBVideoTutorialViewController::updateSkipTutorialTitle()
{
    // Stays false while the player is missing or not yet ready, which gives the skip title.
    bool pastLastHold = false;
    if (m_videoPlayer && m_videoPlayer->status() == plat::VideoPlayer::Status::ReadyToPlay) {
        // The player stops exactly on a hold point, so "past" counts the hold itself.
        pastLastHold = m_videoPlayer->currentTime() >= m_videoHoldPoints.back();
    } else if (isVideoUnavailable() && m_videoPlayer) {
        // Without the video the captions stand for it: the last one ends the tour.
        pastLastHold = m_currentVideoPhase == NumberOfPhases - 1;
    }
    auto title = pastLastHold ? NBLocalizationUtilities::localizedStringForKey("Continue", "LAUNCH APP")
                              : NBLocalizationUtilities::localizedStringForKey("SkipTutorial", "SKIP TUTORIAL");
    m_skipTutorialButton->setTitle(title);
}

void NBVideoTutorialViewController::setCurrentVideoPhase(int phase)
{
    // Clamped because the value indexes the phase arrays. Every call also reports a screen view
    // when an analytics controller is set, even if the phase is unchanged.
    m_currentVideoPhase = std::clamp(phase, 0, NumberOfPhases - 1);
    if (m_googleAnalyticsController)
        m_googleAnalyticsController->captureScreenViewForViewController(*this);
    m_pageControl->setCurrentPage(m_currentVideoPhase);
    m_leftArrowButton->setHidden(m_currentVideoPhase == 0);
    // The arrows are hidden at the ends of the tour: the left one on phase 0, the right one on the
    // last phase.
    m_rightArrowButton->setHidden(m_currentVideoPhase + 1 == NumberOfPhases);
}

void NBVideoTutorialViewController::setupPhoneContainer()
{
    // A height of exactly 568 counts as tall; 480, for example, gets the other picture and the
    // higher position.
    if (plat::Screen::mainBounds().height() < ShortScreenHeight) {
        m_phoneFrameImageView->setImage(plat::Image::named("Tutorial_Phone"));
        m_phoneContainerTopSpacingConstraint->setConstant(ShortScreenPhoneTop);
    }
    layoutTour();
}

// The steps run one after another: the phone shrinks from three times its size in 1 second, the
// white flash behind it fades in another, and after a further second the video starts, 3 seconds
// in all. The cover fades in the first 0.2 seconds alongside.
void NBVideoTutorialViewController::performInitialAnimation()
{
    auto root = view();
    auto flash = plat::View::create(root->bounds());
    flash->setAutoresizingMask(plat::AutoresizingFlexibleWidth | plat::AutoresizingFlexibleHeight);
    flash->setBackgroundColor(plat::Color::white());
    // Below the phone, so the flash whitens the background and not the picture.
    root->insertSubviewBelow(flash, *m_phoneContainerView);

    if (auto cover = initialBlueMaskView()) {
        plat::View::animate(0.2, [cover] { cover->setAlpha(0); }, [cover](bool) { cover->removeFromSuperview(); });
    }

    auto phone = m_phoneContainerView;
    phone->setTransform(plat::AffineTransform::makeScale(3, 3));
    // Held strongly through the whole chain, so the controller lives at least until the video has
    // been started.
    auto keep = self();
    plat::View::animate(1.0, [phone] { phone->setTransform(plat::AffineTransform::identity()); }, [keep, flash](bool) {
        plat::View::animate(1.0, [flash] { flash->setAlpha(0); }, [keep, flash](bool) {
            flash->removeFromSuperview();
            plat::dispatchAfter(1.0, [keep] {
                keep->m_openingAnimationDone = true;
                if (keep->isVideoUnavailable()) {
                    // No video to reach the caption's point: the caption shows as the video would.
                    keep->updateTutorialTextLabel();
                    keep->fadeInTutorialText();
                    keep->updateSkipTutorialTitle();
                    return;
                }
                if (auto layer = keep->playerLayer())
                    layer->setHidden(false);
                keep->m_videoPlayer->play();
            });
        });
    });
}

// Jumps to a phase from outside the normal playback. An index out of range is ignored rather than
// clamped, so it cannot restart the first or last phase.
void NBVideoTutorialViewController::playFromStartOfVideoPhase(int phase)
{
    if (phase < 0 || phase >= NumberOfPhases)
        return;
    // Stopped before the seek, so the old position does not play on and reach another boundary
    // meanwhile.
    m_videoPlayer->setRate(0);
    // Set before the seek completes, so dots and arrows react at once and a quick second press on
    // an arrow counts from the new phase.
    setCurrentVideoPhase(phase);
    std::weak_ptr<NBVideoTutorialViewController> weakSelf = self();
    m_videoPlayer->seekToTime(m_videoPhaseStartPoints[phase], [weakSelf](bool finished) {
        auto tour = weakSelf.lock();
        // A seek that did not finish starts nothing, as the player is not at the requested point.
        if (!tour || !finished)
            return;
        // A failed video reaches no fade-in point, so the caption is shown from here and playback
        // is left out.
        if (tour->isVideoUnavailable()) {
            tour->updateTutorialTextLabel();
            tour->fadeInTutorialText();
            tour->updateSkipTutorialTitle();
            return;
        }
        // The previous phase's caption must not stay over the new phase; the fade-in point brings
        // the label back.
        tour->m_tutorialTextLabel->setHidden(true);
        // Asked again after the seek, so that going back from the last hold restores the skip
        // title.
        tour->updateSkipTutorialTitle();
        tour->m_videoPlayer->play();
    });
}

void NBVideoTutorialViewController::playNextVideoPhase()
{
    // On the last phase a call does nothing. This check matters for taps without a video, which
    // come here whether or not the right arrow is visible.
    if (m_currentVideoPhase < NumberOfPhases - 1)
        playFromStartOfVideoPhase(m_currentVideoPhase + 1);
}

void NBVideoTutorialViewController::playPreviousVideoPhase()
{
    if (m_currentVideoPhase > 0)
        playFromStartOfVideoPhase(m_currentVideoPhase - 1);
}

void NBVideoTutorialViewController::pageControlChanged(plat::Control&)
{
    // A change event that leaves the page where it is must not restart the phase being watched.
    if (m_pageControl->currentPage() != m_currentVideoPhase)
        playFromStartOfVideoPhase(m_pageControl->currentPage());
}

void NBVideoTutorialViewController::videoContainerTapped(plat::GestureRecognizer&)
{
    if (isVideoUnavailable()) {
        // Nothing to resume: a tap moves on to the next caption, as the video would have.
        playNextVideoPhase();
        return;
    }
    // A tap counts only while the video is paused, as at a hold point; during playback it is
    // ignored.
    if (m_videoPlayer->rate() != 0)
        return;
    auto label = m_tutorialTextLabel;
    // Fades to alpha 0 without hiding the label, while the video already runs on towards the next
    // phase.
    plat::View::animate(CaptionFadeOutDuration, [label] { label->setAlpha(0); });
    m_videoPlayer->play();
}

void NBVideoTutorialViewController::skipTutorialButtonTapped()
{
    if (auto delegate = this->delegate()) {
        // The delegate may let go of the controller during the call, so a reference is held until
        // it returns.
        auto keep = self();
        // Phases are reported counting from 1: leaving during the first phase passes 1, during the
        // last one 5.
        delegate->videoTutorialViewControllerDidFinish(*this, m_currentVideoPhase + 1);
        return;
    }
    // Without a delegate nobody else would close the tour, so it dismisses itself.
    dismissViewController(true);
}
