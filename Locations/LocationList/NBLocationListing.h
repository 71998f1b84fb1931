#pragma once

#include <memory>

class NBLocationListViewControllerDelegate;
class NBUserLocation;

/// What the app shell asks of the location list screen: who hears it, and which tile is selected
/// and in view. The list screen adopts it (and is a view controller, whose view the location-bar
/// delegate places). Header only, so the list may live in a library below the app shell.
/// Main thread only.
class NBLocationListing {
public:
    virtual ~NBLocationListing() = default;

    /// The object paging through the locations on screen; held weakly.
    virtual std::shared_ptr<NBLocationListViewControllerDelegate> delegate() const = 0;
    virtual void setDelegate(std::weak_ptr<NBLocationListViewControllerDelegate> delegate) = 0;
    /// Marks the location's tile as the selected one.
    virtual void selectUserLocation(const std::shared_ptr<NBUserLocation>& userLocation, bool animated) = 0;
    /// Scrolls the location's tile into the middle of the list.
    virtual void focusOnUserLocation(const std::shared_ptr<NBUserLocation>& userLocation, bool animated) = 0;
};
