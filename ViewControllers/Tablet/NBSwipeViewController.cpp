/*
 * Stacks two paging strips, a docked map and a pull-out tab over a sharp and a blurred picture,
 * and serves both strips as data source and delegate. loadView makes the pictures, then
 * viewDidLoad wires the strips and places the rest. Pages are handed out by viewControllerAtIndex,
 * and scrolling comes back through didScrollToContentOffset, which sets the pictures' alphas. The
 * injected horizontal strip, locations controller and map factory are read in viewDidLoad, so they
 * must be set before the view loads.
 */
#include "ViewControllers/Tablet/NBSwipeViewController.h"

#include "AppShell/Launch/NBFactoryProtocols.h"
#include "AppShell/Launch/NBPropertyInjectingStoryboard.h"
#include "AppShell/Launch/NBViewControllerAssembly.h"
#include "AppShell/Strips/NBResizableViewControllerDelegate.h"
#include "AppShell/Strips/NBStripViewCellViewController.h"
#include "AppShell/Strips/NBStripViewController.h"
#include "Locations/NBUserLocationsController.h"
#include "ViewControllers/MapOverlay/NBMapOverlayViewController.h"
#include "ViewControllers/Tablet/NBMapPulloutViewController.h"

#include "Platform/Graphics/Blur.h"
#include "Platform/Graphics/Image.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/ScrollView.h"
#include "Platform/UI/Screen.h"
#include "Platform/UI/Storyboard.h"

#include <algorithm>

// Across, the formula comes down to x / W: at W = 1024, x = 512 gives 0.5 and x = 1024 gives 1.
// Down, it falls as the strip scrolls: at H = 768, y = 192 gives 0.75 and y = 768 gives 0. A zero
// width or height would divide by zero, so it yields 1, the sharp picture alone.
double NBSwipeViewController::sharpAlpha(bool horizontal, plat::Point offset, plat::Size size)
{
    if (horizontal)
        return size.width > 0 ? std::min(1 - (size.width - offset.x) / size.width, 1.0) : 1;
    return size.height > 0 ? std::max((size.height - offset.y) / size.height, 0.0) : 1;
}

std::shared_ptr<NBSwipeViewController> NBSwipeViewController::create()
{
    return std::make_shared<NBSwipeViewController>(CreationKey {});
}

NBSwipeViewController::~NBSwipeViewController() = default;

// Orientations 3 and 4 are the landscape ones; every other value, 0 included, gets the portrait
// size.
plat::Size NBSwipeViewController::pageSize(int orientation)
{
    return orientation == 3 || orientation == 4 ? plat::Size { 1024, 768 } : plat::Size { 768, 1024 };
}

void NBSwipeViewController::loadView()
{
    // The scene's two pictures behind everything.
    auto view = plat::View::create(plat::Screen::mainBounds());
    view->setBackgroundColor(plat::Color::black());
    auto picture = plat::Image::named(BackgroundPictureName);
    m_imageView = plat::ImageView::create(picture);
    // A missing picture leaves both image views without an image, but the views still exist, so
    // the later alpha changes need no check of their own.
    m_blurredImageView = plat::ImageView::create(
        picture ? plat::blurredImage(*picture, { .radius = 10, .tintColor = std::nullopt, .saturationDeltaFactor = 1.0 }) : nullptr);
    // The order counts: the blurred view is added second and so lies above the sharp one.
    for (const auto& imageView : { m_imageView, m_blurredImageView }) {
        imageView->setFrame(view->bounds());
        imageView->setContentMode(plat::ContentMode::ScaleAspectFill);
        // Aspect fill can draw past the view's edges, which clipping cuts off.
        imageView->setClipsToBounds(true);
        imageView->setAutoresizingMask(plat::AutoresizingFlexibleWidth | plat::AutoresizingFlexibleHeight);
        view->addSubview(imageView);
    }
    setView(view);
}

void NBSwipeViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    auto view = this->view();
    auto self = std::static_pointer_cast<NBSwipeViewController>(shared_from_this());
    const plat::Rect bounds = view->bounds();
    m_blurredImageView->setAlpha(0);

    // An injected strip keeps the layout direction it came with; only one made here is set to
    // horizontal.
    if (!m_horizontalStripViewController) {
        m_horizontalStripViewController = NBStripViewController::create();
        m_horizontalStripViewController->setLayoutDirectionType(NBStripViewController::LayoutDirectionHorizontal);
    }
    m_horizontalResizeDelegate = NBResizableViewControllerDelegate::create(m_horizontalStripViewController);
    addChildViewController(m_horizontalStripViewController);
    view->addSubview(m_horizontalStripViewController->view());
    m_horizontalStripViewController->didMoveToParentViewController(self);

    // This strip is not added as a child here: it is page 1 of the horizontal strip. It has to
    // exist, with its data source set, before the horizontal strip reloads, or that page would
    // come back null.
    m_verticalStripViewController = NBStripViewController::create();
    m_verticalStripViewController->setLayoutDirectionType(NBStripViewController::LayoutDirectionVertical);
    m_verticalStripViewController->view()->setBounds(bounds);
    m_verticalStripViewController->setDelegate(std::weak_ptr<NBStripViewControllerDelegate>(self));
    m_verticalStripViewController->setDataSource(std::weak_ptr<NBStripViewControllerDataSource>(self));
    m_verticalResizeDelegate = NBResizableViewControllerDelegate::create(m_verticalStripViewController);

    // The strips are held strongly here, so they get this controller weakly, which avoids a cycle.
    m_horizontalStripViewController->setDelegate(std::weak_ptr<NBStripViewControllerDelegate>(self));
    m_horizontalStripViewController->setDataSource(std::weak_ptr<NBStripViewControllerDataSource>(self));
    m_horizontalStripViewController->view()->setBounds(bounds);
    m_horizontalStripViewController->view()->setFrame(view->frame());
    // Without bouncing, a drag cannot pull the offset below 0, where the across formula in
    // sharpAlpha, limited only at 1, would turn negative.
    m_horizontalStripViewController->scrollView()->setBounces(false);
    m_verticalStripViewController->scrollView()->setBounces(false);
    m_verticalStripViewController->scrollView()->setPagingEnabled(true);
    m_verticalStripViewController->reloadData();
    m_horizontalStripViewController->reloadData();
    m_horizontalStripViewController->scrollView()->setBackgroundColor(plat::Color::fromWhite(0, 0.3));
    const int orientation = interfaceOrientation();
    // The widths match pageSize, so the offset below is exactly one page. In a container of that
    // width sharpAlpha gives 1 there, which agrees with the blurred picture starting at 0.
    const bool landscape = orientation == 3 || orientation == 4;
    // The second page (the strip down) shows first.
    m_horizontalStripViewController->scrollView()->setContentOffset({ landscape ? 1024.0 : 768.0, 0 });

    auto favourite = m_userLocationsController ? m_userLocationsController->favoriteUserLocation() : nullptr;
    if (auto factory = m_mapOverlayFactory.lock())
        m_mapOverlayController = factory->mapOverlayViewControllerWithUserLocation(favourite);
    // Covers both a factory that is gone and one that returned nothing.
    if (!m_mapOverlayController)
        m_mapOverlayController = NBMapOverlayViewController::create(favourite);
    addChildViewController(m_mapOverlayController);
    view->addSubview(m_mapOverlayController->view());
    m_mapOverlayController->view()->setFrame({ bounds.width(), 0, DockedMapWidth, bounds.height() });
    m_mapOverlayController->didMoveToParentViewController(self);

    // The pull-out's map shows the active location.
    m_pulloutController = NBMapPulloutViewController::create();
    // Handed over before view() is asked for, so that both are in place when the pull-out's view
    // loads.
    m_pulloutController->setUserLocationsController(m_userLocationsController);
    m_pulloutController->setMapOverlayViewControllerFactory(m_mapOverlayFactory);
    addChildViewController(m_pulloutController);
    auto pullout = m_pulloutController->view();
    view->addSubview(pullout);
    m_pulloutController->didMoveToParentViewController(self);
    // The tab's width and 50 points high; the docked map keeps its place just off the right edge.
    auto tab = m_pulloutController->pulloutTab();
    // A missing tab or tab image gives width 0 rather than a failure.
    const double tabWidth = tab && tab->image() ? tab->image()->size().width : 0;
    pullout->setBounds({ 0, 0, tabWidth, PulloutHeight });

    // Layout runs before the frame is read, so the placement below uses the settled size.
    view->layoutIfNeeded();
    const plat::Size size = pullout->frame().size;
    // The pull-out's right edge meets the container's: a width of 1024 and a tab of 40 give x =
    // 984. Its top edge, not its centre, sits at half the height.
    pullout->setFrame({ bounds.width() - size.width, bounds.height() / 2, size.width, size.height });
}

void NBSwipeViewController::viewDidLayoutSubviews()
{
    ViewController::viewDidLayoutSubviews();
    if (m_horizontalStripViewController)
        m_horizontalStripViewController->layoutViewControllers(false);
    if (m_verticalStripViewController)
        m_verticalStripViewController->layoutViewControllers(false);
}

