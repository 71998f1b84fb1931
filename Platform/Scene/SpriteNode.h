#pragma once

#include "Platform/Graphics/Color.h"
#include "Platform/Scene/Node.h"

namespace plat {

class Texture;

/// How a sprite's pixels combine with what is drawn below it.
enum class SpriteBlendMode {
    Alpha,    // painted over
    Add,      // added
    Subtract, // taken away (the colour below darkens)
    Screen,   // lightens: 1 − (1 − below)(1 − sprite)
};

/// A node that shows a texture, or a rectangle of colour when it has none, centred on its
/// position (`anchorPoint` 0.5, 0.5). `colorBlendFactor` mixes the texture's colours towards
/// `color` (0 leaves them, 1 replaces them, keeping the texture's alpha); a colour's alpha weakens
/// the mix in proportion. Main thread only.
class SpriteNode : public Node {
public:
    /// Sized to the texture.
    static std::shared_ptr<SpriteNode> create(std::shared_ptr<Texture> texture = nullptr);
    /// A texture of the named image, sized to it (a name with no image shows nothing).
    static std::shared_ptr<SpriteNode> createWithImageNamed(std::string_view name);
    static std::shared_ptr<SpriteNode> createWithColor(Color color, Size size);

    const char* kindName() const override { return "SpriteNode"; }

    const std::shared_ptr<Texture>& texture() const { return m_texture; }
    /// Keeps the size, except that a sprite of no size takes the texture's.
    void setTexture(std::shared_ptr<Texture>);
    Size size() const { return m_size; }
    void setSize(Size size) { m_size = size; }
    Point anchorPoint() const { return m_anchorPoint; }
    void setAnchorPoint(Point point) { m_anchorPoint = point; }
    const Color& color() const { return m_color; }
    void setColor(Color color) { m_color = color; }
    double colorBlendFactor() const { return m_colorBlendFactor; }
    void setColorBlendFactor(double factor) { m_colorBlendFactor = factor; }
    SpriteBlendMode blendMode() const { return m_blendMode; }
    void setBlendMode(SpriteBlendMode mode) { m_blendMode = mode; }

    Rect frame() const override;
    void drawContent(SceneRenderer&, const AffineTransform& toFrame, double alpha) const override;
    bool hasContent() const override;
    Rect contentRect() const override;
    std::uint64_t contentSignature() const override;

protected:
    SpriteNode() = default;

private:
    std::shared_ptr<Texture> m_texture;
    Size m_size;
    Point m_anchorPoint { 0.5, 0.5 };
    // The phone's default sprite colour: white, not mixed in.
    Color m_color { 1, 1, 1, 1 };
    double m_colorBlendFactor { 0 };
    SpriteBlendMode m_blendMode { SpriteBlendMode::Alpha };
};

}
