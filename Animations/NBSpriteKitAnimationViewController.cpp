/*
 * Hosts the weather scene in a scene view and controls how that view runs. Loading the
 * controller's view creates both, paused, and the first appearance starts them. Calls about
 * locations go straight to the scene, through accessors that load the view if need be, so they may
 * come before it is shown. Blur and the still image share the view's frame interval, while the
 * app's background and foreground notifications share a flag that remembers whether the scene was
 * running.
 */
#include "Animations/NBSpriteKitAnimationViewController.h"

#include "Animations/EasterEggs/NBEasterEggNode.h"
#include "Animations/NBAnimationDataController.h"
#include "Animations/NBAnimationScene.h"
#include "Animations/NBLocationNode.h"
#include "Locations/NBUserLocation.h"
#include "NBKit/Model/NBCurrentConditions.h"
#include "NBKit/Services/NBCurrentConditionsService.h"
#include "Platform/Scene/PhysicsWorld.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Scene/Action.h"
#include "Platform/Scene/SceneView.h"
#include "Platform/Scene/SpriteNode.h"
#include "Platform/Scene/Texture.h"
#include "Platform/UI/Application.h"

#include <cmath>

std::shared_ptr<NBSpriteKitAnimationViewController> NBSpriteKitAnimationViewController::create()
{
    return std::make_shared<NBSpriteKitAnimationViewController>();
}

NBSpriteKitAnimationViewController::NBSpriteKitAnimationViewController() = default;
NBSpriteKitAnimationViewController::~NBSpriteKitAnimationViewController() = default;

void NBSpriteKitAnimationViewController::viewDidLoad()
{
    plat::ViewController::viewDidLoad();
    // The observers are kept by this controller for as long as it lives, so their callbacks hold
    // it weakly; a strong pointer there would let the registration keep its own owner alive.
    std::weak_ptr<NBSpriteKitAnimationViewController> weakSelf
        = std::static_pointer_cast<NBSpriteKitAnimationViewController>(plat::ViewController::shared_from_this());
    auto& center = plat::NotificationCenter::defaultCenter();
    m_backgroundObserver = center.addObserver(plat::Application::DidEnterBackgroundNotification, [weakSelf](const plat::Notification&) {
        if (auto self = weakSelf.lock())
            self->willEnterBackground();
    });
    m_foregroundObserver = center.addObserver(plat::Application::WillEnterForegroundNotification, [weakSelf](const plat::Notification&) {
        if (auto self = weakSelf.lock())
            self->willEnterForeground();
    });

    auto bounds = view()->bounds();
    m_animationView = plat::SceneView::create(bounds);
    // Nothing is on screen yet; viewWillAppear lifts this pause.
    m_animationView->setPaused(true);
    // Depth alone then orders the nodes, which is why a location's sky, its weather and the still
    // image each set a z position.
    m_animationView->setIgnoresSiblingOrder(true);
    m_frameInterval = NormalFrameInterval;
    m_animationView->setFrameInterval(m_frameInterval);
    m_needsInitialResume = true;

    m_animationScene = NBAnimationScene::create(bounds.size);
    m_animationView->presentScene(m_animationScene);
    view()->addSubview(m_animationView);
}

void NBSpriteKitAnimationViewController::viewWillAppear(bool animated)
{
    plat::ViewController::viewWillAppear(animated);
    // Only the first appearance after loading starts the scene. Later ones leave the pause state
    // alone, so a scene stopped by pause() stays stopped until resume().
    if (m_needsInitialResume) {
        animationView()->setPaused(false);
        m_needsInitialResume = false;
    }
}

const std::shared_ptr<NBAnimationScene>& NBSpriteKitAnimationViewController::animationScene()
{
    // Called for its effect: asking for the view loads it, and viewDidLoad fills the member
    // returned below.
    view();
    return m_animationScene;
}

const std::shared_ptr<plat::SceneView>& NBSpriteKitAnimationViewController::animationView()
{
    // Loads the view first, as in animationScene().
    view();
    return m_animationView;
}

void NBSpriteKitAnimationViewController::addLocation(const std::shared_ptr<NBUserLocation>& location)
{
    animationScene()->addLocation(location);
}

void NBSpriteKitAnimationViewController::removeLocation(const std::shared_ptr<NBUserLocation>& location)
{
    animationScene()->removeLocation(location);
}

void NBSpriteKitAnimationViewController::removeAllLocationNodesExceptForLocation(const std::shared_ptr<NBUserLocation>& location)
{
    animationScene()->removeAllLocationNodesExceptForLocation(location);
}

void NBSpriteKitAnimationViewController::fadeNodeToAlpha(double alpha, const std::shared_ptr<NBUserLocation>& location)
{
    animationScene()->fadeNodeToAlpha(alpha, location);
}

void NBSpriteKitAnimationViewController::fadeConditionsToAlpha(double alpha)
{
    animationScene()->fadeConditionsToAlpha(alpha);
}

