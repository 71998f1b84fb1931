#pragma once

#include "Platform/Graphics/AttributedString.h"
#include "Platform/Graphics/Geometry.h"

#include <memory>
#include <optional>
#include <string_view>

namespace plat {

class GraphicsContext;

/// Text laid out by pango: the size it needs and its lines. Build one per string and width; it
/// keeps the layout, so measuring and then drawing lays out once. Not thread-safe; any thread may
/// make its own.
class TextLayout {
public:
    struct Options {
        /// Wrap at this width (points); none: one line per paragraph, as wide as it needs.
        std::optional<double> width;
        /// At most this many lines; 0: no limit. With a truncating line-break mode the last line
        /// ends with an ellipsis, otherwise later lines are dropped.
        int maximumNumberOfLines { 0 };
        /// Height available (points); lines that don't fit are dropped (the last shown one is
        /// truncated when the mode truncates).
        std::optional<double> height;
    };

    TextLayout(const AttributedString&, Options);
    TextLayout(const AttributedString&);
    ~TextLayout();
    TextLayout(TextLayout&&) noexcept;
    TextLayout& operator=(TextLayout&&) noexcept;

    /// The size the text takes in points (exact, not rounded).
    Size size() const;
    /// The size rounded up to whole points, as the phone reports a natural size.
    Size roundedSize() const;
    int lineCount() const;
    /// Baseline of the first line, from the top, in points.
    double firstBaseline() const;
    bool isTruncated() const;
    /// The bytes of the text that line `index` holds (its trailing space included); an empty
    /// range at the end for a line that is not there.
    AttributedString::Range lineRange(int index) const;
    /// Where a caret before byte `index` of the text stands: a rectangle of no width at its x,
    /// as tall as the text there, from the top-left of the layout box. An index past the end
    /// stands at the end.
    Rect caretRect(std::size_t index) const;

    /// The caret positions of `text` next to byte `index`: the boundaries of what a reader takes
    /// for one character (a letter with its accents, an emoji with its modifiers), so an insertion
    /// point never splits one. Before the start answers 0; after the end, the text's length.
    static std::size_t caretPositionBefore(std::string_view text, std::size_t index);
    static std::size_t caretPositionAfter(std::string_view text, std::size_t index);

    /// Where a shown line lies, from the layout box's top-left, in points: its logical box (the
    /// advance and the line height) and its ink (what its glyphs cover, which a side bearing,
    /// a raised run or a descender moves off the logical box). Empty for a line not shown.
    struct LineExtents {
        Rect logical;
        Rect ink;
    };
    LineExtents lineExtents(int index) const;

    /// Draws with the top-left of the layout box at `origin`; the alignment places lines within
    /// the wrap width (or the widest line when there is no width).
    void draw(GraphicsContext&, Point origin) const;

    /// Shorthands.
    static Size measure(const AttributedString&, std::optional<double> width = {}, int maximumNumberOfLines = 0);
    static Size measure(std::string_view text, const Font&, std::optional<double> width = {});

private:
    struct Private;
    std::unique_ptr<Private> m_private;
};

}
