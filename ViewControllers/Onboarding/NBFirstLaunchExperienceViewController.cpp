#include "ViewControllers/Onboarding/NBFirstLaunchExperienceViewController.h"

#include "AppShell/Launch/NBFirstLaunchExperienceControllerDelegate.h"
#include "AppShell/Presentation/NBAnalyticsReporting.h"
#include "Locations/NBUserLocationsController.h"
#include "Locations/Search/NBLocationSearchController.h"
#include "Locations/Search/NBSearchViewController.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/Resources.h"
#include "Platform/Graphics/Image.h"
#include "Platform/Location/LocationManager.h"
#include "Platform/UI/ActivityIndicatorView.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Layer.h"
#include "Platform/UI/Screen.h"
#include "UIToolkit/NBColor.h"
#include "UIToolkit/NBFont.h"
#include "UIToolkit/NBSkyTextHalo.h"
#include "ViewControllers/Onboarding/NBFirstLaunchProgressRing.h"
#include "ViewControllers/Onboarding/NBVideoTutorialViewController.h"

#include <cmath>

namespace {

using plat::resources::localizedString;

// The flow's layout, drawn for a 320 × 568 screen (shorter screens start 46 points higher): the
// ring low on the screen at load, the choice inside the ring, the content container tall enough
// for the search screen that comes under the ring.
constexpr double RingSide = 280;
constexpr double RingTop = 338;
constexpr plat::Size ChoiceSize { 190, 190 };
constexpr double ChoiceButtonTop = 128;
constexpr plat::Size ChoiceButtonSize { 90, 40 };
constexpr double ChoiceButtonGap = 10;
constexpr double ContentHeightInScreens = 3;

constexpr double IntroSlideDuration = 2.0;
constexpr float IntroProgress = 0.5;
constexpr double IntroProgressDelay = 1.25;
constexpr double ChoiceColorDuration = 5.0 / 3.0;
constexpr double ChoiceFadeDuration = 0.5;
constexpr double ChoiceFadeDelay = 7.0 / 6.0;
constexpr double SearchSlideDuration = 0.75;
constexpr double SearchButtonMargin = 6;
constexpr double SearchScreenGap = 32;
constexpr double SelectionSlideDuration = 0.75;
constexpr double SelectionSlideExtra = 200;
constexpr double FinishSlideDuration = 2.0;
constexpr double FinishRingMargin = 100;
constexpr double LaunchImageDissolve = 0.2;
// How much of its white a choice not taken keeps.
constexpr double DisabledChoiceFade = 0.3;
// The pale peach sunset the content slides over for the search, as relative luminances from its
// darkest to its brightest.
const NBSky PaleSunset = NBSky::day(0.45, 0.55);

plat::Color hexColor(std::uint32_t rgb) { return NBColor::colorWithHexValue((rgb << 8) | 0xFF); }

std::shared_ptr<plat::Button> makeChoiceButton(const plat::Rect& frame)
{
    auto button = plat::Button::create();
    button->setFrame(frame);
    button->setTitleColor(plat::Color::white());
    // Disabled, the title fades the halo's way, to a grey dim enough to read at 3:1 over the pale
    // sunset by itself (see `advanceToLocationSearch`).
    button->setTitleColor(NBSkyTextHalo::fadedColor(plat::Color::white(), DisabledChoiceFade), plat::ControlStateDisabled);
    button->titleLabel()->setFont(NBFont::regularAppFontOfSize(16));
    button->layer()->setBorderWidth(1);
    button->layer()->setBorderColor(plat::Color::white().withAlpha(0.8));
    button->layer()->setCornerRadius(frame.height() / 2);
    // On the violet dusk of the choice a white title reads by itself; the one that stays over the
    // pale sunset of the search takes a soft shade there (`advanceToLocationSearch`).
    return button;
}

}

std::shared_ptr<NBFirstLaunchExperienceViewController> NBFirstLaunchExperienceViewController::create()
{
    return std::make_shared<NBFirstLaunchExperienceViewController>();
}

std::shared_ptr<NBFirstLaunchExperienceViewController> NBFirstLaunchExperienceViewController::self()
{
    return std::static_pointer_cast<NBFirstLaunchExperienceViewController>(shared_from_this());
}

