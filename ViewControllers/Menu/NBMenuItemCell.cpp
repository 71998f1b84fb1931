/*
 * Gives the menu's rows their common parts and times their restyling. The separator is made in
 * awakeFromNib, so the colour setter and the layout must cope with its absence: a colour set
 * earlier is stored and handed over when the view is made. Changes of highlight and selection go
 * to updateHighlightedState, at once or, for a deselected momentary cell, after a delay.
 */
#include "ViewControllers/Menu/NBMenuItemCell.h"

#include "UIToolkit/NBCellSeparatorView.h"

namespace {

constexpr double menuCellSeparatorHeight = 0.5;

}

NBMenuItemCell::NBMenuItemCell(std::string reuseIdentifier)
    : TableViewCell(Style::Default, std::move(reuseIdentifier))
{
    setBackgroundColor(plat::Color::clear());
}

void NBMenuItemCell::awakeFromNib()
{
    TableViewCell::awakeFromNib();
    contentView()->setBackgroundColor(plat::Color::clear());
    setSelectedBackgroundView(plat::View::create());
    m_separatorView = NBCellSeparatorView::create();
    m_separatorView->setSeparatorColor(m_cellSeparatorColor);
    addSubview(m_separatorView);
}

void NBMenuItemCell::setCellSeparatorColor(std::optional<plat::Color> color)
{
    m_cellSeparatorColor = color;
    if (m_separatorView)
        m_separatorView->setSeparatorColor(color);
}

void NBMenuItemCell::layoutSubviews()
{
    TableViewCell::layoutSubviews();
    if (!m_separatorView)
        return;
    const plat::Rect bounds = this->bounds();
    // The line sits inside the cell at its lower edge: a row 44 high puts it at 43.5.
    m_separatorView->setFrame({ 0, bounds.height() - menuCellSeparatorHeight, bounds.width(), menuCellSeparatorHeight });
}

void NBMenuItemCell::setHighlighted(bool highlighted, bool animated)
{
    TableViewCell::setHighlighted(highlighted, animated);
    updateHighlightedState();
}

void NBMenuItemCell::setSelected(bool selected, bool animated)
{
    TableViewCell::setSelected(selected, animated);
    if (!m_momentary || selected) {
        updateHighlightedState();
        return;
    }
    // A tapped momentary row is deselected at once; it keeps its touched look a moment longer.
    m_delayedCalls.cancelAll();
    // Held weakly, so a waiting restyle does not keep a discarded cell alive.
    std::weak_ptr<NBMenuItemCell> weakSelf = std::static_pointer_cast<NBMenuItemCell>(shared_from_this());
    m_delayedCalls.perform(MomentaryUnhighlightDelay, [weakSelf] {
        if (auto self = weakSelf.lock())
            self->updateHighlightedState();
    });
}

void NBMenuItemCell::prepareForReuse()
{
    TableViewCell::prepareForReuse();
    // A restyle left over from the old row must not fire on the next one.
    m_delayedCalls.cancelAll();
}
