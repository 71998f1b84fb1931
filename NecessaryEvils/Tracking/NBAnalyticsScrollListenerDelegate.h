#pragma once

#include "AppShell/Strips/NBScrollListenerControllerDelegate.h"
#include "Platform/Foundation/ObserverToken.h"

#include <memory>
#include <vector>

class NBAnalyticsController;
namespace plat {
class Timer;
class ViewController;
}

/// Reports the cards of a location page: 2.0 s after a drag of a card strip ends, one screen view
/// for every card that has come into view since the last recording. A new drag, or the app going
/// to the background, cancels a pending recording. The first recording that finds a landing card
/// offering the minute forecast with precipitation in it raises the tracker's minute-precipitation
/// dimension, once for the life of the listener.
///
/// One listener serves every card strip (it sits in their shared fan-out). It holds the cards
/// weakly: a card gone with its page is simply no longer on screen. Main thread only.
class NBAnalyticsScrollListenerDelegate final : public NBScrollListenerControllerDelegate
    , public std::enable_shared_from_this<NBAnalyticsScrollListenerDelegate> {
public:
    static constexpr double SecondsBeforeRecording = 2.0;

    static std::shared_ptr<NBAnalyticsScrollListenerDelegate> create();

    const std::shared_ptr<NBAnalyticsController>& analyticsController() const { return m_analyticsController; }
    void setAnalyticsController(std::shared_ptr<NBAnalyticsController> controller) { m_analyticsController = std::move(controller); }

    /// The cards found on screen at the end of the last drag, and those on screen at the last
    /// recording, in strip order (the cards still alive).
    std::vector<std::shared_ptr<plat::ViewController>> onScreenViewControllers() const;
    std::vector<std::shared_ptr<plat::ViewController>> previouslyTrackedViewControllers() const;
    bool isRecordingPending() const;
    bool flaggedPrecipio() const { return m_flaggedPrecipio; }

    // NBScrollListenerControllerDelegate
    unsigned implementedCalls() const override { return DragTo | EndDraggingAt; }
    void heardStripViewControllerDragTo(NBScrollListenerController&, NBStripViewController&, plat::Point offset) override;
    void heardStripViewControllerEndDraggingAt(NBScrollListenerController&, NBStripViewController& strip, plat::Point offset) override;

    /// The recording the timer makes.
    void captureScreenView();
    void applicationWillEnterBackground();
    void invalidateTimer();

private:
    NBAnalyticsScrollListenerDelegate() = default;

    using Cards = std::vector<std::weak_ptr<plat::ViewController>>;
    static std::vector<std::shared_ptr<plat::ViewController>> alive(const Cards& cards);

    std::shared_ptr<NBAnalyticsController> m_analyticsController;
    Cards m_onScreenViewControllers;
    Cards m_previouslyTrackedViewControllers;
    std::shared_ptr<plat::Timer> m_timer;
    bool m_flaggedPrecipio { false };
    plat::ObserverToken m_backgroundObservation;
};
