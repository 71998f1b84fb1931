#pragma once

#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/Geometry.h"
#include "Platform/Scene/SpriteNode.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

namespace plat {

class Image;
class Scene;

/// What one composed frame cost: for tests and benchmarks.
struct SceneFrameStatistics {
    std::size_t spritesDrawn { 0 };
    /// Sprites skipped because they lie outside the frame.
    std::size_t spritesCulled { 0 };
    std::size_t blurPasses { 0 };
    /// Bytes of the distinct texture bitmaps the frame drew from.
    std::size_t textureBytes { 0 };
};

/// Composes a scene into one bitmap: every node with content, by summed z position (ties in tree
/// order), each texture's decoded bitmap drawn by transform with its alpha, tint and blend mode,
/// then the scene's blur once over the whole frame. Nothing is rasterised again per frame but the
/// frame itself. The bitmap is kept between frames. Main thread only.
class SceneRenderer {
public:
    SceneRenderer();
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    /// Draws `scene` stretched over `size` points at `scale` pixels per point; answers the frame
    /// (valid until the next call). None when the size has no pixels.
    std::shared_ptr<const Image> render(const Scene& scene, Size size, double scale);
    const SceneFrameStatistics& lastFrame() const { return m_statistics; }

    // For nodes' drawContent: `toFrame` maps node coordinates (y up) to frame pixels.
    /// Draws `image` filling `rect` (node coordinates; the image upright with y up).
    void drawImage(const Image& image, const Rect& rect, const AffineTransform& toFrame, double alpha, SpriteBlendMode,
        std::optional<Color> tint = std::nullopt, double tintFactor = 0);
    void fillRect(const Rect& rect, const AffineTransform& toFrame, const Color& color, double alpha, SpriteBlendMode);

private:
    struct Private;
    std::unique_ptr<Private> m_private;
    SceneFrameStatistics m_statistics;
};

}
