#pragma once

#include "Platform/UI/LayoutConstraint.h"
#include "Platform/UI/View.h"
#include "Platform/UI/ViewController.h"

#include <memory>

/// A root screen of two holders, filled by embed segues of its storyboard scene: the app's
/// navigation, and under it the ad-and-branding bar, whose height is one constraint. It passes its
/// appearance on to every child by hand, right after its own callback, whether or not the child's
/// view is inside its own yet (the children are embedded before their views are placed).
///
/// Main thread only.
class NBAdBarContainerViewController : public plat::ViewController {
public:
    const std::shared_ptr<plat::View>& navigationContainerView() const { return m_navigationContainerView; }
    const std::shared_ptr<plat::View>& adAndBrandingContainerView() const { return m_adAndBrandingContainerView; }
    const std::shared_ptr<plat::LayoutConstraint>& adAndBrandingHeightConstraint() const { return m_adAndBrandingHeightConstraint; }

    bool shouldAutomaticallyForwardAppearanceMethods() const override { return false; }

    void viewWillAppear(bool animated) override
    {
        ViewController::viewWillAppear(animated);
        for (auto& child : childViewControllers())
            child->beginAppearanceTransition(true, animated);
    }
    void viewDidAppear(bool animated) override
    {
        ViewController::viewDidAppear(animated);
        for (auto& child : childViewControllers())
            child->endAppearanceTransition();
    }
    void viewWillDisappear(bool animated) override
    {
        ViewController::viewWillDisappear(animated);
        for (auto& child : childViewControllers())
            child->beginAppearanceTransition(false, animated);
    }
    void viewDidDisappear(bool animated) override
    {
        ViewController::viewDidDisappear(animated);
        for (auto& child : childViewControllers())
            child->endAppearanceTransition();
    }

protected:
    /// Makes `view` this screen's view, black, holding the two holders.
    void setViewWithHolders(std::shared_ptr<plat::View> view)
    {
        view->setBackgroundColor(plat::Color::black());
        m_navigationContainerView = plat::View::create();
        m_adAndBrandingContainerView = plat::View::create();
        view->addSubview(m_navigationContainerView);
        view->addSubview(m_adAndBrandingContainerView);
        m_adAndBrandingHeightConstraint = plat::LayoutConstraint::create({
            .firstItem = m_adAndBrandingContainerView,
            .firstAttribute = plat::LayoutAttribute::Height,
            .identifier = "adAndBrandingHeight",
        });
        setView(std::move(view));
    }

    std::shared_ptr<plat::View> m_navigationContainerView;
    std::shared_ptr<plat::View> m_adAndBrandingContainerView;
    std::shared_ptr<plat::LayoutConstraint> m_adAndBrandingHeightConstraint;
};
