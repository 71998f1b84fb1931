#pragma once

#include "Platform/UI/ContentMode.h"
#include "Platform/UI/Layer.h"

#include <memory>

namespace plat {

class VideoPlayer;

/// Shows a video player's current frame, placed in the bounds by `videoGravity` (aspect fill by
/// default) over the background colour; it redraws at every frame while the player plays. Holds
/// the player. Main thread only.
class PlayerLayer : public Layer {
public:
    static std::shared_ptr<PlayerLayer> create(std::shared_ptr<VideoPlayer> player);
    const char* kindName() const override { return "PlayerLayer"; }

    const std::shared_ptr<VideoPlayer>& player() const { return m_player; }
    ContentMode videoGravity() const { return m_videoGravity; }
    void setVideoGravity(ContentMode gravity);
    /// Where the video's frames are drawn, in the layer's coordinates.
    Rect videoRect() const;

    void drawContent(GraphicsContext& context) const override;
    bool hasContent() const override { return true; }

protected:
    explicit PlayerLayer(std::shared_ptr<VideoPlayer> player);
    PlayerLayer(const PlayerLayer&) = default;
    std::shared_ptr<Layer> makeCopy() const override;

private:
    std::shared_ptr<VideoPlayer> m_player;
    ContentMode m_videoGravity { ContentMode::ScaleAspectFill };
};

}
