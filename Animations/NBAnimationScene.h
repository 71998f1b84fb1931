#pragma once

#include "Animations/NBAnimationCycling.h"
#include "Platform/Foundation/ObserverToken.h"
#include "Platform/Scene/Scene.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class NBLocationNode;
class NBToastView;
class NBUserLocation;

namespace plat {
class SpriteNode;
}

/// The one weather scene behind the location pages: a node per location ever shown (kept for
/// reuse, by identifier: the GPS location and a saved location of one key are two nodes), the
/// nodes now on screen, their opacities as the user pages and scrolls, the blur under overlays,
/// the weather layers on and off, and the developers' cycle through every weather.
///
/// Depths: a day-sky field at −1000 behind everything, location nodes at 0 (sky 0, weather 1
/// inside), a still image at 1000. Main thread only.
class NBAnimationScene : public plat::Scene, public NBAnimationCycling {
public:
    static constexpr double BlurRadius = 15;
    static constexpr int IconCount = 45;
    static constexpr double ToastSeconds = 10;

    static std::shared_ptr<NBAnimationScene> create(plat::Size size);
    ~NBAnimationScene() override;

    const char* kindName() const override { return "NBAnimationScene"; }

    void addLocation(const std::shared_ptr<NBUserLocation>&);
    void removeLocation(const std::shared_ptr<NBUserLocation>&);
    void removeAllLocationNodesExceptForLocation(const std::shared_ptr<NBUserLocation>&);
    void addLocationNode(const std::shared_ptr<NBLocationNode>&);

    void fadeNodeToAlpha(double alpha, const std::shared_ptr<NBUserLocation>&);
    void fadeConditionsToAlpha(double alpha);
    void setConditionsAnimationsEnabled(bool enabled);
    void reloadLocationKeyFromCache(const std::string& key);

    void addBlur();
    void removeBlur();

    // NBAnimationCycling
    void toggleAnimationCycleMode() override;
    /// A tap anywhere while cycling: the first location shows the next weather icon.
    void tapped();

    const std::map<std::string, std::shared_ptr<NBLocationNode>>& allLocationNodes() const { return m_allLocationNodes; }
    const std::vector<std::shared_ptr<NBLocationNode>>& activeLocationNodes() const { return m_activeLocationNodes; }
    /// The node made for the location's identifier, if any.
    std::shared_ptr<NBLocationNode> nodeForLocation(const NBUserLocation&) const;
    bool animationsEnabled() const { return m_animationsEnabled; }
    double activeConditionNodeAlpha() const { return m_activeConditionNodeAlpha; }
    int currentIcon() const { return m_currentIcon; }
    bool cycleModeEnabled() const { return m_cycleModeEnabled; }
    const std::shared_ptr<NBToastView>& toast() const { return m_toast; }
    /// The text of the last toast (also when there was no window to show it on).
    const std::string& toastText() const { return m_toastText; }

private:
    explicit NBAnimationScene(plat::Size size);
    std::shared_ptr<NBLocationNode> nodeForLocationMaking(const std::shared_ptr<NBUserLocation>&);

    std::map<std::string, std::shared_ptr<NBLocationNode>> m_allLocationNodes;
    std::vector<std::shared_ptr<NBLocationNode>> m_activeLocationNodes;
    bool m_animationsEnabled { true };
    double m_activeConditionNodeAlpha { 1 };
    int m_currentIcon { 0 };
    bool m_cycleModeEnabled { false };
    std::shared_ptr<NBToastView> m_toast;
    std::string m_toastText;
    plat::ObserverToken m_tapObserver;
};
