#pragma once

#include "Platform/Foundation/Date.h"
#include "Platform/UI/NibAwakable.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace plat {

class NavigationController;
class NavigationItem;
class Storyboard;
class View;

enum class ModalTransitionStyle { CoverVertical, CrossDissolve };
/// Full screen hides the presenter's view once the presented one is in place; over full screen
/// leaves it showing underneath (a sheet that covers only part of the screen).
enum class ModalPresentationStyle { FullScreen, OverFullScreen };

/// Interface orientations as a bit set: orientation n (1–4, as the application counts them) is
/// bit n.
namespace interfaceOrientationMask {
    inline constexpr unsigned Portrait = 1u << 1;
    inline constexpr unsigned PortraitUpsideDown = 1u << 2;
    inline constexpr unsigned Landscape = (1u << 3) | (1u << 4);
    inline constexpr unsigned All = Portrait | PortraitUpsideDown | Landscape;
    inline constexpr unsigned AllButUpsideDown = Portrait | Landscape;
}

/// Manages one screen's view: loads it lazily, hears its appearance and layout, contains child
/// controllers, and presents other controllers modally.
///
/// Appearance: each controller moves Disappeared → (will appear) → Appeared → (will disappear) →
/// Disappeared; the will/did calls come in pairs, never twice in a row. A window shows its root
/// controller; a parent that forwards automatically passes its transitions to the children whose
/// views are in its view; a parent that does not (`shouldAutomaticallyForwardAppearanceMethods`
/// false) calls `beginAppearanceTransition`/`endAppearanceTransition` on them itself.
///
/// Storyboards: a controller made by a storyboard knows it (`storyboard()`), hears `awakeFromNib`
/// once its scene is built, and when its view loads it performs its scene's segues, each a
/// `prepareForSegue` call, after `loadView` and before `viewDidLoad`.
///
/// Main thread only. Subclasses are made with `std::make_shared`.
class ViewController : public std::enable_shared_from_this<ViewController>, public NibAwakable {
public:
    enum class Appearance { Disappeared, Appearing, Appeared, Disappearing };

    static std::shared_ptr<ViewController> create();
    ViewController();
    virtual ~ViewController();
    ViewController(const ViewController&) = delete;
    ViewController& operator=(const ViewController&) = delete;

    // The view.
    /// Loads the view on first use (`loadView`, then `viewDidLoad`).
    std::shared_ptr<View> view();
    bool isViewLoaded() const { return m_view != nullptr; }
    void setView(std::shared_ptr<View>);
    /// Makes the view; the default is a plain view the size of the screen.
    virtual void loadView();
    virtual void viewDidLoad() { }

    virtual void viewWillAppear(bool animated) { (void)animated; }
    virtual void viewDidAppear(bool animated) { (void)animated; }
    virtual void viewWillDisappear(bool animated) { (void)animated; }
    virtual void viewDidDisappear(bool animated) { (void)animated; }
    virtual void viewWillLayoutSubviews() { }
    virtual void viewDidLayoutSubviews() { }
    virtual void updateViewConstraints() { }
    Appearance appearance() const { return m_appearance; }

    const std::string& title() const { return m_title; }
    void setTitle(std::string title) { m_title = std::move(title); }

    // Containment.
    std::shared_ptr<ViewController> parentViewController() const { return m_parent.lock(); }
    const std::vector<std::shared_ptr<ViewController>>& childViewControllers() const { return m_children; }
    /// Adds the child (calling its `willMoveToParentViewController(this)`); the caller adds the
    /// child's view and then calls the child's `didMoveToParentViewController(this)`.
    void addChildViewController(std::shared_ptr<ViewController> child);
    /// Removes this controller from its parent, calling `didMoveToParentViewController(nullptr)`;
    /// the caller calls `willMoveToParentViewController(nullptr)` first.
    void removeFromParentViewController();
    virtual void willMoveToParentViewController(const std::shared_ptr<ViewController>& parent) { (void)parent; }
    virtual void didMoveToParentViewController(const std::shared_ptr<ViewController>& parent) { (void)parent; }
    virtual bool shouldAutomaticallyForwardAppearanceMethods() const { return true; }
    /// Starts an appearance transition by hand (and for children that forward automatically).
    void beginAppearanceTransition(bool isAppearing, bool animated);
    void endAppearanceTransition();

