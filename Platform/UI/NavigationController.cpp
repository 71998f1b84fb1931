/*
 * Keeps a stack of child controllers and swaps their views, with two ways to do a change of top:
 * the built-in slide in `show` and the delegate's animator in `runCustomTransition`. Animated
 * pushes and pops try the custom way first and fall back to the slide when it answers false;
 * unanimated changes and `setViewControllers` go straight to `show`. Both ways call
 * `updateNavigationBar` for the incoming controller, which sets up the bar and answers the
 * rectangle its view may fill. `m_transition` is set while a custom transition runs and blocks
 * further pushes and pops. Appearance calls are forwarded by hand, each begin paired with a later
 * end.
 */
#include "Platform/UI/NavigationController.h"

#include "Platform/UI/BarButtonItem.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/NavigationItem.h"
#include "Platform/UI/View.h"
#include "Platform/UI/ViewControllerTransitioning.h"

#include <algorithm>

namespace plat {

namespace {
// Reserved on both sides of the title, although only the right side has a button, so that the
// title stays centred in the bar.
constexpr double NavigationBarButtonWidth = 80;
constexpr double NavigationBarContentHeight = 44;
}

std::shared_ptr<NavigationController> NavigationController::create(std::shared_ptr<ViewController> root)
{
    return std::make_shared<NavigationController>(std::move(root));
}

NavigationController::NavigationController(std::shared_ptr<ViewController> root)
{
    // A null root leaves the stack empty. No child link is made here, because `shared_from_this`
    // cannot be used inside a constructor.
    if (root)
        m_stack.push_back(std::move(root));
}

// Answers false on an empty stack, so the escape counts as not handled.
bool NavigationController::accessibilityPerformEscape()
{
    auto top = topViewController();
    return top && top->accessibilityPerformEscape();
}

void NavigationController::viewDidLoad()
{
    // Children join here, once this controller is owned by a shared_ptr.
    for (auto& controller : m_stack) {
        // A controller pushed before the view loaded already has this parent from
        // `pushViewController`; the test keeps it from being added and told a second time.
        if (controller->parentViewController().get() != this) {
            addChildViewController(controller);
            controller->didMoveToParentViewController(shared_from_this());
        }
    }
    if (auto top = topViewController()) {
        const Rect content = updateNavigationBar(top);
        auto topView = top->view();
        topView->setFrame(content);
        topView->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
        view()->addSubview(topView);
    }
}

// The four appearance overrides pass this controller's own appearing and disappearing to the top
// child: the "will" calls begin a transition and the "did" calls end it. Changes of top while on
// screen are paired separately, in `show` and `runCustomTransition`.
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

// Replaces `from`'s view with `to`'s; either may be null. Callers change the stack themselves.
// Before the view is loaded this does nothing, since `viewDidLoad` will install whichever
// controller is on top by then.
void NavigationController::show(const std::shared_ptr<ViewController>& from, const std::shared_ptr<ViewController>& to, bool animated, bool forward)
{
    if (!isViewLoaded()) {
        return;
    }
    auto container = view();
    Rect bounds = updateNavigationBar(to);
    // Read once, so that the begin and end calls agree even if this controller's own appearance
    // changes during the slide.
    bool onScreen = isOnScreen();
    auto toView = to ? to->view() : nullptr;
    if (toView) {
        View::performWithoutAnimation([&] {
            // The start position is set without animation so the slide has a fixed origin. With a
            // width of 320, a push starts at x = 320 and a pop at about x = -107, a third of the
            // width to the left.
            toView->setFrame(animated ? bounds.offsetBy(forward ? bounds.width() : -bounds.width() / 3, 0) : bounds);
            toView->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
        });
        // A push covers the old view; going back, the incoming view goes underneath, so the
        // outgoing one uncovers it as it slides away.
        if (forward || !from)
            container->addSubview(toView);
        else if (from && from->isViewLoaded())
            container->insertSubviewBelow(toView, *from->view());
        else
            container->addSubview(toView);
        // The bar stays in front of the sliding views.
        if (m_bar)
            container->bringSubviewToFront(*m_bar);
    }
    if (onScreen) {
        if (from)
            from->beginAppearanceTransition(false, animated);
        if (to)
            to->beginAppearanceTransition(true, animated);
    }
    // Captures both controllers as shared pointers, so a popped controller lives until its slide
    // ends although the stack has let go of it.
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
    // Without an incoming view, as when the stack was emptied, there is nothing to slide and the
    // old view is removed at once.
    if (!animated || !toView) {
        finish(true);
        return;
    }
    auto fromView = from && from->isViewLoaded() ? from->view() : nullptr;
    View::animate(0.3, 0, { .curve = AnimationCurve::EaseInOut }, [&] {
        toView->setFrame(bounds);
        // The outgoing view is given the incoming controller's content rectangle, shifted
        // sideways. If only one of the two shows a bar, its top and height therefore change during
        // the slide as well.
        if (fromView)
            fromView->setFrame(bounds.offsetBy(forward ? -bounds.width() / 3 : bounds.width(), 0));
    }, finish);
}

// Answers false before running any step, so the caller can still do the built-in change on an
// untouched stack. Once it answers true, the four closures in `steps` carry out the whole stack
// and parent bookkeeping, and the caller must not repeat it.
bool NavigationController::runCustomTransition(NavigationOperation operation, const std::shared_ptr<ViewController>& from,
    const std::shared_ptr<ViewController>& to, CustomSteps steps)
{
    auto delegate = m_delegate.lock();
    if (!delegate || !from || !to || !isViewLoaded())
        return false;
    auto animator = delegate->animationControllerForOperation(*this, operation, from, to);
    if (!animator)
        return false;
    auto interaction = delegate->interactionControllerForAnimationController(*this, *animator);
    steps.begin();
    const bool interactive = interaction != nullptr;
    const bool onScreen = isOnScreen();
    auto self = std::static_pointer_cast<NavigationController>(shared_from_this());
    // The completion is kept by the context, and the context by `m_transition`; a strong pointer
    // here would close a circle of ownership.
    std::weak_ptr<NavigationController> weakSelf = self;
    auto context = ViewControllerContextTransitioning::create(view(), from, to, animator, interactive,
        [weakSelf, from, to, steps, interactive, onScreen](bool didComplete) {
            auto navigation = weakSelf.lock();
            if (!navigation)
                return;
            // Holds the context while its own completion runs, because the reset below could
            // otherwise destroy the closure being executed. The reset comes first so that the
            // steps and appearance callbacks may already start another push or pop.
            auto keep = navigation->m_transition;
            navigation->m_transition.reset();
            if (didComplete) {
                // A run without an interaction controller changed the stack before its animation
                // started, so only the interactive one does it here.
                if (interactive)
                    steps.changeStack();
                // If both controllers share one view, removing it would take away the view that is
                // now on top.
                if (from->isViewLoaded() && from->view() != to->view())
                    from->view()->removeFromSuperview();
                if (onScreen) {
                    from->endAppearanceTransition();
                    to->endAppearanceTransition();
                }
                steps.finished();
            } else {
                if (to->isViewLoaded())
                    to->view()->removeFromSuperview();
                // The bar was switched to `to`'s item when the transition started, so it has to be
                // put back.
                navigation->updateNavigationBar(from);
                if (onScreen) {
                    // Both appearance transitions were begun in the forward direction and never
                    // ended. They are turned round first and then ended once each, so `from`
                    // finishes as appeared and `to` as disappeared.
                    to->beginAppearanceTransition(false, true);
                    from->beginAppearanceTransition(true, true);
                    to->endAppearanceTransition();
                    from->endAppearanceTransition();
                }
                steps.cancelled();
            }
        });
    // Set before the stack changes and before the animator starts: callbacks along the way find
    // pushes and pops refused, and a completion that arrives during the start call finds the
    // context to clear.
    m_transition = context;
    if (!interactive)
        steps.changeStack();
    auto toView = to->view();
    const Rect bounds = updateNavigationBar(to);
    // Gives the incoming view its final place as a starting point. This method does not add it to
    // the container.
    View::performWithoutAnimation([&] {
        toView->setFrame(bounds);
        toView->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    });
    if (onScreen) {
        // Must come before the animator starts, since its completion sends the matching end calls
        // and may do so immediately.
        from->beginAppearanceTransition(false, true);
        to->beginAppearanceTransition(true, true);
    }
    if (interactive)
        interaction->startInteractiveTransition(context);
    else
        animator->animateTransition(context);
    return true;
}

void NavigationController::pushViewController(std::shared_ptr<ViewController> controller, bool animated)
{
    // Null, a controller already on the stack, and a push during a custom transition are ignored
    // silently. The built-in slide does not set `m_transition`, so it does not block a push.
    if (!controller || std::find(m_stack.begin(), m_stack.end(), controller) != m_stack.end() || m_transition)
        return;
    auto from = topViewController();
    if (animated) {
        std::weak_ptr<NavigationController> self = std::static_pointer_cast<NavigationController>(shared_from_this());
        // The child link is made at the start and confirmed with `didMoveToParentViewController`
        // only on completion; cancelling removes it again.
        bool custom = runCustomTransition(NavigationOperation::Push, from, controller, {
            .begin = [self, controller] { if (auto navigation = self.lock()) navigation->addChildViewController(controller); },
            .changeStack = [self, controller] { if (auto navigation = self.lock()) navigation->m_stack.push_back(controller); },
            .finished = [self, controller] { if (auto navigation = self.lock()) controller->didMoveToParentViewController(navigation); },
            .cancelled = [controller] { controller->removeFromParentViewController(); },
        });
        if (custom)
            return;
    }
    // The parent is set even when the view is not loaded. In an animated push,
    // `didMoveToParentViewController` follows as soon as the slide has started, not when it ends.
    m_stack.push_back(controller);
    addChildViewController(controller);
    show(from, controller, animated, true);
    controller->didMoveToParentViewController(shared_from_this());
}

std::shared_ptr<ViewController> NavigationController::popViewController(bool animated)
{
    if (m_stack.size() < 2 || m_transition)
        return nullptr;
    auto popped = m_stack.back();
    if (animated) {
        std::weak_ptr<NavigationController> self = std::static_pointer_cast<NavigationController>(shared_from_this());
        // With three controllers on the stack, index 3 - 2 = 1 is the one to return to. Cancelling
        // calls `didMoveToParentViewController` with this controller again, to take back the null
        // announced in `begin`.
        bool custom = runCustomTransition(NavigationOperation::Pop, popped, m_stack[m_stack.size() - 2], {
            .begin = [popped] { popped->willMoveToParentViewController(nullptr); },
            .changeStack = [self, popped] { if (auto navigation = self.lock()) std::erase(navigation->m_stack, popped); },
            .finished = [popped] { popped->removeFromParentViewController(); },
            .cancelled = [self, popped] { if (auto navigation = self.lock()) popped->didMoveToParentViewController(navigation); },
        });
        // In an interactive pop the answered controller is still on the stack at this point, and
        // stays there if the user cancels.
        if (custom)
            return popped;
    }
    // Taken off first, so that `topViewController()` below already answers the controller
    // underneath.
    m_stack.pop_back();
    popped->willMoveToParentViewController(nullptr);
    show(popped, topViewController(), animated, false);
    popped->removeFromParentViewController();
    return popped;
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToRootViewController(bool animated)
{
    if (m_stack.size() < 2 || m_transition)
        return {};
    auto top = m_stack.back();
    // Everything above the root, from bottom to top: a stack of A, B, C gives B, C. Only C and A
    // take part in the animation, but B and C both get the parent calls.
    std::vector<std::shared_ptr<ViewController>> popped(m_stack.begin() + 1, m_stack.end());
    if (animated) {
        std::weak_ptr<NavigationController> self = std::static_pointer_cast<NavigationController>(shared_from_this());
        bool custom = runCustomTransition(NavigationOperation::Pop, top, m_stack.front(), {
            .begin = [popped] { for (auto& controller : popped) controller->willMoveToParentViewController(nullptr); },
            .changeStack = [self] { if (auto navigation = self.lock()) navigation->m_stack.resize(1); },
            .finished = [popped] { for (auto& controller : popped) controller->removeFromParentViewController(); },
            .cancelled = [self, popped] {
                if (auto navigation = self.lock()) {
                    for (auto& controller : popped)
                        controller->didMoveToParentViewController(navigation);
                }
            },
        });
        if (custom)
            return popped;
    }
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
    // Loops over a copy, so a callback that changes the stack cannot invalidate the iteration.
    // Controllers that are also in the new list keep their parent. Entries of the new list must
    // not be null, as they are dereferenced below.
    for (auto& old : std::vector(m_stack)) {
        if (std::find(controllers.begin(), controllers.end(), old) == controllers.end()) {
            old->willMoveToParentViewController(nullptr);
            old->removeFromParentViewController();
        }
    }
    m_stack = std::move(controllers);
    for (auto& controller : m_stack) {
        // Before the view is loaded, new controllers are left without a parent; `viewDidLoad`
        // adopts them.
        if (controller->parentViewController().get() != this && isViewLoaded()) {
            addChildViewController(controller);
            controller->didMoveToParentViewController(shared_from_this());
        }
    }
    auto to = topViewController();
    // An animated change slides in from the right even when the new top was already lower in the
    // old stack: going from A, B, C to A, B slides B in over C.
    if (from != to)
        show(from, to, animated, true);
}

void NavigationController::setNavigationBarHidden(bool hidden)
{
    m_navigationBarHidden = hidden;
    // The flag is enough before loading, because `viewDidLoad` lays out the bar from it; going on
    // would force the view to load.
    if (!isViewLoaded())
        return;
    auto top = topViewController();
    const Rect content = updateNavigationBar(top);
    if (top && top->isViewLoaded())
        top->view()->setFrame(content);
}

bool NavigationController::showsNavigationBar(const std::shared_ptr<ViewController>& top) const
{
    return !m_navigationBarHidden && top && !top->navigationItem().isEmpty();
}

// The bar object is kept after it is taken off screen, so having a superview is what tells whether
// it is shown.
std::shared_ptr<View> NavigationController::navigationBar() const { return m_bar && m_bar->superview() ? m_bar : nullptr; }

std::shared_ptr<Button> NavigationController::rightBarButton() const
{
    return navigationBar() && m_barButton && !m_barButton->isHidden() ? m_barButton : nullptr;
}

// Builds the bar on first need and reuses it afterwards, refilling it for each `top`. Callers must
// give the answered rectangle to the top view themselves.
Rect NavigationController::updateNavigationBar(const std::shared_ptr<ViewController>& top)
{
    const Rect bounds = view()->bounds();
    if (!showsNavigationBar(top)) {
        if (m_bar)
            m_bar->removeFromSuperview();
        return bounds;
    }
    if (!m_bar) {
        m_bar = View::create({ 0, 0, bounds.width(), NavigationBarHeight });
        m_bar->setBackgroundColor(Color::fromWhite(0.97));
        m_bar->setAutoresizingMask(AutoresizingFlexibleWidth);
        auto line = View::create({ 0, NavigationBarHeight - 0.5, bounds.width(), 0.5 });
        line->setBackgroundColor(Color::fromWhite(0.7));
        line->setAutoresizingMask(AutoresizingFlexibleWidth);
        m_bar->addSubview(line);
        // 64 - 44 = 20, which puts the title and button below the status bar's strip.
        const double top = NavigationBarHeight - NavigationBarContentHeight;
        // At a width of 320 the title runs from x = 80 to 240 and the button takes the remaining
        // 80 points.
        m_barTitle = Label::create({ NavigationBarButtonWidth, top, bounds.width() - 2 * NavigationBarButtonWidth, NavigationBarContentHeight });
        m_barTitle->setFont(Font::system(17, Font::Weight::Medium));
        m_barTitle->setTextColor(Color::black());
        m_barTitle->setTextAlignment(TextAlignment::Center);
        m_barTitle->setAutoresizingMask(AutoresizingFlexibleWidth);
        m_bar->addSubview(m_barTitle);
        m_barButton = Button::create(Button::Type::System);
        m_barButton->setFrame({ bounds.width() - NavigationBarButtonWidth, top, NavigationBarButtonWidth, NavigationBarContentHeight });
        m_barButton->setAutoresizingMask(AutoresizingFlexibleLeftMargin);
        std::weak_ptr<NavigationController> self = std::static_pointer_cast<NavigationController>(shared_from_this());
        // Looks up the top controller at the moment of the tap, so this one target serves every
        // controller shown later and is never registered again.
        m_barButton->addTarget(self, [](NavigationController& navigation) {
            auto current = navigation.topViewController();
            // The item is held for the call: its action may replace it.
            if (auto item = current ? current->navigationItem().rightBarButtonItem() : nullptr)
                item->sendAction();
        }, ControlEventTouchUpInside);
        m_bar->addSubview(m_barButton);
    }
    m_bar->setFrame({ 0, 0, bounds.width(), NavigationBarHeight });
    // `top` is not null here, because `showsNavigationBar` has checked it.
    const NavigationItem& item = top->navigationItem();
    m_barTitle->setText(item.title().value_or(top->title()));
    if (const auto& right = item.rightBarButtonItem()) {
        m_barButton->setHidden(false);
        m_barButton->setTitle(right->title());
        m_barButton->titleLabel()->setFont(right->style() == BarButtonItem::Style::Done ? Font::system(17, Font::Weight::Bold) : Font::system(17));
        m_barButton->setAccessibilityLabel(right->title());
    } else {
        m_barButton->setHidden(true);
    }
    // Also raises a bar that is already in place, so that a view added since cannot cover it.
    if (m_bar->superview().get() != view().get())
        view()->addSubview(m_bar);
    else
        view()->bringSubviewToFront(*m_bar);
    // A 320 by 480 view leaves 416 points of height, starting at y = 64. A view lower than the bar
    // gives height 0 instead of a negative one.
    return { 0, NavigationBarHeight, bounds.width(), std::max(0.0, bounds.height() - NavigationBarHeight) };
}

}
