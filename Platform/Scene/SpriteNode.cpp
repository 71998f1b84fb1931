/*
 * Builds sprite nodes and turns their size, anchor point, texture and colour into geometry, draw
 * calls and a signature of what they show. The rectangle from contentRect feeds both frame and
 * drawContent, so placement and drawing agree. Once set, a texture takes precedence over the plain
 * colour, even when its image is missing.
 */
#include "Platform/Scene/SpriteNode.h"

#include "Platform/Scene/SceneRenderer.h"
#include "Platform/Scene/Texture.h"

namespace plat {

std::shared_ptr<SpriteNode> SpriteNode::create(std::shared_ptr<Texture> texture)
{
    auto sprite = std::shared_ptr<SpriteNode>(new SpriteNode());
    sprite->setTexture(std::move(texture));
    return sprite;
}

std::shared_ptr<SpriteNode> SpriteNode::createWithImageNamed(std::string_view name)
{
    return create(Texture::named(name));
}

std::shared_ptr<SpriteNode> SpriteNode::createWithColor(Color color, Size size)
{
    auto sprite = std::shared_ptr<SpriteNode>(new SpriteNode());
    sprite->m_color = color;
    sprite->m_size = size;
    return sprite;
}

void SpriteNode::setTexture(std::shared_ptr<Texture> texture)
{
    // Tested before the move below empties `texture`. A sprite of no size given a 64x32 texture
    // becomes 64x32, and a later 100x100 one is drawn into that same 64x32.
    if (texture && m_size.isEmpty())
        m_size = texture->size();
    m_texture = std::move(texture);
}

Rect SpriteNode::contentRect() const
{
    // Anchor 0.5, 0.5 and size 100x40 give x -50 and y -20, so the node's origin falls on the
    // anchor.
    return { -m_anchorPoint.x * m_size.width, -m_anchorPoint.y * m_size.height, m_size.width, m_size.height };
}

Rect SpriteNode::frame() const
{
    return transformToParent().apply(contentRect());
}

bool SpriteNode::hasContent() const
{
    if (m_size.isEmpty())
        return false;
    return m_texture ? m_texture->isLoaded() : m_color.alpha > 0;
}

std::uint64_t SpriteNode::contentSignature() const
{
    // Images never change once made: the bitmap's address stands for its pixels.
    std::uint64_t hash = sceneSignatureMix(0, std::uint64_t(reinterpret_cast<std::uintptr_t>(m_texture ? m_texture->image().get() : nullptr)));
    // Whatever drawContent reads from the sprite belongs in this hash, or changing it leaves the
    // signature as it was.
    for (double v : { m_size.width, m_size.height, m_anchorPoint.x, m_anchorPoint.y, m_color.red, m_color.green, m_color.blue,
             m_color.alpha, m_colorBlendFactor })
        hash = sceneSignatureMix(hash, v);
    return sceneSignatureMix(hash, std::uint64_t(m_blendMode));
}

void SpriteNode::drawContent(SceneRenderer& renderer, const AffineTransform& toFrame, double alpha) const
{
    Rect local = contentRect();
    if (m_texture) {
        // A texture whose image is missing draws nothing (the miss was logged when it was made).
        if (auto& image = m_texture->image())
            renderer.drawImage(*image, local, toFrame, alpha, m_blendMode, m_color, m_colorBlendFactor);
        return;
    }
    renderer.fillRect(local, toFrame, m_color, alpha, m_blendMode);
}

}
