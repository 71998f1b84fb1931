/*
 * Picks at most one unseen tip each time a drag of the strip ends, marks it seen and presents it.
 * A card's tip takes the longer path: the distance to the card's line is measured, the strip
 * scrolls by it, and the scroll's completion calls the presenting overload that the location bar's
 * tip uses directly. enableInteractions locks the strip before the first step and unlocks it when
 * the overlay is dismissed, with m_showingTip following the same switch.
 */
#include "ViewControllers/Onboarding/NBInlineTutorialsScrollListenerDelegate.h"

#include "AppShell/Navigation/NBLocationBarTransitionViewController.h"
#include "AppShell/Strips/NBStripViewController.h"
#include "Locations/Preferences/NBUserPreferences.h"
#include "Platform/UI/ScrollView.h"
#include "UIToolkit/NBPresentationController.h"
#include "ViewControllers/ForecastCards/Daily/NBDailyForecastViewController.h"
#include "ViewControllers/ForecastCards/Hourly/NBHourlyForecastViewController.h"
#include "ViewControllers/Onboarding/NBInlineTutorialViewController.h"
#include "ViewControllers/Onboarding/NBInlineTutorialsPreferences.h"

std::shared_ptr<NBInlineTutorialsScrollListenerDelegate> NBInlineTutorialsScrollListenerDelegate::create()
{
    return std::shared_ptr<NBInlineTutorialsScrollListenerDelegate>(new NBInlineTutorialsScrollListenerDelegate());
}

NBInlineTutorialsScrollListenerDelegate::NBInlineTutorialsScrollListenerDelegate()
    : m_tutorialsPreferences(NBInlineTutorialsPreferences::sharedInlineTutorialsPreferences())
{
}

void NBInlineTutorialsScrollListenerDelegate::heardStripViewControllerEndDraggingAt(NBScrollListenerController&, NBStripViewController& strip, plat::Point offset)
{
    // The flag stays set through the scroll as well as the overlay, so a drag ending in between
    // cannot start a second tip.
    if (m_showingTip)
        return;
    auto& preferences = *m_tutorialsPreferences;
    // The upper bound is exclusive: an offset of 50 qualifies, while 300 falls through to the card
    // tips.
    if (!preferences.hasViewedLocationBarTip() && offset.y >= LocationBarTipMinimumOffset && offset.y < LocationBarTipMaximumOffset) {
        // Marked before presenting, because the overlay's text view takes its tip number from the
        // count and expects this tip to be in it.
        preferences.setHasViewedLocationBarTip();
        presentWithInlineTutorial(preferences.locationBarTip(), strip, true);
        return;
    }
    // The card's tip, for the first card of its kind among those presented.
    auto firstCard = [&](auto isOfKind) -> std::shared_ptr<plat::ViewController> {
        // The order of presentedControllers decides which card counts as first; null entries are
        // passed over.
        for (const auto& card : strip.presentedControllers()) {
            if (card && isOfKind(*card))
                return card;
        }
        return nullptr;
    };
    if (!preferences.hasViewedHourlyDetailsTip()) {
        // An unseen hourly tip without an hourly card does not end the search: the daily tip gets
        // its turn.
        if (auto hourly = firstCard([](plat::ViewController& c) { return dynamic_cast<NBHourlyForecastViewController*>(&c) != nullptr; })) {
            preferences.setHasViewedHourlyDetailsTip();
            presentWithInlineTutorial(preferences.hourlyDetailsTip(), strip, false, amountToMoveScrollViewBasedOnViewControllerPosition(*hourly));
            return;
        }
    }
    if (!preferences.hasViewedDailyForecastTip()) {
        if (auto daily = firstCard([](plat::ViewController& c) { return dynamic_cast<NBDailyForecastViewController*>(&c) != nullptr; })) {
            preferences.setHasViewedDailyForecastTip();
            presentWithInlineTutorial(preferences.dailyForecastTip(), strip, false, amountToMoveScrollViewBasedOnViewControllerPosition(*daily));
        }
    }
}

// The result is negative when the card sits below its line. A card top at 300 with the location
// list closed gives 78 - 300 = -222; with the list open it gives 203 - 300 = -97.
double NBInlineTutorialsScrollListenerDelegate::amountToMoveScrollViewBasedOnViewControllerPosition(plat::ViewController& card) const
{
    auto view = card.view();
    const double top = view->convertRectTo(view->bounds(), nullptr).origin.y;
    const double line = NBUserPreferences::sharedUserPreferences()->isLocationListShowing() ? CardLineWithLocationList : CardLineWithoutLocationList;
    return line - top;
}

void NBInlineTutorialsScrollListenerDelegate::presentWithInlineTutorial(const std::optional<NBInlineTutorial>& tip, NBStripViewController& strip,
    bool showLocationList, double dy)
{
    // Locked before the scroll starts, so that the user cannot drag the strip away from the target
    // meanwhile.
    enableInteractions(false, strip);
    auto scrollView = strip.scrollView();
    auto stripHolder = std::static_pointer_cast<NBStripViewController>(strip.shared_from_this());
    // The tip is captured by value, since the caller may pass a temporary that is gone when the
    // scroll ends. The strip is held strongly for the same span, the listener only weakly.
    auto present = [weak = weak_from_this(), tip, stripHolder](bool) {
        if (auto self = weak.lock())
            self->presentWithInlineTutorial(tip, *stripHolder, false);
    };
    // With nothing to scroll, the tip is presented at once.
    if (!scrollView) {
        present(true);
        return;
    }
    // Subtracting dy turns the card's movement into an offset: for dy = -222 the offset grows by
    // 222 and the card rises by as much. The horizontal offset is kept.
    const plat::Point from = scrollView->contentOffset();
    // Presented once the scroll has ended, however it ended: otherwise the strip would stay locked.
    plat::View::animate(ScrollDuration, [&] { scrollView->setContentOffset({ from.x, from.y - dy }); }, present);
    // Whatever was asked, a tip scrolled to shows with the location list closed.
    (void)showLocationList;
}

void NBInlineTutorialsScrollListenerDelegate::presentWithInlineTutorial(const std::optional<NBInlineTutorial>& tip, NBStripViewController& strip,
    bool showLocationList)
{
    // Repeats the lock when coming from the scroll, but is the first lock for a tip presented
    // directly.
    enableInteractions(false, strip);
    auto overlay = NBInlineTutorialViewController::create(tip.value_or(NBInlineTutorial {}));
    // Without a presenter no dismissal would ever be reported, so the lock is released here.
    if (!m_presentationController) {
        enableInteractions(true, strip);
        return;
    }
    auto stripHolder = std::static_pointer_cast<NBStripViewController>(strip.shared_from_this());
    m_presentationController->overlayViewController(overlay, NBPresentationController::Fade,
        showLocationList ? OptionsShowingLocationList : OptionsHidingLocationList, [weak = weak_from_this(), stripHolder] {
            if (auto self = weak.lock())
                self->enableInteractions(true, *stripHolder);
        });
}

void NBInlineTutorialsScrollListenerDelegate::enableInteractions(bool enabled, NBStripViewController& strip)
{
    // Flag and touch lock change together, so isShowingTip tells whether the strip is locked.
    m_showingTip = !enabled;
    if (m_locationBarTransitionViewController)
        m_locationBarTransitionViewController->view()->setUserInteractionEnabled(enabled);
    strip.view()->setUserInteractionEnabled(enabled);
    if (auto scrollView = strip.scrollView())
        scrollView->setScrollEnabled(enabled);
}