// The nib in code: the content container with the ring, and the choice view.
void NBFirstLaunchExperienceViewController::loadView()
{
    const plat::Rect screen = plat::Screen::mainBounds();
    auto root = plat::View::create(screen);
    root->setBackgroundColor(hexColor(0x0E0F2A));
    root->setClipsToBounds(true);
    setView(root);
    std::weak_ptr<NBFirstLaunchExperienceViewController> weakSelf = self();

    m_contentContainerView = plat::View::create({ 0, 0, screen.width(), screen.height() * ContentHeightInScreens });
    m_contentContainerView->setAutoresizingMask(plat::AutoresizingFlexibleWidth);
    root->addSubview(m_contentContainerView);
    m_progressRingView = NBFirstLaunchProgressRing::create({ std::round((screen.width() - RingSide) / 2), RingTop, RingSide, RingSide });
    // Centred across the screen, in either orientation.
    m_progressRingView->setAutoresizingMask(plat::AutoresizingFlexibleLeftMargin | plat::AutoresizingFlexibleRightMargin);
    m_contentContainerView->addSubview(m_progressRingView);

    m_locationsModeChoiceView = plat::View::create({ {}, ChoiceSize });
    m_locationsModeInstructionLabel = plat::Label::create({ 0, 10, ChoiceSize.width, ChoiceButtonTop - 18 });
    m_locationsModeChoiceView->addSubview(m_locationsModeInstructionLabel);
    const double buttonsLeft = (ChoiceSize.width - 2 * ChoiceButtonSize.width - ChoiceButtonGap) / 2;
    m_locationsModeCurrentButton = makeChoiceButton({ { buttonsLeft, ChoiceButtonTop }, ChoiceButtonSize });
    m_locationsModeCurrentButton->addTarget(weakSelf, [](NBFirstLaunchExperienceViewController& flow) { flow.locationModeCurrentButtonTapped(); },
        plat::ControlEventTouchUpInside);
    m_locationsModeChoiceView->addSubview(m_locationsModeCurrentButton);
    m_locationsModeSearchButton = makeChoiceButton(
        { { buttonsLeft + ChoiceButtonSize.width + ChoiceButtonGap, ChoiceButtonTop }, ChoiceButtonSize });
    m_locationsModeSearchButton->addTarget(weakSelf, [](NBFirstLaunchExperienceViewController& flow) { flow.locationModeSearchButtonTapped(); },
        plat::ControlEventTouchUpInside);
    m_locationsModeChoiceView->addSubview(m_locationsModeSearchButton);
    m_currentLocationActivityIndicator = plat::ActivityIndicatorView::create(plat::ActivityIndicatorView::Style::White);
    m_currentLocationActivityIndicator->setFrame({ buttonsLeft + ChoiceButtonSize.width / 2 - 10, ChoiceButtonTop + ChoiceButtonSize.height + 8, 20, 20 });
    m_locationsModeChoiceView->addSubview(m_currentLocationActivityIndicator);
}

