#pragma once

#include "Platform/UI/ViewController.h"

/// A container screen that passes its appearance on to every child by hand, right after its own
/// callback, whether or not the child's view is inside its own yet (the children of a storyboard
/// scene are embedded before their views are placed).
///
/// Main thread only.
class NBAppearanceForwardingContainer : public plat::ViewController {
public:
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
};
