/*
 * Moves the tablet's screens as a stack, either at a button's call or under the user's finger. A
 * pan is first matched against a table that maps the top screen's class and the swipe direction to
 * a destination; only a match lets it begin. The pan then starts a push or pop and drives it
 * through an interactive transition until release finishes or cancels it. Buttons use the same
 * animation object without that transition. Both paths report progress and a target screen to the
 * navigation delegate, and both must store the direction before the animated push or pop starts.
 */
#include "ViewControllers/Tablet/NBNavigationController.h"

#include "Platform/UI/CollectionView.h"
#include "Platform/UI/LongPressGestureRecognizer.h"
#include "Platform/UI/PanGestureRecognizer.h"
#include "Platform/UI/ScrollView.h"
#include "Platform/UI/Storyboard.h"
#include "Platform/UI/TableView.h"
#include "Platform/UI/View.h"
#include "Platform/UI/ViewControllerTransitioning.h"
#include "UIToolkit/NBScrollViewAdditions.h"
#include "UIToolkit/NBViewAdditions.h"
#include "ViewControllers/Tablet/NBAnimationTransitionController.h"
#include "ViewControllers/Tablet/NBDailyGraphViewController.h"
#include "ViewControllers/Tablet/NBEmptyMockupViewController.h"
#include "ViewControllers/Tablet/NBHourlyForecastGraphViewController.h"
#include "ViewControllers/Tablet/NBNowViewController.h"
#include "ViewControllers/Tablet/NBSwipeDirection.h"

#include <typeinfo>

namespace {

constexpr const char* NBSettingsScreenIdentifier = "NBSettingsViewController";

}

// Turns a finger's travel into the offset still to cover and the fraction done. The offset starts
// one full screen away and shrinks to zero as the finger crosses it. For a right swipe with width
// 1000 and x travel 250, the offset is 750 and the fraction 0.25; for a left swipe with travel
// -250 they are -750 and 0.25. Nothing is clamped, so moving back past the starting point gives a
// negative fraction.
NBNavigationController::SwipeProgress NBNavigationController::swipeProgress(std::int32_t direction, plat::Point translation, plat::Size size)
{
    const double tx = translation.x;
    const double ty = translation.y;
    const double width = size.width;
    const double height = size.height;
    switch (direction) {
    case NBSwipeDirectionDown: return { { 0, height - ty }, float(ty / width) };
    case NBSwipeDirectionUp: return { { 0, -height - ty }, float(-ty / width) };
    case NBSwipeDirectionRight: return { { width - tx, 0 }, float(tx / width) };
    case NBSwipeDirectionLeft: return { { -width - tx, 0 }, float(-tx / width) };
    default: return {};
    }
}

std::shared_ptr<NBNavigationController> NBNavigationController::create(std::shared_ptr<plat::ViewController> root)
{
    return std::make_shared<NBNavigationController>(std::move(root));
}

NBNavigationController::NBNavigationController(std::shared_ptr<plat::ViewController> root)
    : plat::NavigationController(std::move(root))
{
}

void NBNavigationController::viewDidLoad()
{
    plat::NavigationController::viewDidLoad();
    // Clear, so that the container's background pictures show through behind the screens.
    view()->setBackgroundColor(plat::Color::clear());
    // Needs a shared owner to exist already, which is why this wiring is done here and not in the
    // constructor. The delegates and the target are handed over as weak pointers, so the
    // navigation does not keep itself alive.
    auto self = std::static_pointer_cast<NBNavigationController>(shared_from_this());
    setDelegate(std::weak_ptr<plat::NavigationControllerDelegate>(self));
    m_gestureRecognizer = plat::PanGestureRecognizer::create();
    m_gestureRecognizer->addTarget(std::weak_ptr<NBNavigationController>(self), [](NBNavigationController& navigation, plat::GestureRecognizer& recognizer) {
        navigation.handleGesture(static_cast<plat::PanGestureRecognizer&>(recognizer));
    });
    m_gestureRecognizer->setDelegate(std::weak_ptr<plat::GestureRecognizerDelegate>(self));
    view()->addGestureRecognizer(m_gestureRecognizer);

    const std::string hourly = nb_className(typeid(NBHourlyForecastGraphViewController));
    const std::string daily = nb_className(typeid(NBDailyGraphViewController));
    const std::string empty = nb_className(typeid(NBEmptyMockupViewController));
    const std::string now = nb_className(typeid(NBNowViewController));
    // Keyed by the class name of the screen on top. A destination is either PopMarker, meaning go
    // back, or a class name that handleGesture passes to the storyboard as an identifier, so the
    // two must stay equal. Each way out has its opposite as the way back: up opens the daily
    // graph, down leaves it.
    m_navMap = {
        { now, { { NBSwipeDirectionRight, hourly }, { NBSwipeDirectionUp, daily }, { NBSwipeDirectionLeft, empty } } },
        { hourly, { { NBSwipeDirectionLeft, PopMarker } } },
        { daily, { { NBSwipeDirectionDown, PopMarker } } },
        { empty, { { NBSwipeDirectionRight, PopMarker } } },
    };
}

