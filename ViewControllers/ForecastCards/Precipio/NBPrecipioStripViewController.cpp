/*
 * Joins the wheel page and the list page in one vertical paging strip and keeps them on the same
 * place, refresh key and minute. viewDidLoad builds the frame around the strip first, then the
 * pages, and then reloads the strip and refreshes both. A minute chosen on one page is passed to
 * the other through the two didSelectPrecipioMinute overloads, and the wheel's forecast supplies
 * the phrase above them. A new location, from the search or from following the device, goes
 * through updateForNewUserLocation, which rebinds everything in a fixed order.
 */
#include "ViewControllers/ForecastCards/Precipio/NBPrecipioStripViewController.h"

#include "AppShell/Refresh/NBPullToRefreshGestureHandler.h"
#include "AppShell/Refresh/NBRefreshController.h"
#include "AppShell/Strips/NBStripViewController.h"
#include "Locations/NBUserLocation.h"
#include "Locations/NBUserLocationsController.h"
#include "Locations/PlacemarkAdditions.h"
#include "Locations/Search/NBPinpointSearchController.h"
#include "Locations/Search/NBSearchViewController.h"
#include "NBKit/Model/NBPrecipioForecast.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/Locale.h"
#include "Platform/Foundation/Resources.h"
#include "Platform/Foundation/TextUtilities.h"
#include "Platform/Graphics/AttributedString.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/ScrollView.h"
#include "UIToolkit/NBFont.h"
#include "UIToolkit/NBGradientView.h"
#include "ViewControllers/ForecastCards/Precipio/NBPrecipioAnalytics.h"
#include "ViewControllers/NBPlainPanelSky.h"

namespace {

// The overlay's layout: the name and the phrase under the location bar (which stays over the
// overlay's top 54 points), the page area, the address button at the bottom.
constexpr double BrandingTop = 56;
constexpr double BrandingHeight = 26;
constexpr double PhraseHeight = 40;
// Name and phrase end at 56 + 26 + 40 = 122, so the pages begin 2 points below them. Changing one
// of those heights means changing this too.
constexpr double PageAreaTop = 124;
constexpr double SearchButtonHeight = 40;
constexpr double SearchButtonBottomMargin = 12;

}

std::shared_ptr<NBPrecipioStripViewController> NBPrecipioStripViewController::create(std::shared_ptr<NBUserLocation> userLocation,
    std::shared_ptr<NBRefreshController> refreshDelegate)
{
    auto overlay = std::make_shared<NBPrecipioStripViewController>(std::move(userLocation), std::move(refreshDelegate));
    // The strip is tied to the overlay here and not in the constructor, because a shared pointer
    // to the overlay exists only once make_shared has returned.
    overlay->m_stripViewController->setDataSource(overlay);
    overlay->m_stripViewController->setDelegate(overlay);
    return overlay;
}

NBPrecipioStripViewController::NBPrecipioStripViewController(std::shared_ptr<NBUserLocation> userLocation,
    std::shared_ptr<NBRefreshController> refreshDelegate)
    : m_userLocation(std::move(userLocation))
    , m_refreshController(std::move(refreshDelegate))
    , m_stripViewController(NBStripViewController::create())
{
}

NBPrecipioStripViewController::~NBPrecipioStripViewController() = default;

std::weak_ptr<NBPrecipioStripViewController> NBPrecipioStripViewController::weakSelf()
{
    return std::static_pointer_cast<NBPrecipioStripViewController>(shared_from_this());
}

std::string NBPrecipioStripViewController::precipioOverlayRefreshKeyPrefix() const
{
    // A missing location or identifier still yields a key, built on an empty identifier. The pages
    // and the refresh controller must be given the same string, so they all take it from here.
    std::string identifier = m_userLocation ? m_userLocation->identifier().value_or(std::string()) : std::string();
    return NBRefreshController::precipioOverlayRefreshKey(identifier);
}