void NBFirstLaunchExperienceViewController::viewDidLoad()
{
    if (m_userLocationsController && !m_userLocationsController->savedLocations().empty())
        advanceToFinish();

    auto root = view();
    auto top = plat::Image::named("FLE_background_top");
    auto bottom = plat::Image::named("FLE_background_bottom");
    m_skyTopSize = top ? top->size() : plat::Size {};
    m_skyBottomHeight = bottom ? bottom->size().height : 0;
    auto background = plat::View::create({});
    // Each picture fills its own view, which the layout sizes to the picture scaled to the screen.
    m_backgroundTopImageView = plat::ImageView::create(plat::Image::named("LaunchImage"));
    m_backgroundTopImageView->setContentMode(plat::ContentMode::ScaleToFill);
    background->addSubview(m_backgroundTopImageView);
    auto bottomView = plat::ImageView::create(bottom);
    bottomView->setContentMode(plat::ContentMode::ScaleToFill);
    background->addSubview(bottomView);
    root->addSubview(background);
    m_backgroundContainerView = background;
    layoutBackground();

    // The launch picture hands over to the flow's own sky.
    std::weak_ptr<NBFirstLaunchExperienceViewController> weakFlow = self();
    plat::AnimationOptions dissolve;
    dissolve.transitionCrossDissolve = true;
    plat::View::transition(*root, LaunchImageDissolve, dissolve, [weakFlow, top] {
        auto flow = weakFlow.lock();
        if (!flow)
            return;
        flow->m_backgroundTopImageView->setImage(top);
        flow->layoutBackground();
    });

    m_contentContainerView->setBackgroundColor(plat::Color::clear());
    root->bringSubviewToFront(*m_contentContainerView);
    m_progressRingView->setBackgroundColor(plat::Color::clear());
    m_progressRingView->setStartColor(hexColor(0x202244));
    m_progressRingView->setEndColor(hexColor(0x4545A3));
    m_progressRingView->setProgress(0);

    // Centred on the ring, which the intro brings to the middle of the screen: so the choice stands
    // in the middle of the screen when it shows, and rides with the content when the search slides
    // in under it.
    const plat::Rect ring = m_progressRingView->frame();
    m_locationsModeChoiceView->setFrame({ std::round(ring.midX() - ChoiceSize.width / 2), std::round(ring.midY() - ChoiceSize.height / 2),
        ChoiceSize.width, ChoiceSize.height });
    m_locationsModeChoiceView->setAutoresizingMask(plat::AutoresizingFlexibleLeftMargin | plat::AutoresizingFlexibleRightMargin);
    m_locationsModeChoiceView->setBackgroundColor(plat::Color::clear());
    m_locationsModeChoiceView->setHidden(true);
    m_contentContainerView->addSubview(m_locationsModeChoiceView);
    setupLocationModeSelection();

    auto keep = self();
    plat::dispatchAfter(IntroDelay, [keep] { keep->runIntro(); });

    if (plat::Screen::mainBounds().height() < ShortScreenHeight)
        slideToContentContainerOffset(ShortScreenShift, ShortScreenShift, 0);
}

double NBFirstLaunchExperienceViewController::backgroundScale()
{
    const double width = isViewLoaded() ? view()->bounds().width() : plat::Screen::mainBounds().width();
    return m_skyTopSize.width > 0 && width > m_skyTopSize.width ? width / m_skyTopSize.width : 1.0;
}

void NBFirstLaunchExperienceViewController::layoutBackground()
{
    auto background = backgroundContainerView();
    if (!background)
        return;
    m_laidOutSize = view()->bounds().size;
    const double width = m_laidOutSize.width;
    const double scale = backgroundScale();
    const double topHeight = m_skyTopSize.height * scale;
    // As wide as the view and as tall as both pictures; placed by bounds and centre, as its
    // transform holds the offset.
    background->setBounds({ 0, 0, width, topHeight + m_skyBottomHeight * scale });
    background->setCenter({ width / 2, background->bounds().height() / 2 });
    background->setTransform(plat::AffineTransform::makeTranslation(0, -m_backgroundOffset * scale));
    // The top picture at its own size (the launch picture's while it shows), scaled; the bottom
    // one under it, as wide as the view.
    auto shown = m_backgroundTopImageView->image();
    const plat::Size topSize = shown ? shown->size() : m_skyTopSize;
    m_backgroundTopImageView->setFrame({ 0, 0, topSize.width * scale, topSize.height * scale });
    for (const auto& subview : background->subviews()) {
        if (subview != m_backgroundTopImageView)
            subview->setFrame({ 0, topHeight, width, m_skyBottomHeight * scale });
    }
}

void NBFirstLaunchExperienceViewController::viewDidLayoutSubviews()
{
    ViewController::viewDidLayoutSubviews();
    // A new size (the window turned): the sky fills the new width.
    if (view()->bounds().size != m_laidOutSize && backgroundContainerView())
        layoutBackground();
}

void NBFirstLaunchExperienceViewController::setupLocationModeSelection()
{
    m_locationsModeCurrentButton->setTitle(localizedString("Current_Abbr10"));
    m_locationsModeCurrentButton->titleLabel()->setAdjustsFontSizeToFitWidth(true);
    m_locationsModeSearchButton->setTitle(localizedString("Search_Abbr10"));
    m_locationsModeCurrentButton->setExclusiveTouch(true);
    m_locationsModeSearchButton->setExclusiveTouch(true);

    plat::TextAttributes attributes;
    attributes.font = NBFont::lightAppFontOfSize(17);
    attributes.foregroundColor = plat::Color::white();
    plat::ParagraphStyle paragraph;
    paragraph.alignment = plat::TextAlignment::Center;
    paragraph.lineSpacing = 5;
    attributes.paragraphStyle = paragraph;
    m_locationsModeInstructionLabel->setNumberOfLines(0);
    m_locationsModeInstructionLabel->setTextAlignment(plat::TextAlignment::Center);
    m_locationsModeInstructionLabel->setAttributedText(plat::AttributedString(localizedString("RequiresYourToSetYourFavoriteLocation"), attributes));
}

