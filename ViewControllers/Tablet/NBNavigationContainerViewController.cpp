#include "ViewControllers/Tablet/NBNavigationContainerViewController.h"

#include "AppShell/Launch/NBFactoryProtocols.h"
#include "AppShell/Navigation/NBTapDetectingWindow.h"
#include "AppShell/Presentation/NBScreenshotShareController.h"
#include "Locations/LocationList/NBLocationListViewController.h"
#include "Locations/NBUserLocation.h"
#include "Locations/NBUserLocationsController.h"
#include "Locations/Preferences/NBUserPreferences.h"
#include "Locations/Search/NBLocationSearchController.h"
#include "Locations/Search/NBSearchViewController.h"
#include "UIToolkit/NBImageAdditions.h"
#include "UIToolkit/NBImageUtilities.h"
#include "ViewControllers/MapOverlay/NBMapOverlayViewController.h"
#include "ViewControllers/MapOverlay/NBPulldownHandleView.h"
#include "ViewControllers/Menu/NBDebugEnabling.h"
#include "ViewControllers/Tablet/NBNowViewController.h"

#include "Platform/Graphics/Blur.h"
#include "Platform/Graphics/Image.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UI/ActivityViewController.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Control.h"
#include "Platform/UI/FormSheetController.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Layer.h"
#include "Platform/UI/LayoutConstraint.h"
#include "Platform/UI/MailComposeViewController.h"
#include "Platform/UI/PanGestureRecognizer.h"
#include "Platform/UI/Screen.h"
#include "Platform/UI/TapGestureRecognizer.h"

#include <algorithm>
#include <numbers>

namespace {

std::shared_ptr<plat::LayoutConstraint> containerConstraint(const std::shared_ptr<plat::View>& item, plat::LayoutAttribute attribute,
    const std::shared_ptr<plat::View>& container, plat::LayoutAttribute containerAttribute, double constant = 0)
{
    return plat::LayoutConstraint::create({ .firstItem = item,
        .firstAttribute = attribute,
        .secondItem = container,
        .secondAttribute = containerAttribute,
        .constant = constant });
}

std::shared_ptr<plat::LayoutConstraint> sizeConstraint(const std::shared_ptr<plat::View>& item, plat::LayoutAttribute attribute, double constant)
{
    return plat::LayoutConstraint::create({ .firstItem = item, .firstAttribute = attribute, .constant = constant });
}

}

std::shared_ptr<NBNavigationContainerViewController> NBNavigationContainerViewController::create()
{
    return std::make_shared<NBNavigationContainerViewController>(CreationKey {});
}

NBNavigationContainerViewController::~NBNavigationContainerViewController() = default;

// MARK: Life cycle

void NBNavigationContainerViewController::loadView()
{
    // The storyboard's views: the holders of the embedded navigation and ad-and-branding bar.
    auto view = plat::View::create(plat::Screen::mainBounds());
    setViewWithHolders(view);
}

void NBNavigationContainerViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    auto preferences = NBUserPreferences::sharedUserPreferences();
    setMaxBackgroundImageOpacity(preferences->backgroundImageOpacity());

    plat::FormSheetController::sharedBackground() = { .blurred = true, .blurRadius = FormSheetBlurRadius, .backgroundColor = plat::Color::clear() };

    // Sample locations are a developer's aid: only an enabled debug controller seeds them, so a
    // user's saved list never fills with them (nor costs a geocode and an upload each).
    if (m_debugController && m_debugController->isEnabled())
        m_debugController->createSamplingOfLocations();

    auto self = std::static_pointer_cast<NBNavigationContainerViewController>(shared_from_this());
    std::weak_ptr<NBNavigationContainerViewController> weakSelf = self;
    if (m_locationListViewController)
        m_locationListViewController->setDelegate(weakSelf);

    m_kvoController.clear();
    if (m_userLocationsController) {
        m_kvoController.push_back(m_userLocationsController->activeUserLocationProperty().observe([weakSelf](const auto&, const auto& location) {
            auto container = weakSelf.lock();
            if (!container)
                return;
            if (container->m_navigationButtonsViewController)
                container->m_navigationButtonsViewController->setUserLocation(location);
            if (container->m_mapOverlayViewController)
                container->m_mapOverlayViewController->changeActiveUserLocation(location);
        }));
    }
    m_kvoController.push_back(preferences->backgroundImageOpacityProperty().observe([weakSelf](float, float) {
        // The preference is read back clamped to 0...1.
        if (auto container = weakSelf.lock())
            container->setMaxBackgroundImageOpacity(NBUserPreferences::sharedUserPreferences()->backgroundImageOpacity());
    }));
    m_tapObservation = plat::NotificationCenter::defaultCenter().addObserver(NBTapDetectingWindow::DidDetectTapNotification,
        [weakSelf](const plat::Notification& notification) {
            auto container = weakSelf.lock();
            if (!container)
                return;
            auto tapped = notification.value<std::shared_ptr<plat::View>>(NBTapDetectingWindow::TappedViewKey);
            container->windowDidDetectTap(tapped ? *tapped : nullptr);
        });

    prepareBackgroundImageViews();
    prepareMapViewController();
    prepareNavigationButtonsViewController();
    prepareLocationListViewController();
    prepareTagImage();
    applyUserLocationBasedForCurrentLaunchToSetting();
}

