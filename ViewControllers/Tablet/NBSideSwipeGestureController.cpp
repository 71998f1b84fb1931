/*
 * Puts a pan on the source controller's view and turns each report of it into a new frame for the
 * target's view. The delegate check admits a touch by its distance from the target's current left
 * edge, so every drag also moves the place where the next one can begin.
 */
#include "ViewControllers/Tablet/NBSideSwipeGestureController.h"

#include "Platform/UI/PanGestureRecognizer.h"
#include "Platform/UI/Touch.h"
#include "Platform/UI/View.h"
#include "Platform/UI/ViewController.h"

#include <cmath>

std::shared_ptr<NBSideSwipeGestureController> NBSideSwipeGestureController::create(std::shared_ptr<plat::ViewController> source,
    std::shared_ptr<plat::ViewController> target)
{
    auto controller = std::make_shared<NBSideSwipeGestureController>(CreationKey {}, std::move(source), std::move(target));
    auto pan = plat::PanGestureRecognizer::create();
    // The controller holds the pan strongly, so the pan gets the controller weakly; a strong
    // reference back would keep both alive.
    pan->addTarget(std::weak_ptr(controller), [](NBSideSwipeGestureController& self, plat::GestureRecognizer& recognizer) {
        self.handleGesture(recognizer);
    });
    pan->setDelegate(std::weak_ptr<plat::GestureRecognizerDelegate>(controller));
    controller->m_gestureRecognizer = pan;
    if (controller->m_sourceController)
        controller->m_sourceController->view()->addGestureRecognizer(pan);
    return controller;
}

NBSideSwipeGestureController::NBSideSwipeGestureController(CreationKey, std::shared_ptr<plat::ViewController> source,
    std::shared_ptr<plat::ViewController> target)
    : m_sourceController(std::move(source))
    , m_targetController(std::move(target))
{
}

void NBSideSwipeGestureController::handleGesture(plat::GestureRecognizer& recognizer)
{
    if (!m_sourceController)
        return;
    followFinger(recognizer.locationInView(m_sourceController->view().get()).x);
}

void NBSideSwipeGestureController::followFinger(double x)
{
    if (!m_sourceController || !m_targetController)
        return;
    const plat::Rect source = m_sourceController->view()->bounds();
    // The width shrinks by as much as the left edge moves: in a source 1024 wide, x = 300 gives a
    // width of 724.
    m_targetController->view()->setFrame({ x, source.origin.y, source.size.width - x, source.size.height });
}

bool NBSideSwipeGestureController::shouldReceiveTouch(plat::GestureRecognizer&, const plat::Touch& touch)
{
    if (!m_sourceController || !m_targetController || touch.tapCount() != 1)
        return false;
    const double x = touch.locationInView(m_sourceController->view().get()).x;
    // With the edge at 300, a touch at 281 is taken and one at 280 is not.
    return std::fabs(x - m_targetController->view()->frame().origin.x) < EdgeDistance;
}
