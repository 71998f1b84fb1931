/*
 * Slides the location bar's title sideways between two locations while its buttons stay put.
 * `mimickCurrentBarAndSetNextLocation` starts a slide: the dummy bar takes over the old location,
 * the real bar gets the next one and is placed beside it, and the stationary bar shows the
 * buttons. `moveTo` then shifts the two sliding bars as a pair, and `transitionToNextLocationBar`
 * ends the slide with the real bar alone at rest. Title masks and positions are all measured from
 * the resting frame stored when the view loads.
 */
#include "AppShell/Navigation/NBLocationBarTransitionViewController.h"

#include "AppShell/Navigation/NBLocationBarTitleButton.h"
#include "AppShell/Navigation/NBLocationBarViewController.h"
#include "Platform/UI/Layer.h"
#include "Platform/UI/View.h"
#include "UIToolkit/NBViewAdditions.h"

namespace {

// A sliding title shows only where the title stands at rest, between the stationary menu and right
// buttons: passing under them it would be drawn over them (the bars slide above the stationary
// one). The mask is the title's resting place as seen from the title where it is now.
void clipTitleToItsRestingPlace(NBLocationBarViewController& bar, const plat::Rect& restingBarFrame)
{
    const auto& title = bar.locationNameButton();
    if (!title || !bar.isViewLoaded())
        return;
    // The shift comes from the bar's current frame, so call this after moving the bar. For a title
    // 200 wide in a bar 100 points right of rest, the visible part is 0 to 100, its left half; at
    // a shift of 200 or more nothing is left.
    const double shift = bar.view()->frame().origin.x - restingBarFrame.origin.x;
    const plat::Rect visible = title->bounds().offsetBy(-shift, 0).intersection(title->bounds());
    auto mask = title->layer()->mask();
    // The mask is created once per slide and then only resized, as this runs on every move.
    if (!mask) {
        mask = plat::Layer::create();
        mask->setBackgroundColor(plat::Color::black());
        title->layer()->setMask(mask);
    }
    mask->setFrame(visible);
}

void unclipTitle(NBLocationBarViewController& bar)
{
    if (const auto& title = bar.locationNameButton(); title && title->layer()->mask())
        title->layer()->setMask(nullptr);
}

}

std::shared_ptr<NBLocationBarTransitionViewController> NBLocationBarTransitionViewController::create()
{
    return std::make_shared<NBLocationBarTransitionViewController>();
}

NBLocationBarTransitionViewController::NBLocationBarTransitionViewController() = default;
NBLocationBarTransitionViewController::~NBLocationBarTransitionViewController() = default;

void NBLocationBarTransitionViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    m_dummyLocationBarViewController = NBLocationBarViewController::create();
    m_stationaryLocationBarViewController = NBLocationBarViewController::create();
    // Each on top of the one before: the real bar covers the copies it stands in for.
    nb_addViewControllerAsChild(*this, m_dummyLocationBarViewController);
    nb_addViewControllerAsChild(*this, m_stationaryLocationBarViewController);
    // The real bar is optional. Without it the copies are still set up, but starting or moving a
    // slide does nothing.
    if (m_locationBarViewController)
        nb_addViewControllerAsChild(*this, m_locationBarViewController);

    auto view = this->view();
    m_initialLocationBarFrame = { 0, 0, view->bounds().width(), NBLocationBarViewController::BarHeight };
    view->setAutoresizingMask(plat::AutoresizingNone);
    view->setFrame(m_initialLocationBarFrame);
    auto stationaryView = m_stationaryLocationBarViewController->view();
    stationaryView->setFrame(m_initialLocationBarFrame);
    stationaryView->setBackgroundColor(plat::Color::clear());
    // The sliding bars already lay the bar's veil over the whole width; the stationary one adds
    // none, or the bar would brighten while the user drags.
    m_stationaryLocationBarViewController->navigationBar()->setHidden(true);

    // The order matters to `fadeLocation`, which stops at the first match: the real bar wins if
    // both bars carry the same location. The stationary bar is left out, so its title is not
    // faded.
    m_locationBarViewControllers.clear();
    if (m_locationBarViewController) {
        auto realView = m_locationBarViewController->view();
        realView->setFrame(m_initialLocationBarFrame);
        view->bringSubviewToFront(*realView);
        m_locationBarViewControllers.push_back(m_locationBarViewController);
    }
    m_locationBarViewControllers.push_back(m_dummyLocationBarViewController);
    m_dummyLocationBarViewController->setMenuAndPlusButtonsHidden(true);

    // Starts from the resting state, with the dummy hidden and the stationary bar out of the view
    // tree.
    transitionToNextLocationBar();
}