void NBNavigationContainerViewController::updateViewConstraints()
{
    m_adAndBrandingHeightConstraint->setConstant(AdAndBrandingBarHeight);
    ViewController::updateViewConstraints();
}

void NBNavigationContainerViewController::viewDidLayoutSubviews()
{
    ViewController::viewDidLayoutSubviews();
    auto view = this->view();
    const plat::Rect bounds = view->bounds();
    const double width = bounds.width();
    const double height = bounds.height();

    if (m_mapWidthConstraint)
        m_mapWidthConstraint->setConstant(width);
    if (m_mapFullyClosed && m_leadingMapConstraint)
        m_leadingMapConstraint->setConstant(width);

    // The constraints' numbers, placed by hand (the platform solves no constraints).
    for (const auto& picture : { m_backgroundImageView, m_blurredBackgroundImageView }) {
        if (picture && picture->superview() == view)
            picture->setFrame(bounds);
    }
    const double barHeight = m_adAndBrandingHeightConstraint->constant();
    // The screens lie between the button bar and the ad-and-branding bar.
    m_navigationContainerView->setFrame({ 0, ButtonBarHeight, width, std::max(0.0, height - barHeight - ButtonBarHeight) });
    m_adAndBrandingContainerView->setFrame({ 0, height - barHeight, width, barHeight });
    if (m_mapOverlayViewController && m_mapOverlayViewController->isViewLoaded() && m_leadingMapConstraint) {
        const double leading = m_leadingMapConstraint->constant();
        m_mapOverlayViewController->view()->setFrame({ leading, 0, m_mapWidthConstraint->constant(), height });
        if (m_mapPulloutTab) {
            // Turned a quarter: 20 wide, 200 tall, its trailing edge on the panel's leading edge
            // plus the tab offset, vertically centred.
            const double trailing = leading + m_tabToMapConstraint->constant();
            m_mapPulloutTab->setCenter({ trailing - MapTabFrameSize.height / 2, height / 2 });
        }
    }
    if (m_navigationButtonsViewController && m_navigationButtonsViewController->isViewLoaded()
        && m_navigationButtonsViewController->view()->superview() == view)
        m_navigationButtonsViewController->view()->setFrame({ 0, 0, width, ButtonBarHeight });
    if (m_locationListViewController && m_locationListVerticalPositionConstraint && m_locationListViewController->view()->superview() == view)
        m_locationListViewController->view()->setFrame({ 0, m_locationListVerticalPositionConstraint->constant(), width, LocationListHeight });
    if (m_locationListTouchCover)
        m_locationListTouchCover->setFrame(bounds);
    if (m_tagImageView) {
        const plat::Size size = m_tagImageView->image() ? m_tagImageView->image()->size() : plat::Size {};
        m_tagImageView->setFrame({ 0, height - size.height, size.width, size.height });
    }
}

