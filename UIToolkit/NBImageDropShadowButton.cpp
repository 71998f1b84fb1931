/*
 * Draws a button's shadow with a second image view under the button's own. The setters only store
 * values and request layout; `layoutSubviews` copies the current image, shifts it by the offset
 * and restores the stacking order. A button made in code gets its shadow view in `create`, one
 * made for a nib in `awakeFromNib`.
 */
#include "UIToolkit/NBImageDropShadowButton.h"

#include "Platform/Graphics/Image.h"
#include "Platform/UI/ImageView.h"

std::shared_ptr<NBImageDropShadowButton> NBImageDropShadowButton::create(const plat::Rect& frame)
{
    auto button = std::make_shared<NBImageDropShadowButton>(frame);
    button->setupDropShadow();
    return button;
}

std::shared_ptr<NBImageDropShadowButton> NBImageDropShadowButton::createFromNib(const plat::Rect& frame)
{
    return std::make_shared<NBImageDropShadowButton>(frame);
}

NBImageDropShadowButton::NBImageDropShadowButton(const plat::Rect& frame)
    : Button(Type::Custom, frame)
{
}

void NBImageDropShadowButton::awakeFromNib()
{
    setupDropShadow();
    setExclusiveTouch(true);
}

void NBImageDropShadowButton::setupDropShadow()
{
    // Colour and offset get defaults only if still unset, so values assigned before `awakeFromNib`
    // survive.
    if (!m_shadowColor)
        m_shadowColor = plat::Color::fromRGB(0, 0, 0, 0.3);
    // The exact comparison works because the marker is stored and compared unchanged. Both parts
    // must hold it, so an offset of (0, 0) counts as chosen.
    if (m_shadowOffset.width == unsetOffset() && m_shadowOffset.height == unsetOffset())
        m_shadowOffset = { 0, 0.5 };
    // A repeated setup replaces the old shadow view instead of stacking a second one.
    if (m_shadowImageView)
        m_shadowImageView->removeFromSuperview();
    m_shadowImageView = plat::ImageView::create();
    m_shadowImageView->setTintColor(m_shadowColor);
    addSubview(m_shadowImageView);
    setNeedsLayout();
}

void NBImageDropShadowButton::setUseShadow(bool use)
{
    m_useShadow = use;
    setNeedsDisplay();
    setNeedsLayout();
}

void NBImageDropShadowButton::setShadowOffset(plat::Size offset)
{
    m_shadowOffset = offset;
    setNeedsLayout();
}

void NBImageDropShadowButton::setShadowColor(plat::Color color)
{
    m_shadowColor = color;
    if (m_shadowImageView)
        m_shadowImageView->setTintColor(color);
    setNeedsLayout();
}

void NBImageDropShadowButton::layoutSubviews()
{
    Button::layoutSubviews();
    if (!m_shadowImageView)
        return;
    if (!m_useShadow) {
        // The view leaves the hierarchy but stays in the member, so switching the shadow on again
        // can add it back below.
        m_shadowImageView->removeFromSuperview();
        return;
    }
    auto image = currentImage();
    m_shadowImageView->setImage(image ? image->withRenderingMode(plat::ImageRenderingMode::AlwaysTemplate) : nullptr);
    // Valid only after `Button::layoutSubviews` above has placed the image view, whose frame the
    // shadow follows.
    plat::Rect frame = imageView()->frame();
    frame.origin.x += m_shadowOffset.width;
    frame.origin.y += m_shadowOffset.height;
    m_shadowImageView->setFrame(frame);
    if (m_shadowImageView->superview().get() != this)
        addSubview(m_shadowImageView);
    insertSubviewBelow(m_shadowImageView, *imageView());
}
