#pragma once

#include "Locations/Search/NBSearchViewControllerDelegate.h"

#include <memory>
#include <optional>
#include <string>

class NBLocation;
class NBLocationSearchControllerDelegate;
class NBLocationSearchService;
class NBLocationService;
class NBUserLocationsController;

/// The city search behind the search screen: suggestions while the user types (the weather
/// service's autocomplete), a full search on the return key or when the suggestions come back
/// empty or fail, and a picked city saved (or found saved) through the locations controller, made
/// active and the screen closed.
///
/// The same two search services serve every search of the screen; a new request on one resets it,
/// so only its latest request answers. Every keystroke that reaches it cancels all three services
/// first, so a late suggestion never replaces newer ones; a full search cancels the suggestions
/// still running. The table shows only the answer to the text the field holds: the screen sends
/// no keystroke while a search loads, so an answer that comes back for a text typed on since is
/// dropped and the field's text asked for instead. A suggestion (a city whose details have no
/// key) is completed by fetching its full record once; a second pick of it while that runs starts
/// nothing.
///
/// Holds the screen only during a call: answers that arrive after the screen is gone do nothing.
/// Main thread only.
class NBLocationSearchController final : public NBSearchViewControllerDelegate
    , public std::enable_shared_from_this<NBLocationSearchController> {
public:
    static std::shared_ptr<NBLocationSearchController> create(std::shared_ptr<NBUserLocationsController> userLocationsController);
    ~NBLocationSearchController() override;

    std::shared_ptr<NBLocationSearchControllerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<NBLocationSearchControllerDelegate> delegate) { m_delegate = std::move(delegate); }

    const std::shared_ptr<NBLocationSearchService>& locationFullNameSearchService() const { return m_fullNameSearchService; }
    const std::shared_ptr<NBLocationSearchService>& locationAutocompleteService() const { return m_autocompleteService; }
    /// The fetch of a picked suggestion's full record; none when idle.
    const std::shared_ptr<NBLocationService>& locationService() const { return m_locationService; }
    const std::shared_ptr<NBUserLocationsController>& userLocationsController() const { return m_userLocationsController; }

    void cancelServices();
    void useSelectedLocation(const NBLocation& location, NBSearchViewController& screen);
    bool isRetrievingDetailsForLocation(const NBLocation& location) const;
    static bool isAutocompletedLocation(const NBLocation& location);

    // NBSearchViewControllerDelegate
    bool respondsToUpdatedTextField() const override { return true; }
    void searchViewControllerUpdatedTextFieldWithString(NBSearchViewController& screen, const std::string& text) override;
    void searchViewControllerRequestsSearchWithString(NBSearchViewController& screen, const std::string& text) override;
    std::shared_ptr<plat::TableViewCell> searchViewControllerSearchResultCellForIndexPath(NBSearchViewController& screen,
        const plat::IndexPath& indexPath) override;
    void searchViewControllerDidSelectItem(NBSearchViewController& screen, const NBSearchResult& item) override;
    void searchViewControllerFoundCurrentGpsLocation(NBSearchViewController& screen, const std::shared_ptr<NBUserLocation>& location) override;
    void searchViewControllerWillBeDismissed(NBSearchViewController& screen) override;

private:
    explicit NBLocationSearchController(std::shared_ptr<NBUserLocationsController> userLocationsController);
    void reloadRowOfLocation(NBSearchViewController& screen, const NBLocation& location);
    /// When the field no longer holds `text`, the text a search was asked for, asks for what it
    /// holds instead, as if typed now, and answers true: the search's answer is not shown.
    bool askedForNewerText(NBSearchViewController& screen, const std::string& text);

    std::weak_ptr<NBLocationSearchControllerDelegate> m_delegate;
    std::shared_ptr<NBLocationSearchService> m_fullNameSearchService;
    std::shared_ptr<NBLocationSearchService> m_autocompleteService;
    std::shared_ptr<NBLocationService> m_locationService;
    std::shared_ptr<NBUserLocationsController> m_userLocationsController;
    bool m_dismissed { false };
};