void NBPrecipioStripViewController::viewDidLoad()
{
    NBPresentableViewController::viewDidLoad();
    auto root = view();
    nb_veilOverlay(*root, m_userLocation);
    plat::Rect b = root->bounds();

    m_brandingLabel = plat::Label::create({ 0, BrandingTop, b.size.width, BrandingHeight });
    m_brandingLabel->setTextAlignment(plat::TextAlignment::Center);
    m_brandingLabel->setAutoresizingMask(plat::AutoresizingFlexibleWidth);
    root->addSubview(m_brandingLabel);
    m_phraseLabel = plat::Label::create({ 20, BrandingTop + BrandingHeight, b.size.width - 40, PhraseHeight });
    m_phraseLabel->setTextAlignment(plat::TextAlignment::Center);
    m_phraseLabel->setTextColor(plat::Color::white());
    m_phraseLabel->setFont(NBFont::lightAppFontOfSize(16));
    m_phraseLabel->setNumberOfLines(2);
    m_phraseLabel->setAutoresizingMask(plat::AutoresizingFlexibleWidth);
    root->addSubview(m_phraseLabel);
    m_searchBarButton = plat::Button::create();
    m_searchBarButton->setTitleColor(plat::Color::white());
    m_searchBarButton->addTarget(weakSelf(), &NBPrecipioStripViewController::searchButtonPressed, plat::ControlEventTouchUpInside);
    root->addSubview(m_searchBarButton);
    m_gradientView = NBGradientView::create();
    root->addSubview(m_gradientView);
    // Called by hand to give the button and the gradient view their frames, as the strip's view is
    // sized from the gradient view's bounds below. The pages do not exist yet, so it returns
    // before it touches them.
    viewDidLayoutSubviews();

    setSearchButtonLabel();
    m_gradientView->setGradientStopsAtTop(std::vector<double> { 0, 5 }, std::vector<double> { 5, 0 });

    addChildViewController(m_stripViewController);
    auto stripView = m_stripViewController->view();
    stripView->setFrame(m_gradientView->bounds());
    stripView->setAutoresizingMask(plat::AutoresizingFlexibleWidth | plat::AutoresizingFlexibleHeight);
    m_gradientView->addSubview(stripView);
    auto scrollView = m_stripViewController->scrollView();
    scrollView->setScrollsToTop(false);
    // With paging on, a drag comes to rest on one page or the other, so didEndDraggingAt can tell
    // them apart by a single threshold.
    scrollView->setPagingEnabled(true);
    scrollView->setBounces(false);

    std::string key = precipioOverlayRefreshKeyPrefix();
    // The overlay's interval is in place for this key before the pages that carry the key are made
    // and refreshed.
    if (m_refreshController)
        m_refreshController->setAutoRefreshInterval(OverlayRefreshInterval, key);

    m_circlePage = NBPrecipioCircleViewController::create(m_userLocation, key);
    m_circlePage->setDelegate(weakSelf());
    m_circlePage->setRefreshDelegate(m_refreshController);
    m_circlePage->setAnalytics(m_analytics);
    m_listPage = NBPrecipioListViewController::precipioListViewControllerWithUserLocation(m_userLocation, key);
    m_listPage->setDelegate(weakSelf());
    m_listPage->setRefreshDelegate(m_refreshController);

    m_phraseLabel->setText({});
    plat::AttributedString branding;
    branding.append(plat::resources::localizedString("Precipio"), { .font = NBFont::lightAppFontOfSize(20), .foregroundColor = plat::Color::white() });
    // Raising the 9 point letters by 5 sets them as a superscript beside the 20 point name.
    branding.append("TM", { .font = NBFont::regularAppFontOfSize(9), .foregroundColor = plat::Color::white(), .baselineOffset = 5 });
    m_brandingLabel->setAttributedText(branding);

    // Both pages must exist by now, since the strip gets them from viewControllerAtIndex, which
    // hands out these members.
    m_stripViewController->reloadData();
    m_circlePage->refreshImmediately();
    m_listPage->refreshImmediately();
    configureFollowMeSettings();
    m_panGestureMediator = NBOverlayPanGestureMediator::create(shared_from_this(), std::weak_ptr<NBOverlayPanGestureMediatorDelegate>(weakSelf()),
        m_pullToRefreshGestureHandler);
}