std::shared_ptr<plat::ViewController> NBNavigationController::instantiateScreen(const std::string& identifier) const
{
    auto board = storyboard();
    return board ? board->instantiateViewController(identifier) : nullptr;
}

// The delegate is held weakly; once it is gone, reports are dropped.
void NBNavigationController::report(float percentage, const std::shared_ptr<plat::ViewController>& target)
{
    if (auto delegate = m_navigationDelegate.lock())
        delegate->navigationControllerAnimationPercentageDidChange(*this, percentage, target);
}

// Reaches only those screens in the transition that implement NBViewControllerTransitioning; the
// others are passed over.
void NBNavigationController::handOffset(plat::Point offset)
{
    if (!m_ipadAnimationController)
        return;
    for (auto& controller : m_ipadAnimationController->viewControllersInTransition()) {
        if (auto* transitioning = dynamic_cast<NBViewControllerTransitioning*>(controller.get()))
            transitioning->transitioningToContentOffset(offset);
    }
}

// Null means that no swipe leads anywhere from here: the stack is empty, the top screen's class is
// not in the table, or it has no entry for this direction. The pointer refers into m_navMap, so it
// is good only while the table is unchanged.
const std::string* NBNavigationController::destination(std::int32_t direction) const
{
    auto top = topViewController();
    if (!top)
        return nullptr;
    auto entry = m_navMap.find(nb_className(*top));
    if (entry == m_navMap.end())
        return nullptr;
    auto target = entry->second.find(direction);
    return target == entry->second.end() ? nullptr : &target->second;
}

// MARK: Buttons

void NBNavigationController::navigateToHourlyGraphViewController()
{
    // Keeps the navigation alive until the end, whatever the pop, the push or the delegate's
    // callback releases.
    auto keep = shared_from_this();
    // Dropping to the root without animation first puts the graph directly on the root, however
    // deep the stack was, so repeated presses do not pile up screens.
    popToRootViewController(false);
    if (m_ipadAnimationController)
        m_ipadAnimationController->setInitialDirection(NBSwipeDirectionRight);
    auto screen = instantiateScreen(NBHourlyForecastGraphViewController::StoryboardIdentifier);
    pushViewController(screen, true);
    report(1.0f, screen);
}

void NBNavigationController::navigateToDailyGraphViewController()
{
    auto keep = shared_from_this();
    popToRootViewController(false);
    if (m_ipadAnimationController)
        m_ipadAnimationController->setInitialDirection(NBSwipeDirectionUp);
    auto screen = instantiateScreen(NBDailyGraphViewController::StoryboardIdentifier);
    pushViewController(screen, true);
    report(1.0f, screen);
}

void NBNavigationController::navigateToNowViewController()
{
    auto keep = shared_from_this();
    // Set before the pop, because here the pop itself is the animated step.
    if (m_ipadAnimationController)
        m_ipadAnimationController->setInitialDirection(NBSwipeDirectionDown);
    popToRootViewController(true);
    report(1.0f, viewControllers().empty() ? nullptr : viewControllers().front());
}

void NBNavigationController::navigateToSettingsViewController()
{
    auto keep = shared_from_this();
    popToRootViewController(false);
    auto screen = instantiateScreen(NBSettingsScreenIdentifier);
    pushViewController(screen, false);
    report(1.0f, screen);
}

void NBNavigationController::navigateToEmptyMockupViewController()
{
    auto keep = shared_from_this();
    popToRootViewController(false);
    auto screen = instantiateScreen(NBEmptyMockupViewController::StoryboardIdentifier);
    pushViewController(screen, false);
    // Unlike the other buttons, this reports zero progress with the root as target, although the
    // new screen is already on top.
    report(0.0f, viewControllers().empty() ? nullptr : viewControllers().front());
}

// MARK: Swipes

