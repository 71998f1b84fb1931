/*
 * Records which cards came into view once a strip has come to rest. The end of a drag collects the
 * cards on screen and starts a one-shot timer; when it fires, captureScreenView compares them with
 * those of the last recording and passes the new ones to the tracker. Two lists of weak references
 * carry the state between these steps, one for the cards found at the end of a drag and one for
 * the cards last recorded.
 */
#include "NecessaryEvils/Tracking/NBAnalyticsScrollListenerDelegate.h"

#include "AppShell/Strips/NBStripViewController.h"
#include "Locations/NBUserLocation.h"
#include "NBKit/Model/NBPrecipioForecast.h"
#include "NecessaryEvils/Tracking/NBAnalyticsController.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Timer.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/ScrollView.h"
#include "UIToolkit/NBScrollViewAdditions.h"
#include "ViewControllers/ForecastCards/Landing/NBLandingScreenViewController.h"

#include <algorithm>

std::shared_ptr<NBAnalyticsScrollListenerDelegate> NBAnalyticsScrollListenerDelegate::create()
{
    auto listener = std::shared_ptr<NBAnalyticsScrollListenerDelegate>(new NBAnalyticsScrollListenerDelegate());
    // Registered after construction, because the callback needs a weak reference to the finished
    // shared object. A strong one would let the observation, which the listener itself holds, keep
    // the listener alive.
    listener->m_backgroundObservation = plat::NotificationCenter::defaultCenter().addObserver(plat::Application::DidEnterBackgroundNotification,
        [weak = std::weak_ptr(listener)](const plat::Notification&) {
            if (auto self = weak.lock())
                self->applicationWillEnterBackground();
        });
    return listener;
}

std::vector<std::shared_ptr<plat::ViewController>> NBAnalyticsScrollListenerDelegate::alive(const Cards& cards)
{
    std::vector<std::shared_ptr<plat::ViewController>> strong;
    for (const auto& card : cards) {
        if (auto locked = card.lock())
            strong.push_back(std::move(locked));
    }
    return strong;
}

std::vector<std::shared_ptr<plat::ViewController>> NBAnalyticsScrollListenerDelegate::onScreenViewControllers() const
{
    return alive(m_onScreenViewControllers);
}

std::vector<std::shared_ptr<plat::ViewController>> NBAnalyticsScrollListenerDelegate::previouslyTrackedViewControllers() const
{
    return alive(m_previouslyTrackedViewControllers);
}

bool NBAnalyticsScrollListenerDelegate::isRecordingPending() const
{
    return m_timer && m_timer->isValid();
}

void NBAnalyticsScrollListenerDelegate::heardStripViewControllerDragTo(NBScrollListenerController&, NBStripViewController&, plat::Point)
{
    // Movement makes the pending timer and the cards found so far out of date. The list of
    // recorded cards stays, so a card still in view after the drag is not reported twice.
    invalidateTimer();
    m_onScreenViewControllers.clear();
}

void NBAnalyticsScrollListenerDelegate::heardStripViewControllerEndDraggingAt(NBScrollListenerController&, NBStripViewController& strip, plat::Point)
{
    if (auto scrollView = strip.scrollView()) {
        for (const auto& card : strip.presentedControllers()) {
            if (!card || !card->isViewLoaded() || !nb_isViewOnScreenForTracking(*scrollView, *card->view()))
                continue;
            // Only a drag clears the list, so a second end of drag without movement in between
            // adds to it, and a card already listed must not be added again.
            bool known = std::any_of(m_onScreenViewControllers.begin(), m_onScreenViewControllers.end(),
                [&](const auto& other) { return other.lock() == card; });
            if (!known)
                m_onScreenViewControllers.push_back(card);
        }
    }
    invalidateTimer();
    m_timer = plat::Timer::createSingleShot(SecondsBeforeRecording, [weak = weak_from_this()] {
        if (auto self = weak.lock())
            self->captureScreenView();
    });
}

void NBAnalyticsScrollListenerDelegate::captureScreenView()
{
    m_timer.reset();
    auto onScreen = alive(m_onScreenViewControllers);
    auto previously = alive(m_previouslyTrackedViewControllers);
    std::vector<const plat::ViewController*> newCards;
    for (const auto& card : onScreen) {
        // If A and B were recorded last and B and C are on screen now, only C is reported.
        if (std::find(previously.begin(), previously.end(), card) == previously.end())
            newCards.push_back(card.get());
    }

    // Comes before the screen views are sent, so that their hits already carry the raised
    // dimension. It looks at all cards on screen, not just the new ones, since a landing card
    // recorded earlier may have received its forecast since.
    if (!m_flaggedPrecipio) {
        for (const auto& card : onScreen) {
            auto* landing = dynamic_cast<NBLandingScreenViewController*>(card.get());
            if (!landing)
                continue;
            // Only a forecast that is there and not all dry calls the user to the minute overlay;
            // a location without the product, or a forecast not loaded yet, calls for nothing.
            auto location = landing->userLocation();
            const auto& forecast = landing->precipioForecast();
            if (!location || !location->hasPrecipio() || !forecast || forecast->isAllDry())
                continue;
            m_flaggedPrecipio = true;
            if (m_analyticsController)
                m_analyticsController->precipioCircleCalledToAction();
            break;
        }
    }

    if (m_analyticsController && !newCards.empty())
        m_analyticsController->captureScreenViewsForViewControllers(newCards);
    // The list is replaced, not added to, so a card that left the screen and comes back in a later
    // recording counts as a new view.
    m_previouslyTrackedViewControllers = m_onScreenViewControllers;
}

void NBAnalyticsScrollListenerDelegate::applicationWillEnterBackground()
{
    // Nothing restarts the timer on return to the app; the next recording waits for another drag
    // to end.
    invalidateTimer();
}

void NBAnalyticsScrollListenerDelegate::invalidateTimer()
{
    if (m_timer)
        m_timer->invalidate();
    m_timer.reset();
}
