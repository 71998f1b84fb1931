#pragma once

#include "UIToolkit/NBPresentationController.h"
#include "Locations/Search/NBSearchResult.h"
#include "Platform/Foundation/ObserverToken.h"
#include "Platform/UI/TableView.h"
#include "Platform/UI/TextField.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace plat {
class ActivityIndicatorView;
class Button;
class Control;
class Storyboard;
class View;
}
class NBEasterEggChecking;
class NBSearchField;
class NBSearchViewControllerDelegate;
class NBTouchPassthroughView;
class NBUserLocationsController;

/// The app's one search screen: a field with a magnifying glass, a GPS button, a close button and
/// a table of results. It knows nothing of what it searches: its behaviour (the delegate, which
/// the screen owns) starts the searches, supplies the result cells and acts on a pick; the screen
/// handles typing, the keyboard, the loading and no-results rows, the GPS button and closing.
///
/// Loading: typing sends the behaviour the trimmed text only while no search is loading, and sets
/// `isLoading`; so does the return key, which always asks for a full search. Only
/// `setSearchResults` clears it. While loading the table shows one spinner row; results that are
/// present but empty show one "NoResults" row; absent results show no row. Taps on the spinner and
/// no-results rows do nothing.
///
/// Made from the storyboard "NBSearchViewController" (the composition root's
/// `locationSearchViewController` and `pinpointSearchViewController` give it its behaviour);
/// shown as an overlay through the presenter, or embedded as a child screen. Main thread only.
class NBSearchViewController : public NBPresentableViewController
    , public plat::TableViewDataSource
    , public plat::TableViewDelegate
    , public plat::TextFieldDelegate {
public:
    static constexpr const char* StoryboardName = "NBSearchViewController";
    static constexpr const char* LocationSearchCellIdentifier = "NBLocationSearchCell";
    static constexpr const char* PinpointSearchCellIdentifier = "PinpointSearchCell";
    static constexpr const char* LoadingCellIdentifier = "LocationSearchLoadingCellIdentifier";
    static constexpr const char* NoResultsCellIdentifier = "LocationSearchNoResultsCellIdentifier";
    static constexpr const char* TableAccessibilityIdentifier = "Search Results Table";
    static constexpr double RowHeight = 60;

    static std::shared_ptr<NBSearchViewController> create();
    /// The storyboard's initial screen, through `storyboard` (which injects it).
    static std::shared_ptr<NBSearchViewController> fromStoryboard(plat::Storyboard& storyboard);
    ~NBSearchViewController() override;

    const std::shared_ptr<NBSearchViewControllerDelegate>& delegate() const { return m_delegate; }
    void setDelegate(std::shared_ptr<NBSearchViewControllerDelegate> delegate) { m_delegate = std::move(delegate); }

    bool shouldShowCancelButton() const { return m_shouldShowCancelButton; }
    void setShouldShowCancelButton(bool show);

    const std::optional<std::vector<NBSearchResult>>& searchResults() const { return m_searchResults; }
    /// Stores the results, clears `isLoading` and reloads the table.
    void setSearchResults(std::optional<std::vector<NBSearchResult>> results);
    bool isLoading() const { return m_loading; }

    const std::shared_ptr<NBUserLocationsController>& userLocationsController() const { return m_userLocationsController; }
    void setUserLocationsController(std::shared_ptr<NBUserLocationsController> controller) { m_userLocationsController = std::move(controller); }
    const std::shared_ptr<NBEasterEggChecking>& easterEggsController() const { return m_easterEggsController; }
    void setEasterEggsController(std::shared_ptr<NBEasterEggChecking> controller) { m_easterEggsController = std::move(controller); }

    /// Asks the presenter to dismiss the screen (an embedded screen has none) and hides the
    /// keyboard. The behaviour hears first, and stops its searches.
    void dismissOverlay();

    /// White space, line breaks and punctuation, trimmed from both ends of what the user typed.
    static std::string trimmedSearchText(const std::string& text);

    // Outlets, once the view is loaded.
    std::shared_ptr<plat::TableView> tableView() const { return m_tableView.lock(); }
    std::shared_ptr<NBTouchPassthroughView> tableContainerView() const { return m_tableContainerView.lock(); }
    std::shared_ptr<plat::Button> gpsButton() const { return m_gpsButton.lock(); }
    std::shared_ptr<plat::ActivityIndicatorView> gpsSpinner() const { return m_gpsSpinner.lock(); }
    std::shared_ptr<NBSearchField> searchTextField() const { return m_searchTextField.lock(); }
    std::shared_ptr<plat::Button> closeButton() const { return m_closeButton.lock(); }
    /// The magnifying glass in the field's left view.
    std::shared_ptr<plat::View> magnifyingGlassView() const { return m_magnifyingGlass.lock(); }

    // Actions.
    void textFieldEditingChanged(plat::Control&);
    void gpsButtonTapped(plat::Control&);
    void closeButtonTapped(plat::Control&);

    // NBPresentableViewController
    std::optional<bool> isOpaque() const override { return false; }
    void viewControllerWillBeDismissed() override;
    /// Escape closes the search as its close button does, while it shows one: the search that
    /// asks for a first place has none, and stays.
    bool accessibilityPerformEscape() override;

    // plat::ViewController
    void loadView() override;
    void viewDidLoad() override;

    // plat::TableViewDataSource
    std::size_t numberOfRowsInSection(plat::TableView&, std::size_t section) override;
    std::shared_ptr<plat::TableViewCell> cellForRowAtIndexPath(plat::TableView&, const plat::IndexPath&) override;

    // plat::TableViewDelegate
    void willDisplayCell(plat::TableView&, plat::TableViewCell&, const plat::IndexPath&) override;
    void didSelectRowAtIndexPath(plat::TableView&, const plat::IndexPath&) override;

    // plat::TextFieldDelegate
    bool textFieldShouldReturn(plat::TextField&) override;

private:
    NBSearchViewController();
    std::shared_ptr<NBSearchViewController> self();
    void keyboardWillChange(const plat::Rect& keyboardEndFrame);
    void showGpsError();
    std::shared_ptr<plat::TableViewCell> loadingCell(plat::TableView&);
    std::shared_ptr<plat::TableViewCell> noResultsCell(plat::TableView&);

    std::shared_ptr<NBSearchViewControllerDelegate> m_delegate;
    std::shared_ptr<NBUserLocationsController> m_userLocationsController;
    std::shared_ptr<NBEasterEggChecking> m_easterEggsController;
    std::optional<std::vector<NBSearchResult>> m_searchResults;
    bool m_shouldShowCancelButton { true };
    bool m_loading { false };

    std::weak_ptr<plat::TableView> m_tableView;
    std::weak_ptr<NBTouchPassthroughView> m_tableContainerView;
    std::weak_ptr<plat::Button> m_gpsButton;
    std::weak_ptr<plat::ActivityIndicatorView> m_gpsSpinner;
    std::weak_ptr<NBSearchField> m_searchTextField;
    std::weak_ptr<plat::Button> m_closeButton;
    std::weak_ptr<plat::View> m_magnifyingGlass;

    plat::ObserverToken m_keyboardWillShow;
    plat::ObserverToken m_keyboardWillHide;
};