void NBPrecipioStripViewController::viewDidLayoutSubviews()
{
    NBPresentableViewController::viewDidLayoutSubviews();
    plat::Rect b = view()->bounds();
    // Laid out from the bottom up: in a view 568 high the button starts at 568 - 12 - 40 = 516,
    // and the page area gets 516 - 8 - 124 = 384. Below a height of 184 the area would turn
    // negative and is held at 0.
    double searchTop = b.size.height - SearchButtonBottomMargin - SearchButtonHeight;
    m_searchBarButton->setFrame({ 20, searchTop, b.size.width - 40, SearchButtonHeight });
    plat::Rect area { 0, PageAreaTop, b.size.width, std::max(0.0, searchTop - 8 - PageAreaTop) };
    if (m_gradientView->frame() != area)
        m_gradientView->setFrame(area);
    // True in the call from viewDidLoad, before the pages are made; a later pass gives them their
    // height.
    if (!m_circlePage)
        return;

    // The strip leaves a page's height to the page: the wheel page takes the page area's, the list
    // page too, so each fills one page of the strip. Only a change reloads the strip.
    bool resized = false;
    for (const std::shared_ptr<plat::ViewController>& page : { std::static_pointer_cast<plat::ViewController>(m_circlePage),
             std::static_pointer_cast<plat::ViewController>(m_listPage) }) {
        auto pageView = page->view();
        plat::Rect frame = pageView->frame();
        if (frame.size.height != area.size.height) {
            pageView->setFrame({ frame.origin.x, frame.origin.y, frame.size.width, area.size.height });
            resized = true;
        }
    }
    if (resized) {
        auto strip = m_stripViewController;
        // The block holds the strip itself rather than the overlay, so it stays valid on its own.
        plat::View::animate(ScrollDuration, [strip] { strip->reloadData(); });
    }
    // The wheel page is reported once, in the first layout that has pages. Later page changes by
    // dragging are reported from didEndDraggingAt.
    if (!m_reportedPresentation) {
        m_reportedPresentation = true;
        reportScreenView(*m_circlePage);
    }
}

void NBPrecipioStripViewController::reportScreenView(const plat::ViewController& page)
{
    if (m_analytics)
        m_analytics->captureScreenViewForViewController(page);
}

std::shared_ptr<plat::ViewController> NBPrecipioStripViewController::viewControllerAtIndex(NBStripViewController&, std::size_t index)
{
    // The order fixes the geometry: index 0 is the page at offset 0, index 1 the one below it. The
    // scrolling methods and the threshold test rely on this.
    switch (index) {
    case 0:
        return m_circlePage;
    case 1:
        return m_listPage;
    default:
        return nullptr;
    }
}

void NBPrecipioStripViewController::didEndDraggingAt(NBStripViewController&, plat::Point offset, bool willDecelerate)
{
    // The strip tells again, without deceleration, once a deceleration ends.
    if (willDecelerate)
        return;
    bool showingList = offset.y > ListThreshold;
    // Compared before setShowingPrecipioList overwrites the old state. A drag that falls back to
    // the same page is therefore not reported as a new screen view.
    bool changed = showingList != m_showingPrecipioList;
    setShowingPrecipioList(showingList);
    // The two pages are of different classes, so one side is cast to the common base to give the
    // expression a type.
    if (changed)
        reportScreenView(showingList ? static_cast<const plat::ViewController&>(*m_listPage) : *m_circlePage);
}

