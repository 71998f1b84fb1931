#pragma once

#include "Platform/UI/ViewController.h"

namespace plat {

/// A stack of controllers of which the top one is shown, filling the navigation controller's
/// view. Pushing slides the new top in from the right over 0.3 s when animated; popping slides it
/// out. The controllers on the stack are its children; it forwards appearance to the top one.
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
    void setNavigationBarHidden(bool hidden) { m_navigationBarHidden = hidden; }

    bool shouldAutomaticallyForwardAppearanceMethods() const override { return false; }
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    void show(const std::shared_ptr<ViewController>& from, const std::shared_ptr<ViewController>& to, bool animated, bool forward);
    bool isOnScreen() const { return appearance() == Appearance::Appeared; }

    std::vector<std::shared_ptr<ViewController>> m_stack;
    bool m_navigationBarHidden { false };
};

}