void NBNavigationContainerViewController::didRotateFromInterfaceOrientation(int orientation)
{
    ViewController::didRotateFromInterfaceOrientation(orientation);
    view()->layoutIfNeeded();
    placeBlurredBackgroundOnLocationList();
}

void NBNavigationContainerViewController::prepareForSegue(const std::string& identifier, const std::shared_ptr<plat::ViewController>& destination)
{
    // Each embedded screen is taken once; a later segue of either kind changes nothing.
    if (!m_navigationController) {
        if (auto navigation = std::dynamic_pointer_cast<NBNavigationController>(destination)) {
            m_navigationController = navigation;
            navigation->setNavigationDelegate(std::static_pointer_cast<NBNavigationContainerViewController>(shared_from_this()));
            return;
        }
    }
    // The bar's class lives above this library: its segue names it.
    if (!m_adAndBrandingViewController && identifier == ToAdAndBrandingSegue && destination
        && !std::dynamic_pointer_cast<NBNavigationController>(destination))
        m_adAndBrandingViewController = destination;
}

// MARK: Children

void NBNavigationContainerViewController::prepareNavigationButtonsViewController()
{
    if (!m_navigationButtonsViewController)
        return;
    m_navigationButtonsViewController->setDelegate(std::static_pointer_cast<NBNavigationContainerViewController>(shared_from_this()));
    addChildViewController(m_navigationButtonsViewController);
    view()->addSubview(m_navigationButtonsViewController->view());
    m_navigationButtonsViewController->didMoveToParentViewController(shared_from_this());
}

void NBNavigationContainerViewController::prepareLocationListViewController()
{
    if (!m_locationListViewController)
        return;
    addChildViewController(m_locationListViewController);
    auto list = m_locationListViewController->view();
    // Below the button bar, which stays in sight and in reach above the open strip.
    auto bar = m_navigationButtonsViewController && m_navigationButtonsViewController->isViewLoaded() ? m_navigationButtonsViewController->view() : nullptr;
    if (bar && bar->superview() == view())
        view()->insertSubviewBelow(list, *bar);
    else
        view()->addSubview(list);
    m_locationListViewController->didMoveToParentViewController(shared_from_this());
    list->setBackgroundColor(plat::Color::black());
    m_locationListVerticalPositionConstraint = containerConstraint(list, plat::LayoutAttribute::Top, view(), plat::LayoutAttribute::Top, -LocationListHeight);

    // A touch outside the open strip belongs to the strip alone, whatever it would have done below:
    // the cover lies under the strip and the bar and over all the rest, and closes the strip as the
    // finger lands, so no recognizer of a screen, of the map panel or of its tab ever sees it (a tap
    // would drop a point on the map, a flick turn the page under the strip). The window still hears
    // the tap, so a tile in edit mode leaves it.
    m_locationListTouchCover = std::make_shared<plat::Control>(view()->bounds());
    m_locationListTouchCover->setHidden(true);
    m_locationListTouchCover->addTarget(std::static_pointer_cast<NBNavigationContainerViewController>(shared_from_this()),
        [](NBNavigationContainerViewController& self) { self.setLocationListShown(false); }, plat::ControlEventTouchDown);
    view()->insertSubviewBelow(m_locationListTouchCover, *list);
}

void NBNavigationContainerViewController::prepareTagImage()
{
    m_tagImageView = plat::ImageView::create(plat::Image::named(BadgePictureName));
    m_tagImageView->setUserInteractionEnabled(false);
    view()->addSubview(m_tagImageView);
}

// MARK: Refreshables

NBRefreshableList NBNavigationContainerViewController::childRefreshables() const
{
    NBRefreshableList refreshables;
    if (auto bar = std::dynamic_pointer_cast<NBRefreshable>(m_navigationButtonsViewController))
        refreshables.push_back(bar);
    if (m_navigationController) {
        for (const auto& screen : m_navigationController->viewControllers()) {
            if (auto refreshable = std::dynamic_pointer_cast<NBRefreshable>(screen))
                refreshables.push_back(refreshable);
        }
    }
    if (m_mapOverlayViewController)
        refreshables.push_back(m_mapOverlayViewController);
    return refreshables;
}

// MARK: Launch location

