#pragma once

#include "Platform/Graphics/AttributedString.h"
#include "Platform/Graphics/Font.h"
#include "Platform/Graphics/TextLayout.h"
#include "Platform/UI/View.h"

#include <optional>
#include <string>

namespace plat {

/// Read-only text: plain text in one font and colour, or an attributed text, laid out in the
/// bounds and centred vertically. One line by default (`numberOfLines` 0 means any number);
/// the last line is truncated at the tail. With `adjustsFontSizeToFitWidth`, a single line too
/// wide for the bounds shrinks, down to `minimumScaleFactor` of its size. A setter asks for a
/// redraw only when what is drawn changes, and setting every value on every refresh costs no redraw.
class Label : public View {
public:
    static std::shared_ptr<Label> create(const Rect& frame = {});
    explicit Label(const Rect& frame = {});

    const std::string& text() const { return m_text; }
    void setText(std::string text);
    /// Runs with their own fonts and colours; unset attributes take the label's.
    const std::optional<AttributedString>& attributedText() const { return m_attributedText; }
    void setAttributedText(std::optional<AttributedString> text);
    const Font& font() const { return m_font; }
    void setFont(Font font);
    Color textColor() const { return m_textColor; }
    void setTextColor(Color color);
    std::optional<Color> highlightedTextColor() const { return m_highlightedTextColor; }
    void setHighlightedTextColor(std::optional<Color> color);
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted);
    TextAlignment textAlignment() const { return m_alignment; }
    void setTextAlignment(TextAlignment alignment);
    int numberOfLines() const { return m_numberOfLines; }
    void setNumberOfLines(int lines);
    LineBreakMode lineBreakMode() const { return m_lineBreakMode; }
    void setLineBreakMode(LineBreakMode mode);
    bool adjustsFontSizeToFitWidth() const { return m_adjustsFontSize; }
    void setAdjustsFontSizeToFitWidth(bool adjusts);
    double minimumScaleFactor() const { return m_minimumScaleFactor; }
    void setMinimumScaleFactor(double factor);
    std::optional<Color> shadowColor() const { return m_shadowColor; }
    void setShadowColor(std::optional<Color> color);
    Size shadowOffset() const { return m_shadowOffset; }
    void setShadowOffset(Size offset);
    double preferredMaxLayoutWidth() const { return m_preferredMaxLayoutWidth; }
    void setPreferredMaxLayoutWidth(double width) { m_preferredMaxLayoutWidth = width; }

    /// The text as drawn: attributes filled in from the label (font after shrinking to fit).
    AttributedString displayedText() const;
    /// The font size after shrinking to fit the current bounds.
    double displayedFontSize() const;

    Size sizeThatFits(Size size) const override;
    Size intrinsicContentSize() const override;
    void drawRect(const Rect& rect, GraphicsContext& context) override;
    /// Where the text goes in `bounds`; subclasses inset it.
    virtual Rect textRectForBounds(const Rect& bounds) const { return bounds; }
    virtual void drawTextInRect(const Rect& rect, GraphicsContext& context);
    /// The text as `drawTextInRect` lays it out in `rect`, and the top-left it draws the layout at,
    /// so a caller can tell where each line and its glyphs land.
    struct PlacedText {
        TextLayout layout;
        Point origin;
    };
    PlacedText placedTextInRect(const Rect& rect) const;

private:
    AttributedString styledText(double fontScale) const;
    void changed();

    std::string m_text;
    std::optional<AttributedString> m_attributedText;
    Font m_font;
    Color m_textColor { Color::black() };
    std::optional<Color> m_highlightedTextColor;
    bool m_highlighted { false };
    TextAlignment m_alignment { TextAlignment::Natural };
    int m_numberOfLines { 1 };
    LineBreakMode m_lineBreakMode { LineBreakMode::TruncateTail };
    bool m_adjustsFontSize { false };
    double m_minimumScaleFactor { 0 };
    std::optional<Color> m_shadowColor;
    Size m_shadowOffset { 0, -1 };
    double m_preferredMaxLayoutWidth { 0 };
};

}
