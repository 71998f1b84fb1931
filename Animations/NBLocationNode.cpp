/*
 * Builds the scene layer of one location and passes loaded data on to it. The factory gives the
 * same location to the loader and the weather, and an update hands the loader two callbacks: one
 * feeds the sky and then the weather, the other ends a refresh. Only refreshImmediately raises the
 * refresh flag, so a plain update reports nothing to the delegate.
 */
#include "Animations/NBLocationNode.h"

#include "Animations/NBAnimationDataController.h"
#include "Animations/NBCurrentConditionsNode.h"
#include "Animations/NBTimeOfDayBackgroundNode.h"
#include "Locations/NBUserLocation.h"

std::shared_ptr<NBLocationNode> NBLocationNode::create(std::shared_ptr<NBUserLocation> userLocation, plat::Size size)
{
    auto node = std::shared_ptr<NBLocationNode>(new NBLocationNode());
    node->m_userLocation = std::move(userLocation);
    // Read through the node, because the parameter was moved from on the line above; without a
    // user location the loader and the weather are made with no location.
    std::optional<NBLocation> location = node->m_userLocation ? node->m_userLocation->location() : std::nullopt;
    node->m_timeOfDayNode = NBTimeOfDayBackgroundNode::create(size);
    node->m_timeOfDayNode->setZPosition(0);
    node->addChild(node->m_timeOfDayNode);
    node->m_animationDataController = NBAnimationDataController::create(location);
    node->m_currentConditionsNode = NBCurrentConditionsNode::create(location);
    node->m_currentConditionsNode->setZPosition(1);
    node->addChild(node->m_currentConditionsNode);
    return node;
}

void NBLocationNode::updateAnimationData()
{
    // Held weakly: the loader's queue would otherwise keep the node (and so the loader) alive.
    std::weak_ptr<NBLocationNode> weakSelf = std::static_pointer_cast<NBLocationNode>(shared_from_this());
    m_animationDataController->updateAnimationData(
        [weakSelf](const NBCurrentConditions* conditions, const NBTimeOfDayData* data) {
            auto self = weakSelf.lock();
            if (!self)
                return;
            self->m_timeOfDayNode->setAnimationData(data);
            if (self->m_currentConditionsNode)
                self->m_currentConditionsNode->createAnimationForCurrentConditions(conditions, data);
        },
        [weakSelf](NBRefreshStatus status) {
            auto node = weakSelf.lock();
            if (!node || !node->m_refreshing)
                return;
            // Lowered before the delegate is told, so one refresh reports its end once even if the
            // loader calls back again.
            node->m_refreshing = false;
            if (auto delegate = node->refreshDelegate())
                delegate->refreshableDidFinishRefreshing(*node, static_cast<int>(status));
        });
}

void NBLocationNode::refreshImmediately()
{
    // Raised before the update starts, or a status delivered during that call would be dropped.
    m_refreshing = true;
    updateAnimationData();
}

void NBLocationNode::setBlur(int blur)
{
    if (blur == m_blur)
        return;
    m_blur = blur;
    // Only the weather takes the blur; the sky is left as it is.
    if (m_currentConditionsNode)
        m_currentConditionsNode->setBlur(blur);
}

bool NBLocationNode::isEqual(const NBLocationNode& other) const
{
    if (this == &other)
        return true;
    if (!m_userLocation || !other.m_userLocation)
        return !m_userLocation && !other.m_userLocation;
    return *m_userLocation == *other.m_userLocation;
}

std::size_t NBLocationNode::hash() const
{
    // Nodes without a location are equal, and all hash to 31.
    return 31 + (m_userLocation ? m_userLocation->hash() : 0);
}
