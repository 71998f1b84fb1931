/*
 * Lets the user drag a tab that pulls a map in from the right edge. A pan goes through
 * handleGesture to moveTab, which changes only constraint records and the flipped flag;
 * viewDidLayoutSubviews then turns those records into frames. The sliding record places the tab,
 * the connecting record hangs the map on the tab, and the size record gives the map's width. On
 * release the position is snapped and settle animates to it. A new resting place or size therefore
 * has to be written into the records, since a frame set directly is lost at the next layout.
 */
#include "ViewControllers/Tablet/NBMapPulloutViewController.h"

#include "AppShell/Launch/NBFactoryProtocols.h"
#include "Locations/NBUserLocationsController.h"
#include "ViewControllers/MapOverlay/NBMapOverlayViewController.h"

#include "Platform/Graphics/Image.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/LayoutConstraint.h"
#include "Platform/UI/PanGestureRecognizer.h"

#include <algorithm>

// With a width of 1024 and a tab of 40, a release beyond 944 closes at 984, one between 432 and
// 512 rests half open at 472, and one below 40 opens fully at 0, mirrored. Other positions, 512
// itself among them, are kept. The tests run in this order, so the closed place wins where the
// ranges overlap in a very narrow view.
NBMapPulloutViewController::Snap NBMapPulloutViewController::snappedPosition(double x, double width, double tabWidth)
{
    if (x > width - 2 * tabWidth)
        return { width - tabWidth, false };
    if (x > width / 2 - 2 * tabWidth && x < width / 2)
        return { width / 2 - tabWidth, false };
    if (x < tabWidth)
        return { 0, true };
    return { x, false };
}

std::shared_ptr<NBMapPulloutViewController> NBMapPulloutViewController::create()
{
    return std::make_shared<NBMapPulloutViewController>(CreationKey {});
}

void NBMapPulloutViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    auto view = this->view();
    auto self = std::static_pointer_cast<NBMapPulloutViewController>(shared_from_this());
    // The map shows the active location (a pull-out given no locations controller shows none).
    auto location = m_userLocationsController ? m_userLocationsController->activeUserLocation() : nullptr;
    // The factory is held weakly and may be unset or gone, or may return nothing; the map is then
    // made directly, so the code below can count on having one.
    if (auto factory = m_mapOverlayFactory.lock())
        m_mapOverlayController = factory->mapOverlayViewControllerWithUserLocation(location);
    if (!m_mapOverlayController)
        m_mapOverlayController = NBMapOverlayViewController::create(location);
    addChildViewController(m_mapOverlayController);
    auto map = m_mapOverlayController->view();
    view->addSubview(map);
    m_mapOverlayController->didMoveToParentViewController(self);

    // Added after the map, so the tab lies above it and stays visible when the fully opened map
    // runs beneath it.
    m_pulloutTab = plat::ImageView::create(plat::Image::named(TabPictureName));
    view->addSubview(m_pulloutTab);

    m_recognizer = plat::PanGestureRecognizer::create();
    // The target is weak, so the recognizer, which this controller owns, does not keep the
    // controller alive. The cast holds because the handler is added to a pan recognizer only.
    m_recognizer->addTarget(std::weak_ptr(self), [](NBMapPulloutViewController& pullout, plat::GestureRecognizer& recognizer) {
        pullout.handleGesture(static_cast<plat::PanGestureRecognizer&>(recognizer));
    });
    m_recognizer->setDelegate(std::weak_ptr<plat::GestureRecognizerDelegate>(self));
    view->addGestureRecognizer(m_recognizer);

    // Reads as the tab's trailing edge = the map's leading edge + constant. At 0 the map starts
    // where the tab ends; at one tab width it starts at the tab's own leading edge.
    m_connectingConstraint = plat::LayoutConstraint::create({ .firstItem = m_pulloutTab,
        .firstAttribute = plat::LayoutAttribute::Trailing,
        .secondItem = map,
        .secondAttribute = plat::LayoutAttribute::Leading });
    // Until the first drag the map reaches from the tab to the view's right edge, which leaves it
    // no width while the tab is at rest there.
    m_mapSizeConstraints = { plat::LayoutConstraint::create({ .firstItem = map,
        .firstAttribute = plat::LayoutAttribute::Trailing,
        .secondItem = view,
        .secondAttribute = plat::LayoutAttribute::Trailing }) };
}

double NBMapPulloutViewController::tabWidth() const
{
    return m_pulloutTab && m_pulloutTab->image() ? m_pulloutTab->image()->size().width : 0;
}

