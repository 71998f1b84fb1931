#pragma once

#include "Platform/UI/CollectionReusableView.h"

namespace plat {

/// One item's view in a collection view (see `CollectionReusableView` for reuse). Subclasses put
/// their content in `contentView`, which always fills the cell.
///
/// Highlight and selection: the collection view highlights the cell while a finger rests on it
/// (when its delegate lets it) and selects it on a tap; a recycled cell is handed out neither
/// highlighted nor selected and then takes its item's selection. The `selectedBackgroundView`,
/// when set, lies under the content view while the cell is highlighted or selected.
class CollectionViewCell : public CollectionReusableView {
public:
    static std::shared_ptr<CollectionViewCell> create(const Rect& frame = {});
    explicit CollectionViewCell(const Rect& frame = {});

    /// Made with the cell and put in it on first use (a view takes subviews only once it is
    /// owned); the collection view installs it in every cell it makes.
    const std::shared_ptr<View>& contentView();

    const std::shared_ptr<View>& selectedBackgroundView() const { return m_selectedBackgroundView; }
    void setSelectedBackgroundView(std::shared_ptr<View> view);

    bool isHighlighted() const { return m_highlighted; }
    /// Overrides call this base to store the state.
    virtual void setHighlighted(bool highlighted);
    bool isSelected() const { return m_selected; }
    virtual void setSelected(bool selected);

private:
    void updateSelectedBackground();

    std::shared_ptr<View> m_contentView;
    std::shared_ptr<View> m_selectedBackgroundView;
    bool m_highlighted { false };
    bool m_selected { false };
};

}