void NBLocationBarTransitionViewController::mimickCurrentBarAndSetNextLocation(std::shared_ptr<NBUserLocation> nextLocation, bool positionAfter)
{
    // The copies exist only once the view has loaded, so this check also guards their use below.
    if (!m_locationBarViewController || !isViewLoaded())
        return;
    auto view = this->view();
    auto stationaryView = m_stationaryLocationBarViewController->view();
    // Index 0 puts the stationary bar beneath the sliding ones. It is reinserted here because the
    // end of each slide removes it.
    if (stationaryView->superview() != view)
        view->insertSubview(stationaryView, 0);

    auto& real = *m_locationBarViewController;
    real.setMenuAndPlusButtonsHidden(true);
    m_stationaryLocationBarViewController->setRightButtonType(real.rightButtonType());
    // The copies stand for the real bar as it was, over the sky of the page being left.
    m_stationaryLocationBarViewController->setSky(real.sky());

    auto dummyView = m_dummyLocationBarViewController->view();
    dummyView->setHidden(false);
    // The dummy must copy the location, sky and frame before the real bar is given its next
    // location and moved, or it would show the new page instead of the old.
    m_dummyLocationBarViewController->setUserLocation(real.userLocation());
    m_dummyLocationBarViewController->setSky(real.sky());
    dummyView->setFrame(real.view()->frame());

    real.setUserLocation(std::move(nextLocation));

    plat::Rect frame = real.view()->frame();
    // From x 0 and a width of 320, the real bar starts at 320 when the next location comes after,
    // and at -320 when it comes before.
    frame.origin.x += positionAfter ? frame.width() : -frame.width();
    real.view()->setFrame(frame);
    m_positionedAfter = positionAfter;
    clipTitleToItsRestingPlace(real, m_initialLocationBarFrame);
    clipTitleToItsRestingPlace(*m_dummyLocationBarViewController, m_initialLocationBarFrame);
}

void NBLocationBarTransitionViewController::moveTo(double offset)
{
    if (!m_locationBarViewController || !isViewLoaded())
        return;
    auto realView = m_locationBarViewController->view();
    auto dummyView = m_dummyLocationBarViewController->view();
    plat::Rect real = realView->frame();
    plat::Rect dummy = dummyView->frame();
    // `offset` is the x of whichever bar is on the left. At width 320, a next location after it
    // with offset -100 puts the dummy at -100 and the real bar at 220; one before it with offset
    // -220 puts the real bar at -220 and the dummy at 100.
    if (m_positionedAfter) {
        dummy.origin.x = offset;
        real.origin.x = offset + real.width();
    } else {
        real.origin.x = offset;
        dummy.origin.x = offset + real.width();
    }
    realView->setFrame(real);
    dummyView->setFrame(dummy);
    clipTitleToItsRestingPlace(*m_locationBarViewController, m_initialLocationBarFrame);
    clipTitleToItsRestingPlace(*m_dummyLocationBarViewController, m_initialLocationBarFrame);
}

void NBLocationBarTransitionViewController::fadeLocation(const std::shared_ptr<NBUserLocation>& userLocation, double alpha)
{
    if (!userLocation)
        return;
    for (const auto& bar : m_locationBarViewControllers) {
        // Compares the pointers, so another object for the same place does not match.
        if (bar->userLocation() == userLocation) {
            if (bar->locationNameButton())
                bar->locationNameButton()->setAlpha(alpha);
            return;
        }
    }
}

void NBLocationBarTransitionViewController::transitionToNextLocationBar()
{
    if (!isViewLoaded())
        return;
    // The real bar jumps to rest from wherever it is and keeps the location it was last given; a
    // slide that is called off does not bring the old one back here.
    if (m_locationBarViewController) {
        auto& real = *m_locationBarViewController;
        real.setMenuAndPlusButtonsHidden(false);
        if (real.locationNameButton())
            real.locationNameButton()->setAlpha(1.0);
        real.view()->setFrame(m_initialLocationBarFrame);
        unclipTitle(real);
    }
    unclipTitle(*m_dummyLocationBarViewController);
    m_dummyLocationBarViewController->view()->setHidden(true);
    // Only the view leaves the tree; the controller is kept for the next slide.
    m_stationaryLocationBarViewController->view()->removeFromSuperview();
}
