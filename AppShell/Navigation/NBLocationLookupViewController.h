#pragma once

#include "AppShell/Refresh/NBRefreshable.h"
#include "Locations/NBGeoLocationLookup.h"
#include "Platform/Foundation/ObserverToken.h"
#include "Platform/UI/ViewController.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class NBPullToRefreshGestureHandler;
class NBUserLocationsController;
namespace plat {
class ActivityIndicatorView;
class Label;
class PanGestureRecognizer;
}

/// What the main screen shows in place of the pages while there is no location because the
/// device's position has no weather location yet: a spinner while the position is looked up, and
/// once the lookup failed, what is missing ("GPSError"), why ("DeviceAppearsOffline_phrase" when
/// the device is offline, "CannontDetermineYourCurrentLocation" for any other failure) and that a
/// pull tries again. With a location it is hidden; with no lookup asked for, the phone's is hidden
/// too (its city search stands in), and a tablet screen's says that there is no location and that
/// the add button adds one ("NoLocation", "AddLocationWithPlusButton_phrase"). What is missing
/// reads as the message's heading, larger and heavier than the lines under it.
///
/// Where it stands sets how its letters read (`Setting`): the phone's lies on the scene's bare day
/// field, there being no location to show the weather of, as a plain panel does (its veil below
/// the location bar, its letters with no halo); a tablet screen's lies on the screen's picture,
/// its white letters on a halo.
///
/// It is also the refreshable of that lookup, independent of any location (no refresh key), so a
/// pull on the empty screen, every pull on a page, the refresh timer and the coordinator's retry
/// of a failed screen reach it: a refresh looks a failed position up again and answers when the
/// lookup does (1 found, 0 failed again); a lookup already running is waited for; with nothing to
/// look up it answers 2 at once. A lookup that fails while no refresh waits for it (that of a new
/// fix) is told as a failure of its own, so the coordinator retries it.
///
/// A pull on its view works as a pull on the location bar; where no pull reaches it (the tablet,
/// whose coordinator retries the lookup on its own), the message does not ask for one. Main thread
/// only.
class NBLocationLookupViewController final : public plat::ViewController
    , public NBRefreshable {
public:
    /// Where the message stands.
    enum class Setting {
        /// In place of the phone's pages.
        PhonePages,
        /// On a tablet screen: the now screen or a graph.
        TabletScreen,
    };

    static std::shared_ptr<NBLocationLookupViewController> create(std::shared_ptr<NBUserLocationsController> userLocationsController,
        Setting setting = Setting::PhonePages);
    NBLocationLookupViewController() = default;
    ~NBLocationLookupViewController() override;

    /// Where a pull on the message goes; none leaves the message without a pull.
    void setPullToRefreshGestureHandler(std::weak_ptr<NBPullToRefreshGestureHandler> handler);

    /// Shows the message over the whole of `host`'s view, in front of what it holds, as its child.
    void embedInViewController(const std::shared_ptr<plat::ViewController>& host);
    /// Whether the screen has no location and a lookup (or, on a tablet screen, the want of any
    /// location) to tell of.
    bool isShowingLookup() const;
    /// Told, once the view is loaded, each time the message comes or goes (with whether it shows
    /// now), so that the screen that hosts it can clear the place it takes.
    void setShowingChangeHandler(std::function<void(bool showing)> handler) { m_showingChangeHandler = std::move(handler); }
    const std::shared_ptr<plat::Label>& messageLabel() const { return m_messageLabel; }
    const std::shared_ptr<plat::ActivityIndicatorView>& activityIndicator() const { return m_activityIndicator; }

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

    // NBRefreshable
    void refreshImmediately() override;
    std::shared_ptr<NBRefreshDelegate> refreshDelegate() const override { return m_refreshDelegate.lock(); }
    void setRefreshDelegate(const std::weak_ptr<NBRefreshDelegate>& delegate) override { m_refreshDelegate = delegate; }

    /// How a failed lookup is tried again, which the message tells.
    enum class Retry {
        /// A pull on the message.
        ByPull,
        /// The refresh coordinator's retries alone.
        ByItself,
    };
    /// The message for a lookup: what is missing and why (and that a pull tries again, where it
    /// does), or what is being done.
    static std::string messageForLookup(const NBGeoLocationLookup& lookup, Retry retry = Retry::ByPull);
    /// The tablet's message with no location and no position to look up: that there is none, and
    /// how to add one.
    static std::string noLocationMessage();

private:
    void observeUserLocationsController();
    void connectPullRecognizer();
    void lookupDidChange(const NBGeoLocationLookup& lookup);
    void updateContents();
    void report(NBRefreshStatus status);

    std::shared_ptr<NBUserLocationsController> m_userLocationsController;
    Setting m_setting { Setting::PhonePages };
    std::weak_ptr<NBPullToRefreshGestureHandler> m_pullToRefreshGestureHandler;
    std::weak_ptr<NBRefreshDelegate> m_refreshDelegate;
    std::shared_ptr<plat::Label> m_messageLabel;
    std::shared_ptr<plat::ActivityIndicatorView> m_activityIndicator;
    std::shared_ptr<plat::PanGestureRecognizer> m_pullRecognizer;
    bool m_pullConnected { false };
    /// A refresh asked for the lookup and waits for its end.
    bool m_answerPending { false };
    std::function<void(bool)> m_showingChangeHandler;
    /// What the handler was last told; none before the first telling.
    std::optional<bool> m_toldShowing;
    plat::ObserverToken m_lookupObservation;
    plat::ObserverToken m_geoLocationObservation;
    plat::ObserverToken m_activeLocationObservation;
};
