/*
 * Runs a controller's life around one lazily loaded view: loading, appearance callbacks, child
 * containment and full-window modal presentation. Appearance is a four-state machine in
 * m_appearance, moved by a begin call and then an end call, and forwarded to children whose views
 * sit inside this one. Presenting and dismissing use the same pair on both controllers: begin
 * before the animation, end in a `finish` closure afterwards. Parents own children and presenters
 * own what they present, while the links back are weak, so ownership does not form a cycle through
 * them.
 */
#include "Platform/UI/ViewController.h"

#include "Platform/Foundation/RunLoop.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/Device.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/NavigationItem.h"
#include "Platform/UI/Screen.h"
#include "Platform/UI/Storyboard.h"
#include "Platform/UI/View.h"
#include "Platform/UI/Window.h"

#include <algorithm>

namespace plat {

// The object must be owned by a shared_ptr before most methods run: `shared_from_this` throws
// without one, so a subclass constructor cannot call `view()`.
std::shared_ptr<ViewController> ViewController::create() { return std::make_shared<ViewController>(); }

ViewController::ViewController() = default;

NavigationItem& ViewController::navigationItem()
{
    if (!m_navigationItem)
        m_navigationItem = std::make_unique<NavigationItem>();
    return *m_navigationItem;
}

ViewController::~ViewController()
{
    for (auto& child : m_children)
        child->m_parent.reset();
}

std::shared_ptr<View> ViewController::view()
{
    // m_loading stops recursion: if `loadView` itself calls `view()`, that inner call returns the
    // still empty m_view instead of loading again.
    if (!m_view && !m_loading) {
        auto keep = shared_from_this();
        m_loading = true;
        loadView();
        // A `loadView` override that sets nothing still ends up with a screen-sized view, so the
        // steps below can count on one.
        if (!m_view)
            setView(View::create(Screen::mainBounds()));
        // Cleared before the segues and `viewDidLoad`; with m_view now set, calls to `view()` from
        // either return it at once.
        m_loading = false;
        if (m_storyboard)
            m_storyboard->performSegues(*this);
        viewDidLoad();
    }
    return m_view;
}

void ViewController::setView(std::shared_ptr<View> view)
{
    // The outgoing view loses its link first, so a replaced view no longer points at this
    // controller.
    if (m_view)
        m_view->m_viewController.reset();
    m_view = std::move(view);
    if (m_view)
        m_view->m_viewController = weak_from_this();
}

void ViewController::loadView() { setView(View::create(Screen::mainBounds())); }

// MARK: Appearance

void ViewController::beginAppearanceTransition(bool isAppearing, bool animated)
{
    // A callback may release the last outside owner; this reference keeps the object alive until
    // the method returns.
    auto keep = shared_from_this();
    if (isAppearing) {
        // A repeated begin in the same direction stops here and is not forwarded to children
        // either. A begin in the opposite direction is accepted midway: Disappearing goes straight
        // to Appearing, and the next end then reports `viewDidAppear`.
        if (m_appearance == Appearance::Appeared || m_appearance == Appearance::Appearing)
            return;
        // Loading comes before the state change, so `viewDidLoad` runs ahead of `viewWillAppear`
        // and still sees the old appearance.
        view();
        m_appearance = Appearance::Appearing;
        m_appearanceAnimated = animated;
        viewWillAppear(animated);
    } else {
        if (m_appearance == Appearance::Disappeared || m_appearance == Appearance::Disappearing)
            return;
        m_appearance = Appearance::Disappearing;
        m_appearanceAnimated = animated;
        viewWillDisappear(animated);
    }
    if (shouldAutomaticallyForwardAppearanceMethods())
        forwardToChildren([&](ViewController& child) { child.beginAppearanceTransition(isAppearing, animated); });
}

void ViewController::endAppearanceTransition()
{
    auto keep = shared_from_this();
    // The direction and the animated flag come from the matching begin. With no transition under
    // way nothing is called or forwarded, so a stray end is harmless to the state.
    if (m_appearance == Appearance::Appearing) {
        m_appearance = Appearance::Appeared;
        viewDidAppear(m_appearanceAnimated);
    } else if (m_appearance == Appearance::Disappearing) {
        m_appearance = Appearance::Disappeared;
        viewDidDisappear(m_appearanceAnimated);
    } else {
        return;
    }
    if (shouldAutomaticallyForwardAppearanceMethods())
        forwardToChildren([](ViewController& child) { child.endAppearanceTransition(); });
}

void ViewController::forwardToChildren(const std::function<void(ViewController&)>& call)
{
    // Only children shown inside this controller's view take part.
    for (auto& child : std::vector(m_children)) {
        // Reads the child's m_view directly, because `view()` would load it. The loop walks a copy
        // of the list, so callbacks can add or remove children without invalidating it.
        if (!child->isViewLoaded() || !m_view || !child->m_view->isDescendantOf(*m_view))
            continue;
        call(*child);
    }
}

// MARK: Containment

void ViewController::addChildViewController(std::shared_ptr<ViewController> child)
{
    if (!child || child.get() == this)
        return;
    if (child->parentViewController().get() == this)
        return;
    // Leaving the old parent first keeps a controller in one child list at a time.
    if (child->parentViewController())
        child->removeFromParentViewController();
    auto self = shared_from_this();
    // Called before the link is made, so `parentViewController()` is still null inside this
    // callback.
    child->willMoveToParentViewController(self);
    m_children.push_back(child);
    child->m_parent = self;
}

void ViewController::removeFromParentViewController()
{
    auto parent = parentViewController();
    if (!parent)
        return;
    // The parent's list may hold the last owner, so this reference must exist before the erase.
    auto self = shared_from_this();
    auto& siblings = parent->m_children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), self), siblings.end());
    m_parent.reset();
    didMoveToParentViewController(nullptr);
}