void NBNavigationContainerViewController::applyUserLocationBasedForCurrentLaunchToSetting()
{
    if (!m_userLocationsController)
        return;
    auto preferences = NBUserPreferences::sharedUserPreferences();
    std::shared_ptr<NBUserLocation> location;
    switch (preferences->launchToLocationMode()) {
    case NBUserPreferences::LaunchToLastViewedLocation:
        // The stored identifier is a location's identifier, which for the GPS location carries
        // "_GEOLOCATION": match it among all the locations, and fall back to the favourite when
        // nothing (or nothing stored) matches.
        if (const auto& identifier = preferences->lastViewedLocationIdentifier()) {
            for (const auto& candidate : m_userLocationsController->userLocations()) {
                if (candidate && candidate->identifier() == identifier) {
                    location = candidate;
                    break;
                }
            }
        }
        if (!location)
            location = m_userLocationsController->favoriteUserLocation();
        break;
    case NBUserPreferences::LaunchToFirstLocation:
        // The first page, as on the phone: the GPS location when there is one, else the first
        // saved location. A first launch passed by the city search has no fix yet (tracking starts
        // after the flow), and its picked city is the one to show.
        location = m_userLocationsController->userLocationAtIndex(0);
        break;
    default:
        location = m_userLocationsController->favoriteUserLocation();
        break;
    }
    m_userLocationsController->setActiveUserLocation(location);
}

// MARK: The location list strip

bool NBNavigationContainerViewController::isLocationListShown() const
{
    return m_locationListVerticalPositionConstraint && m_locationListVerticalPositionConstraint->constant() >= 0;
}

bool NBNavigationContainerViewController::hasLocationsToList() const
{
    return m_userLocationsController && !m_userLocationsController->userLocations().empty();
}

void NBNavigationContainerViewController::toggleLocationListViewControllerPosition()
{
    setLocationListShown(!isLocationListShown());
}

void NBNavigationContainerViewController::setLocationListShown(bool shown)
{
    // The tablet's list has no add tiles: with no location it would be a blank band.
    if (!m_locationListVerticalPositionConstraint || shown == isLocationListShown() || (shown && !hasLocationsToList()))
        return;
    if (shown) {
        placeBlurredBackgroundOnLocationList();
        m_locationListVerticalPositionConstraint->setConstant(LocationListShownTop);
    } else {
        m_locationListVerticalPositionConstraint->setConstant(-LocationListHeight);
    }
    if (m_locationListTouchCover)
        m_locationListTouchCover->setHidden(!shown);
    auto view = this->view();
    plat::View::animate(SlideDuration, [view] { view->layoutIfNeeded(); });
}

void NBNavigationContainerViewController::windowDidDetectTap(const std::shared_ptr<plat::View>& tappedView)
{
    if (!isLocationListShown())
        return;
    auto list = m_locationListViewController ? m_locationListViewController->view() : nullptr;
    auto nameButton = m_navigationButtonsViewController ? m_navigationButtonsViewController->locationNameButton() : nullptr;
    for (auto view = tappedView; view; view = view->superview()) {
        if (view == list || view == nameButton)
            return;
    }
    setLocationListShown(false);
}

void NBNavigationContainerViewController::didRemoveLocationAtIndex(plat::ViewController&, std::size_t index)
{
    showNeighbourOfRemovedLocation(index);
    if (!hasLocationsToList())
        setLocationListShown(false);
}

void NBNavigationContainerViewController::showNeighbourOfRemovedLocation(std::size_t index)
{
    if (!m_userLocationsController)
        return;
    const auto locations = m_userLocationsController->userLocations();
    const auto& active = m_userLocationsController->activeUserLocation();
    if (active && std::find(locations.begin(), locations.end(), active) != locations.end())
        return;
    // As the phone's pages do: the one that took its place in the list, else the one before it;
    // none left, the screens say there is no location. The bar, the screens and the map panel
    // follow the active location.
    m_userLocationsController->setActiveUserLocation(locations.empty() ? nullptr : locations[std::min(index, locations.size() - 1)]);
}

void NBNavigationContainerViewController::locationListViewControllerDidMakeSignificantChangesToLocations(plat::ViewController&)
{
    if (!hasLocationsToList())
        setLocationListShown(false);
}

