#pragma once

#include "AppShell/Refresh/NBRefreshableHelperDelegate.h"
#include "Locations/NBHasUserLocation.h"

#include "Platform/UI/ViewController.h"

#include <memory>
#include <optional>
#include <string>

class NBPresentationController;
class NBRefreshableHelper;
class NBResizableViewControllerDelegate;
class NBUserLocation;
namespace plat {
class View;
}

/// The base of every weather card of a location page and of every per-location overlay page. It
/// binds the card to one location, owns the card's `NBRefreshableHelper`, answers the refresh
/// coordinator as a refreshable under the location's key, and defines the hooks through which the
/// strips and the location page drive the card.
///
/// A card subclass supplies only `dataRetrievalServices` and `dataRetrievalDidCompleteWithServices`
/// and overrides the hooks it needs; every override of a hook calls the base method first, so the
/// first fetch still happens.
///
/// Data arrives in two passes per fetch cycle: first the stored results (unstarted services: read
/// each one's `cachedResult`), then the finished services of the fetch (read `result`, falling back
/// to `cachedResult`; a failed service carries its own `error`).
///
/// Binding: `setUserLocation` rebinds the card (also to the same location): a fetch still running
/// for the previous binding is cancelled, and reported to the coordinator as status 2 under the
/// previous key, so its results never reach the card; the next placement or `loadData` shows the
/// new location's stored data and fetches anew. The card keeps its helper, views and delegates.
///
/// Made only through `create`: `Card` is this class or a subclass whose constructor takes the
/// `CreationKey` and passes it on. The view is the nib named after `className()` when one is
/// registered, else a plain view; unless the nib gave it one, its accessibility identifier is
/// `className()`, so scripts and tests can find the card. Main thread only.
class NBStripViewCellViewController : public plat::ViewController
    , public NBRefreshableHelperDelegate
    , public NBHasUserLocation {
protected:
    struct CreationKey {
        explicit CreationKey() = default;
    };

public:
    static constexpr const char* ClassName = "NBStripViewCellViewController";

    /// Stores the location and binds the card to it; `percentOnScreen` starts at 0.
    template<class Card = NBStripViewCellViewController>
    static std::shared_ptr<Card> createWithUserLocation(std::shared_ptr<NBUserLocation> userLocation)
    {
        auto card = std::make_shared<Card>(CreationKey {});
        card->initWithUserLocation(std::move(userLocation));
        return card;
    }

    /// How the card factory makes every card: `createWithUserLocation`, then the page's resize
    /// delegate (kept weakly: the caller's page owns it), the shared presentation controller and
    /// the refresh coordinator as refresh delegate.
    template<class Card = NBStripViewCellViewController>
    static std::shared_ptr<Card> create(std::shared_ptr<NBResizableViewControllerDelegate> resizeDelegate,
        std::shared_ptr<NBPresentationController> presentationController, std::weak_ptr<NBRefreshDelegate> refreshDelegate,
        std::shared_ptr<NBUserLocation> userLocation)
    {
        auto card = createWithUserLocation<Card>(std::move(userLocation));
        card->setResizeDelegate(std::move(resizeDelegate));
        card->setPresentationController(std::move(presentationController));
        card->setRefreshDelegate(refreshDelegate);
        return card;
    }

    explicit NBStripViewCellViewController(CreationKey);
    ~NBStripViewCellViewController() override;

    virtual const char* className() const { return ClassName; }

    // Properties.
    /// The card's fetch runner, made at the first binding and kept for every later one.
    const std::shared_ptr<NBRefreshableHelper>& refreshableHelper() const { return m_refreshableHelper; }
    /// The app's one overlay presenter; a card opens its overlays through it.
    const std::shared_ptr<NBPresentationController>& presentationController() const { return m_presentationController; }
    void setPresentationController(std::shared_ptr<NBPresentationController> controller) { m_presentationController = std::move(controller); }
    /// The page's resize delegate; a card that changes its height tells it before and after.
    /// Held weakly: the page owns it, and it holds the strip that holds this card.
    std::shared_ptr<NBResizableViewControllerDelegate> resizeDelegate() const { return m_resizeDelegate.lock(); }
    void setResizeDelegate(std::weak_ptr<NBResizableViewControllerDelegate> delegate) { m_resizeDelegate = std::move(delegate); }
    /// Per cent (0 to 100) of the card's height inside the strip's visible bounds; written by the
    /// page. A card that reacts to visibility overrides the setter (and calls this one).
    float percentOnScreen() const { return m_percentOnScreen; }
    virtual void setPercentOnScreen(float percent) { m_percentOnScreen = percent; }

    // NBHasUserLocation
    std::shared_ptr<NBUserLocation> userLocation() const override { return m_userLocation; }
    /// Stores the location (also the same object) and binds again.
    void setUserLocation(std::shared_ptr<NBUserLocation> userLocation) override;

    // NBRefreshable
    /// With the view loaded, a fetch that ends in one report; without it, status 2 at once and no
    /// fetch.
    void refreshImmediately() override;
    std::shared_ptr<NBRefreshDelegate> refreshDelegate() const override { return m_refreshDelegate.lock(); }
    void setRefreshDelegate(const std::weak_ptr<NBRefreshDelegate>& delegate) override { m_refreshDelegate = delegate; }
    /// The key of the bound location (none while the location has none).
    bool hasRefreshKey() const override { return true; }
    std::optional<std::string> refreshKey() const override { return m_refreshKey; }
    /// Files the card under another key (an overlay's pages share the overlay's own). The next
    /// `setUserLocation` puts the location's key back.
    void setRefreshKey(std::optional<std::string> refreshKey) { m_refreshKey = std::move(refreshKey); }

    // NBRefreshableHelperDelegate
    NBServiceList servicesForRetrievingDataForRefreshableHelper(NBRefreshableHelper&) override { return dataRetrievalServices(); }
    void refreshableHelperServicesDidComplete(NBRefreshableHelper&, const NBServiceList& services,
        const std::optional<plat::Error>& error) override
    {
        dataRetrievalDidCompleteWithServices(services, error);
    }

    // What a card supplies.
    /// New, unstarted services for `userLocation`, made at each call. The base has none.
    virtual NBServiceList dataRetrievalServices() { return {}; }
    /// Both passes of a fetch cycle (see above). The base does nothing.
    virtual void dataRetrievalDidCompleteWithServices(const NBServiceList& services, const std::optional<plat::Error>& error)
    {
        (void)services, (void)error;
    }

    // Hooks of the strips and the location page.
    /// The card's view is placed in its page's strip (again each time the user settles on a page
    /// of another location): stored data, then a fetch, once per binding.
    virtual void stripViewCellWillBePlacedInStrip();
    /// A neighbouring page settled, or an overlay pager activated this page: as above.
    virtual void loadData();
    /// The card starts to intersect the strip's visible part.
    virtual void stripViewCellWillActivate() { }
    /// The card stops intersecting it, or the page takes every card out of presentation.
    virtual void stripViewCellWillDeactivate() { }
    /// The page stops being the active one, or the app enters the background: save the layout.
    virtual void stripViewCellPersistLayout() { }
    /// The strip removes the card for good.
    virtual void tearDownStripViewCell() { }
    virtual bool isReorderable() const { return true; }
    /// The view that carries the reorder recognizer; none means the card cannot be dragged.
    virtual std::shared_ptr<plat::View> reorderHandle() const { return nullptr; }

    void loadView() override;

protected:
    /// Binds the card to `userLocation`: the helper is made, or told to fetch anew for the new
    /// binding, and the refresh key follows the location.
    void setupStripViewCellViewController();

private:
    void initWithUserLocation(std::shared_ptr<NBUserLocation> userLocation);
    std::weak_ptr<NBStripViewCellViewController> weakSelf();

    std::shared_ptr<NBRefreshableHelper> m_refreshableHelper;
    std::shared_ptr<NBPresentationController> m_presentationController;
    std::weak_ptr<NBResizableViewControllerDelegate> m_resizeDelegate;
    std::optional<std::string> m_refreshKey;
    float m_percentOnScreen { 0 };
    std::weak_ptr<NBRefreshDelegate> m_refreshDelegate;
    std::shared_ptr<NBUserLocation> m_userLocation;
};
