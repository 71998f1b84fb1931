#pragma once

#include "Locations/NBHasUserLocation.h"

#include <memory>

class NBStripViewController;

/// What the main page strip's data source asks of a location page beyond its location: the page
/// keeps its cards' order and layout, fetches ahead for a neighbour, and opens at the vertical
/// position of the page being left. The weather strip is the app's page; a page that is not one
/// is shown and rebound all the same, without these calls.
class NBLocationPage : public NBHasUserLocation {
public:
    /// The page's own vertical strip of cards; none until the page's view has loaded.
    virtual std::shared_ptr<NBStripViewController> verticalStripViewController() const = 0;
    /// Re-applies the saved card order and layout and re-presents what is visible (the page is
    /// being entered).
    virtual void updateSizeAndPlacementOfViewControllers() = 0;
    /// Loads the data of the cards whose views are loaded (the page is a neighbour of the one shown).
    virtual void preloadDataOnViewControllers() = 0;
    /// Saves the card order and each card's layout (the page is being left, or the app goes to
    /// the background).
    virtual void persistSizeAndPlacementOfViewControllers() = 0;
};
