/*
 * Matches typed text against two codes, swaps the matching extra into the animation view and puts
 * the weather back afterwards; it also supplies the alien frames and the double-tap spin. m_open
 * records which extra is running, and every start first goes through endOpenEasterEgg, so two
 * never overlap. The game borrows the weather scene as its backdrop, which is why ending it must
 * hand that scene back to the host. Callbacks given to other objects hold the controller weakly.
 */
#include "Animations/EasterEggs/NBEasterEggsController.h"

#include "Animations/EasterEggs/NBEasterEggNode.h"
#include "Animations/EasterEggs/NBStarfighterGameScene.h"
#include "Animations/NBAnimationScene.h"
#include "Animations/NBSpriteKitAnimationViewController.h"
#include "AppShell/Presentation/NBStackablePresentationController.h"
#include "Locations/NBUserLocation.h"
#include "Locations/NBUserLocationsController.h"
#include "Platform/Graphics/Image.h"
#include "Platform/Scene/SceneView.h"
#include "Platform/UI/Animation.h"
#include "Platform/UI/Layer.h"
#include "Platform/UI/TapGestureRecognizer.h"
#include "Platform/UI/View.h"

#include <cctype>
#include <numbers>

namespace {

// Works byte by byte, so "ddWWsasabb" becomes "DDWWSASABB". The cast to unsigned char is needed
// because std::toupper is undefined for negative values other than EOF.
std::string easterEggUpperCased(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

}

std::shared_ptr<NBEasterEggsController> NBEasterEggsController::create()
{
    return std::shared_ptr<NBEasterEggsController>(new NBEasterEggsController());
}

std::string NBEasterEggsController::alienFrameImageName(int frame)
{
    return "Alien" + std::to_string(frame) + "@2x";
}

bool NBEasterEggsController::isEasterEgg(const std::string& text)
{
    if (!m_enabled)
        return false;
    // Both checks also start what they match, so the short circuit matters: once the dragon code
    // has matched, the game word isn't tried.
    return isDragonCode(text) || isGameWord(text);
}

void NBEasterEggsController::bringAnimationViewToFront(void (NBEasterEggsController::*close)())
{
    if (!m_presentationController)
        return;
    // This controller owns the presenter, so a strong capture in the presenter's callback could
    // keep both alive in a cycle.
    std::weak_ptr<NBEasterEggsController> weakSelf = shared_from_this();
    m_presentationController->bringAnimationViewToFront([weakSelf, close] {
        if (auto self = weakSelf.lock())
            ((*self).*close)();
    });
}

bool NBEasterEggsController::isDragonCode(const std::string& text)
{
    if (easterEggUpperCased(text) != DragonCode)
        return false;
    // Must run before the new extra is brought to the front: it removes the close button by its
    // tag, and afterwards it could take the new one.
    endOpenEasterEgg();
    bringAnimationViewToFront(&NBEasterEggsController::closeDragons);
    if (m_easterEggNode)
        m_easterEggNode->removeFromParent();
    m_easterEggNode = NBEasterEggNode::create();
    m_open = OpenEgg::Dragons;
    // The cast gives null when the animation controller is of another type. The code still counts
    // as recognised, and m_open is already set, so the close button works.
    auto host = m_presentationController ? std::dynamic_pointer_cast<NBSpriteKitAnimationViewController>(m_presentationController->animationViewController()) : nullptr;
    if (host)
        host->prepareEasterEgg(m_easterEggNode);
    return true;
}

bool NBEasterEggsController::isGameWord(const std::string& text)
{
    if (easterEggUpperCased(text) != GameWord)
        return false;
    endOpenEasterEgg();
    bringAnimationViewToFront(&NBEasterEggsController::closeStarfighterGame);
    m_open = OpenEgg::Game;
    auto host = m_presentationController ? std::dynamic_pointer_cast<NBSpriteKitAnimationViewController>(m_presentationController->animationViewController()) : nullptr;
    if (!host)
        return true;
    // The host's weather scene is detached from any parent before it becomes a child of the game
    // scene.
    std::shared_ptr<plat::Scene> weather = host->animationScene();
    weather->removeFromParent();
    m_starfighterScene = NBStarfighterGameScene::create(host->view()->frame().size);
    // Saved before it is switched off, so restoreWeatherScene can put back the value the scene had
    // rather than assume true.
    m_weatherSceneInteraction = weather->isUserInteractionEnabled();
    weather->setUserInteractionEnabled(false);
    // Behind everything of the game, and still animating.
    m_starfighterScene->insertChild(weather, 0);
    host->presentScene(m_starfighterScene);
    return true;
}

void NBEasterEggsController::closeDragons()
{
    if (m_open != OpenEgg::Dragons)
        return;
    // Cleared before the presenter is called, so a close that arrives during or after that call
    // returns at the guard above.
    m_open = OpenEgg::None;
    if (m_presentationController)
        m_presentationController->closeEasterEgg();
    if (m_easterEggNode)
        m_easterEggNode->removeFromParent();
}

void NBEasterEggsController::closeStarfighterGame()
{
    if (m_open != OpenEgg::Game)
        return;
    m_open = OpenEgg::None;
    if (m_presentationController)
        m_presentationController->closeEasterEgg();
    restoreWeatherScene();
}

// Shared by the normal close and by the replacement of an open game. It doesn't look at m_open, so
// callers decide whether a game is running; a missing host or game scene is simply passed over.
void NBEasterEggsController::restoreWeatherScene()
{
    auto host = m_presentationController ? std::dynamic_pointer_cast<NBSpriteKitAnimationViewController>(m_presentationController->animationViewController()) : nullptr;
    if (host) {
        std::shared_ptr<plat::Scene> weather = host->animationScene();
        weather->setUserInteractionEnabled(m_weatherSceneInteraction);
        // The weather has to leave the game scene before it is presented on its own again, and
        // before endGame, so it isn't among the nodes that go with the game.
        weather->removeFromParent();
        host->presentScene(weather);
    }
    // Nothing of the game lives on behind the weather: its nodes, bodies and actions go with it.
    if (m_starfighterScene)
        m_starfighterScene->endGame();
    m_starfighterScene = nullptr;
}

void NBEasterEggsController::endOpenEasterEgg()
{
    // Copied and then cleared, so the old extra counts as closed while the steps below still know
    // which one to take down.
    const OpenEgg open = m_open;
    m_open = OpenEgg::None;
    if (open == OpenEgg::Dragons && m_easterEggNode)
        m_easterEggNode->removeFromParent();
    if (open == OpenEgg::Game)
        restoreWeatherScene();
    if (open == OpenEgg::None || !m_presentationController)
        return;
    // The new extra brings its own close button.
    auto animation = m_presentationController->animationViewController();
    auto view = animation ? animation->view() : nullptr;
    if (!view)
        return;
    // The tag search can return the view it starts from, and removing that would take away the
    // whole animation view, hence the comparison.
    if (auto button = view->viewWithTag(NBStackablePresentationController::CloseButtonTag); button && button != view)
        button->removeFromSuperview();
}

std::shared_ptr<const plat::Image> NBEasterEggsController::alienAnimationFrame(int frame)
{
    if (!m_enabled || !m_userLocationsController)
        return nullptr;
    const auto& active = m_userLocationsController->activeUserLocation();
    // An active location without a key compares unequal to the trigger and gets no aliens.
    if (!active || active->key() != std::optional<std::string>(TriggerLocationKey))
        return nullptr;
    // Frame 0 marks the start of a pull, so later frames of the same pull don't count. The count
    // isn't reset, so once past the limit the aliens stay for this controller's lifetime. With a
    // limit of 3, the fourth pull makes 4 <= 3 false and shows the first image.
    if (frame == 0)
        ++m_roswellPullToRefreshes;
    if (m_roswellPullToRefreshes <= PullsBeforeAliens)
        return nullptr;
    // The second modulo keeps negative frames in range: -1 % 6 is -1, plus 6 is 5, so Alien5 is
    // used. Frame 8 gives 2.
    const int index = ((frame % AlienFrameCount) + AlienFrameCount) % AlienFrameCount;
    return plat::Image::named(alienFrameImageName(index));
}

std::shared_ptr<plat::TapGestureRecognizer> NBEasterEggsController::easterEggGestureForLandingScreen()
{
    if (!m_enabled)
        return nullptr;
    std::weak_ptr<NBEasterEggsController> weakSelf = shared_from_this();
    auto recognizer = plat::TapGestureRecognizer::create([weakSelf](plat::GestureRecognizer& tapped) {
        if (auto self = weakSelf.lock())
            self->easterEggTapHandler(tapped);
    });
    recognizer->setNumberOfTapsRequired(2);
    return recognizer;
}

void NBEasterEggsController::easterEggTapHandler(plat::GestureRecognizer& recognizer)
{
    auto view = recognizer.view();
    if (!view)
        return;
    const double direction = m_spinLandingScreenCircleClockwise ? 1 : -1;
    // Four quarter turns, each a quarter of the time, at an even pace over the whole turn.
    auto spin = plat::KeyframeAnimation::create("transform.rotation.z");
    spin->duration = SpinDuration;
    // Five key values for four quarters: clockwise they are 0, π/2, π, 3π/2 and 2π at times 0,
    // 0.25, 0.5, 0.75 and 1, so each quarter lasts 0.1 s of the 0.4 s.
    for (int quarter = 0; quarter <= 4; ++quarter) {
        spin->values.push_back(direction * quarter * std::numbers::pi / 2);
        spin->keyTimes.push_back(quarter / 4.0);
    }
    std::weak_ptr<NBEasterEggsController> weakSelf = shared_from_this();
    spin->didStop = [weakSelf](bool finished) {
        auto self = weakSelf.lock();
        // The direction flips only after a full turn; an interrupted spin is repeated the same way
        // round.
        if (self && finished)
            self->m_spinLandingScreenCircleClockwise = !self->m_spinLandingScreenCircleClockwise;
    };
    // A whole turn ends where it began.
    view->setTransform(plat::AffineTransform::makeRotation(0));
    view->layer()->addAnimation(*spin, std::string(SpinAnimationKey));
}
