/*
 * Keeps a separator's colour by two routes: background changes made through this class are
 * replaced with the stored colour, and drawing fills the rectangle with it. Without a colour the
 * background is cleared and nothing is drawn.
 */
#include "UIToolkit/NBCellSeparatorView.h"

#include "Platform/Graphics/GraphicsContext.h"

std::shared_ptr<NBCellSeparatorView> NBCellSeparatorView::create(const plat::Rect& frame)
{
    return std::make_shared<NBCellSeparatorView>(frame);
}

void NBCellSeparatorView::setSeparatorColor(std::optional<plat::Color> color)
{
    m_separatorColor = std::move(color);
    View::setBackgroundColor(m_separatorColor);
    setNeedsDisplay();
}

void NBCellSeparatorView::setBackgroundColor(std::optional<plat::Color>)
{
    View::setBackgroundColor(m_separatorColor);
}

void NBCellSeparatorView::drawRect(const plat::Rect& rect, plat::GraphicsContext& context)
{
    // Drawn over whatever background a cell gave this view through the base class.
    if (!m_separatorColor)
        return;
    context.setFillColor(*m_separatorColor);
    context.fillRect(rect);
}
