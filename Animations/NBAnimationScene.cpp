/*
 * Moves location nodes on and off the weather scene and sets how opaque they and their weather
 * layers are. A node is made on first demand and stored by identifier; taking it off the scene
 * drops it from the active list but keeps the stored one for reuse. Weather layers share one
 * opacity, which the enabled flag overrides with 0. In cycle mode, taps arrive through the
 * notification centre and push made-up conditions into the first active node.
 */
#include "Animations/NBAnimationScene.h"

#include "Animations/NBAnimationDataController.h"
#include "Animations/NBCurrentConditionsNode.h"
#include "Animations/NBLocationNode.h"
#include "Animations/NBTimeOfDayData.h"
#include "Animations/NBWeatherIconNames.h"
#include "AppShell/Navigation/NBTapDetectingWindow.h"
#include "Locations/NBUserLocation.h"
#include "NBKit/Model/NBCurrentConditions.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Scene/SpriteNode.h"
#include "UIToolkit/NBColor.h"
#include "UIToolkit/NBToastView.h"

#include <algorithm>
#include <cstdio>

namespace {

std::string sceneLocationIdentifier(const NBUserLocation& location)
{
    return location.identifier().value_or("");
}

}

std::shared_ptr<NBAnimationScene> NBAnimationScene::create(plat::Size size)
{
    return std::shared_ptr<NBAnimationScene>(new NBAnimationScene(size));
}

NBAnimationScene::NBAnimationScene(plat::Size size)
    : plat::Scene(size)
{
    // The weather of the first location added needs the icon table.
    NBCurrentConditionsNode::startLoadingIconArray();
    auto sky = plat::SpriteNode::createWithColor(NBColor::daySkyColor(), size);
    sky->setZPosition(-1000);
    sky->setPosition({ size.width / 2, size.height / 2 });
    addChild(sky);
}

NBAnimationScene::~NBAnimationScene() = default;

std::shared_ptr<NBLocationNode> NBAnimationScene::nodeForLocation(const NBUserLocation& location) const
{
    auto it = m_allLocationNodes.find(sceneLocationIdentifier(location));
    return it == m_allLocationNodes.end() ? nullptr : it->second;
}

std::shared_ptr<NBLocationNode> NBAnimationScene::nodeForLocationMaking(const std::shared_ptr<NBUserLocation>& location)
{
    auto& node = m_allLocationNodes[sceneLocationIdentifier(*location)];
    if (!node)
        node = NBLocationNode::create(location, size());
    return node;
}

void NBAnimationScene::addLocation(const std::shared_ptr<NBUserLocation>& location)
{
    if (!location)
        return;
    auto node = nodeForLocationMaking(location);
    if (node->parent().get() == this)
        return;
    node->setAlpha(m_animationsEnabled ? 1 : 0);
    // Attach before asking for data: the weather layer builds nothing while outside a scene, and
    // stored answers may arrive during the call.
    addLocationNode(node);
    node->updateAnimationData();
}

void NBAnimationScene::addLocationNode(const std::shared_ptr<NBLocationNode>& node)
{
    if (!node || std::ranges::find(m_activeLocationNodes, node) != m_activeLocationNodes.end())
        return;
    m_activeLocationNodes.push_back(node);
    addChild(node);
    // Passing the present flag changes no setting; it brings the new node's weather layer to the
    // shared opacity, say 0.4, or to 0 when animations are off.
    setConditionsAnimationsEnabled(m_animationsEnabled);
}

void NBAnimationScene::removeLocation(const std::shared_ptr<NBUserLocation>& location)
{
    if (!location)
        return;
    auto node = nodeForLocation(*location);
    if (!node)
        return;
    std::erase(m_activeLocationNodes, node);
    if (node->parent().get() == this)
        node->removeFromParent();
}

