#pragma once

#include "AppShell/Presentation/NBOverlayPanGestureMediator.h"
#include "UIToolkit/NBPresentationController.h"
#include "Platform/Foundation/ObserverToken.h"
#include "UIToolkit/NBSky.h"
#include "ViewControllers/ForecastCards/Bubbles/NBWeatherBubble.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace plat {
class Button;
}
class NBPullToRefreshGestureHandler;
class NBWeatherBubblesOptionButton;
class NBWeatherBubblesOptionsViewController;
namespace plat {
class Label;
}

/// Hears which bubbles the user left switched on.
class NBWeatherBubblesOptionsViewControllerDelegate {
public:
    virtual ~NBWeatherBubblesOptionsViewControllerDelegate() = default;
    /// The switched-on kinds, in button order, when the overlay is closed with its button.
    virtual void weatherBubblesOptionsViewController(NBWeatherBubblesOptionsViewController&, const std::vector<NBWeatherBubble>& selectedBubbles) = 0;
};

/// The overlay in which the user chooses the bubbles of the bubbles card: one on/off button per
/// kind, the kinds shown so far first (switched on, in the card's order), then the others by type
/// (switched off). The close button hands the switched-on kinds to the delegate and dismisses the
/// overlay; dragging the overlay away dismisses it without a word, dropping the changes.
///
/// The kinds handed in are checked: unknown kinds and repeats are dropped, so there are always
/// exactly ten buttons, one per kind. Not opaque: the scene's sky stays in sight behind it, a plain
/// panel for the sky its presenter names (`setPanelSky`), veiled by day. Main thread only.
class NBWeatherBubblesOptionsViewController final : public NBPresentableViewController
    , public NBOverlayPanGestureMediatorDelegate {
public:
    static constexpr const char* CloseImageName = "close_icon";
    /// The ring of an option button.
    static constexpr double OptionButtonSide = 64;

    static std::shared_ptr<NBWeatherBubblesOptionsViewController> createWithSelectedBubbles(const std::vector<NBWeatherBubble>& selectedBubbles);
    ~NBWeatherBubblesOptionsViewController() override;

    std::shared_ptr<NBWeatherBubblesOptionsViewControllerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<NBWeatherBubblesOptionsViewControllerDelegate> delegate) { m_delegate = std::move(delegate); }

    /// Every kind once: the kinds handed in first, then the rest by type.
    const std::vector<NBWeatherBubble>& orderedBubbles() const { return m_orderedBubbles; }
    std::size_t numberOfInitiallySelectedBubbles() const { return m_numberOfInitiallySelectedBubbles; }
    /// The kinds of the switched-on buttons, in button order.
    std::vector<NBWeatherBubble> selectedBubblesArray() const;

    const std::vector<std::shared_ptr<NBWeatherBubblesOptionButton>>& optionsButtons() const { return m_optionsButtons; }
    const std::shared_ptr<plat::Button>& closeButton() const { return m_closeButton; }
    const std::shared_ptr<plat::Label>& titleLabel() const { return m_titleLabel; }
    const std::shared_ptr<NBOverlayPanGestureMediator>& panGestureMediator() const { return m_panGestureMediator; }

    /// The sky of the panel the overlay lies on (`nb_plainPanelSky` of the card's location): night
    /// until told.
    NBSky panelSky() const { return m_panelSky; }
    void setPanelSky(NBSky sky);

    /// Toggles the button.
    void optionsButtonTapped(NBWeatherBubblesOptionButton& sender);
    /// Tells the delegate, then dismisses.
    void closeButtonTapped();
    /// Escape closes the overlay as its close button does, handing over the choice.
    bool accessibilityPerformEscape() override
    {
        closeButtonTapped();
        return true;
    }
    void updateFonts();

    void loadView() override;
    void viewDidLoad() override;
    std::optional<bool> isOpaque() const override { return false; }
    // NBOverlayPanGestureMediatorDelegate
    std::shared_ptr<NBPresentationController> presentationControllerForFlickToDismiss() override { return presentationController(); }

private:
    explicit NBWeatherBubblesOptionsViewController(const std::vector<NBWeatherBubble>& selectedBubbles);

    void updatePanel();

    std::weak_ptr<NBWeatherBubblesOptionsViewControllerDelegate> m_delegate;
    NBSky m_panelSky { NBSky::Night };
    std::vector<NBWeatherBubble> m_orderedBubbles;
    std::size_t m_numberOfInitiallySelectedBubbles { 0 };
    std::vector<std::shared_ptr<NBWeatherBubblesOptionButton>> m_optionsButtons;
    std::shared_ptr<plat::Button> m_closeButton;
    std::shared_ptr<plat::Label> m_titleLabel;
    std::shared_ptr<NBOverlayPanGestureMediator> m_panGestureMediator;
    plat::ObserverToken m_contentSizeObservation;
};
