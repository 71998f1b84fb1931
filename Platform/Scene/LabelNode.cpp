/*
 * Shows a line of text through a bitmap that is made when first asked for and kept until the text
 * or its look changes. Each setter drops m_image only when its value really differs, and image()
 * makes it again for the next measuring or drawing. A new property that alters the look must do
 * the same and join contentSignature.
 */
#include "Platform/Scene/LabelNode.h"

#include "Platform/Graphics/AttributedString.h"
#include "Platform/Graphics/Font.h"
#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/Graphics/Image.h"
#include "Platform/Graphics/TextLayout.h"
#include "Platform/Scene/SceneRenderer.h"

#include <cmath>

namespace plat {

std::shared_ptr<LabelNode> LabelNode::create(std::string fontName)
{
    return std::shared_ptr<LabelNode>(new LabelNode(std::move(fontName)));
}

void LabelNode::setText(std::string text)
{
    if (text != m_text) {
        m_text = std::move(text);
        m_image.reset();
    }
}

void LabelNode::setFontName(std::string name)
{
    if (name != m_fontName) {
        m_fontName = std::move(name);
        m_image.reset();
    }
}

void LabelNode::setFontSize(double size)
{
    if (size != m_fontSize) {
        m_fontSize = size;
        m_image.reset();
    }
}

void LabelNode::setFontColor(Color color)
{
    if (color != m_fontColor) {
        m_fontColor = color;
        m_image.reset();
    }
}

const std::shared_ptr<const Image>& LabelNode::image() const
{
    // Empty text has no bitmap: setText dropped the old one, so this returns null.
    if (m_image || m_text.empty())
        return m_image;
    auto font = Font::named(m_fontName, m_fontSize).value_or(Font::system(m_fontSize));
    AttributedString string(m_text, TextAttributes { .font = font, .foregroundColor = m_fontColor });
    TextLayout layout(string, TextLayout::Options { .width = std::nullopt, .maximumNumberOfLines = 1 });
    Size size = layout.size();
    // Rounded up so that a fraction of a point isn't cut off: 40.3 by 12.5 becomes 41 by 13.
    auto context = GraphicsContext::create({ std::ceil(size.width), std::ceil(size.height) }, 2);
    // Nothing is stored on failure, so the next call tries again.
    if (!context)
        return m_image;
    layout.draw(*context, {});
    m_image = context->takeImage();
    return m_image;
}

Rect LabelNode::contentRect() const
{
    // May build the bitmap just to measure it; without one the rect has no size.
    auto& bitmap = image();
    Size size = bitmap ? bitmap->size() : Size {};
    return { -size.width / 2, -size.height / 2, size.width, size.height };
}

Rect LabelNode::frame() const
{
    return transformToParent().apply(contentRect());
}

void LabelNode::drawContent(SceneRenderer& renderer, const AffineTransform& toFrame, double alpha) const
{
    auto& bitmap = image();
    if (!bitmap)
        return;
    Size size = bitmap->size();
    renderer.drawImage(*bitmap, Rect(-size.width / 2, -size.height / 2, size.width, size.height), toFrame, alpha, SpriteBlendMode::Alpha);
}

std::uint64_t LabelNode::contentSignature() const
{
    // Hashes what the bitmap is made from, so a signature can be taken without laying out the
    // text.
    std::uint64_t hash = sceneSignatureMix(std::uint64_t(std::hash<std::string> {}(m_text)), std::uint64_t(std::hash<std::string> {}(m_fontName)));
    for (double v : { m_fontSize, m_fontColor.red, m_fontColor.green, m_fontColor.blue, m_fontColor.alpha })
        hash = sceneSignatureMix(hash, v);
    return hash;
}

}