unsigned ViewController::supportedInterfaceOrientations() const
{
    // With orientation n as bit n, All is 2 + 4 + 8 + 16 = 30, and leaving out upside down (4)
    // gives 26.
    if (Device::current().userInterfaceIdiom() == UserInterfaceIdiom::Pad)
        return interfaceOrientationMask::All;
    return interfaceOrientationMask::AllButUpsideDown;
}

int ViewController::interfaceOrientation() const { return Application::shared().statusBarOrientation(); }

std::shared_ptr<NavigationController> ViewController::navigationController() const
{
    // The search starts at this controller, so a navigation controller returns itself.
    for (auto controller = std::const_pointer_cast<ViewController>(shared_from_this()); controller;
         controller = controller->parentViewController()) {
        if (auto navigation = std::dynamic_pointer_cast<NavigationController>(controller))
            return navigation;
    }
    return nullptr;
}

// MARK: Modal presentation

void ViewController::presentViewController(std::shared_ptr<ViewController> controller, bool animated, std::function<void()> completion)
{
    if (!controller || controller->presentingViewController())
        return;
    // Presentation happens from the top of the containment tree.
    auto presenter = shared_from_this();
    while (presenter->parentViewController())
        presenter = presenter->parentViewController();
    // One presentation at a time per presenter. This and the other early returns drop `completion`
    // without calling it.
    if (presenter->m_presented)
        return;
    auto window = presenter->isViewLoaded() ? presenter->m_view->window() : nullptr;
    if (!window)
        window = Window::keyWindow();
    if (!window)
        return;

    // Both links are set before the view loads, so `viewDidLoad` can already ask who is presenting
    // it.
    presenter->m_presented = controller;
    controller->m_presenting = presenter;
    auto shown = controller->view();
    Rect full = window->bounds();
    bool fades = controller->m_modalTransitionStyle == ModalTransitionStyle::CrossDissolve;
    // Puts the view in its starting state without animating that change. In a window 480 high, a
    // sliding view starts at y = 480, just below the bottom edge, and a fading one starts in place
    // at alpha 0.
    View::performWithoutAnimation([&] {
        shown->setFrame(full);
        if (animated && fades)
            shown->setAlpha(0);
        if (animated && !fades)
            shown->setFrame(full.offsetBy(0, full.height()));
    });
    // Over full screen the presenter stays on screen, so its appearance does not change.
    const bool coversPresenter = controller->m_modalPresentationStyle == ModalPresentationStyle::FullScreen;
    controller->beginAppearanceTransition(true, animated);
    if (coversPresenter)
        presenter->beginAppearanceTransition(false, animated);
    window->addSubview(shown);

    auto finish = [presenter, controller, coversPresenter, completion = std::move(completion)] {
        // Hiding waits until the new view covers the window, and is skipped if the presenter no
        // longer presents this controller.
        if (coversPresenter && presenter->isViewLoaded() && presenter->m_presented == controller)
            presenter->m_view->setHidden(true);
        controller->endAppearanceTransition();
        if (coversPresenter)
            presenter->endAppearanceTransition();
        if (completion)
            completion();
    };
    if (!animated) {
        // Posted rather than called, so `completion` runs after this method has returned, as in
        // the animated case.
        RunLoop::main().post(finish);
        return;
    }
    View::animate(0.3, 0, {}, [&] {
        if (fades)
            shown->setAlpha(1);
        else
            shown->setFrame(full);
    }, [finish](bool) { finish(); });
}

