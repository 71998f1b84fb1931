#include "Platform/UI/SegmentedControl.h"

#include "Platform/Graphics/BezierPath.h"
#include "Platform/Graphics/GraphicsContext.h"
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
    setContentMode(ContentMode::Redraw);
}

void SegmentedControl::insertSegmentWithTitle(std::string title, std::size_t segment)
{
    segment = std::min(segment, m_titles.size());
    m_titles.insert(m_titles.begin() + static_cast<std::ptrdiff_t>(segment), std::move(title));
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

std::optional<std::size_t> SegmentedControl::segmentAtPoint(Point point) const
{
    const auto box = bounds();
    if (m_titles.empty() || !box.contains(point) || box.size.width <= 0)
        return std::nullopt;
    const double width = box.size.width / static_cast<double>(m_titles.size());
    return std::min(static_cast<std::size_t>((point.x - box.origin.x) / width), m_titles.size() - 1);
}

void SegmentedControl::drawRect(const Rect&, GraphicsContext& context)
{
    const auto box = bounds();
    if (m_titles.empty())
        return;
    GraphicsContext::StateSaver saver(context);
    const double width = box.size.width / static_cast<double>(m_titles.size());
    const auto outline = BezierPath::roundedRect(box.insetBy(0.5, 0.5), 4);
    context.clip(outline);
    for (std::size_t segment = 0; segment < m_titles.size(); ++segment) {
        const Rect cell { box.origin.x + width * static_cast<double>(segment), box.origin.y, width, box.size.height };
        const bool selected = m_selected == segment;
        if (selected) {
            context.setFillColor(tintColor());
            context.fillRect(cell);
        }
        TextAttributes attributes = titleTextAttributes(selected ? TitleState::Selected : TitleState::Normal);
        attributes.paragraphStyle = ParagraphStyle { .alignment = TextAlignment::Center };
        TextLayout layout(AttributedString(m_titles[segment], attributes), TextLayout::Options { .width = width, .maximumNumberOfLines = 1 });
        layout.draw(context, { cell.origin.x, cell.origin.y + (cell.size.height - layout.size().height) / 2 });
        if (segment > 0) {
            context.setFillColor(tintColor());
            context.fillRect({ cell.origin.x, cell.origin.y, 1, cell.size.height });
        }
    }
    context.setStrokeColor(tintColor());
    context.setLineWidth(1);
    context.stroke(outline);
}

void SegmentedControl::touchesEnded(const std::vector<std::shared_ptr<Touch>>& touches)
{
    auto protector = shared_from_this();
    const bool wasTracking = isTracking();
    Control::touchesEnded(touches);
    if (!wasTracking || touches.empty() || !isEnabled())
        return;
    auto segment = segmentAtPoint(touches.front()->locationInView(this));
    if (!segment || segment == m_selected)
        return;
    setSelectedSegmentIndex(segment);
    sendActionsForControlEvents(ControlEventValueChanged);
}

}