bool NBNavigationController::gestureRecognizerShouldBegin(plat::GestureRecognizer& recognizer)
{
    // Comes before the identity check, so while a transition runs, every recognizer that has this
    // object as its delegate is held back, not just the navigation's own pan.
    if (m_ipadAnimationController && m_ipadAnimationController->isProcessing())
        return false;
    if (&recognizer != m_gestureRecognizer.get())
        return true;
    const std::int32_t direction = nb_swipeDirection(*m_gestureRecognizer);
    if (!destination(direction))
        return false;
    // Stored once here and read back by handleGesture, so the whole gesture is measured along the
    // direction it began with, even if the finger turns.
    if (m_ipadAnimationController)
        m_ipadAnimationController->setInitialDirection(direction);
    return true;
}

bool NBNavigationController::shouldRecognizeSimultaneously(plat::GestureRecognizer& recognizer, plat::GestureRecognizer& other)
{
    if (dynamic_cast<plat::LongPressGestureRecognizer*>(&other) || &recognizer != m_gestureRecognizer.get())
        return false;
    auto otherView = other.view();
    if (!otherView)
        return false;
    // Only the plain scroll views: their subclasses (pagers, strips) keep their own pans.
    const std::type_info& kind = typeid(*otherView);
    if (kind != typeid(plat::ScrollView) && kind != typeid(plat::TableView) && kind != typeid(plat::CollectionView))
        return false;
    // The cast is sound because the exact types were checked above. The pan runs beside the scroll
    // view's own only when nb_consumedPanGestureRecognizer returns false for it.
    return !nb_consumedPanGestureRecognizer(static_cast<const plat::ScrollView&>(*otherView), *m_gestureRecognizer);
}

void NBNavigationController::handleGesture(plat::PanGestureRecognizer& recognizer)
{
    auto keep = shared_from_this();
    using State = plat::GestureRecognizer::State;
    const std::int32_t direction = m_ipadAnimationController ? m_ipadAnimationController->initialDirection() : NBSwipeDirectionDown;
    switch (recognizer.state()) {
    case State::Began: {
        const std::string* target = destination(direction);
        if (!target)
            return;
        // Must exist before the push or pop below, since
        // interactionControllerForAnimationController hands out whatever is stored when it is
        // asked.
        m_interactionController = plat::PercentDrivenInteractiveTransition::create();
        if (*target == PopMarker) {
            popViewController(true);
            const auto& stack = viewControllers();
            m_targetViewController = stack.size() < 3 ? stack.front() : stack[stack.size() - 2];
        } else {
            auto screen = instantiateScreen(*target);
            m_targetViewController = screen;
            pushViewController(screen, true);
        }
        return;
    }
    case State::Changed: {
        // Null when the beginning found no destination; the rest of that gesture is then ignored.
        if (!m_interactionController)
            return;
        const auto progress = swipeProgress(direction, recognizer.translationInView(view().get()), view()->bounds().size);
        report(progress.percentage, targetViewController());
        m_interactionController->updateInteractiveTransition(progress.percentage);
        handOffset(progress.offset);
        return;
    }
    case State::Ended:
    case State::Cancelled:
    case State::Failed: {
        if (!m_interactionController)
            return;
        // The direction is read again at release: if it still equals the starting one the change
        // of screen completes, otherwise it is undone. Progress is reported as exactly 1 or 0
        // first, so the delegate does not stay at a value in between.
        if (nb_swipeDirection(recognizer) == direction) {
            report(1.0f, targetViewController());
            m_interactionController->finishInteractiveTransition();
        } else {
            report(0.0f, targetViewController());
            m_interactionController->cancelInteractiveTransition();
        }
        handOffset({ 0, 0 });
        // Cleared so that a later button press gets no interactive transition and its animation
        // does not wait for a finger.
        m_interactionController = nullptr;
        return;
    }
    case State::Possible:
        return;
    }
}

std::shared_ptr<plat::ViewControllerAnimatedTransitioning> NBNavigationController::animationControllerForOperation(plat::NavigationController&,
    plat::NavigationOperation, const std::shared_ptr<plat::ViewController>&, const std::shared_ptr<plat::ViewController>&)
{
    // The same object serves pushes and pops, and the operation is not passed on to it, so the
    // direction stored beforehand is what this class gives it to tell them apart.
    return m_ipadAnimationController;
}

std::shared_ptr<plat::ViewControllerInteractiveTransitioning> NBNavigationController::interactionControllerForAnimationController(
    plat::NavigationController&, plat::ViewControllerAnimatedTransitioning&)
{
    return m_interactionController;
}
