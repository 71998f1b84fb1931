#pragma once

#include "AppShell/Navigation/NBLocationManagementController.h"
#include "Platform/Foundation/ObserverToken.h"

#include <memory>
#include <string>

class NBLocationPage;
class NBPageStripViewControllerDataSourceDelegate;

/// The data source and delegate of the main screen's page strip, whose pages are the locations'
/// weather strips (`NBLocationPage`). Beyond paging it activates the page in view: the page being
/// entered takes the card order and layout the page being left has just saved and opens at its
/// vertical position, the neighbours fetch ahead once the strip has settled, and the main screen
/// hears when a move to another location starts and ends. On entering the background the page in
/// view saves its layout.
///
/// One for the life of the app (a singleton of the composition root, which gives it the page
/// strip, the horizontal scroll listener, the weather-strip assembly as page factory and the
/// locations controller). It is its own `delegate`. Main thread only.
class NBPageStripViewControllerDataSource : public NBLocationManagementController
    , public NBLocationListManagementControllerDelegate {
public:
    using Page = NBLocationManagementController::Page;

    /// Made its own delegate and following the application's entering the background.
    static std::shared_ptr<NBPageStripViewControllerDataSource> create();
    NBPageStripViewControllerDataSource();
    ~NBPageStripViewControllerDataSource() override;

    /// The main screen; kept weakly.
    std::shared_ptr<NBPageStripViewControllerDataSourceDelegate> pageStripViewControllerDelegate() const { return m_pageStripDelegate.lock(); }
    void setPageStripViewControllerDelegate(std::weak_ptr<NBPageStripViewControllerDataSourceDelegate> delegate)
    {
        m_pageStripDelegate = std::move(delegate);
    }
    /// The location of the page last activated; none at first and after a location was added, so
    /// that the next activation runs in full.
    const UserLocationPtr& lastActivatedLocation() const { return m_lastActivatedLocation; }

    /// The launch page: the page in view takes the first location with that identifier (the first
    /// location when none has it), is normalised around and activated. None without a location
    /// or a page.
    Page viewControllerForLocationIdentifier(NBStripViewController& strip, const std::string& identifier);
    /// Makes `page` the activated one unless its location already is (the same object): it opens
    /// at the vertical position of the page in view, after that page saved its layout.
    void activateWeatherStripViewController(const Page& page);
    /// The page in view saves its layout.
    void willEnterBackground();

    // NBStripViewControllerDataSource
    /// Pages are placed at once.
    bool stripViewControllerShouldLoadViewsImmediately(NBStripViewController&) override { return true; }

    // NBStripViewControllerDelegate
    /// A page's vertical strip is loaded when it holds no cards: at once for the first page to
    /// get cards (the one the strip opens on), on the next turn of the main queue for the pages
    /// placed beside it.
    void didPlaceViewControllerInStrip(NBStripViewController& strip, const Page& page) override;
    /// The page's vertical strip is loaded first if it still holds no cards.
    void willActivateViewController(NBStripViewController& strip, const Page& page) override;
    void didDeactivateViewController(NBStripViewController& strip, const Page& page) override;

    // NBLocationListViewControllerDelegate
    /// The base handling, then the page in view opens at the top and the next activation runs in full.
    void didAddLocationAtIndex(plat::ViewController& sender, std::size_t index) override;

    // NBLocationListManagementControllerDelegate
    void willMoveToViewController(NBLocationManagementController&, const Page& page) override;
    void finishedNormalizingAroundViewController(NBLocationManagementController&, const Page& page) override;

private:
    /// Reloads the page's vertical strip while it holds no cards.
    static void fillPage(const Page& page);

    std::weak_ptr<NBPageStripViewControllerDataSourceDelegate> m_pageStripDelegate;
    UserLocationPtr m_lastActivatedLocation;
    plat::ObserverToken m_backgroundObservation;
};
