#pragma once

#include "AppShell/Launch/NBEasterEggsSwitching.h"

#include <memory>
#include <string>

class NBEasterEggNode;
class NBStackablePresentationController;
class NBStarfighterGameScene;
class NBUserLocationsController;

namespace plat {
class GestureRecognizer;
class TapGestureRecognizer;
}

/// The switchboard of the app's hidden extras, all behind one switch (`enabled`): the dragon code
/// and the game word typed into the location search, the alien frames of the refresh control on
/// one location, the landing circle's double-tap spin, and (through its strip listener) the
/// picture past the end of a card strip. It decides whether an extra applies and starts and ends
/// it; the scenes themselves are `NBEasterEggNode` and `NBStarfighterGameScene`.
///
/// The composition root makes one with `enabled` off and nothing switches it on, so the delivered
/// app shows no extra. An extra shows the animation view in front of the pages with the
/// presenter's close button; a code typed while one is open replaces it, and closing twice does
/// nothing. With the plain colour view an extra shows only the close button. Main thread only.
class NBEasterEggsController final : public NBEasterEggsSwitching
    , public std::enable_shared_from_this<NBEasterEggsController> {
public:
    static constexpr const char* DragonCode = "DDWWSASABB";
    static constexpr const char* GameWord = "STARGLIDE";
    /// The weather service's key of the location whose pulls show alien frames.
    static constexpr const char* TriggerLocationKey = "418206";
    /// Alien frames show from the pull after this many on the trigger location.
    static constexpr int PullsBeforeAliens = 3;
    static constexpr int AlienFrameCount = 6;
    /// "Alien0@2x" … "Alien5@2x".
    static std::string alienFrameImageName(int frame);
    static constexpr double SpinDuration = 0.4;
    static constexpr const char* SpinAnimationKey = "easterEggSpin";

    static std::shared_ptr<NBEasterEggsController> create();

    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    const std::shared_ptr<NBUserLocationsController>& userLocationsController() const { return m_userLocationsController; }
    void setUserLocationsController(std::shared_ptr<NBUserLocationsController> controller) { m_userLocationsController = std::move(controller); }
    const std::shared_ptr<NBStackablePresentationController>& presentationController() const { return m_presentationController; }
    void setPresentationController(std::shared_ptr<NBStackablePresentationController> controller) { m_presentationController = std::move(controller); }

    /// The dragon scene's node once one was started (kept after it is closed).
    const std::shared_ptr<NBEasterEggNode>& easterEggNode() const { return m_easterEggNode; }
    /// The game's scene while a game is open.
    const std::shared_ptr<NBStarfighterGameScene>& starfighterScene() const { return m_starfighterScene; }
    bool spinLandingScreenCircleClockwise() const { return m_spinLandingScreenCircleClockwise; }
    int roswellPullToRefreshes() const { return m_roswellPullToRefreshes; }

    /// The location search's check of its trimmed text: false while switched off; otherwise the
    /// dragon code, then the game word, each in any letter case, which it then starts.
    bool isEasterEgg(const std::string& text) override;
    bool isDragonCode(const std::string& text);
    bool isGameWord(const std::string& text);
    /// The close button's actions.
    void closeDragons();
    void closeStarfighterGame();

    /// Counts the pulls (frame 0) on the trigger location; from the fourth on, "Alien<i mod 6>@2x".
    std::shared_ptr<const plat::Image> alienAnimationFrame(int frame) override;

    /// A double-tap recognizer that spins its view, or none while switched off. No screen
    /// installs it.
    std::shared_ptr<plat::TapGestureRecognizer> easterEggGestureForLandingScreen();
    /// One turn of the recognizer's view in 0.4 s; the next turns the other way once this one
    /// finished.
    void easterEggTapHandler(plat::GestureRecognizer& recognizer);

private:
    enum class OpenEgg { None, Dragons, Game };

    NBEasterEggsController() = default;
    void bringAnimationViewToFront(void (NBEasterEggsController::*close)());
    /// Ends the open extra at once, without the presenter's fade, before another one starts.
    void endOpenEasterEgg();
    void restoreWeatherScene();

    bool m_enabled { false };
    std::shared_ptr<NBUserLocationsController> m_userLocationsController;
    std::shared_ptr<NBStackablePresentationController> m_presentationController;
    std::shared_ptr<NBEasterEggNode> m_easterEggNode;
    std::shared_ptr<NBStarfighterGameScene> m_starfighterScene;
    bool m_spinLandingScreenCircleClockwise { true };
    int m_roswellPullToRefreshes { 0 };
    OpenEgg m_open { OpenEgg::None };
    bool m_weatherSceneInteraction { false };
};