void NBFirstLaunchExperienceViewController::slideToContentContainerOffset(double contentOffset, double backgroundOffset, double duration,
    std::function<void()> completion)
{
    auto content = m_contentContainerView;
    auto background = backgroundContainerView();
    // The offsets are in the sky pictures' points; the sky is shown scaled.
    const double scaledBackgroundOffset = backgroundOffset * backgroundScale();
    if (background)
        m_backgroundOffset = backgroundOffset;
    plat::View::animate(
        duration,
        [content, background, contentOffset, scaledBackgroundOffset] {
            content->setTransform(plat::AffineTransform::makeTranslation(0, -contentOffset));
            if (background)
                background->setTransform(plat::AffineTransform::makeTranslation(0, -scaledBackgroundOffset));
        },
        [completion = std::move(completion)](bool) {
            if (completion)
                completion();
        });
}

void NBFirstLaunchExperienceViewController::runIntro()
{
    const double offset = std::floor(m_progressRingView->frame().midY() - view()->bounds().height() / 2);
    slideToContentContainerOffset(offset, IntroBackgroundOffset, IntroSlideDuration);
    m_progressRingView->setProgress(IntroProgress, true, IntroProgressDelay);
    advanceToLocationModeSelection();
}

void NBFirstLaunchExperienceViewController::advanceToLocationModeSelection()
{
    m_progressRingView->setStartColor(hexColor(0x4545A3), hexColor(0xF5C073), true, ChoiceColorDuration);
    auto choice = m_locationsModeChoiceView;
    choice->setHidden(false);
    choice->setAlpha(0);
    plat::View::animate(ChoiceFadeDuration, ChoiceFadeDelay, {}, [choice] { choice->setAlpha(1); });
}

void NBFirstLaunchExperienceViewController::locationModeCurrentButtonTapped()
{
    m_currentLocationActivityIndicator->startAnimating();
    if (!m_userLocationsController)
        return;
    std::weak_ptr<NBFirstLaunchExperienceViewController> weakSelf = self();
    m_userLocationsController->startTrackingGeoLocationWithCompletionHandler(
        [weakSelf](const std::shared_ptr<NBUserLocation>& location, const std::optional<plat::Error>&) {
            auto flow = weakSelf.lock();
            if (!flow)
                return;
            flow->m_currentLocationActivityIndicator->stopAnimating();
            if (location)
                flow->advanceToFinish();
            else
                flow->showGPSErrorAlert();
        });
}

void NBFirstLaunchExperienceViewController::showGPSErrorAlert()
{
    const auto status = plat::LocationManager::authorizationStatus();
    const bool allowed = status == plat::AuthorizationStatus::AuthorizedAlways || status == plat::AuthorizationStatus::AuthorizedWhenInUse;
    const char* message = plat::LocationManager::locationServicesEnabled() && allowed ? "CannontDetermineYourCurrentLocation"
                                                                                     : "TurnOnLocationServices_phrase";
    auto alert = plat::AlertView::create(localizedString("GPSError"), localizedString(message),
        std::weak_ptr<plat::AlertViewDelegate>(self()), localizedString("OK"));
    alert->setTag(GPSErrorAlertTag);
    alert->show();
}

void NBFirstLaunchExperienceViewController::willDismissWithButtonIndex(plat::AlertView& alert, long)
{
    if (alert.tag() == GPSErrorAlertTag && !m_locationSearchViewController)
        advanceToLocationSearch();
}

void NBFirstLaunchExperienceViewController::locationModeSearchButtonTapped()
{
    m_currentLocationActivityIndicator->stopAnimating();
    if (!m_locationSearchViewController)
        advanceToLocationSearch();
}

