/*
 * Draws a string inside a layer's bounds. Setters store what they are given and invalidate the
 * content, so no layout is kept: drawContent builds a fresh one each time from styled(), which
 * merges the stored string with the layer's settings. Whether the text came from setText or
 * setString decides how much of those settings applies.
 */
#include "Platform/UI/TextLayer.h"

#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/Graphics/TextLayout.h"

namespace plat {

TextLayer::TextLayer()
    : m_font(Font::system(36))
{
}

std::shared_ptr<TextLayer> TextLayer::create() { return std::shared_ptr<TextLayer>(new TextLayer()); }

std::shared_ptr<Layer> TextLayer::makeCopy() const { return std::shared_ptr<TextLayer>(new TextLayer(*this)); }

void TextLayer::setString(AttributedString string)
{
    m_plain = false;
    m_string = std::move(string);
    invalidateContent();
}

void TextLayer::setText(std::string text)
{
    m_plain = true;
    m_string = AttributedString(std::move(text));
    invalidateContent();
}

void TextLayer::setFont(Font font)
{
    if (m_font == font)
        return;
    m_font = std::move(font);
    invalidateContent();
}

void TextLayer::setForegroundColor(Color color)
{
    if (m_foregroundColor == color)
        return;
    m_foregroundColor = color;
    invalidateContent();
}

void TextLayer::setAlignment(TextAlignment alignment)
{
    // exchange stores the new value and hands back the old one, so setting the same alignment
    // again costs no redraw.
    if (std::exchange(m_alignment, alignment) != alignment)
        invalidateContent();
}

void TextLayer::setWrapped(bool wrapped)
{
    if (std::exchange(m_wrapped, wrapped) != wrapped)
        invalidateContent();
}

void TextLayer::setTruncation(LineBreakMode mode)
{
    if (std::exchange(m_truncation, mode) != mode)
        invalidateContent();
}

// Plain text takes the layer's font, colour and paragraph settings. An attributed string keeps its
// own attributes and gets only the layer's alignment and line break mode, and only if its first
// character has no paragraph style.
AttributedString TextLayer::styled() const
{
    ParagraphStyle paragraph;
    paragraph.alignment = m_alignment;
    paragraph.lineBreakMode = m_truncation;
    if (m_plain) {
        TextAttributes attributes;
        attributes.font = m_font;
        attributes.foregroundColor = m_foregroundColor;
        attributes.paragraphStyle = paragraph;
        return AttributedString(m_string.string(), attributes);
    }
    AttributedString result = m_string;
    TextAttributes fallback;
    if (!result.isEmpty() && !result.attributesAt(0).paragraphStyle) {
        fallback.paragraphStyle = paragraph;
        result.addAttributes(fallback, { 0, result.length() });
    }
    return result;
}

void TextLayer::drawContent(GraphicsContext& context) const
{
    Layer::drawContent(context);
    if (m_string.isEmpty())
        return;
    const Rect& b = bounds();
    TextLayout::Options options;
    options.width = b.size.width;
    options.height = b.size.height;
    // 0 sets no limit, so wrapped text may run to as many lines as it needs.
    options.maximumNumberOfLines = m_wrapped ? 0 : 1;
    TextLayout layout(styled(), options);
    GraphicsContext::StateSaver saver(context);
    context.clipToRect(b);
    layout.draw(context, b.origin);
}

}
