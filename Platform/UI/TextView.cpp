/*
 * Breaks text into line fragments and draws them one at a time. Setters only drop the cached
 * lines. The next call to lineFragments() lays them out again, as it also does when the width has
 * changed, and drawRect goes through that same call, so what it draws matches what callers read.
 * Fragments hold byte ranges into the text rather than copies, so any change of text, font or
 * container has to go through invalidate().
 */
#include "Platform/UI/TextView.h"

#include "Platform/Graphics/TextLayout.h"

#include <algorithm>
#include <cmath>

namespace plat {

namespace {

/// The bytes [from, to) of `text` with their attributes.
AttributedString substring(const AttributedString& text, std::size_t from, std::size_t to)
{
    // Each run is clipped to the wanted bytes and keeps its attributes. With from 6 and to 20, a
    // run over bytes 4 to 10 gives bytes 6 to 10, and a run that ends before 6 gives nothing.
    AttributedString part;
    for (const auto& run : text.runs()) {
        std::size_t start = std::max(from, run.range.location);
        std::size_t end = std::min(to, run.range.location + run.range.length);
        if (start < end)
            part.append(std::string_view(text.string()).substr(start, end - start), run.attributes);
    }
    return part;
}

/// The widest stretch of [left, right] that the rectangles leave free in the band [top, bottom).
std::pair<double, double> freeStretch(double left, double right, double top, double bottom, const std::vector<BezierPath>& paths)
{
    // The obstacles are sorted by left edge, then x sweeps right and each gap before the next
    // obstacle competes for the widest. From 5 to 95 with an obstacle over 30 to 50, the gaps are
    // 25 and 45 wide, so the answer is 50 to 95. The comparison is strict, so of two equal gaps
    // the left one wins.
    std::vector<std::pair<double, double>> blocked;
    for (const auto& path : paths) {
        Rect r = path.bounds();
        // A rectangle that only touches the band's edge does not block it.
        if (r.maxY() <= top || r.minY() >= bottom || r.maxX() <= left || r.minX() >= right)
            continue;
        blocked.push_back({ std::max(left, r.minX()), std::min(right, r.maxX()) });
    }
    std::sort(blocked.begin(), blocked.end());
    // An empty stretch is the answer when nothing is free, and also when right lies left of left;
    // the caller sees a width of 0.
    std::pair<double, double> best { left, left };
    double x = left;
    for (const auto& [start, end] : blocked) {
        if (start - x > best.second - best.first)
            best = { x, start };
        // max keeps x from moving back when an obstacle ends inside an earlier, longer one.
        x = std::max(x, end);
    }
    if (right - x > best.second - best.first)
        best = { x, right };
    return best;
}

}

std::shared_ptr<TextView> TextView::create(const Rect& frame)
{
    return std::make_shared<TextView>(frame);
}

TextView::TextView(const Rect& frame)
    : ScrollView(frame)
{
    // Line breaks depend on the width, so after a resize the old drawing cannot simply be
    // stretched.
    setContentMode(ContentMode::Redraw);
}

void TextView::invalidate()
{
    m_lines.reset();
    setNeedsDisplay();
}

void TextView::setText(std::string text)
{
    m_plainText = true;
    m_attributedText = AttributedString(std::move(text));
    invalidate();
}

void TextView::setAttributedText(AttributedString text)
{
    m_plainText = false;
    m_attributedText = std::move(text);
    invalidate();
}

void TextView::setFont(Font font)
{
    m_font = std::move(font);
    invalidate();
}

void TextView::setTextColor(Color color)
{
    m_textColor = color;
    invalidate();
}

void TextView::setMaximumNumberOfLines(int lines)
{
    // Negative counts become 0, which means no limit.
    m_textContainer.maximumNumberOfLines = std::max(0, lines);
    invalidate();
}

void TextView::setLineBreakMode(LineBreakMode mode)
{
    m_textContainer.lineBreakMode = mode;
    invalidate();
}

void TextView::setLineFragmentPadding(double padding)
{
    m_textContainer.lineFragmentPadding = std::max(0.0, padding);
    invalidate();
}

void TextView::setExclusionPaths(std::vector<BezierPath> paths)
{
    m_textContainer.exclusionPaths = std::move(paths);
    invalidate();
}

void TextView::setTextContainerInset(const EdgeInsets& inset)
{
    m_textContainerInset = inset;
    invalidate();
}

AttributedString TextView::styledText() const
{
    if (!m_plainText)
        return m_attributedText;
    TextAttributes attributes;
    attributes.font = m_font;
    attributes.foregroundColor = m_textColor;
    // The attributes are applied on each call rather than stored, so a later setFont or
    // setTextColor reaches text that was set before it.
    return AttributedString(m_attributedText.string(), attributes);
}

// Uses the font of the first run, or the view's own font when the text is empty or that run names
// none. Rounding up puts lines a whole number of points apart: 14.3 becomes 15.
double TextView::lineHeight() const
{
    auto text = styledText();
    std::optional<Font> font = text.runs().empty() ? std::nullopt : text.runs().front().attributes.font;
    return std::ceil(font.value_or(m_font).lineHeight());
}

const std::vector<TextView::LineFragment>& TextView::lineFragments() const
{
    if (!m_lines || m_laidOutWidth != bounds().size.width)
        layoutLines();
    return *m_lines;
}

// Walks down the container in bands one line high and fills each band that has room with the next
// piece of text. band counts the slots and sets the vertical position, while index counts the
// lines placed and is what the maximum is checked against, so a band blocked by a path uses up
// height but no line.
void TextView::layoutLines() const
{
    m_laidOutWidth = bounds().size.width;
    m_lines.emplace();
    const auto text = styledText();
    const std::string& bytes = text.string();
    const double height = lineHeight();
    const double padding = m_textContainer.lineFragmentPadding;
    // Stays at 0 when the insets are wider than the view; no band then has room and the result has
    // no lines.
    const double containerWidth = std::max(0.0, bounds().size.width - m_textContainerInset.left - m_textContainerInset.right);
    const int maximum = m_textContainer.maximumNumberOfLines;
    const bool truncates = m_textContainer.lineBreakMode == LineBreakMode::TruncateTail
        || m_textContainer.lineBreakMode == LineBreakMode::TruncateHead || m_textContainer.lineBreakMode == LineBreakMode::TruncateMiddle;

    std::size_t position = 0;
    int index = 0;
    // Lines that have no room beside the paths are skipped, up to a bound that ends a hopeless text.
    for (int band = 0; position < bytes.size() && band < 10000; ++band) {
        if (maximum > 0 && index >= maximum)
            break;
        // A new line starts after the break that ended the previous one.
        while (position < bytes.size() && (bytes[position] == '\n' || (index > 0 && bytes[position] == ' ')))
            ++position;
        if (position >= bytes.size())
            break;
        double top = band * height;
        // The stretch is in container coordinates, as the exclusion paths are; the inset is added
        // only when the fragment's rectangle is built.
        auto [left, right] = freeStretch(padding, containerWidth - padding, top, top + height, m_textContainer.exclusionPaths);
        double width = right - left;
        if (width < 1)
            continue;
        auto rest = substring(text, position, bytes.size());
        const bool lastAllowed = maximum > 0 && index == maximum - 1;
        // The rest of the text is laid out anew for each line, because the width can differ from
        // band to band. Only the first line of that layout is used.
        TextLayout layout(rest, { .width = width, .maximumNumberOfLines = 0, .height = std::nullopt });
        auto range = layout.lineRange(0);
        // At least one byte is taken, so position moves forward with every line placed.
        std::size_t length = std::max<std::size_t>(range.length, 1);
        bool truncated = false;
        if (lastAllowed && layout.lineCount() > 1) {
            // The rest would need more lines: the last one shows what fits, cut as the mode says.
            truncated = truncates;
            // The fragment takes in all the remaining text so that drawing can place the ellipsis;
            // this also moves position to the end and finishes the loop.
            if (truncates)
                length = rest.length();
        }
        // The paragraph's end also ends the line.
        auto newline = bytes.find('\n', position);
        // With position 10, length 8 and a newline at byte 14, the length becomes 4. The newline
        // cannot be at position itself, since the loop above has stepped over it, so the length
        // stays at least 1.
        if (!truncated && newline != std::string::npos && newline < position + length)
            length = newline - position;
        Rect rect { m_textContainerInset.left + left, m_textContainerInset.top + top, width, height };
        m_lines->push_back({ rect, { position, length }, truncated });
        position += length;
        ++index;
    }
}

void TextView::layoutSubviews()
{
    ScrollView::layoutSubviews();
    // A change of height alone keeps the lines, since breaking them depends only on the width.
    if (m_laidOutWidth != bounds().size.width) {
        m_lines.reset();
        setNeedsDisplay();
    }
}

void TextView::drawRect(const Rect&, GraphicsContext& context)
{
    // No call to the base: a view whose plain drawRect runs is taken to draw nothing from then on.
    const auto text = styledText();
    for (const auto& line : lineFragments()) {
        auto part = substring(text, line.range.location, line.range.location + line.range.length);
        if (line.truncated) {
            // Only the line break mode is replaced; the rest of the part's paragraph style carries
            // over. The one-line limit on the layout below then makes the mode take effect.
            auto style = part.paragraphStyle();
            style.lineBreakMode = m_textContainer.lineBreakMode;
            TextAttributes attributes;
            attributes.paragraphStyle = style;
            part.addAttributes(attributes, { 0, part.length() });
        }
        TextLayout layout(part, { .width = line.rect.size.width, .maximumNumberOfLines = 1, .height = std::nullopt });
        layout.draw(context, line.rect.origin);
    }
}

// Ignores container insets, padding and exclusion paths, so the caller passes the width left after
// them. Leading is that of the first run's font, or 0 if it names none: a measured height of 40
// with a leading of 2 gives 42.
Size TextView::boundingSizeOfText(const AttributedString& text, double width)
{
    auto size = TextLayout::measure(text, width);
    std::optional<Font> font = text.runs().empty() ? std::nullopt : text.runs().front().attributes.font;
    double leading = font ? font->leading() : 0;
    return { size.width, size.height + leading };
}

}