void ViewController::dismissViewController(bool animated, std::function<void()> completion)
{
    auto presenter = shared_from_this();
    // With nothing presented here, this controller is the one to dismiss, so its presenter is
    // looked up, through the topmost parent if it has none of its own.
    if (!m_presented) {
        presenter = presentingViewController();
        if (!presenter) {
            // A child of a presented controller dismisses the presented controller.
            auto top = shared_from_this();
            while (top->parentViewController())
                top = top->parentViewController();
            presenter = top->presentingViewController();
        }
    } else {
        while (presenter->parentViewController() && !presenter->m_presented)
            presenter = presenter->parentViewController();
    }
    if (!presenter || !presenter->m_presented)
        return;
    auto controller = presenter->m_presented;
    if (controller->m_presented) {
        // Whatever the dismissed controller presents goes with it.
        controller->dismissViewController(false);
    }
    auto shown = controller->view();
    // Shown again before the animation starts, so the presenter is visible behind the departing
    // view.
    if (presenter->isViewLoaded())
        presenter->m_view->setHidden(false);
    const bool coversPresenter = controller->m_modalPresentationStyle == ModalPresentationStyle::FullScreen;
    controller->beginAppearanceTransition(false, animated);
    if (coversPresenter)
        presenter->beginAppearanceTransition(true, animated);
    bool fades = controller->m_modalTransitionStyle == ModalTransitionStyle::CrossDissolve;
    // The closure holds `controller` strongly because resetting m_presented may drop its last
    // other owner while it is still used below. Until this runs, m_presented stays set and blocks
    // a new presentation.
    auto finish = [presenter, controller, shown, coversPresenter, completion = std::move(completion)] {
        shown->removeFromSuperview();
        if (presenter->m_presented == controller)
            presenter->m_presented.reset();
        controller->m_presenting.reset();
        controller->endAppearanceTransition();
        if (coversPresenter)
            presenter->endAppearanceTransition();
        if (completion)
            completion();
    };
    if (!animated) {
        RunLoop::main().post(finish);
        return;
    }
    // The slide starts from the current frame: a view at y = 0 and 480 high ends at y = 480.
    Rect full = shown->frame();
    View::animate(0.3, 0, {}, [&] {
        if (fades)
            shown->setAlpha(0);
        else
            shown->setFrame(full.offsetBy(0, full.height()));
    }, [finish](bool) { finish(); });
}

}
