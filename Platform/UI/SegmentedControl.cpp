/*
 * Keeps a list of titles and an optional selected index, and draws and hit-tests them as
 * equal-width cells worked out from the current bounds on each call. Setters store new state and
 * request a redraw; drawing then resolves text attributes, backgrounds and dividers from each
 * segment's state. A finished touch is mapped to a segment, selected through the same setter that
 * code uses, and then announced. A selected index, when there is one, must stay below the number
 * of titles, so whatever changes the titles has to adjust it too.
 */
#include "Platform/UI/SegmentedControl.h"

#include "Platform/Graphics/BezierPath.h"
#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/Graphics/Image.h"
#include "Platform/Graphics/TextLayout.h"
#include "Platform/UI/Touch.h"

#include <algorithm>

namespace plat {

std::shared_ptr<SegmentedControl> SegmentedControl::create(const Rect& frame, std::vector<std::string> titles)
{
    auto control = std::make_shared<SegmentedControl>(frame);
    control->m_titles = std::move(titles);
    return control;
}

SegmentedControl::SegmentedControl(const Rect& frame)
    : Control(frame)
{
    // Cell widths and the outline derive from the bounds, so a resize needs a fresh drawing rather
    // than a stretched old one.
    setContentMode(ContentMode::Redraw);
}

void SegmentedControl::insertSegmentWithTitle(std::string title, std::size_t segment)
{
    // Clamping keeps the insert position valid: 9 with three titles becomes 3, which appends.
    segment = std::min(segment, m_titles.size());
    m_titles.insert(m_titles.begin() + static_cast<std::ptrdiff_t>(segment), std::move(title));
    // The index follows its title. With B selected at 1 in A, B, C, an insert at 1 moves the
    // selection to 2, while an insert at 2 leaves it at 1.
    if (m_selected && *m_selected >= segment)
        ++*m_selected;
    setNeedsDisplay();
}

void SegmentedControl::removeAllSegments()
{
    m_titles.clear();
    m_selected.reset();
    setNeedsDisplay();
}

void SegmentedControl::setSelectedSegmentIndex(std::optional<std::size_t> segment)
{
    // An index past the end clears the selection instead of keeping the old one: with three
    // segments, 3 means none.
    if (segment && *segment >= m_titles.size())
        segment.reset();
    if (m_selected == segment)
        return;
    m_selected = segment;
    setNeedsDisplay();
}

void SegmentedControl::setTitleTextAttributes(TextAttributes attributes, TitleState state)
{
    (state == TitleState::Normal ? m_normalAttributes : m_selectedAttributes) = std::move(attributes);
    setNeedsDisplay();
}

TextAttributes SegmentedControl::titleTextAttributes(TitleState state) const
{
    // Merges field by field: if the normal state sets a font and red and the selected state sets
    // only white, a selected title keeps that font in white. The tint comes last, so a colour from
    // either state wins over it.
    TextAttributes attributes = m_normalAttributes.value_or(TextAttributes {});
    if (state == TitleState::Selected && m_selectedAttributes) {
        const auto& selected = *m_selectedAttributes;
        if (selected.font)
            attributes.font = selected.font;
        if (selected.foregroundColor)
            attributes.foregroundColor = selected.foregroundColor;
        if (selected.shadow)
            attributes.shadow = selected.shadow;
    }
    if (!attributes.foregroundColor)
        attributes.foregroundColor = tintColor();
    return attributes;
}

void SegmentedControl::setBackgroundImage(std::shared_ptr<const Image> image, TitleState state)
{
    // Null erases the entry, so a lookup that finds nothing is the one sign that no image is set.
    if (image)
        m_backgroundImages[state] = std::move(image);
    else
        m_backgroundImages.erase(state);
    setNeedsDisplay();
}

std::shared_ptr<const Image> SegmentedControl::backgroundImage(TitleState state) const
{
    auto found = m_backgroundImages.find(state);
    return found == m_backgroundImages.end() ? nullptr : found->second;
}

void SegmentedControl::setDividerImage(std::shared_ptr<const Image> image, TitleState left, TitleState right)
{
    if (image)
        m_dividerImages[{ left, right }] = std::move(image);
    else
        m_dividerImages.erase({ left, right });
    setNeedsDisplay();
}

std::shared_ptr<const Image> SegmentedControl::dividerImage(TitleState left, TitleState right) const
{
    // The pair is ordered: selected-normal and normal-selected are separate entries. No fallback
    // happens here; drawRect adds it.
    auto found = m_dividerImages.find({ left, right });
    return found == m_dividerImages.end() ? nullptr : found->second;
}

std::optional<std::size_t> SegmentedControl::segmentAtPoint(Point point) const
{
    const auto box = bounds();
    // Ruling out no titles and zero width also protects the divisions below.
    if (m_titles.empty() || !box.contains(point) || box.size.width <= 0)
        return std::nullopt;
    const double width = box.size.width / static_cast<double>(m_titles.size());
    // In a control 300 wide with three segments, an offset of 250 gives 250 / 100, so segment 2.
    // The cap keeps a quotient rounded up at the right edge from naming a segment past the last.
    return std::min(static_cast<std::size_t>((point.x - box.origin.x) / width), m_titles.size() - 1);
}

void SegmentedControl::drawRect(const Rect&, GraphicsContext& context)
{
    const auto box = bounds();
    if (m_titles.empty())
        return;
    GraphicsContext::StateSaver saver(context);
    const double width = box.size.width / static_cast<double>(m_titles.size());
    // The normal image alone decides between the image style and the outline style for the whole
    // control.
    const auto normalBackground = backgroundImage(TitleState::Normal);
    const auto outline = BezierPath::roundedRect(box.insetBy(0.5, 0.5), 4);
    // Cuts the square corners of a filled first or last cell to the rounded shape; the clip lasts
    // until the saver restores the context.
    if (!normalBackground)
        context.clip(outline);
    auto stateOf = [this](std::size_t segment) { return m_selected == segment ? TitleState::Selected : TitleState::Normal; };
    for (std::size_t segment = 0; segment < m_titles.size(); ++segment) {
        const Rect cell { box.origin.x + width * static_cast<double>(segment), box.origin.y, width, box.size.height };
        const TitleState state = stateOf(segment);
        if (normalBackground) {
            auto image = state == TitleState::Selected && backgroundImage(TitleState::Selected) ? backgroundImage(TitleState::Selected) : normalBackground;
            context.drawImage(*image, cell);
        } else if (state == TitleState::Selected) {
            context.setFillColor(tintColor());
            context.fillRect(cell);
        }
        TextAttributes attributes = titleTextAttributes(state);
        attributes.paragraphStyle = ParagraphStyle { .alignment = TextAlignment::Center };
        TextLayout layout(AttributedString(m_titles[segment], attributes), TextLayout::Options { .width = width, .maximumNumberOfLines = 1 });
        // Centres the line vertically: text 18 high in a cell 30 high starts 6 below the top.
        layout.draw(context, { cell.origin.x, cell.origin.y + (cell.size.height - layout.size().height) / 2 });
        // Each divider belongs to the left edge of its cell and is drawn after both neighbours'
        // backgrounds, so neither covers it. An image 4 wide at a boundary of 100 spans 98 to 102.
        if (segment > 0) {
            auto divider = dividerImage(stateOf(segment - 1), state);
            if (!divider)
                divider = dividerImage(TitleState::Normal, TitleState::Normal);
            if (divider) {
                const Size size = divider->size();
                context.drawImage(*divider, Rect { cell.origin.x - size.width / 2, cell.origin.y, size.width, cell.size.height });
            } else {
                context.setFillColor(tintColor());
                context.fillRect({ cell.origin.x, cell.origin.y, 1, cell.size.height });
            }
        }
    }
    if (normalBackground)
        return;
    context.setStrokeColor(tintColor());
    context.setLineWidth(1);
    context.stroke(outline);
}

void SegmentedControl::touchesEnded(const std::vector<std::shared_ptr<Touch>>& touches)
{
    // Action handlers may drop the last outside reference to the control; this one keeps it alive
    // until the method returns. It requires the control to be owned by a shared_ptr.
    auto protector = shared_from_this();
    // Read before the base handler runs, because the check below needs the state from before the
    // touch ended.
    const bool wasTracking = isTracking();
    Control::touchesEnded(touches);
    if (!wasTracking || touches.empty() || !isEnabled())
        return;
    auto segment = segmentAtPoint(touches.front()->locationInView(this));
    if (!segment || segment == m_selected)
        return;
    // Selecting before sending lets handlers read the new index.
    setSelectedSegmentIndex(segment);
    sendActionsForControlEvents(ControlEventValueChanged);
}

}
