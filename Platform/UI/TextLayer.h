#pragma once

#include "Platform/Graphics/AttributedString.h"
#include "Platform/UI/Layer.h"

#include <utility>

namespace plat {

/// A layer that draws text from its top-left corner: an attributed string, or plain text with
/// one font and colour. Wrapped text breaks at the bounds' width; text that does not fit the
/// bounds is cut, with an ellipsis when `truncation` truncates.
class TextLayer : public Layer {
public:
    static std::shared_ptr<TextLayer> create();
    const char* kindName() const override { return "TextLayer"; }

    const AttributedString& string() const { return m_string; }
    void setString(AttributedString);
    /// Plain text in `font()` and `foregroundColor()`.
    void setText(std::string text);
    const Font& font() const { return m_font; }
    void setFont(Font);
    Color foregroundColor() const { return m_foregroundColor; }
    void setForegroundColor(Color);
    TextAlignment alignment() const { return m_alignment; }
    void setAlignment(TextAlignment);
    bool isWrapped() const { return m_wrapped; }
    void setWrapped(bool);
    LineBreakMode truncation() const { return m_truncation; }
    void setTruncation(LineBreakMode);

    void drawContent(GraphicsContext& context) const override;
    bool hasContent() const override { return Layer::hasContent() || !m_string.isEmpty(); }

protected:
    TextLayer();
    TextLayer(const TextLayer&) = default;
    std::shared_ptr<Layer> makeCopy() const override;

private:
    AttributedString styled() const;

    AttributedString m_string;
    bool m_plain { false };
    Font m_font;
    Color m_foregroundColor { Color::white() };
    TextAlignment m_alignment { TextAlignment::Natural };
    bool m_wrapped { false };
    LineBreakMode m_truncation { LineBreakMode::Clip };
};

}