void NBMapPulloutViewController::viewDidLayoutSubviews()
{
    ViewController::viewDidLayoutSubviews();
    if (!m_pulloutTab)
        return;
    const plat::Rect bounds = view()->bounds();
    const double width = bounds.width();
    const plat::Size tab = m_pulloutTab->image() ? m_pulloutTab->image()->size() : plat::Size {};
    // Before any drag the tab rests at the right edge.
    const double tabX = m_slidingConstraint ? width + m_slidingConstraint->constant() : width - tab.width;
    // The tab may carry the mirroring transform; bounds and centre describe its place without it.
    m_pulloutTab->setBounds({ 0, 0, tab.width, tab.height });
    m_pulloutTab->setCenter({ tabX + tab.width / 2, bounds.height() / 2 });
    // The connecting relation solved for the map: a tab 40 wide at 472 puts the map at 512, and a
    // mirrored tab at 0 with a constant of 40 puts it at 0.
    const double mapX = tabX + tab.width - m_connectingConstraint->constant();
    // Pinned to the right edge, or as wide as the view while a drag carries it.
    const bool pinned = !m_mapSizeConstraints.empty() && m_mapSizeConstraints.front()->secondItem();
    const double mapWidth = pinned ? std::max(0.0, width - mapX) : m_mapSizeConstraints.front()->constant();
    m_mapOverlayController->view()->setFrame({ mapX, 0, mapWidth, bounds.height() });
}

void NBMapPulloutViewController::handleGesture(plat::PanGestureRecognizer& recognizer)
{
    // Only the horizontal place counts. It is taken in the controller's view, the same coordinates
    // the tab's position uses.
    moveTab(recognizer.state(), recognizer.locationInView(view().get()).x);
}

void NBMapPulloutViewController::moveTab(plat::GestureRecognizer::State state, double x)
{
    using State = plat::GestureRecognizer::State;
    auto view = this->view();
    const double width = view->bounds().width();
    auto map = m_mapOverlayController->view();
    if (state == State::Began) {
        // The map keeps the view's width while it travels with the tab.
        m_mapSizeConstraints = { plat::LayoutConstraint::create({ .firstItem = map, .firstAttribute = plat::LayoutAttribute::Width, .constant = width }) };
        map->setNeedsLayout();
        view->setNeedsLayout();
        if (m_flipped) {
            if (m_slidingConstraint)
                m_slidingConstraint->setConstant(x);
            // Undoes the overlap of the fully open state, so the map again begins at the tab's
            // trailing edge.
            m_connectingConstraint->setConstant(0);
            m_flipped = false;
            auto tab = m_pulloutTab;
            plat::View::animate(SnapDuration, [tab, view] {
                tab->setTransform(plat::AffineTransform::identity());
                view->layoutIfNeeded();
            });
            return;
        }
    }
    if (state == State::Began || state == State::Changed) {
        // Made on the first drag and kept from then on; while it is missing, the layout takes the
        // tab to be at rest at the right edge.
        if (!m_slidingConstraint) {
            m_slidingConstraint = plat::LayoutConstraint::create({ .firstItem = m_pulloutTab,
                .firstAttribute = plat::LayoutAttribute::Leading,
                .secondItem = view,
                .secondAttribute = plat::LayoutAttribute::Trailing });
        }
        // Puts the tab's leading edge under the finger: x = 700 in a width of 1024 is stored as
        // -324.
        m_slidingConstraint->setConstant(x - width);
        view->setNeedsLayout();
        return;
    }
    // A cancelled drag settles like a finished one, so the tab is not left between resting places
    // by an interruption.
    if (state == State::Ended || state == State::Cancelled) {
        const Snap snap = snappedPosition(x, width, tabWidth());
        if (snap.flipped) {
            m_flipped = true;
            // Draws the map back by one tab width. With the tab at 0 the map then starts at 0 too
            // and fills the view, with the mirrored tab over its left edge.
            m_connectingConstraint->setConstant(tabWidth());
        }
        if (!m_slidingConstraint) {
            m_slidingConstraint = plat::LayoutConstraint::create({ .firstItem = m_pulloutTab,
                .firstAttribute = plat::LayoutAttribute::Leading,
                .secondItem = view,
                .secondAttribute = plat::LayoutAttribute::Trailing });
        }
        m_slidingConstraint->setConstant(snap.x - width);
        settle();
    }
}

void NBMapPulloutViewController::settle()
{
    auto view = this->view();
    auto tab = m_pulloutTab;
    const auto transform = m_flipped ? plat::AffineTransform::makeScale(-1, 1) : plat::AffineTransform::identity();
    // The layout runs inside the animation block so that the frames it changes move together with
    // the tab's transform. The constants must be set before this is called.
    plat::View::animate(SnapDuration, [tab, view, transform] {
        tab->setTransform(transform);
        view->layoutIfNeeded();
    });
}

bool NBMapPulloutViewController::gestureRecognizerShouldBegin(plat::GestureRecognizer& recognizer)
{
    if (!m_pulloutTab)
        return false;
    // Frame and finger are both in the view's coordinates. A touch elsewhere is refused here,
    // which leaves the map free to handle its own drags.
    return m_pulloutTab->frame().contains(recognizer.locationInView(view().get()));
}
