/*
 * Draws plain or attributed text, shrunk to fit one line if asked and centred vertically. The
 * setters here redraw only when a value really changes. Drawing runs from drawRect through
 * placedTextInRect and displayedText to styledText, which merges the label's own font, colours,
 * shadow and paragraph style into the text. The sizing methods measure at full scale, so shrinking
 * never feeds back into them. m_text holds the characters in both cases, which is why the empty
 * checks look only there.
 */
#include "Platform/UI/Label.h"

#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/Graphics/TextLayout.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace plat {

std::shared_ptr<Label> Label::create(const Rect& frame) { return std::make_shared<Label>(frame); }

Label::Label(const Rect& frame)
    : View(frame)
    , m_font(Font::system(17))
{
    setUserInteractionEnabled(false);
    // Line breaks and placement depend on the bounds, so a resize has to draw again rather than
    // stretch the old picture.
    setContentMode(ContentMode::Redraw);
}

void Label::changed() { setNeedsDisplay(); }

void Label::setText(std::string text)
{
    // Plain text over attributed text with the same characters still changes what is drawn.
    if (!m_attributedText && m_text == text)
        return;
    // styledText prefers attributed text, so it must go for the plain text to show.
    m_attributedText.reset();
    m_text = std::move(text);
    changed();
}

void Label::setAttributedText(std::optional<AttributedString> text)
{
    if (m_attributedText == text)
        return;
    m_attributedText = std::move(text);
    // Passing no value leaves the label empty; an earlier plain text does not come back.
    m_text = m_attributedText ? m_attributedText->string() : std::string();
    changed();
}

void Label::setFont(Font font)
{
    if (m_font == font)
        return;
    m_font = std::move(font);
    changed();
}

void Label::setTextColor(Color color)
{
    if (std::exchange(m_textColor, color) != color)
        changed();
}

void Label::setHighlightedTextColor(std::optional<Color> color)
{
    if (std::exchange(m_highlightedTextColor, color) != color)
        changed();
}

void Label::setHighlighted(bool highlighted)
{
    if (std::exchange(m_highlighted, highlighted) != highlighted)
        changed();
}

void Label::setTextAlignment(TextAlignment alignment)
{
    if (std::exchange(m_alignment, alignment) != alignment)
        changed();
}

void Label::setNumberOfLines(int lines)
{
    // Negative counts are stored as 0, so going from 0 to -3 is no change.
    lines = std::max(0, lines);
    if (std::exchange(m_numberOfLines, lines) != lines)
        changed();
}

void Label::setLineBreakMode(LineBreakMode mode)
{
    if (std::exchange(m_lineBreakMode, mode) != mode)
        changed();
}

void Label::setAdjustsFontSizeToFitWidth(bool adjusts)
{
    if (std::exchange(m_adjustsFontSize, adjusts) != adjusts)
        changed();
}

void Label::setMinimumScaleFactor(double factor)
{
    // A factor of 1 rules out shrinking, and 1.5 is stored as 1.
    factor = std::clamp(factor, 0.0, 1.0);
    if (std::exchange(m_minimumScaleFactor, factor) != factor)
        changed();
}

void Label::setShadowColor(std::optional<Color> color)
{
    if (std::exchange(m_shadowColor, color) != color)
        changed();
}

void Label::setShadowOffset(Size offset)
{
    if (std::exchange(m_shadowOffset, offset) != offset)
        changed();
}

