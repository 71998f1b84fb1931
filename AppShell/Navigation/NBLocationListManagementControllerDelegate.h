#pragma once

#include <memory>

class NBLocationManagementController;
namespace plat {
class ViewController;
}

/// What a location pager tells about its pages. Each call takes the pager and one page; every call
/// does nothing unless overridden. The pagers' own subclasses are their delegates. Main thread only.
class NBLocationListManagementControllerDelegate {
public:
    using Page = std::shared_ptr<plat::ViewController>;

    virtual ~NBLocationListManagementControllerDelegate() = default;

    /// A programmatic move: the target page already shows the target location; the scroll follows.
    virtual void willMoveToViewController(NBLocationManagementController&, const Page&) { }
    /// The move's scroll has ended; normalisation follows.
    virtual void didMoveToViewController(NBLocationManagementController&, const Page&) { }
    /// The city search is about to be presented (the page is the search screen).
    virtual void willPresentViewController(NBLocationManagementController&, const Page&) { }
    virtual void willNormalizeAroundViewController(NBLocationManagementController&, const Page&) { }
    virtual void finishedNormalizingAroundViewController(NBLocationManagementController&, const Page&) { }
    /// Before a page is appended to the strip as the number of locations grows.
    virtual void willAddViewControllerToStrip(NBLocationManagementController&, const Page&) { }
    /// Before a page leaves the strip as the number of locations shrinks.
    virtual void willRemoveViewControllerFromStrip(NBLocationManagementController&, const Page&) { }
};
