#pragma once

#include "Locations/Search/NBSearchResult.h"
#include "Platform/UI/IndexPath.h"

#include <memory>
#include <string>

namespace plat {
class TableViewCell;
}
class NBSearchViewController;
class NBUserLocation;

/// The search behaviour behind `NBSearchViewController`: what a search means, which cells show
/// its results and what a pick does. The screen owns its behaviour; the behaviour holds the screen
/// only for the length of a call (answers arriving later find it through a weak reference).
/// Texts handed over are trimmed of white space, line breaks and punctuation.
class NBSearchViewControllerDelegate {
public:
    virtual ~NBSearchViewControllerDelegate() = default;

    /// The return key: run a full search.
    virtual void searchViewControllerRequestsSearchWithString(NBSearchViewController& screen, const std::string& text) = 0;
    /// The user picked one of the screen's results.
    virtual void searchViewControllerDidSelectItem(NBSearchViewController& screen, const NBSearchResult& item) = 0;
    /// The cell of the result row, dequeued from the screen's table.
    virtual std::shared_ptr<plat::TableViewCell> searchViewControllerSearchResultCellForIndexPath(NBSearchViewController& screen,
        const plat::IndexPath& indexPath) = 0;

    /// Whether the behaviour follows typing. A behaviour that does not is sent nothing until the
    /// return key (the address search).
    virtual bool respondsToUpdatedTextField() const { return false; }
    /// The text changed while no search was loading.
    virtual void searchViewControllerUpdatedTextFieldWithString(NBSearchViewController& screen, const std::string& text)
    {
        (void)screen, (void)text;
    }
    /// The GPS button found the device's location: the GPS location itself (a copy of it is
    /// already saved).
    virtual void searchViewControllerFoundCurrentGpsLocation(NBSearchViewController& screen, const std::shared_ptr<NBUserLocation>& location)
    {
        (void)screen, (void)location;
    }
    /// The screen is about to go: stop every search still running, so none answers a screen
    /// that is leaving.
    virtual void searchViewControllerWillBeDismissed(NBSearchViewController& screen) { (void)screen; }
};