void NBNavigationContainerViewController::didSelectLocationAtIndex(plat::ViewController&, std::size_t index, bool animated)
{
    // The list also reports, not animated, the selection it makes itself when the active location
    // changes elsewhere (a search, the first GPS fix): that is no choice of the user's and moves
    // nothing, or every such change would slide the strip in or out.
    if (!animated)
        return;
    if (m_userLocationsController) {
        auto locations = m_userLocationsController->userLocations();
        if (index < locations.size() && locations[index] != m_userLocationsController->activeUserLocation())
            m_userLocationsController->setActiveUserLocation(locations[index]);
    }
    toggleLocationListViewControllerPosition();
}

// MARK: Button bar

void NBNavigationContainerViewController::didPressLocationButton(NBNavigationButtonsViewController&, plat::Button&)
{
    toggleLocationListViewControllerPosition();
}

void NBNavigationContainerViewController::didPressHourlyButton(NBNavigationButtonsViewController&, plat::Button&)
{
    setMapOpen(false);
    if (m_navigationController)
        m_navigationController->navigateToHourlyGraphViewController();
}

void NBNavigationContainerViewController::didPressCurrentConditionsButton(NBNavigationButtonsViewController&, plat::Button&)
{
    setMapOpen(false);
    if (m_navigationController)
        m_navigationController->navigateToNowViewController();
}

void NBNavigationContainerViewController::didPressDailyButton(NBNavigationButtonsViewController&, plat::Button&)
{
    setMapOpen(false);
    if (m_navigationController)
        m_navigationController->navigateToDailyGraphViewController();
}

void NBNavigationContainerViewController::didPressShareButton(NBNavigationButtonsViewController&, plat::Button&)
{
    shareScreenshotOrAnimation();
}

void NBNavigationContainerViewController::didPressSettingsButton(NBNavigationButtonsViewController&, plat::Button&)
{
    setMapOpen(false);
    if (m_navigationController)
        m_navigationController->navigateToSettingsViewController();
}

void NBNavigationContainerViewController::didPressAddLocationButton(NBNavigationButtonsViewController&, plat::Button&)
{
    openLocationSearch();
}

void NBNavigationContainerViewController::didPressMapButton(NBNavigationButtonsViewController&, plat::Button&)
{
    setMapOpen(m_mapFullyClosed);
}

void NBNavigationContainerViewController::didPressEventButton(NBNavigationButtonsViewController&, plat::Button&)
{
    setMapOpen(false);
    if (m_navigationController)
        m_navigationController->navigateToEmptyMockupViewController();
}

// MARK: Sharing

void NBNavigationContainerViewController::shareScreenshotOrAnimation()
{
    if (m_mapFullyClosed || !m_mapOverlayViewController) {
        NBScreenshotShareController::initiateSharingScreenshotWithParentViewController(shared_from_this());
        return;
    }
    shareAnimatedGif(*m_mapOverlayViewController);
}

void NBNavigationContainerViewController::shareAnimatedGif(NBAnimatedGifGenerating& source)
{
    std::weak_ptr weakSelf = std::static_pointer_cast<NBNavigationContainerViewController>(shared_from_this());
    source.generateAnimatedGif([weakSelf](std::vector<std::uint8_t> gifData, std::optional<plat::Error> error) {
        auto self = weakSelf.lock();
        // A failed export shows nothing.
        if (!self || error || gifData.empty())
            return;
        auto sheet = plat::ActivityViewController::create({ plat::ActivityItem::withData(std::move(gifData), "gif") });
        if (!plat::MailComposeViewController::canSendMail())
            sheet->setExcludedActivityTypes({ plat::ActivityType::Mail });
        NBScreenshotShareController::keepShareSheetClearOfAdBar(*sheet, self);
        self->presentViewController(sheet, true);
    });
}

// MARK: City search

