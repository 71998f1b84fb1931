#include "AppShell/Navigation/NBLocationLookupViewController.h"

#include "AppShell/Navigation/NBLocationBarViewController.h"
#include "AppShell/Refresh/NBPullToRefreshGestureHandler.h"
#include "Locations/NBUserLocationsController.h"
#include "NBKit/Services/NBNetworkService.h"
#include "Platform/Foundation/Resources.h"
#include "Platform/UI/ActivityIndicatorView.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/PanGestureRecognizer.h"
#include "UIToolkit/NBFont.h"
#include "UIToolkit/NBPlainPanel.h"
#include "UIToolkit/NBSkyTextHalo.h"
#include "UIToolkit/NBViewAdditions.h"

#include <algorithm>

namespace {

constexpr double MessageSideMargin = 20;
constexpr double IndicatorSide = 37;
constexpr double IndicatorToMessage = 16;

using plat::resources::localizedString;

// The message's lines; its heading, what is missing, larger and heavier, as a title over them.
plat::Font lookupMessageFont() { return NBFont::lightAppFontWithMinSize(15, 17, 20); }
plat::Font lookupHeadingFont() { return NBFont::regularAppFontWithMinSize(19, 22, 25); }

// `message` with its first paragraph, when it has a heading, set as that heading.
plat::AttributedString styledLookupMessage(const std::string& message, bool hasHeading)
{
    const auto end = hasHeading ? message.find("\n\n") : std::string::npos;
    if (end == std::string::npos)
        return plat::AttributedString(message, { .font = lookupMessageFont() });
    plat::AttributedString styled(message.substr(0, end), { .font = lookupHeadingFont() });
    styled.append(std::string_view(message).substr(end), { .font = lookupMessageFont() });
    return styled;
}

}

std::shared_ptr<NBLocationLookupViewController> NBLocationLookupViewController::create(std::shared_ptr<NBUserLocationsController> userLocationsController,
    Setting setting)
{
    auto controller = std::make_shared<NBLocationLookupViewController>();
    controller->m_userLocationsController = std::move(userLocationsController);
    controller->m_setting = setting;
    controller->observeUserLocationsController();
    return controller;
}

NBLocationLookupViewController::~NBLocationLookupViewController() = default;

void NBLocationLookupViewController::observeUserLocationsController()
{
    if (!m_userLocationsController)
        return;
    std::weak_ptr weakSelf = std::static_pointer_cast<NBLocationLookupViewController>(shared_from_this());
    m_lookupObservation = m_userLocationsController->geoLocationLookupProperty().observe(
        [weakSelf](const NBGeoLocationLookup&, const NBGeoLocationLookup& lookup) {
            if (auto self = weakSelf.lock())
                self->lookupDidChange(lookup);
        });
    // A location that arrives another way (a city the user picked) ends the empty screen too.
    auto update = [weakSelf](const auto&, const auto&) {
        if (auto self = weakSelf.lock())
            self->updateContents();
    };
    m_geoLocationObservation = m_userLocationsController->currentGeoLocationProperty().observe(update);
    m_activeLocationObservation = m_userLocationsController->activeUserLocationProperty().observe(update);
}

void NBLocationLookupViewController::setPullToRefreshGestureHandler(std::weak_ptr<NBPullToRefreshGestureHandler> handler)
{
    m_pullToRefreshGestureHandler = std::move(handler);
    connectPullRecognizer();
    // The message asks for a pull only where one reaches it.
    updateContents();
}

void NBLocationLookupViewController::connectPullRecognizer()
{
    auto pull = m_pullToRefreshGestureHandler.lock();
    if (!m_pullRecognizer || !pull || m_pullConnected)
        return;
    // The same action and rules as the pull on the location bar.
    m_pullRecognizer->addTarget(std::weak_ptr(pull), &NBPullToRefreshGestureHandler::pullToRefresh);
    m_pullRecognizer->setDelegate(std::static_pointer_cast<plat::GestureRecognizerDelegate>(pull));
    m_pullConnected = true;
}

void NBLocationLookupViewController::embedInViewController(const std::shared_ptr<plat::ViewController>& host)
{
    if (!host)
        return;
    nb_addViewControllerAsChild(*host, shared_from_this());
    auto message = view();
    message->setFrame(host->view()->bounds());
    message->setAutoresizingMask(plat::AutoresizingFlexibleWidth | plat::AutoresizingFlexibleHeight);
}

bool NBLocationLookupViewController::isShowingLookup() const
{
    if (!m_userLocationsController || !m_userLocationsController->userLocations().empty())
        return false;
    // With no position to look up, a tablet screen would otherwise show an empty picture and no
    // way on; the phone's city search stands in for its pages.
    return m_userLocationsController->geoLocationLookupProperty().get().phase != NBGeoLocationLookup::Phase::Idle
        || m_setting == Setting::TabletScreen;
}

std::string NBLocationLookupViewController::messageForLookup(const NBGeoLocationLookup& lookup, Retry retry)
{
    switch (lookup.phase) {
    case NBGeoLocationLookup::Phase::Idle:
        return {};
    case NBGeoLocationLookup::Phase::LookingUp:
        return localizedString("FindingYourLocation_ellipsis");
    case NBGeoLocationLookup::Phase::Failed:
        break;
    }
    // Only a missing network is told as such: anything else (an error status, a cut connection,
    // an answer of the wrong shape) must not send the user to check a connection that works.
    bool offline = lookup.error && lookup.error->domain == NBNetworkService::ErrorDomain && lookup.error->code == NBNetworkService::NoNetworkConnection;
    std::string message = localizedString("GPSError") + "\n\n" + localizedString(offline ? "DeviceAppearsOffline_phrase" : "CannontDetermineYourCurrentLocation");
    if (retry == Retry::ByPull)
        message += "\n\n" + localizedString("PullDownToRetry_phrase");
    return message;
}

