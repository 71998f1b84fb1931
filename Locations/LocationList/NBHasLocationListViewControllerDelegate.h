#pragma once

#include <memory>

class NBLocationListViewControllerDelegate;

/// A screen that pages through the locations and so should hear the location list while it is
/// the one on screen. The presenter's delegate installs its `locationListViewControllerDelegate`
/// as the list's delegate while it is on top and restores the previous delegate when it goes.
class NBHasLocationListViewControllerDelegate {
public:
    virtual ~NBHasLocationListViewControllerDelegate() = default;

    /// The object that is to act as the location list's delegate.
    virtual std::shared_ptr<NBLocationListViewControllerDelegate> locationListViewControllerDelegate() = 0;
    /// Sent just before that object becomes the list's delegate again; does nothing unless overridden.
    virtual void willBecomeActiveLocationListViewControllerDelegate() { }
};