void NBPrecipioStripViewController::setShowingPrecipioList(bool showing)
{
    m_showingPrecipioList = showing;
    // The title names the page the button leads to, not the one showing: on the list it offers the
    // summary.
    if (m_circlePage)
        m_circlePage->setMinuteByMinuteListButtonTitle(plat::resources::localizedString(showing ? "View 2-Hour Summary" : "View Minute by Minute List"));
}

void NBPrecipioStripViewController::scrollToPrecipioCircle(bool animated)
{
    m_stripViewController->scrollView()->setContentOffset({ 0, 0 }, animated);
    // Here the flag and the title change at once, even while the scroll is still animating; the
    // way to the list waits for the end.
    setShowingPrecipioList(false);
}

void NBPrecipioStripViewController::scrollToPrecipioList(bool animated)
{
    auto scrollView = m_stripViewController->scrollView();
    // The furthest offset that still fills the strip: with two pages of 384 the content is 768
    // high and the target is 768 - 384 = 384, the top of the list page.
    plat::Point target { scrollView->contentOffset().x, scrollView->contentSize().height - scrollView->frame().size.height };
    // m_showingPrecipioList stays false until the animation ends, so a second press would ask for
    // the list again. This flag makes such a press do nothing.
    if (m_animating)
        return;
    m_animating = true;
    if (!animated) {
        scrollView->setContentOffset(target);
        m_animating = false;
        setShowingPrecipioList(true);
        return;
    }
    // The scroll view eases its offset over the same 0.3 s; the flag and the title follow at the
    // end of it.
    scrollView->setContentOffset(target, true);
    auto weak = weakSelf();
    // The weak pointer lets the overlay go away during the delay; the block then does nothing.
    plat::dispatchAfter(ScrollDuration, [weak] {
        auto self = weak.lock();
        if (!self)
            return;
        self->m_animating = false;
        self->setShowingPrecipioList(true);
    });
}

void NBPrecipioStripViewController::viewMinuteByMinuteListButtonPressed(NBPrecipioCircleViewController&, plat::Button&)
{
    if (m_showingPrecipioList)
        scrollToPrecipioCircle(true);
    else
        scrollToPrecipioList(true);
}

void NBPrecipioStripViewController::didUpdatePrecipioForecast(NBPrecipioCircleViewController&, const std::shared_ptr<const NBPrecipioForecast>& forecast)
{
    // The label exists only once the view has loaded. A null forecast, or one without a phrase,
    // clears the text instead of leaving the old phrase.
    if (m_phraseLabel)
        m_phraseLabel->setText(forecast ? forecast->phrase().value_or(std::string()) : std::string());
}

void NBPrecipioStripViewController::didSelectPrecipioMinute(NBPrecipioCircleViewController&, const NBPrecipioMinute& minute)
{
    // The list scrolls with its table's delegate detached, so this choice does not come back
    // through the overload below.
    if (m_listPage)
        m_listPage->selectPrecipioMinute(minute);
}

void NBPrecipioStripViewController::didSelectPrecipioMinute(NBPrecipioListViewController&, const NBPrecipioMinute& minute)
{
    // The list reports on every scroll step, so this can run many times within one drag.
    if (m_circlePage)
        m_circlePage->setSelectedPrecipioMinute(minute, false);
}

void NBPrecipioStripViewController::setSearchButtonLabel()
{
    std::optional<std::string> name;
    if (m_userLocation && m_userLocation->pinpointLocation())
        name = nb_preferredName(*m_userLocation->pinpointLocation());
    // A location without a pinpoint, and a pinpoint without a preferred name, both fall back to
    // the prompt for an address.
    std::string title = name ? *name : plat::resources::localizedString("EnterYourExactAddress");
    if (m_searchBarButton)
        m_searchBarButton->setTitle(plat::capitalized(title, plat::Locale::current()));
}