std::string NBLocationLookupViewController::noLocationMessage()
{
    return localizedString("NoLocation") + "\n\n" + localizedString("AddLocationWithPlusButton_phrase");
}

void NBLocationLookupViewController::viewDidLoad()
{
    plat::ViewController::viewDidLoad();
    auto& root = *view();
    root.setBackgroundColor(std::nullopt);
    root.setAccessibilityIdentifier("NBLocationLookupViewController");

    m_activityIndicator = plat::ActivityIndicatorView::create(plat::ActivityIndicatorView::Style::WhiteLarge);
    root.addSubview(m_activityIndicator);

    m_messageLabel = plat::Label::create();
    m_messageLabel->setTextAlignment(plat::TextAlignment::Center);
    m_messageLabel->setNumberOfLines(0);
    m_messageLabel->setFont(lookupMessageFont());
    m_messageLabel->setTextColor(plat::Color::white());
    // The phone's page is a plain panel (its veil is laid with the layout); on a tablet screen's
    // picture, pale snow and sky in places lie right behind the letters.
    if (m_setting == Setting::TabletScreen)
        NBSkyTextHalo::apply(*m_messageLabel, plat::Color::white());
    root.addSubview(m_messageLabel);

    m_pullRecognizer = plat::PanGestureRecognizer::create();
    root.addGestureRecognizer(m_pullRecognizer);
    connectPullRecognizer();
    updateContents();
}

void NBLocationLookupViewController::viewDidLayoutSubviews()
{
    plat::ViewController::viewDidLayoutSubviews();
    auto bounds = view()->bounds();
    // Without a location the scene shows its bare day field, where white reads at 2.4:1: the page
    // lays the plain panels' veil over it below the bar, whose strip of sky stays bright for the
    // bar's own colours.
    if (m_setting == Setting::PhonePages)
        NBPlainPanel::layVeil(*view(), NBSky::Day, NBLocationBarViewController::BarHeight);
    double width = std::max(0.0, bounds.width() - 2 * MessageSideMargin);
    auto text = m_messageLabel->sizeThatFits({ width, bounds.height() });
    bool spinning = m_activityIndicator->isAnimating();
    double height = text.height + (spinning ? IndicatorSide + IndicatorToMessage : 0);
    // A little above the middle, where the landing circle of a page would be.
    double top = std::max(0.0, (bounds.height() - height) / 2 - IndicatorSide);
    if (spinning) {
        m_activityIndicator->setFrame({ (bounds.width() - IndicatorSide) / 2, top, IndicatorSide, IndicatorSide });
        top += IndicatorSide + IndicatorToMessage;
    }
    m_messageLabel->setFrame({ MessageSideMargin, top, width, text.height });
}

void NBLocationLookupViewController::lookupDidChange(const NBGeoLocationLookup& lookup)
{
    if (m_answerPending && !lookup.isLookingUp()) {
        m_answerPending = false;
        report(lookup.hasFailed() ? NBRefreshStatus::Failed : NBRefreshStatus::NewData);
    } else if (lookup.hasFailed()) {
        // A lookup no refresh asked for (the first fix's) failed: told all the same, so that the
        // coordinator tries it again on its schedule, as it does a page whose answers failed,
        // rather than at the timer's next tick.
        report(NBRefreshStatus::Failed);
    }
    updateContents();
}

void NBLocationLookupViewController::updateContents()
{
    if (!isViewLoaded())
        return;
    bool showing = isShowingLookup();
    view()->setHidden(!showing);
    const auto lookup = m_userLocationsController ? m_userLocationsController->geoLocationLookupProperty().get() : NBGeoLocationLookup {};
    const Retry retry = m_pullToRefreshGestureHandler.expired() ? Retry::ByItself : Retry::ByPull;
    std::string message;
    if (showing)
        message = lookup.phase == NBGeoLocationLookup::Phase::Idle ? noLocationMessage() : messageForLookup(lookup, retry);
    // While the position is looked up the message is only what is being done; else it leads with
    // what is missing.
    m_messageLabel->setAttributedText(styledLookupMessage(message, !lookup.isLookingUp()));
    if (showing && lookup.isLookingUp())
        m_activityIndicator->startAnimating();
    else
        m_activityIndicator->stopAnimating();
    view()->setNeedsLayout();
    if (m_showingChangeHandler && m_toldShowing != showing) {
        m_toldShowing = showing;
        m_showingChangeHandler(showing);
    }
}

void NBLocationLookupViewController::refreshImmediately()
{
    auto keep = shared_from_this();
    if (m_userLocationsController && (m_userLocationsController->retryGeoLocationLookup()
            || m_userLocationsController->geoLocationLookupProperty().get().isLookingUp())) {
        m_answerPending = true;
        return;
    }
    report(NBRefreshStatus::NothingNew);
}

void NBLocationLookupViewController::report(NBRefreshStatus status)
{
    if (auto delegate = refreshDelegate())
        delegate->refreshableDidFinishRefreshing(*this, static_cast<int>(status));
}
