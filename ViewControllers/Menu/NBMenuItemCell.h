#pragma once

#include "Platform/Foundation/Timer.h"
#include "Platform/UI/TableViewCell.h"
#include "ViewControllers/Menu/NBMenuItemDataFields.h"

#include <memory>
#include <optional>

class NBCellSeparatorView;

/// The base of the menu's item cells: no grey selection block, a hairline at the bottom in
/// `cellSeparatorColor`, and one hook, `updateHighlightedState`, that subclasses restyle in
/// whenever the cell is highlighted, selected or deselected.
///
/// The menu's panel is dark by day and by night (`NBPlainPanel`): the cells' plain texts are
/// white, their fainter ones white at an alpha, and none carries a halo.
///
/// A momentary cell (one whose row the menu deselects right after a tap) keeps its highlighted look
/// for `MomentaryUnhighlightDelay` after it is deselected; a new deselection or reuse cancels a
/// pending restyle. Main thread only.
class NBMenuItemCell : public plat::TableViewCell
    , public NBMenuItemDataFields {
public:
    static constexpr plat::TimeInterval MomentaryUnhighlightDelay = 0.25;

    explicit NBMenuItemCell(std::string reuseIdentifier);

    unsigned answeredMenuItemFields() const override { return Momentary; }

    bool isMomentary() const { return m_momentary; }
    void setMomentary(bool momentary) override { m_momentary = momentary; }
    const std::optional<plat::Color>& cellSeparatorColor() const { return m_cellSeparatorColor; }
    void setCellSeparatorColor(std::optional<plat::Color> color);
    const std::shared_ptr<NBCellSeparatorView>& cellSeparatorView() const { return m_separatorView; }
    bool hasPendingHighlightUpdate() const { return m_delayedCalls.hasPending(); }

    void awakeFromNib() override;
    void layoutSubviews() override;
    void setHighlighted(bool highlighted, bool animated = false) override;
    void setSelected(bool selected, bool animated = false) override;
    void prepareForReuse() override;

protected:
    /// Highlighted or selected: the look of a touched row.
    bool isHighlightedOrSelected() const { return isHighlighted() || isSelected(); }
    virtual void updateHighlightedState() { }

private:
    bool m_momentary { false };
    std::optional<plat::Color> m_cellSeparatorColor;
    std::shared_ptr<NBCellSeparatorView> m_separatorView;
    plat::DelayedCalls m_delayedCalls;
};
