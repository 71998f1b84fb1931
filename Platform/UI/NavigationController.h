#pragma once

#include "Platform/Graphics/Geometry.h"
#include "Platform/UI/ViewController.h"

namespace plat {

class Button;
class Label;

/// A stack of controllers of which the top one is shown, filling the navigation controller's
/// view. Pushing slides the new top in from the right over 0.3 s when animated; popping slides it
/// out. The controllers on the stack are its children; it forwards appearance to the top one.
///
/// The navigation bar (the status bar's 20 points and 44 more, at the top) shows the top
/// controller's `navigationItem`: its title in the middle and its right button. A top controller
/// whose item is empty gets no bar and the whole view, as does every controller while the bar is
/// hidden.
class NavigationController : public ViewController {
public:
    static std::shared_ptr<NavigationController> create(std::shared_ptr<ViewController> root = nullptr);
    explicit NavigationController(std::shared_ptr<ViewController> root = nullptr);

    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return m_stack; }
    std::shared_ptr<ViewController> topViewController() const { return m_stack.empty() ? nullptr : m_stack.back(); }
    void setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated);
    void pushViewController(std::shared_ptr<ViewController> controller, bool animated);
    /// Answers the controller popped; never pops the root.
    std::shared_ptr<ViewController> popViewController(bool animated);
    std::vector<std::shared_ptr<ViewController>> popToRootViewController(bool animated);

    bool isNavigationBarHidden() const { return m_navigationBarHidden; }
    void setNavigationBarHidden(bool hidden);
    static constexpr double NavigationBarHeight = 64;
    /// The bar, its title and its right button as shown now; null while there is no bar.
    std::shared_ptr<View> navigationBar() const;
    const std::shared_ptr<Label>& navigationBarTitleLabel() const { return m_barTitle; }
    std::shared_ptr<Button> rightBarButton() const;

    bool shouldAutomaticallyForwardAppearanceMethods() const override { return false; }
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    void show(const std::shared_ptr<ViewController>& from, const std::shared_ptr<ViewController>& to, bool animated, bool forward);
    bool isOnScreen() const { return appearance() == Appearance::Appeared; }
    /// Shows `top`'s item in the bar (or takes the bar away) and answers the rectangle left for
    /// the top controller's view.
    Rect updateNavigationBar(const std::shared_ptr<ViewController>& top);
    bool showsNavigationBar(const std::shared_ptr<ViewController>& top) const;

    std::vector<std::shared_ptr<ViewController>> m_stack;
    bool m_navigationBarHidden { false };
    std::shared_ptr<View> m_bar;
    std::shared_ptr<Label> m_barTitle;
    std::shared_ptr<Button> m_barButton;
};

}
