#pragma once

#include "ViewControllers/Menu/NBMenuItemCell.h"

namespace plat {
class ImageView;
class Label;
}

/// A top-level menu row: an icon (a template image) and a title. The icon and the title turn to the
/// tint colour while the row is touched or selected, and are white otherwise.
class NBSimpleMenuItemCell : public NBMenuItemCell {
public:
    static constexpr const char* ReuseIdentifier = "SimpleMenuItem";

    static std::shared_ptr<NBSimpleMenuItemCell> create(std::string reuseIdentifier = ReuseIdentifier);
    explicit NBSimpleMenuItemCell(std::string reuseIdentifier);

    unsigned answeredMenuItemFields() const override { return NBMenuItemCell::answeredMenuItemFields() | TitleString | IconImage; }

    const std::shared_ptr<plat::Label>& label() const { return m_label; }
    const std::shared_ptr<plat::ImageView>& iconImageView() const { return m_iconImageView; }
    const std::optional<std::string>& titleString() const { return m_titleString; }
    void setTitleString(std::optional<std::string> title) override;
    const std::shared_ptr<const plat::Image>& iconImage() const { return m_iconImage; }
    void setIconImage(std::shared_ptr<const plat::Image> image) override;

    void awakeFromNib() override;
    void layoutSubviews() override;
    void tintColorDidChange() override;

protected:
    void updateHighlightedState() override;
    void updateIconImageViewTint();
    /// Where the title ends on the right (the toggle row keeps room for its segments).
    virtual double titleRightMargin() const { return 10; }

private:
    std::shared_ptr<plat::Label> m_label;
    std::shared_ptr<plat::ImageView> m_iconImageView;
    std::optional<std::string> m_titleString;
    std::shared_ptr<const plat::Image> m_iconImage;
};
