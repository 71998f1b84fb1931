#pragma once

class NBLocationBarViewController;
namespace plat {
class Button;
}

/// What the location bar reports: a tap on one of its three buttons. The bar only shows state;
/// what a tap does is the delegate's. Every method is optional (the empty default stands for "not
/// implemented", which ignores the tap). Main thread only.
class NBLocationBarViewControllerDelegate {
public:
    virtual ~NBLocationBarViewControllerDelegate() = default;

    /// The menu button on the left, with that button.
    virtual void menuButtonTapped(NBLocationBarViewController&, plat::Button&) { }
    /// The location's name in the middle, with the name button.
    virtual void locationNameButtonTapped(NBLocationBarViewController&, plat::Button&) { }
    /// The right button, add or close by the bar's `rightButtonType()`, with that button.
    virtual void plusButtonTapped(NBLocationBarViewController&, plat::Button&) { }

    // The location list under the bar, as the pull-to-refresh handler moves it. Without a list
    // nothing shows and nothing moves.
    virtual bool isLocationListShowing() const { return false; }
    /// Opens the list when it is closed and closes it when it is open.
    virtual void toggleLocationListPosition(bool animated) { (void)animated; }
    /// Puts the list and the page strip where the list's state says.
    virtual void positionViewControllersAnimated(bool animated) { (void)animated; }
    /// Scrolls the list so the active location is in the middle.
    virtual void centerActiveLocationInList() { }
};
