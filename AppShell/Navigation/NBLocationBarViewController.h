#pragma once

#include "Platform/Foundation/ObserverToken.h"
#include "Platform/Graphics/Color.h"
#include "Platform/UI/ViewController.h"
#include "UIToolkit/NBSky.h"

#include <cstdint>
#include <memory>
#include <optional>

class NBAnimationViewController;
class NBImageDropShadowButton;
class NBLocationBarTitleButton;
class NBLocationBarViewControllerDelegate;
class NBUserLocation;
namespace plat {
class Control;
class View;
}

/// What the bar's right button does; the value is kept as given, so a type outside these two
/// shows no image and means nothing to the delegate.
enum class NBLocationBarRightButtonType : std::int32_t {
    Add = 0,
    Close = 1,
};

/// The bar at the top of the main screen: the menu button on the left, the name of the location in
/// view in the middle (with the GPS arrow for the device's location), and on the right a button
/// that adds a location or, while an overlay is open, closes it.
///
/// The bar shows state and reports taps; what a tap does is its delegate's. Its view comes from
/// the nib "NBLocationBarViewController": 54 points high (the 20-point status bar band on top, the
/// buttons below it), as wide as its holder. The outlets exist once the view is loaded; until then
/// the look setters only store their value.
///
/// Over the scene the title and the glyphs lie on the sky of the location shown: they take the
/// tint's colour for that sky, by day or by night, with the halo it needs there; the scene says
/// which sky that is and when it changes. On a strong veil, or over an overlay's panel (while the
/// bar is disabled), they read by their own colours, without a halo.
///
/// The main screen's bar is one instance held by the location-bar transition controller, which also
/// makes two plain ones of its own for the copies that slide while the user pages between
/// locations. Main thread only.
class NBLocationBarViewController : public plat::ViewController {
public:
    static constexpr const char* NibName = "NBLocationBarViewController";
    static constexpr double BarHeight = 54;
    static constexpr plat::TimeInterval LookChangeDuration = 0.3;

    /// The plain initializer: the view is loaded from the nib on first use.
    static std::shared_ptr<NBLocationBarViewController> create();
    NBLocationBarViewController();
    ~NBLocationBarViewController() override;

    /// The scene behind the pages, which tells the sky of the location shown (with no location, the
    /// day sky of its bare field); kept weakly. Without one the bar keeps the sky it was given
    /// (`setSky`), the night's at first (its colours read on any sky).
    void setAnimationViewController(std::weak_ptr<NBAnimationViewController> scene);
    std::shared_ptr<NBAnimationViewController> animationViewController() const { return m_animationViewController.lock(); }
    /// The sky the title and glyphs lie on.
    NBSky sky() const { return m_sky; }
    /// Shows the title and glyphs for `sky` (a copy with no location of its own takes the sky of
    /// the bar it stands in for).
    void setSky(NBSky sky);

    /// Receives the three taps; kept weakly. Filled by type once the delegate is part of the app.
    std::shared_ptr<NBLocationBarViewControllerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<NBLocationBarViewControllerDelegate> delegate) { m_delegate = std::move(delegate); }

    /// The location whose name the bar shows; none until set.
    const std::shared_ptr<NBUserLocation>& userLocation() const { return m_userLocation; }
    /// Stores a location that is not the very object already shown and puts its name up; a
    /// disabled name button is enabled for the change and disabled again after it.
    void setUserLocation(std::shared_ptr<NBUserLocation> userLocation);
    /// The arrow for `userLocation` when it is the GPS location (tinted while the bar is enabled,
    /// in its own white otherwise), no image for any other, then the stored location's name.
    void changeLocationBarTitleWithUserLocation(const std::shared_ptr<NBUserLocation>& userLocation);

    NBLocationBarRightButtonType rightButtonType() const { return m_rightButtonType; }
    /// Nothing when the type is the stored one; otherwise the tinted "close_icon" or "add_icon"
    /// (none for another value), and the type is stored.
    void setRightButtonType(NBLocationBarRightButtonType type);

    bool isLocationBarEnabled() const { return m_locationBarEnabled; }
    /// Enabled: the name button takes taps, the bar's background is white at 0.08 and the title
    /// takes the app tint. Disabled: no taps, no background, a white title.
    void setLocationBarEnabled(bool enabled);
    /// The bar for an overlay that wants it to stand out: white at 0.8 behind the title.
    void makeLocationBarBackgroundColorWhite();
    /// Animates the background to `backgroundColor` and cross-dissolves the name button to
    /// `titleTextColor` (none: the inherited tint), both over 0.3 s.
    void changeNavigationBarBackgroundColor(plat::Color backgroundColor, std::optional<plat::Color> titleTextColor);
    /// Hides or shows the menu and the right button together (the sliding copies show neither).
    void setMenuAndPlusButtonsHidden(bool hidden);

    /// The current text-size setting's title font (regular 19, 22 or 25 points) and the GPS
    /// arrow's place beside it. Runs on every text-size change.
    void updateFonts();

    // Outlets, set when the view loads.
    const std::shared_ptr<NBLocationBarTitleButton>& locationNameButton() const { return m_locationNameButton; }
    const std::shared_ptr<plat::View>& navigationBar() const { return m_navigationBar; }
    const std::shared_ptr<NBImageDropShadowButton>& rightButton() const { return m_rightButton; }
    const std::shared_ptr<NBImageDropShadowButton>& leftButton() const { return m_leftButton; }

    // Actions, wired to the buttons by the nib.
    void menuButtonTapped(plat::Control& sender);
    void locationNameButtonTapped(plat::Control& sender);
    void plusButtonTapped(plat::Control& sender);

    void loadView() override;
    void viewDidLoad() override;

private:
    static void registerNib();
    /// Asks the scene for the sky of the location shown.
    void updateSky();
    /// The title's and the glyphs' colours and halos for the present background and sky.
    void applyTitleLook();

    std::weak_ptr<NBLocationBarViewControllerDelegate> m_delegate;
    std::shared_ptr<NBUserLocation> m_userLocation;
    NBLocationBarRightButtonType m_rightButtonType { NBLocationBarRightButtonType::Add };
    bool m_locationBarEnabled { false };
    // The tint the title and glyphs show on the bar's present background.
    plat::Color m_titleTint;
    // The title's own colour while the bar is disabled; none: the tint.
    std::optional<plat::Color> m_titleTextColor;
    std::weak_ptr<NBAnimationViewController> m_animationViewController;
    NBSky m_sky { NBSky::Night };
    plat::ObserverToken m_skyObservation;
    std::shared_ptr<NBLocationBarTitleButton> m_locationNameButton;
    std::shared_ptr<plat::View> m_navigationBar;
    std::shared_ptr<NBImageDropShadowButton> m_rightButton;
    std::shared_ptr<NBImageDropShadowButton> m_leftButton;
    plat::ObserverToken m_contentSizeObservation;
};
