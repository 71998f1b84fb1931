/*
 * Keeps two shadows and hands the base label the one that fits its state. Each setter stores its
 * value and then calls `update`, so a change to the pair in use shows at once and a change to the
 * other waits for the next switch.
 */
#include "UIToolkit/NBShadowedHighlightLabel.h"

std::shared_ptr<NBShadowedHighlightLabel> NBShadowedHighlightLabel::create(const plat::Rect& frame)
{
    return std::make_shared<NBShadowedHighlightLabel>(frame, NBViewOrigin::Code);
}

std::shared_ptr<NBShadowedHighlightLabel> NBShadowedHighlightLabel::createFromNib(const plat::Rect& frame)
{
    return std::make_shared<NBShadowedHighlightLabel>(frame, NBViewOrigin::Nib);
}

NBShadowedHighlightLabel::NBShadowedHighlightLabel(const plat::Rect& frame, NBViewOrigin origin)
    : Label(frame)
{
    // A label from a nib takes its standard shadow later, in `awakeFromNib`.
    if (origin == NBViewOrigin::Code)
        captureStandardShadow();
}

void NBShadowedHighlightLabel::captureStandardShadow()
{
    m_standardShadowColor = Label::shadowColor();
    m_standardShadowOffset = Label::shadowOffset();
}

void NBShadowedHighlightLabel::setShadowColor(std::optional<plat::Color> color)
{
    m_standardShadowColor = std::move(color);
    update();
}

void NBShadowedHighlightLabel::setShadowOffset(plat::Size offset)
{
    m_standardShadowOffset = offset;
    update();
}

void NBShadowedHighlightLabel::setHighlightedShadowColor(std::optional<plat::Color> color)
{
    m_highlightedShadowColor = std::move(color);
    update();
}

void NBShadowedHighlightLabel::setHighlightedShadowOffset(plat::Size offset)
{
    m_highlightedShadowOffset = offset;
    update();
}

void NBShadowedHighlightLabel::setHighlighted(bool highlighted)
{
    // The base goes first: `update` reads the new state back through `isHighlighted`.
    Label::setHighlighted(highlighted);
    update();
}

void NBShadowedHighlightLabel::update()
{
    const bool highlighted = isHighlighted();
    // The base setters are named outright: this class's own would overwrite the standard pair and
    // call `update` again without end.
    Label::setShadowColor(highlighted ? m_highlightedShadowColor : m_standardShadowColor);
    Label::setShadowOffset(highlighted ? m_highlightedShadowOffset : m_standardShadowOffset);
}