void NBNavigationContainerViewController::openLocationSearch()
{
    if (!m_searchMaker || plat::FormSheetController::presentedFormSheet())
        return;
    auto search = m_searchMaker();
    if (!search)
        return;
    // The sheet lies over a blurred picture of the screen, taken as it opens: an open strip leaves
    // the picture at once, not halfway through its slide.
    setLocationListShown(false);
    if (m_locationListViewController && m_locationListViewController->isViewLoaded())
        m_locationListViewController->view()->layer()->removeAllAnimations();
    search->setShouldShowCancelButton(false);
    search->view()->setBackgroundColor(plat::Color::fromWhite(0, 0.5));
    search->view()->setTintColor(plat::Color::fromRGB(1, 0.5, 0));
    if (auto behaviour = std::dynamic_pointer_cast<NBLocationSearchController>(search->delegate()))
        behaviour->setDelegate(std::static_pointer_cast<NBNavigationContainerViewController>(shared_from_this()));
    m_searchFormSheet = plat::FormSheetController::create(search, SearchSheetSize);
    m_searchFormSheet->setDismissesOnBackgroundTap(true);
    m_searchFormSheet->present(true);
}

void NBNavigationContainerViewController::locationSearchViewControllerSelectedLocation(NBLocationSearchController&, const NBLocation&)
{
    // Saving the place and making it active is the search's own work; the observation brings it
    // to the bar and the map panel.
    if (m_searchFormSheet)
        m_searchFormSheet->dismiss(true);
}

// MARK: Backgrounds

void NBNavigationContainerViewController::prepareBackgroundImageViews()
{
    auto picture = plat::Image::named(BackgroundPictureName);
    if (!m_backgroundImageView)
        m_backgroundImageView = plat::ImageView::create(nullptr);
    if (!m_blurredBackgroundImageView)
        m_blurredBackgroundImageView = plat::ImageView::create(nullptr);
    auto view = this->view();
    for (const auto& imageView : { m_backgroundImageView, m_blurredBackgroundImageView }) {
        imageView->setContentMode(plat::ContentMode::ScaleAspectFill);
        imageView->setClipsToBounds(true);
    }
    m_backgroundImageView->setImage(picture);
    m_blurredBackgroundImageView->setImage(picture
            ? plat::blurredImage(*picture, { .radius = BlurRadius, .tintColor = FrostShade, .saturationDeltaFactor = 1.0 })
            : nullptr);
    m_blurredBackgroundImageView->setAlpha(0);
    view->insertSubview(m_backgroundImageView, 0);
    view->insertSubview(m_blurredBackgroundImageView, 1);
    // Applied again now that the pictures are in place (the cap came before them).
    applyCrossFade(1.0f, m_navigationController && !m_navigationController->viewControllers().empty() ? m_navigationController->viewControllers().back() : nullptr);
}

void NBNavigationContainerViewController::navigationControllerAnimationPercentageDidChange(NBNavigationController&, float percentage,
    const std::shared_ptr<plat::ViewController>& targetController)
{
    applyCrossFade(percentage, targetController);
}

void NBNavigationContainerViewController::applyCrossFade(float percentage, const std::shared_ptr<plat::ViewController>& target)
{
    const float max = m_maxBackgroundImageOpacity;
    const float toward = percentage * max;
    const float away = max - percentage * max;
    const bool towardNow = std::dynamic_pointer_cast<NBNowViewController>(target) != nullptr;
    // Only the upper cap: a swipe that turns back reports a negative percentage, and the alpha
    // stays as computed (the renderer draws below 0 as 0).
    const float sharp = std::min(towardNow ? toward : away, max);
    const float blurred = std::min(towardNow ? away : toward, max);
    if (m_backgroundImageView)
        m_backgroundImageView->setAlpha(sharp);
    if (m_blurredBackgroundImageView)
        m_blurredBackgroundImageView->setAlpha(blurred);
}

void NBNavigationContainerViewController::setMaxBackgroundImageOpacity(float opacity)
{
    m_maxBackgroundImageOpacity = opacity;
    std::shared_ptr<plat::ViewController> top;
    if (m_navigationController && !m_navigationController->viewControllers().empty())
        top = m_navigationController->viewControllers().back();
    applyCrossFade(1.0f, top);
    if (m_locationListViewController) {
        if (auto background = m_locationListViewController->backgroundImageView())
            background->setAlpha(opacity);
    }
}

