#pragma once

#include "Animations/NBTimeOfDayNode.h"
#include "NBKit/Refresh/NBRefreshable.h"
#include "Platform/Scene/Node.h"

#include <memory>

class NBAnimationDataController;
class NBCurrentConditionsNode;
class NBTimeOfDayBackgroundNode;
class NBUserLocation;

/// The layer of one location in the weather scene: its sky (day or night) with its present weather
/// above, fed by its own loader. It is also a refreshable without a refresh key, through which the
/// refresh coordinator reloads the scene; it reports the end of a refresh when the loader's fresh
/// answers (or their failure) arrive, so a refresh never waits for the coordinator's deadline.
///
/// Main thread only.
class NBLocationNode : public plat::Node, public NBRefreshable, public NBAnimationNode {
public:
    static std::shared_ptr<NBLocationNode> create(std::shared_ptr<NBUserLocation> userLocation, plat::Size size);

    const char* kindName() const override { return "NBLocationNode"; }

    /// Starts the loader: the stored answers at once, the fresh ones later, each given to the sky
    /// and the weather.
    void updateAnimationData();

    // NBRefreshable
    void refreshImmediately() override;
    std::shared_ptr<NBRefreshDelegate> refreshDelegate() const override { return m_refreshDelegate.lock(); }
    void setRefreshDelegate(const std::weak_ptr<NBRefreshDelegate>& delegate) override { m_refreshDelegate = delegate; }

    // NBAnimationNode
    int blur() const override { return m_blur; }
    void setBlur(int blur) override;

    const std::shared_ptr<NBUserLocation>& userLocation() const { return m_userLocation; }
    const std::shared_ptr<NBTimeOfDayBackgroundNode>& timeOfDayNode() const { return m_timeOfDayNode; }
    const std::shared_ptr<NBCurrentConditionsNode>& currentConditionsNode() const { return m_currentConditionsNode; }
    const std::shared_ptr<NBAnimationDataController>& animationDataController() const { return m_animationDataController; }

    /// The same location (by identifier); two nodes without a location are equal.
    bool isEqual(const NBLocationNode& other) const;
    std::size_t hash() const;

private:
    NBLocationNode() = default;

    std::shared_ptr<NBUserLocation> m_userLocation;
    std::shared_ptr<NBTimeOfDayBackgroundNode> m_timeOfDayNode;
    std::shared_ptr<NBCurrentConditionsNode> m_currentConditionsNode;
    std::shared_ptr<NBAnimationDataController> m_animationDataController;
    std::weak_ptr<NBRefreshDelegate> m_refreshDelegate;
    bool m_refreshing { false };
    int m_blur { 0 };
};
