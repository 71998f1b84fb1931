/*
 * Shows a location's sky by fading two full-size colour fields in opposite directions. Each update
 * reduces the data to day or night, compares that with the type shown last and starts fades only
 * on a change. The fields are made on first use and then kept, so later turns only change their
 * alpha.
 */
#include "Animations/NBTimeOfDayBackgroundNode.h"

#include "Animations/NBTimeOfDayData.h"
#include "Platform/Scene/Action.h"
#include "Platform/Scene/SpriteNode.h"
#include "UIToolkit/NBColor.h"

std::shared_ptr<NBTimeOfDayBackgroundNode> NBTimeOfDayBackgroundNode::create(plat::Size size)
{
    return std::shared_ptr<NBTimeOfDayBackgroundNode>(new NBTimeOfDayBackgroundNode(size));
}

std::shared_ptr<plat::SpriteNode> NBTimeOfDayBackgroundNode::makeField(bool day)
{
    auto field = plat::SpriteNode::createWithColor(day ? NBColor::daySkyColor() : NBColor::nightSkyColor(), m_size);
    field->setPosition({ m_size.width / 2, m_size.height / 2 });
    addChild(field);
    return field;
}

const std::shared_ptr<plat::SpriteNode>& NBTimeOfDayBackgroundNode::dayNode()
{
    if (!m_dayNode)
        m_dayNode = makeField(true);
    return m_dayNode;
}

const std::shared_ptr<plat::SpriteNode>& NBTimeOfDayBackgroundNode::nightNode()
{
    if (!m_nightNode)
        m_nightNode = makeField(false);
    return m_nightNode;
}

void NBTimeOfDayBackgroundNode::setAnimationData(const NBTimeOfDayData* data)
{
    // Missing data counts as night.
    const int type = data && data->isDay() ? Day : Night;
    // A repeated update must not restart a fade under way. The first one always passes, since None
    // equals neither type.
    if (type == m_previousNodeType)
        return;
    // The day field first, so a fresh node stacks its fields the same way every time.
    auto& day = dayNode();
    auto& night = nightNode();
    // Stops an unfinished fade, which would otherwise pull the alpha against the new one.
    day->removeAllActions();
    night->removeAllActions();
    // Depends on the old type, so it must be read before the last line replaces it.
    const double duration = m_previousNodeType == None ? FirstFadeSeconds : FadeSeconds;
    day->runAction(plat::Action::fadeAlphaTo(type == Day ? 1 : 0, duration));
    night->runAction(plat::Action::fadeAlphaTo(type == Day ? 0 : 1, duration));
    m_previousNodeType = type;
}
