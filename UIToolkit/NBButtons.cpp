/*
 * Three custom buttons that put their extra work on top of the base button's layout and state
 * handling. The first measures its title label, the second keeps a tinted copy of its image under
 * the real one, and the third colours its background while highlighted. Setters on the shadow
 * button mostly store a value and request a layout, where the shadow is then brought up to date.
 * The two buttons that can come from a nib finish their setup in awakeFromNib, while those made in
 * code are ready when create returns.
 */
#include "UIToolkit/NBButtons.h"

#include "Platform/Graphics/Image.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"

// NBUnpaddedLabelButton

std::shared_ptr<NBUnpaddedLabelButton> NBUnpaddedLabelButton::create(const plat::Rect& frame)
{
    return std::make_shared<NBUnpaddedLabelButton>(frame);
}

NBUnpaddedLabelButton::NBUnpaddedLabelButton(const plat::Rect& frame)
    : Button(Type::Custom, frame)
{
    m_label = titleLabel();
}

void NBUnpaddedLabelButton::layoutSubviews()
{
    Button::layoutSubviews();
    auto label = m_label.lock();
    if (!label)
        return;
    // The width decides where the label wraps, so it must be set before the natural size is read
    // below. It is written only when it differs, which spares the label a needless change on each
    // layout.
    if (label->preferredMaxLayoutWidth() != bounds().size.width)
        label->setPreferredMaxLayoutWidth(bounds().size.width);
    const plat::Size natural = label->intrinsicContentSize();
    if (natural.width != m_intrinsicSize.width || natural.height != m_intrinsicSize.height) {
        m_intrinsicSize = natural;
        m_intrinsicSizeInvalidated = true;
    }
}

plat::Size NBUnpaddedLabelButton::intrinsicContentSize() const
{
    // Measures afresh while the label exists; once it is gone, the last known size is the answer.
    if (auto label = m_label.lock())
        m_intrinsicSize = label->intrinsicContentSize();
    return m_intrinsicSize;
}

// NBImageDropShadowButton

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
    // Only unset values get a default, so a colour or offset given before setup survives.
    if (!m_shadowColor)
        m_shadowColor = plat::Color::fromRGB(0, 0, 0, 0.3);
    // Both parts must still hold the marker: an offset of (0, marker) would count as set.
    if (m_shadowOffset.width == unsetOffset() && m_shadowOffset.height == unsetOffset())
        m_shadowOffset = { 0, 0.5 };
    // Setup may run more than once; without this the earlier shadow view would stay behind the new
    // one.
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
    // The view is only detached here. The member still holds it, so switching the shadow on again
    // lets the code below put it back.
    if (!m_useShadow) {
        m_shadowImageView->removeFromSuperview();
        return;
    }
    auto image = currentImage();
    // A template image keeps just its shape and takes the view's tint, which is what turns the
    // copy into a shadow.
    m_shadowImageView->setImage(image ? image->withRenderingMode(plat::ImageRenderingMode::AlwaysTemplate) : nullptr);
    // Read after the base layout, which places the image view. With an image at (10, 10) and the
    // default offset, the shadow lands at (10, 10.5).
    plat::Rect frame = imageView()->frame();
    frame.origin.x += m_shadowOffset.width;
    frame.origin.y += m_shadowOffset.height;
    m_shadowImageView->setFrame(frame);
    if (m_shadowImageView->superview().get() != this)
        addSubview(m_shadowImageView);
    // Adding a subview puts it on top, so the order is restored here on each layout; otherwise the
    // shadow would cover the image.
    insertSubviewBelow(m_shadowImageView, *imageView());
}

// NBBackgroundHighlightButton

std::shared_ptr<NBBackgroundHighlightButton> NBBackgroundHighlightButton::create(const plat::Rect& frame)
{
    return std::make_shared<NBBackgroundHighlightButton>(frame, NBViewOrigin::Code);
}

std::shared_ptr<NBBackgroundHighlightButton> NBBackgroundHighlightButton::createFromNib(const plat::Rect& frame)
{
    return std::make_shared<NBBackgroundHighlightButton>(frame, NBViewOrigin::Nib);
}

NBBackgroundHighlightButton::NBBackgroundHighlightButton(const plat::Rect& frame, NBViewOrigin origin)
    : Button(Type::Custom, frame)
{
    if (origin == NBViewOrigin::Code)
        setUp();
}

// Runs in the constructor for code and in awakeFromNib for nibs. It assigns the tinted flag and
// the highlight colour outright, so a nib button's own values must be set after awakeFromNib.
void NBBackgroundHighlightButton::setUp()
{
    setTinted(true);
    m_backgroundHighlightColor = plat::Color::fromWhite(1, 0.5);
    setExclusiveTouch(true);
}

void NBBackgroundHighlightButton::setTinted(bool tinted)
{
    m_tinted = tinted;
    if (tinted)
        applyTint();
}

void NBBackgroundHighlightButton::applyTint()
{
    // The same colour for both states keeps the title from changing while the button is pressed.
    setTitleColor(tintColor(), plat::ControlStateNormal);
    setTitleColor(tintColor(), plat::ControlStateHighlighted);
}

void NBBackgroundHighlightButton::tintColorDidChange()
{
    Button::tintColorDidChange();
    if (m_tinted)
        applyTint();
}

void NBBackgroundHighlightButton::setHighlighted(bool highlighted, bool animated)
{
    // The base call may report the change through stateDidChange. The flag makes that method stand
    // back, so the background is applied once, with the caller's choice of animation.
    m_settingHighlight = true;
    Control::setHighlighted(highlighted);
    m_settingHighlight = false;
    applyHighlight(animated);
}

void NBBackgroundHighlightButton::stateDidChange()
{
    Button::stateDidChange();
    // A touch that presses or releases the button lights it as an animated highlight does.
    if (!m_settingHighlight && m_shownHighlight != isHighlighted())
        applyHighlight(true);
}

void NBBackgroundHighlightButton::applyHighlight(bool animated)
{
    const bool highlighted = isHighlighted();
    // Remembered so that stateDidChange skips changes that leave the highlight as it was. Before
    // the first call it is empty, which compares unequal to both true and false.
    m_shownHighlight = highlighted;
    const plat::Color color = highlighted ? m_backgroundHighlightColor : plat::Color::clear();
    // Needs the button to be owned by a shared pointer, as the create functions arrange. The
    // animation block holds this pointer, so the button outlives the block.
    auto self = std::static_pointer_cast<NBBackgroundHighlightButton>(shared_from_this());
    if (animated)
        plat::View::animate(0.3, [self, color] { self->setBackgroundColor(color); });
    else
        setBackgroundColor(color);
}
