#pragma once

#include "ViewControllers/Menu/NBMenuItemCell.h"

namespace plat {
class Label;
}
class NBShadowedHighlightLabel;

/// A row inside a shaded section: a title and a subtitle under it. The title's colour says what a
/// tap does: half-transparent white while the row cannot be chosen now; otherwise tinted titles
/// are drawn in the tint colour with a soft black shadow (white when touched), plain titles in white
/// (the tint colour with the shadow when touched). Also serves the title-only heading rows.
class NBSimpleMenuSubItemCell : public NBMenuItemCell {
public:
    static constexpr const char* ReuseIdentifier = "Label";
    static constexpr const char* HeadingReuseIdentifier = "HeadingLabel";

    static std::shared_ptr<NBSimpleMenuSubItemCell> create(std::string reuseIdentifier = ReuseIdentifier);
    explicit NBSimpleMenuSubItemCell(std::string reuseIdentifier);

    unsigned answeredMenuItemFields() const override
    {
        return NBMenuItemCell::answeredMenuItemFields() | TitleString | SubtitleString | TitleTinted | SelectionDisabled;
    }

    const std::shared_ptr<NBShadowedHighlightLabel>& titleLabel() const { return m_titleLabel; }
    const std::shared_ptr<plat::Label>& subtitleLabel() const { return m_subtitleLabel; }
    const std::optional<std::string>& titleString() const { return m_titleString; }
    void setTitleString(std::optional<std::string> title) override;
    const std::optional<std::string>& subtitleString() const { return m_subtitleString; }
    void setSubtitleString(std::optional<std::string> subtitle) override;
    bool isTitleTinted() const { return m_titleTinted; }
    void setTitleTinted(bool tinted) override;
    bool isSelectionDisabled() const { return m_selectionDisabled; }
    void setSelectionDisabled(bool disabled) override;

    void awakeFromNib() override;
    void layoutSubviews() override;
    void tintColorDidChange() override;

protected:
    void updateHighlightedState() override;
    virtual void updateTitleColor();
    bool isHeading() const;
    /// The room the title leaves at the right (the toggle row's value stands there).
    virtual double titleRightMargin() const { return 10; }
    double titleX() const;

private:
    std::shared_ptr<NBShadowedHighlightLabel> m_titleLabel;
    std::shared_ptr<plat::Label> m_subtitleLabel;
    std::optional<std::string> m_titleString;
    std::optional<std::string> m_subtitleString;
    bool m_titleTinted { false };
    bool m_selectionDisabled { false };
};
