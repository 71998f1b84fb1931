#pragma once

#include "ViewControllers/Menu/NBSimpleMenuSubItemCell.h"

class NBSeparatorView;

/// A row inside a shaded section that shows the name of its current option at the right, joined to
/// the title by a dotted line; a tap moves to the next option, so the row is momentary. The value is
/// drawn in the tint colour with a soft shadow when it is an "on" value, in white when not, and in
/// half-transparent white while the row cannot be chosen.
class NBToggleMenuSubItemCell : public NBSimpleMenuSubItemCell {
public:
    static constexpr const char* ReuseIdentifier = "LabelWithToggle";

    static std::shared_ptr<NBToggleMenuSubItemCell> create(std::string reuseIdentifier = ReuseIdentifier);
    explicit NBToggleMenuSubItemCell(std::string reuseIdentifier);

    unsigned answeredMenuItemFields() const override
    {
        return NBSimpleMenuSubItemCell::answeredMenuItemFields() | ToggleValue | ToggleValueEnabled;
    }

    const std::shared_ptr<plat::Label>& toggleValueLabel() const { return m_toggleValueLabel; }
    const std::shared_ptr<NBSeparatorView>& dottedSeparatorView() const { return m_dottedSeparatorView; }
    const std::optional<std::string>& toggleValue() const { return m_toggleValue; }
    void setToggleValue(std::optional<std::string> value) override;
    bool isToggleValueEnabled() const { return m_toggleValueEnabled; }
    void setToggleValueEnabled(bool enabled) override;
    void setSelectionDisabled(bool disabled) override;

    void awakeFromNib() override;
    void layoutSubviews() override;
    void tintColorDidChange() override;

protected:
    double titleRightMargin() const override;

private:
    void updateToggleValueColor();
    double valueWidth() const;

    std::shared_ptr<plat::Label> m_toggleValueLabel;
    std::shared_ptr<NBSeparatorView> m_dottedSeparatorView;
    std::optional<std::string> m_toggleValue;
    bool m_toggleValueEnabled { false };
};
