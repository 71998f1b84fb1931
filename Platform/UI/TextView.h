#pragma once

#include "Platform/Graphics/AttributedString.h"
#include "Platform/Graphics/BezierPath.h"
#include "Platform/UI/ScrollView.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace plat {

/// Where a text view's lines may go: at most `maximumNumberOfLines` lines (0: any), the last one
/// cut as `lineBreakMode` says when text is left over, each line inset by `lineFragmentPadding`
/// at both ends, and no line over any of the `exclusionPaths` (in the text container's
/// coordinates: the view's, less the container inset).
struct TextContainer {
    int maximumNumberOfLines { 0 };
    LineBreakMode lineBreakMode { LineBreakMode::WordWrap };
    double lineFragmentPadding { 5 };
    std::vector<BezierPath> exclusionPaths;
};

/// Read-only attributed text laid out line by line in a text container, so that lines flow around
/// exclusion paths: each line is as long as the widest stretch its band leaves beside the paths
/// (by their bounding rectangles), and lines stand one line height apart (the height of the
/// text's first font). Drawn with cairo and pango. Main thread only.
class TextView : public ScrollView {
public:
    /// One laid-out line: its rectangle in the view and the bytes of the text it shows.
    struct LineFragment {
        Rect rect;
        AttributedString::Range range;
        bool truncated { false };
    };

    static std::shared_ptr<TextView> create(const Rect& frame = {});
    explicit TextView(const Rect& frame = {});

    /// Plain text takes `font` and `textColor`.
    const std::string& text() const { return m_attributedText.string(); }
    void setText(std::string text);
    const AttributedString& attributedText() const { return m_attributedText; }
    void setAttributedText(AttributedString text);
    const Font& font() const { return m_font; }
    void setFont(Font font);
    Color textColor() const { return m_textColor; }
    void setTextColor(Color color);

    const TextContainer& textContainer() const { return m_textContainer; }
    void setMaximumNumberOfLines(int lines);
    void setLineBreakMode(LineBreakMode mode);
    void setLineFragmentPadding(double padding);
    void setExclusionPaths(std::vector<BezierPath> paths);
    /// Between the view's edges and the text container; 8 points above and below unless set.
    const EdgeInsets& textContainerInset() const { return m_textContainerInset; }
    void setTextContainerInset(const EdgeInsets& inset);

    /// The lines as they are drawn now.
    const std::vector<LineFragment>& lineFragments() const;
    /// The height one line takes.
    double lineHeight() const;

    /// The size `text` needs at `width`, measured from the line-fragment origin, plus its font's
    /// leading (the way screens size a text view to its text).
    static Size boundingSizeOfText(const AttributedString& text, double width);

    void drawRect(const Rect& rect, GraphicsContext& context) override;
    void layoutSubviews() override;

private:
    void invalidate();
    void layoutLines() const;
    AttributedString styledText() const;

    AttributedString m_attributedText;
    bool m_plainText { true };
    Font m_font { Font::system(12) };
    Color m_textColor { Color::black() };
    TextContainer m_textContainer;
    EdgeInsets m_textContainerInset { .top = 8, .left = 0, .bottom = 8, .right = 0 };
    mutable std::optional<std::vector<LineFragment>> m_lines;
    mutable double m_laidOutWidth { -1 };
};

}