void NBFirstLaunchExperienceViewController::advanceToLocationSearch()
{
    auto content = m_contentContainerView;
    const plat::Rect button = m_locationsModeSearchButton->convertRectTo(m_locationsModeSearchButton->bounds(), content.get());
    slideToContentContainerOffset(std::floor(button.minY() - SearchButtonMargin), SearchBackgroundOffset, SearchSlideDuration);
    m_progressRingView->setStartColor(hexColor(0xFBBC67), hexColor(0x89C8F8), true, SearchSlideDuration);
    m_progressRingView->setProgress(1.0f, true, 0);
    m_locationsModeCurrentButton->setEnabled(false);
    // Over the pale sunset the faded grey reads by itself (3:1); white needs a soft shade.
    NBSkyTextHalo::applyOnSky(*m_locationsModeSearchButton->titleLabel(), plat::Color::white(), PaleSunset);

    const double y = m_progressRingView->frame().maxY() + SearchScreenGap;
    const double height = view()->bounds().height() - (y + content->frame().minY());
    addLocationSearchViewControllerWithFrame({ 0, y, content->bounds().width(), height });
    if (!m_locationSearchViewController)
        return;
    auto searchView = m_locationSearchViewController->view();
    const plat::Rect frame = searchView->frame();
    searchView->setFrame(frame.offsetBy(0, frame.height()));
    plat::View::animate(SearchSlideDuration, [searchView, frame] { searchView->setFrame(frame); });
}

void NBFirstLaunchExperienceViewController::addLocationSearchViewControllerWithFrame(const plat::Rect& frame)
{
    auto screen = m_searchScreenMaker ? m_searchScreenMaker() : nullptr;
    if (!screen)
        return;
    m_locationSearchViewController = screen;
    screen->setShouldShowCancelButton(false);
    if (auto behaviour = std::dynamic_pointer_cast<NBLocationSearchController>(screen->delegate()))
        behaviour->setDelegate(std::weak_ptr<NBLocationSearchControllerDelegate>(self()));
    addChildViewController(screen);
    auto searchView = screen->view();
    searchView->setFrame(frame);
    searchView->setAutoresizingMask(plat::AutoresizingFlexibleWidth);
    // The screen keeps its own veil: its white field, names and glyphs read on it, with no halo,
    // over the pale sunset as over the scene.
    m_contentContainerView->addSubview(searchView);
    screen->didMoveToParentViewController(self());
}

void NBFirstLaunchExperienceViewController::locationSearchViewControllerSelectedLocation(NBLocationSearchController&, const NBLocation&)
{
    if (m_locationSearchViewController) {
        auto searchView = m_locationSearchViewController->view();
        const double drop = m_progressRingView->frame().maxY() + view()->bounds().height() + SelectionSlideExtra - searchView->frame().minY();
        plat::View::animate(SelectionSlideDuration, [searchView, drop] { searchView->setFrame(searchView->frame().offsetBy(0, drop)); });
    }
    auto keep = self();
    plat::dispatchAfter(SelectionToFinishDelay, [keep] { keep->advanceToFinish(); });
}

void NBFirstLaunchExperienceViewController::advanceToFinish()
{
    // Reached by the saved locations at load, a GPS fix or a picked city, whichever comes first; a
    // fix that arrives after the user picked a city would otherwise slide twice and show two tours.
    if (m_finishStarted)
        return;
    m_finishStarted = true;
    m_progressRingView->setProgress(1.0f, true, 0);
    auto keep = self();
    slideToContentContainerOffset(m_progressRingView->frame().maxY() + FinishRingMargin, FinishBackgroundOffset, FinishSlideDuration,
        [keep] { keep->startVideoTutorial(); });
}

void NBFirstLaunchExperienceViewController::startVideoTutorial()
{
    auto tour = NBVideoTutorialViewController::create(m_googleAnalyticsController);
    tour->setDelegate(std::weak_ptr<NBVideoTutorialViewControllerDelegate>(self()));
    presentViewController(tour, false);
}

void NBFirstLaunchExperienceViewController::videoTutorialViewControllerDidFinish(NBVideoTutorialViewController&, int page)
{
    auto keep = self();
    if (m_googleAnalyticsController)
        m_googleAnalyticsController->skippedFirstLaunchTutorialAtPage(page);
    auto delegate = this->delegate();
    if (!delegate)
        return;
    delegate->firstLaunchExperienceControllerDidFinish(*this);
    // The delegate has put its own screen in the window (under a snapshot of the tour): the tour
    // goes now, or it would stay in the window above the new root.
    if (presentedViewController())
        dismissViewController(false);
}
