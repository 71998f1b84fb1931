#pragma once

#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/Font.h"
#include "Platform/Graphics/Geometry.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

enum class TextAlignment {
    Left,
    Center,
    Right,
    Justified,
    Natural, // left for left-to-right text
};

enum class LineBreakMode {
    WordWrap,
    CharWrap,
    Clip,
    TruncateHead,
    TruncateTail,
    TruncateMiddle,
};

/// How a paragraph is laid out. Spacing in points.
struct ParagraphStyle {
    TextAlignment alignment { TextAlignment::Natural };
    LineBreakMode lineBreakMode { LineBreakMode::WordWrap };
    double lineSpacing { 0 };          // extra space between lines of a paragraph
    double paragraphSpacing { 0 };     // after each paragraph
    double paragraphSpacingBefore { 0 };
    double lineHeightMultiple { 0 };   // 0: the font's natural line height
    double minimumLineHeight { 0 };
    double maximumLineHeight { 0 };    // 0: no maximum
    std::vector<double> tabStops;      // positions in points (left-aligned stops)
    bool operator==(const ParagraphStyle&) const = default;
};

/// The shadow of a text run. Offset, blur and spread in points; the spread grows the glyphs'
/// shape before the blur, for a dense halo round thin strokes (`Shadow::spread`).
struct TextShadow {
    Size offset;
    double blur { 0 };
    Color color { 0, 0, 0, 1.0 / 3 };
    double spread { 0 };
    bool operator==(const TextShadow&) const = default;
};

/// The attributes of a run of text; unset ones take the string's defaults (system 17 pt, black,
/// no shadow). The paragraph style of the first run holds for the whole string.
struct TextAttributes {
    std::optional<Font> font;
    std::optional<Color> foregroundColor;
    std::optional<Color> backgroundColor;
    std::optional<double> baselineOffset; // points, positive raises
    std::optional<double> kern;           // extra points after each character
    std::optional<TextShadow> shadow;
    std::optional<ParagraphStyle> paragraphStyle;
    std::optional<bool> underline;
    std::optional<bool> strikethrough;
    bool operator==(const TextAttributes&) const = default;
};

/// UTF-8 text with attributes per range. Ranges count bytes of the UTF-8 string; a range that
/// would cut a character is widened to whole characters.
class AttributedString {
public:
    struct Range {
        std::size_t location { 0 };
        std::size_t length { 0 };
        bool operator==(const Range&) const = default;
    };
    struct Run {
        Range range;
        TextAttributes attributes;
        bool operator==(const Run&) const = default;
    };

    AttributedString() = default;
    AttributedString(std::string text, TextAttributes attributes = {});

    const std::string& string() const { return m_text; }
    bool isEmpty() const { return m_text.empty(); }
    std::size_t length() const { return m_text.size(); }

    /// Appends text with its own attributes.
    void append(std::string_view text, const TextAttributes& = {});
    void append(const AttributedString&);
    /// Replaces the attributes of `range` (clamped to the string) with `attributes` merged over
    /// what is there: set fields win, unset ones keep the old values.
    void addAttributes(const TextAttributes&, Range);
    /// Replaces the attributes of `range` entirely.
    void setAttributes(const TextAttributes&, Range);

    /// Runs of equal attributes covering the whole string, in order.
    const std::vector<Run>& runs() const { return m_runs; }
    /// The attributes at a byte index (defaults past the end).
    TextAttributes attributesAt(std::size_t index) const;
    /// The paragraph style in effect (that of the first run, or the default).
    ParagraphStyle paragraphStyle() const;

    bool operator==(const AttributedString&) const = default;

private:
    void forEachRunIn(Range, const std::function<void(TextAttributes&)>& change);
    void normalize();

    std::string m_text;
    std::vector<Run> m_runs;
};

}
