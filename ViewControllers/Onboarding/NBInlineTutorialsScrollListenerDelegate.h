#pragma once

#include "AppShell/Strips/NBScrollListenerControllerDelegate.h"
#include "ViewControllers/Onboarding/NBInlineTutorial.h"

#include <memory>
#include <optional>

class NBInlineTutorialsPreferences;
class NBLocationBarTransitionViewController;
class NBPresentationController;
namespace plat {
class ViewController;
}

/// Shows an inline tip when a drag of a location's cards comes to rest: the location-bar tip when
/// the strip rests between 50 and 300 points down, else the hourly card's tip while an hourly card
/// is in view, else the daily card's; each once. A card's tip first scrolls the card to a fixed
/// line under the location bar (or the open location list). While a tip is decided on, scrolled
/// to or shown, the strip and the location bar take no touches and further drags are ignored,
/// until the presenter reports the overlay dismissed.
///
/// Nothing in the app makes or registers one yet: it works once given a presenter and the
/// location bar's title controller and added to the card strips' listeners. Main thread only.
class NBInlineTutorialsScrollListenerDelegate final : public NBScrollListenerControllerDelegate
    , public std::enable_shared_from_this<NBInlineTutorialsScrollListenerDelegate> {
public:
    static constexpr double LocationBarTipMinimumOffset = 50;
    static constexpr double LocationBarTipMaximumOffset = 300;
    static constexpr double CardLineWithLocationList = 203;
    static constexpr double CardLineWithoutLocationList = 78;
    static constexpr double ScrollDuration = 0.5;
    static constexpr unsigned OptionsShowingLocationList = 51;
    static constexpr unsigned OptionsHidingLocationList = 53;

    static std::shared_ptr<NBInlineTutorialsScrollListenerDelegate> create();

    const std::shared_ptr<NBPresentationController>& presentationController() const { return m_presentationController; }
    void setPresentationController(std::shared_ptr<NBPresentationController> controller) { m_presentationController = std::move(controller); }
    const std::shared_ptr<NBLocationBarTransitionViewController>& locationBarTransitionViewController() const { return m_locationBarTransitionViewController; }
    void setLocationBarTransitionViewController(std::shared_ptr<NBLocationBarTransitionViewController> controller)
    {
        m_locationBarTransitionViewController = std::move(controller);
    }
    const std::shared_ptr<NBInlineTutorialsPreferences>& tutorialsPreferences() const { return m_tutorialsPreferences; }
    bool isShowingTip() const { return m_showingTip; }

    // NBScrollListenerControllerDelegate
    unsigned implementedCalls() const override { return EndDraggingAt; }
    void heardStripViewControllerEndDraggingAt(NBScrollListenerController&, NBStripViewController& strip, plat::Point offset) override;

    void presentWithInlineTutorial(const std::optional<NBInlineTutorial>& tip, NBStripViewController& strip, bool showLocationList);
    void presentWithInlineTutorial(const std::optional<NBInlineTutorial>& tip, NBStripViewController& strip, bool showLocationList, double dy);
    /// How far the strip scrolls to bring the card's top to its line: 203 with the location list
    /// open, else 78, less the card's top in the window.
    double amountToMoveScrollViewBasedOnViewControllerPosition(plat::ViewController& card) const;
    void enableInteractions(bool enabled, NBStripViewController& strip);

private:
    NBInlineTutorialsScrollListenerDelegate();

    std::shared_ptr<NBPresentationController> m_presentationController;
    std::shared_ptr<NBInlineTutorialsPreferences> m_tutorialsPreferences;
    std::shared_ptr<NBLocationBarTransitionViewController> m_locationBarTransitionViewController;
    bool m_showingTip { false };
};