    // Modal presentation.
    /// Shows `controller` over the whole window, sliding up (or cross-dissolving) over 0.3 s when
    /// animated; `completion` runs once it is on screen (on the next run-loop pass when not
    /// animated). A controller already presenting another presents nothing.
    void presentViewController(std::shared_ptr<ViewController> controller, bool animated, std::function<void()> completion = {});
    /// Dismisses the controller this one presents, or this one when it is presented.
    void dismissViewController(bool animated, std::function<void()> completion = {});
    std::shared_ptr<ViewController> presentedViewController() const { return m_presented; }
    std::shared_ptr<ViewController> presentingViewController() const { return m_presenting.lock(); }
    ModalTransitionStyle modalTransitionStyle() const { return m_modalTransitionStyle; }
    void setModalTransitionStyle(ModalTransitionStyle style) { m_modalTransitionStyle = style; }
    ModalPresentationStyle modalPresentationStyle() const { return m_modalPresentationStyle; }
    void setModalPresentationStyle(ModalPresentationStyle style) { m_modalPresentationStyle = style; }

    /// The Escape key: closes what this controller shows on top of the screen, one layer, as a tap
    /// outside it or its own close or cancel would, and answers whether it closed something
    /// (`Application::performEscape` asks). Nothing by default.
    virtual bool accessibilityPerformEscape() { return false; }

    /// The nearest navigation controller among this controller and its ancestors.
    std::shared_ptr<NavigationController> navigationController() const;
    /// What the navigation bar shows while this controller is the top of a navigation stack.
    NavigationItem& navigationItem();

    // Status bar and rotation.
    virtual bool prefersStatusBarHidden() const { return false; }
    virtual std::shared_ptr<ViewController> childViewControllerForStatusBarHidden() const { return nullptr; }
    virtual void willRotateToInterfaceOrientation(int orientation, TimeInterval duration) { (void)orientation, (void)duration; }
    virtual void willAnimateRotationToInterfaceOrientation(int orientation, TimeInterval duration) { (void)orientation, (void)duration; }
    virtual void didRotateFromInterfaceOrientation(int orientation) { (void)orientation; }
    /// The orientation the interface is in now (1–4, as the application counts them).
    int interfaceOrientation() const;
    /// The orientations this screen can be shown in (`interfaceOrientationMask`): all but upside
    /// down on a phone, all on a tablet.
    virtual unsigned supportedInterfaceOrientations() const;

    // Storyboards.
    /// The storyboard that made this controller, if any.
    std::shared_ptr<Storyboard> storyboard() const { return m_storyboard; }
    /// A segue of this controller's scene is about to show `destination` (already made, its view
    /// not yet loaded).
    virtual void prepareForSegue(const std::string& identifier, const std::shared_ptr<ViewController>& destination)
    {
        (void)identifier, (void)destination;
    }

private:
    friend class Storyboard;

    void forwardToChildren(const std::function<void(ViewController&)>& call);

    std::shared_ptr<View> m_view;
    std::string m_title;
    std::unique_ptr<NavigationItem> m_navigationItem;
    // Set by the storyboard that made this controller; its scene's segues run when the view loads.
    std::shared_ptr<Storyboard> m_storyboard;
    std::string m_storyboardScene;
    std::weak_ptr<ViewController> m_parent;
    std::vector<std::shared_ptr<ViewController>> m_children;
    std::shared_ptr<ViewController> m_presented;
    std::weak_ptr<ViewController> m_presenting;
    ModalTransitionStyle m_modalTransitionStyle { ModalTransitionStyle::CoverVertical };
    ModalPresentationStyle m_modalPresentationStyle { ModalPresentationStyle::FullScreen };
    Appearance m_appearance { Appearance::Disappeared };
    bool m_appearanceAnimated { false };
    bool m_loading { false };
};

}
