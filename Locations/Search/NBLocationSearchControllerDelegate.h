#pragma once

class NBLocation;
class NBLocationSearchController;

/// Listens to the city search (the first-launch flow, the tablet's container). Both optional.
class NBLocationSearchControllerDelegate {
public:
    virtual ~NBLocationSearchControllerDelegate() = default;
    /// A city became a saved location: sent before it is made active and the screen closes.
    virtual void locationSearchViewControllerSelectedLocation(NBLocationSearchController&, const NBLocation& location) { (void)location; }
    /// Declared for a cancelled search; the city search does not send it.
    virtual void locationSearchViewControllerDidCancel(NBLocationSearchController&) { }
};
