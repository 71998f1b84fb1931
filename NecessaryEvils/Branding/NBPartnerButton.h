#pragma once

#include "Platform/UI/Button.h"

#include <memory>

namespace plat {
class LayoutConstraint;
}

/// The partner button of the ad-and-branding bar: its title at the left, the partner's logo at
/// the right, 20 pt high and exactly as wide as both need (3 pt between them). A logo taller than
/// the button is scaled to its height. A title wider than the room left of the logo shrinks, down
/// to half its font size. Touches count up to 10 pt beside and 5 pt above and below the button,
/// so the small target is easy to hit; the button takes its touches exclusively.
class NBPartnerButton final : public plat::Button {
public:
    static constexpr double Height = 20;
    static constexpr double TitleLogoSpacing = 3;
    static constexpr double TitleBottomMargin = 4;
    static constexpr double HorizontalHitOutset = 10;
    static constexpr double VerticalHitOutset = 5;

    static std::shared_ptr<NBPartnerButton> create();
    NBPartnerButton();

    /// Its own width and height constraints, made on the first `updateConstraints` and from then
    /// on kept at the natural size.
    const std::shared_ptr<plat::LayoutConstraint>& widthConstraint() const { return m_widthConstraint; }
    const std::shared_ptr<plat::LayoutConstraint>& heightConstraint() const { return m_heightConstraint; }
    bool labelNeedsScaling() const { return m_labelNeedsScaling; }

    plat::Size intrinsicContentSize() const override;
    plat::Size sizeThatFits(plat::Size) const override { return intrinsicContentSize(); }
    /// The title's text size in the label's font, the width up to the next whole point.
    plat::Size neededLabelSize() const;
    /// The logo's size as it is drawn (see above); a square of the button's height without a logo view.
    plat::Size imageViewSize() const;

    plat::Rect titleRectForContentRect(const plat::Rect& contentRect) const override;
    plat::Rect imageRectForContentRect(const plat::Rect& contentRect) const override;
    void updateConstraints();
    bool pointInside(plat::Point point) const override;
    void layoutSubviews() override;

private:
    std::shared_ptr<plat::LayoutConstraint> m_widthConstraint;
    std::shared_ptr<plat::LayoutConstraint> m_heightConstraint;
    bool m_labelNeedsScaling { false };
};