void NBSwipeViewController::willAnimateRotationToInterfaceOrientation(int orientation, plat::TimeInterval duration)
{
    ViewController::willAnimateRotationToInterfaceOrientation(orientation, duration);
    if (!m_verticalStripViewController)
        return;
    auto strip = m_verticalStripViewController->view();
    // The bounds origin is carried over so that only the size changes, for instance from 1024 by
    // 768 to 768 by 1024.
    const plat::Point origin = strip->bounds().origin;
    const plat::Size size = pageSize(orientation);
    plat::View::animate(RotationDuration, [strip, origin, size] { strip->setBounds({ origin, size }); });
}

// The orientation passed in is the one being left, so it goes only to the base class; the resize
// delegates are given this container instead.
void NBSwipeViewController::didRotateFromInterfaceOrientation(int orientation)
{
    ViewController::didRotateFromInterfaceOrientation(orientation);
    auto self = shared_from_this();
    if (m_horizontalResizeDelegate)
        m_horizontalResizeDelegate->viewControllerDidResize(self);
    if (m_verticalResizeDelegate)
        m_verticalResizeDelegate->viewControllerDidResize(self);
}

std::shared_ptr<plat::ViewController> NBSwipeViewController::tabletScreen(const char* identifier)
{
    auto board = storyboard();
    // The controller's own storyboard is used only if it is the tablet one. Otherwise that
    // storyboard is opened by name, after checking that it is registered; if it is not, the caller
    // gets null. Each successful call instantiates a new screen.
    if (!board || board->name() != NBViewControllerAssembly::TabletStoryboardName) {
        if (!plat::Storyboard::isRegistered(NBViewControllerAssembly::TabletStoryboardName))
            return nullptr;
        board = NBPropertyInjectingStoryboard::storyboardWithName(NBViewControllerAssembly::TabletStoryboardName);
    }
    return board ? board->instantiateViewController(identifier) : nullptr;
}

std::shared_ptr<NBStripViewCellViewController> NBSwipeViewController::dailyForecastViewController()
{
    // Only a card that was really made is kept. When the factory is gone or returns nothing, the
    // next request tries again.
    if (m_dailyForecastViewController)
        return m_dailyForecastViewController;
    auto factory = m_cardFactory.lock();
    if (!factory)
        return nullptr;
    auto favourite = m_userLocationsController ? m_userLocationsController->favoriteUserLocation() : nullptr;
    m_dailyForecastViewController = factory->dailyForecastViewControllerWithUserLocation(favourite, {});
    if (!m_dailyForecastViewController)
        return nullptr;
    auto card = m_dailyForecastViewController->view();
    card->setBounds({ { 0, 0 }, pageSize(interfaceOrientation()) });
    card->setBackgroundColor(plat::Color::fromWhite(0.1, 0.3));
    m_dailyForecastViewController->setPresentationController(nullptr);
    // Runs once, when the card is made; later requests return the kept card without a refresh from
    // here.
    m_dailyForecastViewController->refreshImmediately();
    return m_dailyForecastViewController;
}

std::shared_ptr<plat::ViewController> NBSwipeViewController::viewControllerAtIndex(NBStripViewController& strip, std::size_t index)
{
    // Strips are told apart by address. Each has pages 0 and 1; another index or an unknown strip
    // gets null.
    if (&strip == m_horizontalStripViewController.get()) {
        if (index == 0)
            return tabletScreen(HourlyGraphIdentifier);
        if (index == 1)
            return m_verticalStripViewController;
        return nullptr;
    }
    if (&strip == m_verticalStripViewController.get()) {
        if (index == 0)
            return tabletScreen(NowIdentifier);
        if (index == 1)
            return dailyForecastViewController();
    }
    return nullptr;
}

void NBSwipeViewController::didScrollToContentOffset(NBStripViewController& strip, plat::Point offset, NBStripScrollDirection)
{
    // The loaded check comes first because view() below would otherwise trigger loading from
    // inside a scroll report.
    if (!isViewLoaded() || !m_imageView)
        return;
    const bool horizontal = &strip == m_horizontalStripViewController.get();
    if (!horizontal && &strip != m_verticalStripViewController.get())
        return;
    const double sharp = sharpAlpha(horizontal, offset, view()->bounds().size);
    // Both strips write the same pair of alphas, so the last one to scroll decides the mix. The
    // two add up to 1: scrolling down 256 in a height of 1024 gives 0.75 sharp and 0.25 blurred.
    m_imageView->setAlpha(sharp);
    m_blurredImageView->setAlpha(1 - sharp);
}