void NBPrecipioStripViewController::searchButtonPressed()
{
    auto presenter = presentationController();
    // Both are checked before the factory runs, so no screen is built that could not be presented.
    if (!m_searchScreenFactory || !presenter)
        return;
    auto screen = m_searchScreenFactory();
    if (!screen)
        return;
    // The overlay is set as delegate before the screen is shown, so that a choice made there
    // reaches pinpointSelectorViewControllerDidSelectUserLocation.
    if (auto behaviour = std::dynamic_pointer_cast<NBPinpointSearchController>(screen->delegate()))
        behaviour->setDelegate(weakSelf());
    presenter->overlayViewController(screen, SearchPresentationType, SearchPresentationOptions);
}

void NBPrecipioStripViewController::pinpointSelectorViewControllerDidSelectUserLocation(NBPinpointSearchController&,
    const std::shared_ptr<NBUserLocation>& userLocation)
{
    updateForNewUserLocation(userLocation);
}

void NBPrecipioStripViewController::updateForNewUserLocation(std::shared_ptr<NBUserLocation> userLocation)
{
    // Null keeps the present place. The follow-me observer passes on whatever the controller
    // holds, which may be no location.
    if (!userLocation)
        return;
    m_userLocation = std::move(userLocation);
    if (isViewLoaded())
        nb_veilOverlay(*view(), m_userLocation);
    if (m_circlePage)
        m_circlePage->setUserLocation(m_userLocation);
    if (m_listPage)
        m_listPage->setUserLocation(m_userLocation);
    // The key contains the location's identifier, so it can be made only after m_userLocation has
    // been replaced.
    std::string key = precipioOverlayRefreshKeyPrefix();
    if (m_refreshController)
        m_refreshController->setAutoRefreshInterval(OverlayRefreshInterval, key);
    // Rebinding put the location's key on the pages; they belong to the overlay's.
    if (m_circlePage)
        m_circlePage->setRefreshKey(key);
    if (m_listPage)
        m_listPage->setRefreshKey(key);
    setSearchButtonLabel();
    // Refreshing waits until each page has its new location and key; earlier, it would run under
    // the old ones.
    if (m_circlePage)
        m_circlePage->refreshImmediately();
    if (m_listPage)
        m_listPage->refreshImmediately();
    configureFollowMeSettings();
    m_panGestureMediator = NBOverlayPanGestureMediator::create(shared_from_this(), std::weak_ptr<NBOverlayPanGestureMediatorDelegate>(weakSelf()),
        m_pullToRefreshGestureHandler);
}

void NBPrecipioStripViewController::configureFollowMeSettings()
{
    // Dropped before the checks, so that moving from the device's location to a chosen place ends
    // the following, and a repeated call does not leave two observers.
    m_followMeObservation.reset();
    if (!m_userLocation || !m_userLocation->isGeoLocation() || !m_userLocationsController)
        return;
    auto weak = weakSelf();
    std::weak_ptr<NBUserLocationsController> controller = m_userLocationsController;
    // The values handed to the observer are ignored and the location is read from the controller.
    // Both captures are weak, so the observation keeps neither object alive.
    m_followMeObservation = m_userLocationsController->currentGeoLocationProperty().observe([weak, controller](const auto&, const auto&) {
        auto self = weak.lock();
        auto locations = controller.lock();
        if (self && locations)
            self->updateForNewUserLocation(locations->currentGeoLocation());
    });
}

void NBPrecipioStripViewController::viewControllerWillBeDismissed()
{
    // From here on a change of the device's location no longer rebinds an overlay that is closing.
    m_followMeObservation.reset();
    // The refresh controller is passed in from outside, so the overlay's interval has to be
    // replaced by the ordinary one, without a key, on leaving.
    if (m_refreshController)
        m_refreshController->setAutoRefreshInterval(OrdinaryRefreshInterval, std::nullopt);
}

NBRefreshableList NBPrecipioStripViewController::childRefreshables() const
{
    // The pages are made in viewDidLoad, so before that the list is empty. The wheel page comes
    // first.
    NBRefreshableList list;
    if (m_circlePage)
        list.push_back(m_circlePage);
    if (m_listPage)
        list.push_back(m_listPage);
    return list;
}