void NBAnimationScene::removeAllLocationNodesExceptForLocation(const std::shared_ptr<NBUserLocation>& location)
{
    if (!location)
        return;
    // removeLocation erases from m_activeLocationNodes, which would break a loop over it, so the
    // locations to drop are gathered first.
    std::vector<std::shared_ptr<NBUserLocation>> others;
    for (auto& node : m_activeLocationNodes)
        if (node->userLocation() && !(*node->userLocation() == *location))
            others.push_back(node->userLocation());
    for (auto& other : others)
        removeLocation(other);
    addLocation(location);
    // addLocation leaves a node already shown at its old opacity and starts a new one at 0 when
    // animations are off, so full opacity is set here for both.
    if (auto node = nodeForLocation(*location))
        node->setAlpha(1);
}

void NBAnimationScene::fadeNodeToAlpha(double alpha, const std::shared_ptr<NBUserLocation>& location)
{
    auto node = location ? nodeForLocation(*location) : nullptr;
    if (!node)
        return;
    node->setAlpha(alpha);
    if (alpha >= 1)
        fadeConditionsToAlpha(m_activeConditionNodeAlpha);
}

void NBAnimationScene::fadeConditionsToAlpha(double alpha)
{
    // Stored before the enabled check, so a value set while animations are off takes effect once
    // setConditionsAnimationsEnabled turns them on.
    m_activeConditionNodeAlpha = alpha;
    if (!m_animationsEnabled)
        return;
    for (auto& node : m_activeLocationNodes)
        node->currentConditionsNode()->setAlpha(alpha <= 0 ? 0 : alpha);
}

void NBAnimationScene::setConditionsAnimationsEnabled(bool enabled)
{
    m_animationsEnabled = enabled;
    for (auto& node : m_activeLocationNodes)
        node->currentConditionsNode()->setAlpha(enabled ? m_activeConditionNodeAlpha : 0);
}

void NBAnimationScene::reloadLocationKeyFromCache(const std::string& key)
{
    // A copy: a reload may deliver its stored answers at once.
    auto active = m_activeLocationNodes;
    // No early exit after a match: two active nodes can have one key under different identifiers.
    for (auto& node : active)
        if (node->userLocation() && node->userLocation()->key() == key)
            node->updateAnimationData();
}

void NBAnimationScene::addBlur()
{
    if (filter())
        return;
    setFilter(plat::SceneFilter::gaussianBlur(BlurRadius));
    setShouldCenterFilter(true);
    setShouldEnableEffects(true);
}

void NBAnimationScene::removeBlur()
{
    setFilter(std::nullopt);
}

void NBAnimationScene::toggleAnimationCycleMode()
{
    m_cycleModeEnabled = !m_cycleModeEnabled;
    if (m_cycleModeEnabled) {
        m_currentIcon = 0;
        // The scene owns the observer token, so the block holds the scene weakly; a strong pointer
        // could keep the scene alive through its own member.
        std::weak_ptr<NBAnimationScene> weakSelf = std::static_pointer_cast<NBAnimationScene>(shared_from_this());
        m_tapObserver = plat::NotificationCenter::defaultCenter().addObserver(NBTapDetectingWindow::DidDetectTapNotification,
            [weakSelf](const plat::Notification&) {
                if (auto self = weakSelf.lock())
                    self->tapped();
            });
    } else {
        m_tapObserver.reset();
    }
}

void NBAnimationScene::tapped()
{
    if (m_activeLocationNodes.empty())
        return;
    auto node = m_activeLocationNodes.front();
    // Advances before showing, so the first tap after switching on shows icon 1, and icon 0
    // follows 44: (44 + 1) % 45 = 0.
    m_currentIcon = (m_currentIcon + 1) % IconCount;
    NBCurrentConditions conditions;
    conditions.setWeatherIcon(m_currentIcon);
    auto model = node->animationDataController()->animationData();
    node->currentConditionsNode()->createAnimationForCurrentConditions(&conditions, model.get());
    char text[160];
    // A missing model is reported as night at 0.00, which is also how the weather layer treats it.
    std::snprintf(text, sizeof text, model && model->isDay() ? "%d Day %2.2f %s" : "%d Night %2.2f %s", m_currentIcon,
        model ? double(model->percentThrough()) : 0.0, nb_weatherIconName(m_currentIcon));
    m_toastText = text;
    if (m_toast)
        m_toast->hide();
    m_toast = NBToastView::show(m_toastText, ToastSeconds);
}