std::shared_ptr<const plat::Image> NBNavigationContainerViewController::updateBlurredScreenshot()
{
    std::shared_ptr<plat::View> list;
    bool listWasHidden = false;
    if (m_locationListViewController && m_locationListViewController->isViewLoaded()) {
        list = m_locationListViewController->view();
        listWasHidden = list->isHidden();
        list->setHidden(true);
    }
    // The picture shows the sharp background fully; afterwards it gets back the alpha it had, so a
    // graph screen's sharp background stays hidden.
    double sharpAlpha = 0;
    if (m_backgroundImageView) {
        sharpAlpha = m_backgroundImageView->alpha();
        m_backgroundImageView->setAlpha(1.0);
    }
    auto shot = nb_screenshot();
    if (m_backgroundImageView)
        m_backgroundImageView->setAlpha(sharpAlpha);
    if (list)
        list->setHidden(listWasHidden);
    if (!shot)
        return nullptr;
    return plat::blurredImage(*shot, { .radius = BlurRadius, .tintColor = std::nullopt, .saturationDeltaFactor = 1.0 });
}

std::shared_ptr<const plat::Image> NBNavigationContainerViewController::turnedScreenshot(double degrees)
{
    auto picture = updateBlurredScreenshot();
    // The turn brings a picture of the device's upright frame into the interface's. Our screen
    // pictures are taken in the interface's own coordinates (their shape follows the
    // orientation), so only a picture whose shape disagrees with the orientation is turned.
    const int orientation = interfaceOrientation();
    const bool interfaceIsPortrait = orientation == 1 || orientation == 2;
    const bool pictureIsPortrait = picture && picture->size().height > picture->size().width;
    if (picture && degrees != 0 && pictureIsPortrait != interfaceIsPortrait)
        picture = NBImageUtilities::rotateImage(*picture, degrees);
    return picture;
}

std::shared_ptr<const plat::Image> NBNavigationContainerViewController::portraitScreenshot()
{
    return turnedScreenshot(interfaceOrientation() == 1 ? 0 : 180);
}

std::shared_ptr<const plat::Image> NBNavigationContainerViewController::landscapeScreenshot()
{
    return turnedScreenshot(interfaceOrientation() == 4 ? 90 : -90);
}

std::shared_ptr<const plat::Image> NBNavigationContainerViewController::backgroundImageForRect(const plat::Rect& rect)
{
    const int orientation = interfaceOrientation();
    auto picture = orientation == 1 || orientation == 2 ? portraitScreenshot() : landscapeScreenshot();
    return picture ? nb_imageWithImage(*picture, rect, 0) : nullptr;
}

void NBNavigationContainerViewController::placeBlurredBackgroundOnLocationList()
{
    if (!m_locationListViewController || !m_locationListViewController->isViewLoaded())
        return;
    auto list = m_locationListViewController->view();
    auto background = m_locationListViewController->backgroundImageView();
    if (!background)
        return;
    // The piece of the screen where the open strip lies.
    auto picture = backgroundImageForRect({ 0, LocationListShownTop, list->bounds().width(), list->bounds().height() });
    plat::AnimationOptions options;
    options.transitionCrossDissolve = true;
    plat::View::transition(*list, ListBackgroundTransitionDuration, options, [&] { background->setImage(picture); });
}

// MARK: Map panel

