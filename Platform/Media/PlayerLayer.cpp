/*
 * Shows a video player's current frame inside a layer. The layer registers itself with the player,
 * which marks it for redisplay, and drawing then asks the player for the frame at the rectangle
 * computed here.
 */
#include "Platform/Media/PlayerLayer.h"

#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/Media/VideoPlayer.h"

namespace plat {

std::shared_ptr<PlayerLayer> PlayerLayer::create(std::shared_ptr<VideoPlayer> player)
{
    auto layer = std::shared_ptr<PlayerLayer>(new PlayerLayer(std::move(player)));
    // Done after construction, because registering needs a shared pointer to the layer and none
    // exists yet inside the constructor.
    if (layer->m_player)
        layer->m_player->addDisplayLayer(layer);
    return layer;
}

PlayerLayer::PlayerLayer(std::shared_ptr<VideoPlayer> player)
    : m_player(std::move(player))
{
}

std::shared_ptr<Layer> PlayerLayer::makeCopy() const { return std::shared_ptr<PlayerLayer>(new PlayerLayer(*this)); }

void PlayerLayer::setVideoGravity(ContentMode gravity)
{
    if (m_videoGravity == gravity)
        return;
    m_videoGravity = gravity;
    setNeedsDisplay();
}

Rect PlayerLayer::videoRect() const
{
    if (!m_player || m_player->presentationSize().width <= 0)
        return Rect {};
    return contentRect(m_videoGravity, m_player->presentationSize(), bounds());
}

void PlayerLayer::drawContent(GraphicsContext& context) const
{
    Layer::drawContent(context);
    if (!m_player || m_player->status() != VideoPlayer::Status::ReadyToPlay)
        return;
    // Aspect fill can make the video rectangle larger than the bounds: a 160 by 90 video filling
    // 100 by 100 is about 178 wide, so the overhang is clipped.
    GraphicsContext::StateSaver saver(context);
    context.clipToRect(bounds());
    m_player->drawCurrentFrame(context, videoRect());
}

}
