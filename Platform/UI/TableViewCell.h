#pragma once

#include "Platform/UI/NibAwakable.h"
#include "Platform/UI/View.h"

#include <memory>
#include <optional>
#include <string>

namespace plat {

class Label;
class TableView;

/// One row's view in a table view. Cells come from the builder registered for their reuse
/// identifier (a nib or a storyboard prototype) or are made plain by the data source
/// (`create(Style::Default, identifier)`), and are recycled: a cell that scrolls out waits in its
/// identifier's queue and hears `prepareForReuse` when it is handed out again.
///
/// Content goes in `contentView`, which fills the cell left of the accessory view. A plain cell
/// shows `textLabel` (made on first use) inset 15 points. While highlighted or selected, and
/// unless its selection style is none, the cell shows its selected-background view (a light grey
/// one unless given another) behind the content.
class TableViewCell : public View
    , public NibAwakable {
public:
    enum class Style { Default };
    enum class SelectionStyle { None, Default };

    static std::shared_ptr<TableViewCell> create(Style style = Style::Default, std::string reuseIdentifier = {});
    explicit TableViewCell(Style style = Style::Default, std::string reuseIdentifier = {});

    Style style() const { return m_style; }
    const std::string& reuseIdentifier() const { return m_reuseIdentifier; }

    /// Made with the cell, put in it on first use (a view takes subviews only once it is owned).
    const std::shared_ptr<View>& contentView();
    /// The plain cell's label, made and put in the content view on first use.
    const std::shared_ptr<Label>& textLabel();

    const std::shared_ptr<View>& accessoryView() const { return m_accessoryView; }
    void setAccessoryView(std::shared_ptr<View> view);

    SelectionStyle selectionStyle() const { return m_selectionStyle; }
    void setSelectionStyle(SelectionStyle style);
    /// Light grey until set; none means no background while selected.
    std::shared_ptr<View> selectedBackgroundView();
    void setSelectedBackgroundView(std::shared_ptr<View> view);

    /// Subclasses that restyle themselves override these and call the base first; an override
    /// keeps the default `animated` of false.
    bool isHighlighted() const { return m_highlighted; }
    virtual void setHighlighted(bool highlighted, bool animated = false);
    bool isSelected() const { return m_selected; }
    virtual void setSelected(bool selected, bool animated = false);

    /// The thin line under the row, placed by the table (hidden when the table has none).
    const std::shared_ptr<View>& separatorView();
    /// The cell's own left and right separator insets, in place of the table's; none follows the
    /// table. An inset as wide as the cell moves the line out of sight.
    const std::optional<EdgeInsets>& separatorInset() const { return m_separatorInset; }
    void setSeparatorInset(std::optional<EdgeInsets> inset);

    /// Called before a recycled cell is handed out again: reset what the previous row left. The
    /// table has already cleared the highlight and selection and made the cell opaque again.
    virtual void prepareForReuse() { }
    void awakeFromNib() override { }

    void layoutSubviews() override;

private:
    friend class TableView;
    void updateSelectionBackground(bool animated);

    Style m_style;
    std::string m_reuseIdentifier;
    std::shared_ptr<View> m_contentView;
    std::shared_ptr<Label> m_textLabel;
    std::shared_ptr<View> m_accessoryView;
    std::shared_ptr<View> m_selectedBackgroundView;
    std::shared_ptr<View> m_separatorView;
    SelectionStyle m_selectionStyle { SelectionStyle::Default };
    bool m_highlighted { false };
    bool m_selected { false };
    bool m_selectedBackgroundIsDefault { true };
    std::optional<EdgeInsets> m_separatorInset;
};

}
