#pragma once

#include "AppShell/Navigation/NBAnimationViewController.h"
#include "Animations/NBAnimationCycling.h"
#include "Platform/Foundation/ObserverToken.h"
#include "Platform/UI/ViewController.h"

#include <memory>
#include <string>

class NBAnimationScene;
class NBEasterEggNode;

namespace plat {
class Scene;
class SceneView;
}

/// The animated weather scene behind the pages: a scene view presenting `NBAnimationScene`. It owns
/// the frame rate (30 frames a second, 15 while blurred until the still image goes), the pause
/// across the app's background and foreground and the still image overlays lay over the scene;
/// everything about locations it hands to the scene.
///
/// The view stays paused until the controller's view is first shown. Main thread only.
class NBSpriteKitAnimationViewController final : public plat::ViewController
    , public NBAnimationViewController
    , public NBAnimationCycling {
public:
    static constexpr int NormalFrameInterval = 2;
    static constexpr int BlurredFrameInterval = 4;
    static constexpr double ScreenshotZPosition = 1000;
    static constexpr const char* ScreenshotName = "screenshot";

    static std::shared_ptr<NBSpriteKitAnimationViewController> create();
    NBSpriteKitAnimationViewController();
    ~NBSpriteKitAnimationViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // NBAnimationViewController
    std::shared_ptr<plat::View> view() override { return plat::ViewController::view(); }
    void addLocation(const std::shared_ptr<NBUserLocation>&) override;
    void removeLocation(const std::shared_ptr<NBUserLocation>&) override;
    void removeAllLocationNodesExceptForLocation(const std::shared_ptr<NBUserLocation>&) override;
    void fadeNodeToAlpha(double alpha, const std::shared_ptr<NBUserLocation>&) override;
    void fadeConditionsToAlpha(double alpha) override;
    void setBlurred(bool blurred) override;
    void pause() override;
    void resume() override;
    void setConditionsAnimationsEnabled(bool enabled) override;
    void addImage(const std::shared_ptr<const plat::Image>& image) override;
    void removeImage() override;
    /// By the location's stored forecast, as the scene's sky shows it.
    NBSky skyForLocation(const NBUserLocation& userLocation) const override;
    NBRefreshableList childRefreshables() const override;

    /// Reloads every active location of that key (stored answers at once, then fresh ones).
    void reloadLocationKeyFromCache(const std::string& key);
    /// Shows another scene in place of the weather scene.
    void presentScene(std::shared_ptr<plat::Scene> scene);
    /// Puts the dragon scene over the weather of the first active location, with that location's
    /// stored present conditions (no banner without them); the scene's gravity goes. Nothing
    /// more without an active location.
    void prepareEasterEgg(const std::shared_ptr<NBEasterEggNode>& node);

    // NBAnimationCycling: the weather scene's cycle.
    void toggleAnimationCycleMode() override;

    /// Made with the view.
    const std::shared_ptr<NBAnimationScene>& animationScene();
    const std::shared_ptr<plat::SceneView>& animationView();
    int frameInterval() const { return m_frameInterval; }
    bool needsInitialResume() const { return m_needsInitialResume; }
    bool resumeOnActivation() const { return m_resumeOnActivation; }

private:
    void willEnterBackground();
    void willEnterForeground();

    std::shared_ptr<NBAnimationScene> m_animationScene;
    std::shared_ptr<plat::SceneView> m_animationView;
    int m_frameInterval { NormalFrameInterval };
    bool m_needsInitialResume { true };
    bool m_resumeOnActivation { false };
    plat::ObserverToken m_backgroundObserver;
    plat::ObserverToken m_foregroundObserver;
};