AttributedString Label::styledText(double fontScale) const
{
    TextAttributes defaults;
    defaults.font = fontScale == 1 ? m_font : m_font.withSize(m_font.pointSize() * fontScale);
    defaults.foregroundColor = m_highlighted && m_highlightedTextColor ? *m_highlightedTextColor : m_textColor;
    if (m_shadowColor)
        defaults.shadow = TextShadow { m_shadowOffset, 0, *m_shadowColor };
    ParagraphStyle paragraph;
    paragraph.alignment = m_alignment;
    paragraph.lineBreakMode = m_lineBreakMode;
    defaults.paragraphStyle = paragraph;
    if (!m_attributedText)
        return AttributedString(m_text, defaults);

    // Attributed text keeps its own attributes; the label's fill the gaps.
    AttributedString result;
    for (auto& run : m_attributedText->runs()) {
        TextAttributes attributes = run.attributes;
        // A run's own font is scaled too, so sizes keep their proportions: at 0.5, runs of 20 and
        // 12 points become 10 and 6.
        if (!attributes.font)
            attributes.font = defaults.font;
        else if (fontScale != 1)
            attributes.font = attributes.font->withSize(attributes.font->pointSize() * fontScale);
        // The highlight colour replaces even a run's own colour, unlike the other attributes,
        // which only fill gaps.
        if (!attributes.foregroundColor || (m_highlighted && m_highlightedTextColor))
            attributes.foregroundColor = defaults.foregroundColor;
        if (!attributes.shadow)
            attributes.shadow = defaults.shadow;
        if (!attributes.paragraphStyle)
            attributes.paragraphStyle = paragraph;
        result.append(std::string_view(m_attributedText->string()).substr(run.range.location, run.range.length), attributes);
    }
    return result;
}

double Label::displayedFontSize() const
{
    // Shrinking applies to exactly one line; a count of 0 does not qualify.
    if (!m_adjustsFontSize || m_numberOfLines != 1 || m_text.empty())
        return m_font.pointSize();
    double available = textRectForBounds(bounds()).width();
    double natural = TextLayout::measure(styledText(1)).width;
    // Text that fits is never enlarged, and a zero width is kept out of the division.
    if (natural <= available || natural <= 0)
        return m_font.pointSize();
    // At 17 points, with 200 needed and 100 available, the ratio is 0.5; a minimum of 0.7 wins and
    // gives 11.9 points.
    double scale = std::max(m_minimumScaleFactor, available / natural);
    return m_font.pointSize() * scale;
}

AttributedString Label::displayedText() const
{
    double size = displayedFontSize();
    // The size is turned back into a factor so that attributed runs of other sizes shrink alike.
    return styledText(m_font.pointSize() > 0 ? size / m_font.pointSize() : 1);
}

Size Label::sizeThatFits(Size size) const
{
    if (m_text.empty())
        return { 0, 0 };
    std::optional<double> width;
    // A single line reports its full width even when that exceeds the offered one; a width of 0
    // sets no limit.
    if (m_numberOfLines != 1 && size.width > 0)
        width = size.width;
    return TextLayout(styledText(1), { .width = width, .maximumNumberOfLines = m_numberOfLines }).roundedSize();
}

Size Label::intrinsicContentSize() const
{
    double width = m_numberOfLines != 1 && m_preferredMaxLayoutWidth > 0 ? m_preferredMaxLayoutWidth : 0;
    return sizeThatFits({ width, 0 });
}

void Label::drawRect(const Rect&, GraphicsContext& context)
{
    drawTextInRect(textRectForBounds(bounds()), context);
}

void Label::drawTextInRect(const Rect& rect, GraphicsContext& context)
{
    if (m_text.empty() || rect.isEmpty())
        return;
    auto placed = placedTextInRect(rect);
    placed.layout.draw(context, placed.origin);
}

Label::PlacedText Label::placedTextInRect(const Rect& rect) const
{
    // The font scale comes from the label's bounds; rect decides only the layout's limits and its
    // place.
    TextLayout layout(displayedText(), { .width = rect.width(), .maximumNumberOfLines = m_numberOfLines, .height = rect.height() });
    // Text 20 high in a rect 40 high at y 10 starts at 20. Text taller than the rect starts at its
    // top instead of above it.
    double y = rect.y() + std::max(0.0, (rect.height() - layout.size().height) / 2);
    return { std::move(layout), { rect.x(), y } };
}

}
