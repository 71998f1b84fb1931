#include "Platform/UI/NavigationController.h"

#include "Platform/UI/View.h"

#include <algorithm>

namespace plat {

std::shared_ptr<NavigationController> NavigationController::create(std::shared_ptr<ViewController> root)
{
    return std::make_shared<NavigationController>(std::move(root));
}

NavigationController::NavigationController(std::shared_ptr<ViewController> root)
{
    if (root)
        m_stack.push_back(std::move(root));
}

void NavigationController::viewDidLoad()
{
    // Children join here, once this controller is owned by a shared_ptr.
    for (auto& controller : m_stack) {
        if (controller->parentViewController().get() != this) {
            addChildViewController(controller);
            controller->didMoveToParentViewController(shared_from_this());
        }
    }
    if (auto top = topViewController()) {
        auto topView = top->view();
        topView->setFrame(view()->bounds());
        topView->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
        view()->addSubview(topView);
    }
}

void NavigationController::viewWillAppear(bool animated)
{
    if (auto top = topViewController())
        top->beginAppearanceTransition(true, animated);
}

void NavigationController::viewDidAppear(bool)
{
    if (auto top = topViewController())
        top->endAppearanceTransition();
}

void NavigationController::viewWillDisappear(bool animated)
{
    if (auto top = topViewController())
        top->beginAppearanceTransition(false, animated);
}

void NavigationController::viewDidDisappear(bool)
{
    if (auto top = topViewController())
        top->endAppearanceTransition();
}

void NavigationController::show(const std::shared_ptr<ViewController>& from, const std::shared_ptr<ViewController>& to, bool animated, bool forward)
{
    if (!isViewLoaded()) {
        return;
    }
    auto container = view();
    Rect bounds = container->bounds();
    bool onScreen = isOnScreen();
    auto toView = to ? to->view() : nullptr;
    if (toView) {
        View::performWithoutAnimation([&] {
            toView->setFrame(animated ? bounds.offsetBy(forward ? bounds.width() : -bounds.width() / 3, 0) : bounds);
            toView->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
        });
        if (forward || !from)
            container->addSubview(toView);
        else if (from && from->isViewLoaded())
            container->insertSubviewBelow(toView, *from->view());
        else
            container->addSubview(toView);
    }
    if (onScreen) {
        if (from)
            from->beginAppearanceTransition(false, animated);
        if (to)
            to->beginAppearanceTransition(true, animated);
    }
    auto finish = [from, to, onScreen](bool) {
        if (from && from->isViewLoaded())
            from->view()->removeFromSuperview();
        if (onScreen) {
            if (from)
                from->endAppearanceTransition();
            if (to)
                to->endAppearanceTransition();
        }
    };
    if (!animated || !toView) {
        finish(true);
        return;
    }
    auto fromView = from && from->isViewLoaded() ? from->view() : nullptr;
    View::animate(0.3, 0, { .curve = AnimationCurve::EaseInOut }, [&] {
        toView->setFrame(bounds);
        if (fromView)
            fromView->setFrame(bounds.offsetBy(forward ? -bounds.width() / 3 : bounds.width(), 0));
    }, finish);
}

void NavigationController::pushViewController(std::shared_ptr<ViewController> controller, bool animated)
{
    if (!controller || std::find(m_stack.begin(), m_stack.end(), controller) != m_stack.end())
        return;
    auto from = topViewController();
    m_stack.push_back(controller);
    addChildViewController(controller);
    show(from, controller, animated, true);
    controller->didMoveToParentViewController(shared_from_this());
}

std::shared_ptr<ViewController> NavigationController::popViewController(bool animated)
{
    if (m_stack.size() < 2)
        return nullptr;
    auto popped = m_stack.back();
    m_stack.pop_back();
    popped->willMoveToParentViewController(nullptr);
    show(popped, topViewController(), animated, false);
    popped->removeFromParentViewController();
    return popped;
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToRootViewController(bool animated)
{
    if (m_stack.size() < 2)
        return {};
    auto top = m_stack.back();
    std::vector<std::shared_ptr<ViewController>> popped(m_stack.begin() + 1, m_stack.end());
    m_stack.resize(1);
    for (auto& controller : popped)
        controller->willMoveToParentViewController(nullptr);
    show(top, m_stack.front(), animated, false);
    for (auto& controller : popped)
        controller->removeFromParentViewController();
    return popped;
}

void NavigationController::setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated)
{
    auto from = topViewController();
    for (auto& old : std::vector(m_stack)) {
        if (std::find(controllers.begin(), controllers.end(), old) == controllers.end()) {
            old->willMoveToParentViewController(nullptr);
            old->removeFromParentViewController();
        }
    }
    m_stack = std::move(controllers);
    for (auto& controller : m_stack) {
        if (controller->parentViewController().get() != this && isViewLoaded()) {
            addChildViewController(controller);
            controller->didMoveToParentViewController(shared_from_this());
        }
    }
    auto to = topViewController();
    if (from != to)
        show(from, to, animated, true);
}

}
