/*
 * Keeps a button's background in step with its highlighted state and its title in step with the
 * tint. Explicit highlighting and touches both end in applyHighlight, which records the state it
 * showed. A button made in code is set up by its constructor, one from a nib by awakeFromNib.
 */
#include "UIToolkit/NBBackgroundHighlightButton.h"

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
    // The flag keeps stateDidChange from starting its own animation if the base call reports the
    // change, so the caller's choice of animated holds.
    m_settingHighlight = true;
    Control::setHighlighted(highlighted);
    m_settingHighlight = false;
    applyHighlight(animated);
}

void NBBackgroundHighlightButton::stateDidChange()
{
    // m_shownHighlight starts empty, which equals neither true nor false, so the first state
    // change applies a background even when the button is not highlighted.
    Button::stateDidChange();
    // A touch that presses or releases the button lights it as an animated highlight does.
    if (!m_settingHighlight && m_shownHighlight != isHighlighted())
        applyHighlight(true);
}

void NBBackgroundHighlightButton::applyHighlight(bool animated)
{
    const bool highlighted = isHighlighted();
    m_shownHighlight = highlighted;
    const plat::Color color = highlighted ? m_backgroundHighlightColor : plat::Color::clear();
    // The animation block holds this pointer, keeping the button alive while the block exists. The
    // button must already be owned by a shared_ptr, as create arranges.
    auto self = std::static_pointer_cast<NBBackgroundHighlightButton>(shared_from_this());
    if (animated)
        plat::View::animate(0.3, [self, color] { self->setBackgroundColor(color); });
    else
        setBackgroundColor(color);
}
