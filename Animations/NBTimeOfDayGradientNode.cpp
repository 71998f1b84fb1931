/*
 * Builds a tall column of gradient pictures and slides it vertically so that its position matches
 * how far the day or night has run. `create` lays the pictures out once and leaves the node
 * invisible; `setAnimationData` then places the column, shows it and starts one timed move. When
 * that move ends, `changeSky` covers the column with a plain colour, and under that cover the
 * column jumps to the start of the other half.
 */
#include "Animations/NBTimeOfDayGradientNode.h"

#include "Animations/NBTimeOfDayData.h"
#include "Platform/Scene/Action.h"
#include "Platform/Scene/Scene.h"
#include "Platform/Scene/SpriteNode.h"
#include "Platform/Scene/Texture.h"
#include "UIToolkit/NBColor.h"

#include <string>
#include <vector>

namespace {

// The pictures are shared by every gradient sky of the process.
const std::vector<std::shared_ptr<plat::Texture>>& gradientTextures()
{
    static const auto textures = [] {
        std::vector<std::shared_ptr<plat::Texture>> list;
        // The "0" prefix is fixed, so the names keep two digits only while `PictureCount` is at
        // most 10.
        for (int i = 0; i < NBTimeOfDayGradientNode::PictureCount; ++i)
            list.push_back(plat::Texture::named("0" + std::to_string(i) + ".png"));
        return list;
    }();
    return textures;
}

}

std::shared_ptr<NBTimeOfDayGradientNode> NBTimeOfDayGradientNode::create(plat::Size)
{
    auto node = std::shared_ptr<NBTimeOfDayGradientNode>(new NBTimeOfDayGradientNode());
    node->build();
    return node;
}

void NBTimeOfDayGradientNode::build()
{
    const auto& textures = gradientTextures();
    for (auto& texture : textures) {
        auto sprite = plat::SpriteNode::create(texture);
        const auto size = sprite->size();
        // The column hangs down from y = 0: with pictures 1000 high the centres lie at -500, -1500
        // and so on.
        sprite->setPosition({ size.width / 2, -(size.height / 2) - m_totalHeight });
        addChild(sprite);
        m_totalHeight += size.height;
    }
    // Repeats at both ends, so the stack never shows its edge while it scrolls.
    auto below = plat::SpriteNode::create(textures.front());
    below->setPosition({ below->size().width / 2, -(below->size().height / 2) - m_totalHeight });
    addChild(below);
    auto above = plat::SpriteNode::create(textures.back());
    above->setPosition({ above->size().width / 2, above->size().height / 2 });
    addChild(above);
    // Half the height of the pictures proper, since the two repeats are not counted in
    // `m_totalHeight`.
    m_sunsetPosition = m_totalHeight / 2;
    setAlpha(0);
}

void NBTimeOfDayGradientNode::setAnimationData(const NBTimeOfDayData* data)
{
    removeAllActions();
    const double sceneHeight = scene() ? scene()->size().height : 0;
    const bool day = data && data->isDay();
    const double percent = data ? data->percentThrough() : 0;
    // With a column of 6000 and a scene of 800, a quarter of the day gives 800 + 0.25 * 2200 =
    // 1350, and a quarter of the night 3800 + 550 = 4350. At 1 the two reach 3000 and 6000, the
    // targets below.
    const double start = (day ? sceneHeight : m_sunsetPosition + sceneHeight) + percent * (m_sunsetPosition - sceneHeight);
    setPosition({ calculateAccumulatedFrame().size.width / 2, start });
    setAlpha(1);
    const double target = day ? m_sunsetPosition : m_totalHeight;
    // `secondsLeft` is negative once the change has passed; clamped to 0, the move ends at once
    // and the change of sky follows.
    const double seconds = data ? std::max(0.0, data->secondsLeft()) : 0;
    runAction(plat::Action::sequence({
        plat::Action::moveTo({ position().x, target }, seconds),
        plat::Action::runBlock([this, day, sceneHeight] { changeSky(day, sceneHeight); }),
    }));
}

void NBTimeOfDayGradientNode::changeSky(bool afterDay, double sceneHeight)
{
    const auto frame = calculateAccumulatedFrame();
    auto field = plat::SpriteNode::createWithColor(afterDay ? NBColor::nightSkyColor() : NBColor::daySkyColor(), frame.size);
    field->setZPosition(0.1);
    field->setAlpha(0);
    field->setPosition({ frame.size.width / 2, -m_sunsetPosition });
    addChild(field);
    std::weak_ptr<plat::Node> weakField = field;
    // The jump must come between the fade and the removal, while the field is opaque, or it would
    // be seen.
    field->runAction(plat::Action::sequence({
        plat::Action::fadeAlphaTo(1, ChangeFadeSeconds),
        plat::Action::runBlock([this, afterDay, sceneHeight] {
            setPosition({ position().x, afterDay ? m_sunsetPosition + sceneHeight : sceneHeight });
        }),
        plat::Action::removeFromParent(),
    }));
}
