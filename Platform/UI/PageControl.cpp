/*
 * Draws a centred row of page dots and turns taps into page changes. The setters store a clamped
 * or new value and ask for a redraw only when it differs from the old one. Drawing works out each
 * dot's place from the page count and the bounds, so no layout is kept. A tap goes through the
 * same page setter as code does, and only the tap path then sends the event.
 */
#include "Platform/UI/PageControl.h"

#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/UI/Touch.h"

#include <algorithm>

namespace plat {

std::shared_ptr<PageControl> PageControl::create(const Rect& frame) { return std::make_shared<PageControl>(frame); }

PageControl::PageControl(const Rect& frame)
    : Control(frame)
{
    // The dots stay centred when the bounds change.
    setContentMode(ContentMode::Redraw);
}

void PageControl::setNumberOfPages(int pages)
{
    pages = std::max(pages, 0);
    if (m_numberOfPages == pages)
        return;
    m_numberOfPages = pages;
    // Fewer pages can pull the current page back: on page 4 of 5, a count of 3 gives page 2. The
    // inner max keeps the upper bound at 0 without pages, as clamp needs ordered bounds.
    m_currentPage = std::clamp(m_currentPage, 0, std::max(pages - 1, 0));
    setNeedsDisplay();
}

void PageControl::setCurrentPage(int page)
{
    page = std::clamp(page, 0, std::max(m_numberOfPages - 1, 0));
    if (m_currentPage == page)
        return;
    m_currentPage = page;
    setNeedsDisplay();
}

void PageControl::setHidesForSinglePage(bool hides)
{
    if (std::exchange(m_hidesForSinglePage, hides) != hides)
        setNeedsDisplay();
}

void PageControl::setPageIndicatorTintColor(std::optional<Color> color)
{
    if (std::exchange(m_pageIndicatorTintColor, color) != color)
        setNeedsDisplay();
}

void PageControl::setCurrentPageIndicatorTintColor(std::optional<Color> color)
{
    if (std::exchange(m_currentPageIndicatorTintColor, color) != color)
        setNeedsDisplay();
}

Size PageControl::sizeForNumberOfPages(int pages)
{
    // Three pages need 3 × 7 + 2 × 9 = 39 points. Without the test, zero pages would give −9.
    double width = pages > 0 ? pages * indicatorDiameter + (pages - 1) * indicatorSpacing : 0;
    return { width, standardHeight };
}

Rect PageControl::indicatorRectForPage(int page) const
{
    Rect area = bounds();
    double rowWidth = sizeForNumberOfPages(m_numberOfPages).width;
    // In bounds 100 wide from 0, three dots start at 50 − 19.5 = 30.5, then 46.5 and 62.5.
    double x = area.midX() - rowWidth / 2 + page * (indicatorDiameter + indicatorSpacing);
    return { x, area.midY() - indicatorDiameter / 2, indicatorDiameter, indicatorDiameter };
}

bool PageControl::showsIndicators() const
{
    return m_numberOfPages > 1 || (m_numberOfPages == 1 && !m_hidesForSinglePage);
}

void PageControl::drawRect(const Rect&, GraphicsContext& context)
{
    if (!showsIndicators())
        return;
    Color others = m_pageIndicatorTintColor.value_or(Color::white().withAlpha(0.2));
    Color current = m_currentPageIndicatorTintColor.value_or(Color::white());
    for (int page = 0; page < m_numberOfPages; ++page) {
        context.setFillColor(page == m_currentPage ? current : others);
        context.fillEllipse(indicatorRectForPage(page));
    }
}

void PageControl::touchesEnded(const std::vector<std::shared_ptr<Touch>>& touches)
{
    // Keeps the control alive to the end, even if an action drops the last outside reference.
    auto protector = shared_from_this();
    bool wasTracking = isTracking();
    Control::touchesEnded(touches);
    if (!wasTracking || touches.empty() || !showsIndicators())
        return;
    Point location = touches.front()->locationInView(this);
    if (!bounds().insetBy(-trackingReach, -trackingReach).contains(location))
        return;
    // A left tap on page 0 gives −1, clamped back to 0, so the next test returns without an event.
    // The indicator check above ensures at least one page, so the upper bound is not negative.
    int page = std::clamp(m_currentPage + (location.x < bounds().midX() ? -1 : 1), 0, m_numberOfPages - 1);
    if (page == m_currentPage)
        return;
    setCurrentPage(page);
    sendActionsForControlEvents(ControlEventValueChanged);
}

}
