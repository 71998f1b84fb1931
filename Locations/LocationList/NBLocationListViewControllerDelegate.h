#pragma once

#include <cstddef>
#include <memory>

class NBUserLocation;
namespace plat {
class ViewController;
}

/// What the location list tells the one object that pages through the locations on screen: the
/// main page strip's data source, or the overlay on top. Indexes count in the locations
/// controller's `userLocations()` (the GPS location first when there is one). The list passes
/// itself as `sender`; the answers never need more of it than a view controller.
///
/// Only the selection is required; every other call does nothing unless overridden. The list may
/// be replaced as delegate at any time. Main thread only.
class NBLocationListViewControllerDelegate {
public:
    virtual ~NBLocationListViewControllerDelegate() = default;

    /// A tile was tapped (`animated`) or a location was selected in code.
    virtual void didSelectLocationAtIndex(plat::ViewController& sender, std::size_t index, bool animated) = 0;
    /// An add tile's button was pressed.
    virtual void locationListViewControllerAddLocationPressed(plat::ViewController& sender) { (void)sender; }
    /// A new saved location or a first GPS location appeared at `index`.
    virtual void didAddLocationAtIndex(plat::ViewController& sender, std::size_t index) { (void)sender, (void)index; }
    /// The GPS location (index 0) was replaced by another.
    virtual void didUpdateLocationAtIndex(plat::ViewController& sender, std::size_t index) { (void)sender, (void)index; }
    /// A saved location was deleted, or the GPS location went away (index 0).
    virtual void didRemoveLocationAtIndex(plat::ViewController& sender, std::size_t index) { (void)sender, (void)index; }
    /// A drag moved a saved location to `toIndex` among the saved locations (without the GPS offset).
    virtual void movedLocation(plat::ViewController& sender, const std::shared_ptr<NBUserLocation>& userLocation, std::size_t toIndex)
    {
        (void)sender, (void)userLocation, (void)toIndex;
    }
    /// The locations controller announced a batch change.
    virtual void locationListViewControllerWillMakeSignificantChangesToLocations(plat::ViewController& sender) { (void)sender; }
    /// The batch change is over and the list has reloaded.
    virtual void locationListViewControllerDidMakeSignificantChangesToLocations(plat::ViewController& sender) { (void)sender; }
};