void NBNavigationContainerViewController::prepareMapViewController()
{
    m_mapFullyClosed = true;
    auto favourite = m_userLocationsController ? m_userLocationsController->favoriteUserLocation() : nullptr;
    if (auto factory = m_mapOverlayFactory.lock())
        m_mapOverlayViewController = factory->mapOverlayViewControllerWithUserLocation(favourite);
    if (!m_mapOverlayViewController)
        m_mapOverlayViewController = NBMapOverlayViewController::create(favourite);
    // The button bar lies over the panel's top: the radar's controls hang below it.
    m_mapOverlayViewController->setTopBarHeight(ButtonBarHeight);
    auto view = this->view();
    const double width = view->bounds().width();
    addChildViewController(m_mapOverlayViewController);
    auto panel = m_mapOverlayViewController->view();
    view->insertSubviewBelow(panel, *m_adAndBrandingContainerView);
    m_mapOverlayViewController->didMoveToParentViewController(shared_from_this());
    m_leadingMapConstraint = containerConstraint(panel, plat::LayoutAttribute::Leading, view, plat::LayoutAttribute::Left, width);
    m_mapWidthConstraint = sizeConstraint(panel, plat::LayoutAttribute::Width, width);

    m_mapPulloutTab = NBPulldownHandleView::create({ { 0, 0 }, MapTabFrameSize });
    m_mapPulloutTab->setTransform(plat::AffineTransform::makeRotation(std::numbers::pi / 2));
    m_mapPulloutTab->setDirection(NBPulldownHandleView::Flat);
    m_mapPulloutTab->setUserInteractionEnabled(true);
    std::weak_ptr weakSelf = std::static_pointer_cast<NBNavigationContainerViewController>(shared_from_this());
    auto pan = plat::PanGestureRecognizer::create();
    pan->addTarget(weakSelf, [](NBNavigationContainerViewController& self, plat::GestureRecognizer& recognizer) {
        self.panMapPosition(static_cast<plat::PanGestureRecognizer&>(recognizer));
    });
    pan->setDelegate(weakSelf);
    auto tap = plat::TapGestureRecognizer::create();
    tap->addTarget(weakSelf, [](NBNavigationContainerViewController& self) { self.mapTabTapped(); });
    tap->setDelegate(weakSelf);
    m_mapPulloutTab->addGestureRecognizer(pan);
    m_mapPulloutTab->addGestureRecognizer(tap);
    view->addSubview(m_mapPulloutTab);
    m_tabToMapConstraint = plat::LayoutConstraint::create({ .firstItem = m_mapPulloutTab,
        .firstAttribute = plat::LayoutAttribute::Trailing,
        .secondItem = panel,
        .secondAttribute = plat::LayoutAttribute::Leading,
        .constant = 0 });
}

void NBNavigationContainerViewController::setMapOpen(bool open)
{
    if (!m_leadingMapConstraint)
        return;
    auto view = this->view();
    if (open) {
        m_tabToMapConstraint->setConstant(MapTabFrameSize.height);
        m_leadingMapConstraint->setConstant(0);
        m_mapPulloutTab->setDirection(NBPulldownHandleView::Up);
        m_mapFullyClosed = false;
    } else {
        m_tabToMapConstraint->setConstant(0);
        m_leadingMapConstraint->setConstant(view->bounds().width());
        m_mapPulloutTab->setDirection(NBPulldownHandleView::Flat);
        m_mapFullyClosed = true;
    }
    plat::View::animate(SlideDuration, [view] { view->layoutIfNeeded(); });
}

void NBNavigationContainerViewController::mapTabTapped()
{
    setMapOpen(m_mapFullyClosed);
}

void NBNavigationContainerViewController::panMapPosition(plat::PanGestureRecognizer& recognizer)
{
    auto view = this->view();
    moveMapPanel(recognizer.state(), recognizer.locationInView(view.get()).x, recognizer.velocityInView(view.get()).x);
}

void NBNavigationContainerViewController::moveMapPanel(plat::GestureRecognizer::State state, double x, double velocityX)
{
    if (!m_leadingMapConstraint)
        return;
    using State = plat::GestureRecognizer::State;
    switch (state) {
    case State::Began:
        m_mapFullyClosed = false;
        m_mapPulloutTab->setDirection(NBPulldownHandleView::Flat);
        m_leadingMapConstraint->setConstant(x);
        break;
    case State::Changed:
        m_leadingMapConstraint->setConstant(x);
        break;
    case State::Ended:
    case State::Cancelled:
        setMapOpen(shouldOpenMapOnRelease(x, velocityX, view()->bounds().width()));
        break;
    default:
        break;
    }
}

bool NBNavigationContainerViewController::shouldOpenMapOnRelease(double x, double velocityX, double containerWidth)
{
    if (velocityX < -MapReleaseVelocity)
        return true;
    if (velocityX > MapReleaseVelocity)
        return false;
    return x < containerWidth / 2;
}
