/*
 * Sizes and places the title and logo of the button from two measurements, `neededLabelSize` and
 * `imageViewSize`. The natural size, both content rectangles and the scaling flag all derive from
 * them, so a change to either measurement moves everything together. The logo is placed first, and
 * the title gets the room to its left.
 */
#include "NecessaryEvils/Branding/NBPartnerButton.h"

#include "Platform/Graphics/Image.h"
#include "Platform/Graphics/TextLayout.h"
#include "Platform/UI/ContentMode.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/LayoutConstraint.h"
#include "UIToolkit/NBFont.h"

#include <algorithm>
#include <cmath>

std::shared_ptr<NBPartnerButton> NBPartnerButton::create()
{
    return std::make_shared<NBPartnerButton>();
}

NBPartnerButton::NBPartnerButton()
    : plat::Button(plat::Button::Type::Custom)
{
    setExclusiveTouch(true);
    titleLabel()->setFont(NBFont::lightAppFontOfSize(10));
    titleLabel()->setTextColor(plat::Color::white());
    titleLabel()->setAdjustsFontSizeToFitWidth(true);
    titleLabel()->setMinimumScaleFactor(0.5);
    imageView()->setContentMode(plat::ContentMode::ScaleAspectFit);
    setAdjustsImageWhenHighlighted(false);
}

plat::Size NBPartnerButton::neededLabelSize() const
{
    auto title = currentTitle().value_or("");
    // No title takes no room at all, neither width nor height.
    if (title.empty())
        return {};
    plat::Size size = plat::TextLayout::measure(title, titleLabel()->font());
    return { std::ceil(size.width), size.height };
}

plat::Size NBPartnerButton::imageViewSize() const
{
    double height = bounds().size.height;
    if (!imageView())
        return { height, height };
    auto image = currentImage();
    if (!image)
        return {};
    plat::Size size = image->size();
    // Only shrinks, never enlarges: a 60 x 40 logo in a button 20 high becomes 30 x 20. While the
    // button has no height yet, the logo counts at its own size, so the natural width can change
    // after the first layout.
    if (height > 0 && height < size.height && size.height > 0)
        return { std::ceil(size.width * height / size.height), height };
    return size;
}

plat::Size NBPartnerButton::intrinsicContentSize() const
{
    return { neededLabelSize().width + TitleLogoSpacing + imageViewSize().width, Height };
}

plat::Rect NBPartnerButton::imageRectForContentRect(const plat::Rect& contentRect) const
{
    plat::Size image = imageViewSize();
    double y = std::floor((bounds().size.height - image.height) / 2);
    // Flush with the right end and centred vertically, with y rounded down to a whole point.
    return { contentRect.size.width - image.width, y, image.width, image.height };
}

plat::Rect NBPartnerButton::titleRectForContentRect(const plat::Rect& contentRect) const
{
    plat::Size text = neededLabelSize();
    // The logo's left edge limits the title. With a title 41 wide and a logo 30 wide, the natural
    // width is 41 + 3 + 30 = 74 and the logo starts at 44, leaving the gap of 3. At a width of 60
    // it starts at 30, and the title is cut to 30 with no gap.
    double room = imageRectForContentRect(contentRect).origin.x;
    double height = bounds().size.height;
    return { 0, height - text.height - TitleBottomMargin, std::min(text.width, room), text.height };
}

void NBPartnerButton::updateConstraints()
{
    plat::Size natural = intrinsicContentSize();
    if (!m_widthConstraint) {
        // Made here and not in the constructor, because `shared_from_this` works only once a
        // `shared_ptr` owns the button.
        auto self = std::static_pointer_cast<NBPartnerButton>(shared_from_this());
        m_widthConstraint = plat::LayoutConstraint::create({ .firstItem = self, .firstAttribute = plat::LayoutAttribute::Width,
            .constant = natural.width, .priority = plat::layoutPriority::DefaultHigh, .identifier = "partnerButtonWidth" });
        m_heightConstraint = plat::LayoutConstraint::create({ .firstItem = self, .firstAttribute = plat::LayoutAttribute::Height,
            .constant = natural.height, .priority = plat::layoutPriority::DefaultHigh, .identifier = "partnerButtonHeight" });
        return;
    }
    m_widthConstraint->setConstant(natural.width);
    m_heightConstraint->setConstant(natural.height);
}

bool NBPartnerButton::pointInside(plat::Point point) const
{
    // A button of 74 x 20 takes touches in an area of 94 x 30 that starts at (-10, -5).
    plat::Rect area = bounds();
    area.origin.x -= HorizontalHitOutset;
    area.origin.y -= VerticalHitOutset;
    area.size.width += 2 * HorizontalHitOutset;
    area.size.height += 2 * VerticalHitOutset;
    return area.contains(point);
}

void NBPartnerButton::layoutSubviews()
{
    plat::Rect content = contentRectForBounds(bounds());
    // The same comparison that limits the title's rectangle, made before the base class lays out
    // the subviews, so the flag is current by then.
    m_labelNeedsScaling = neededLabelSize().width > imageRectForContentRect(content).origin.x;
    plat::Button::layoutSubviews();
}
