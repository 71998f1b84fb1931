#pragma once

#include "ViewControllers/Menu/NBSimpleMenuItemCell.h"

#include <vector>

class NBBorderlessSegmentedControl;
class NBToggleMenuItemCell;

/// Hears the option a user picks in a toggle row.
class NBToggleMenuItemCellDelegate {
public:
    virtual ~NBToggleMenuItemCellDelegate() = default;
    virtual void toggleMenuItemCell(NBToggleMenuItemCell& cell, std::size_t didSelectToggleItemIndex) = 0;
};

/// A top-level row that offers its options in place: icon, title and one borderless segment per
/// option at the right. The segments are rebuilt only when the option names change.
class NBToggleMenuItemCell : public NBSimpleMenuItemCell {
public:
    static constexpr const char* ReuseIdentifier = "ToggleMenuItem";
    static constexpr double SegmentWidth = 44;

    static std::shared_ptr<NBToggleMenuItemCell> create(std::string reuseIdentifier = ReuseIdentifier);
    explicit NBToggleMenuItemCell(std::string reuseIdentifier);

    unsigned answeredMenuItemFields() const override
    {
        return NBSimpleMenuItemCell::answeredMenuItemFields() | ToggleItemValues | SelectedToggleItemIndex;
    }

    const std::shared_ptr<NBBorderlessSegmentedControl>& segmentedControl() const { return m_segmentedControl; }
    std::shared_ptr<NBToggleMenuItemCellDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<NBToggleMenuItemCellDelegate> delegate) { m_delegate = std::move(delegate); }

    const std::vector<std::string>& toggleItemValues() const { return m_toggleItemValues; }
    void setToggleItemValues(std::vector<std::string> values) override;
    /// The selected segment; none when no segment is selected.
    std::optional<std::size_t> selectedToggleItemIndex() const;
    /// Selects that segment when it exists, else no segment.
    void setSelectedToggleItemIndex(std::optional<std::int64_t> index) override;

    void awakeFromNib() override;
    void layoutSubviews() override;

protected:
    double titleRightMargin() const override;

private:
    void segmentedControlValueChanged();

    std::shared_ptr<NBBorderlessSegmentedControl> m_segmentedControl;
    std::weak_ptr<NBToggleMenuItemCellDelegate> m_delegate;
    std::vector<std::string> m_toggleItemValues;
};