void NBSpriteKitAnimationViewController::setConditionsAnimationsEnabled(bool enabled)
{
    animationScene()->setConditionsAnimationsEnabled(enabled);
}

void NBSpriteKitAnimationViewController::reloadLocationKeyFromCache(const std::string& key)
{
    animationScene()->reloadLocationKeyFromCache(key);
}

void NBSpriteKitAnimationViewController::setBlurred(bool blurred)
{
    if (blurred) {
        animationScene()->addBlur();
        animationView()->setFrameInterval(BlurredFrameInterval);
    } else {
        // The frame interval stays at 4 here, since a still image may yet cover the scene;
        // removeImage sets it back to 2. A caller that blurs must therefore end with removeImage,
        // even if it laid no image.
        animationScene()->removeBlur();
    }
}

void NBSpriteKitAnimationViewController::addImage(const std::shared_ptr<const plat::Image>& image)
{
    if (!image)
        return;
    const auto frame = animationView()->frame();
    auto still = plat::SpriteNode::create(plat::Texture::fromImage(image));
    still->setSize(frame.size);
    still->setName(ScreenshotName);
    // The middle of the view, cut to whole coordinates: a frame of 375 by 667 at the origin gives
    // 187 and 333, not 187.5 and 333.5.
    still->setPosition({ std::trunc(frame.midX()), std::trunc(frame.midY()) });
    still->setZPosition(ScreenshotZPosition);
    animationScene()->addChild(still);
}

void NBSpriteKitAnimationViewController::removeImage()
{
    if (auto still = animationScene()->childNodeWithName(ScreenshotName))
        still->removeFromParent();
    // Runs whether or not a still was found, as this is also what ends the slower rate of the
    // blur.
    animationView()->setFrameInterval(m_frameInterval);
}

void NBSpriteKitAnimationViewController::pause()
{
    animationView()->setPaused(true);
}

void NBSpriteKitAnimationViewController::resume()
{
    animationView()->setPaused(false);
}

void NBSpriteKitAnimationViewController::presentScene(std::shared_ptr<plat::Scene> scene)
{
    // Changes only what the view shows. The weather scene stays in its member, so later location
    // calls still reach it and not the scene presented here.
    animationView()->presentScene(std::move(scene));
}

void NBSpriteKitAnimationViewController::prepareEasterEgg(const std::shared_ptr<NBEasterEggNode>& node)
{
    auto& scene = animationScene();
    if (!node || !scene)
        return;
    // Comes before the check for active locations, so the gravity goes even when no node is added.
    scene->physicsWorld().setGravity({ 0, 0 });
    const auto& nodes = scene->activeLocationNodes();
    if (nodes.empty())
        return;
    std::shared_ptr<const NBCurrentConditions> conditions;
    const auto& userLocation = nodes.front()->userLocation();
    if (auto key = userLocation ? userLocation->key() : std::nullopt) {
        auto stored = NBCurrentConditionsService::serviceWithLocationKey(*key, false)->cachedResult().as<std::vector<NBCurrentConditions>>();
        // Points at the first stored element but shares ownership of the whole vector, so the
        // conditions stay valid after `stored` goes out of scope.
        if (stored && !stored->empty())
            conditions = std::shared_ptr<const NBCurrentConditions>(stored, &stored->front());
    }
    scene->addChild(node);
    // The conditions are null here when the first location has no key or nothing is stored for it.
    node->setCurrentConditions(std::move(conditions));
}

NBSky NBSpriteKitAnimationViewController::skyForLocation(const NBUserLocation& userLocation) const
{
    return NBAnimationDataController::storedSky(userLocation.location());
}

NBRefreshableList NBSpriteKitAnimationViewController::childRefreshables() const
{
    NBRefreshableList list;
    // Reads the member and not the accessor, so asking for the refreshables does not load the
    // view; before loading, the list is empty.
    if (m_animationScene)
        for (auto& node : m_animationScene->activeLocationNodes())
            list.push_back(node);
    return list;
}

void NBSpriteKitAnimationViewController::toggleAnimationCycleMode()
{
    animationScene()->toggleAnimationCycleMode();
}

void NBSpriteKitAnimationViewController::willEnterBackground()
{
    if (!m_animationView)
        return;
    // Notes whether the scene was running. A running scene is paused and flagged to resume; one
    // already paused clears the flag, so returning to the foreground does not start a scene that
    // pause() had stopped.
    if (!m_animationView->isPaused()) {
        m_animationView->setPaused(true);
        m_resumeOnActivation = true;
    } else {
        m_resumeOnActivation = false;
    }
}

void NBSpriteKitAnimationViewController::willEnterForeground()
{
    // Sets the state either way: flag true runs the view, flag false keeps it paused.
    if (m_animationView)
        m_animationView->setPaused(!m_resumeOnActivation);
}
