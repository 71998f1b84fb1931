/*
 * Implements labels that vary a plain label's colour, shadow, shape or margins. The tinted label
 * copies its tint into the text colour; the highlight label holds two shadows and pushes the one
 * for its current state to the base class; the rounded one pads its width and clips itself to a
 * pill. Where a factory passes an origin, code-made labels are configured in the constructor,
 * while the nib route skips that step.
 */
#include "UIToolkit/NBLabels.h"

#include "Platform/Graphics/BezierPath.h"
#include "Platform/UI/ShapeLayer.h"

#include <algorithm>

// NBTintedLabel

std::shared_ptr<NBTintedLabel> NBTintedLabel::create(const plat::Rect& frame)
{
    return std::make_shared<NBTintedLabel>(frame, NBViewOrigin::Code);
}

std::shared_ptr<NBTintedLabel> NBTintedLabel::createFromNib(const plat::Rect& frame)
{
    return std::make_shared<NBTintedLabel>(frame, NBViewOrigin::Nib);
}

NBTintedLabel::NBTintedLabel(const plat::Rect& frame, NBViewOrigin origin)
    : Label(frame)
{
    if (origin == NBViewOrigin::Code) {
        setUseShadow(true);
        setUseTintColor(true);
    }
}

void NBTintedLabel::awakeFromNib()
{
    if (!m_useShadow)
        setUseShadow(true);
    // For the tint flag this asks whether a value was ever set, not whether it is true: the flag
    // is optional, so an explicit false is kept.
    if (!m_useTintColor)
        setUseTintColor(true);
}

void NBTintedLabel::setUseShadow(bool use)
{
    m_useShadow = use;
    // The offset is set either way; leaving out the colour is what switches the shadow off.
    Label::setShadowOffset({ 0, 0.5 });
    Label::setShadowColor(use ? std::optional(plat::Color::fromRGB(0, 0, 0, 0.3)) : std::nullopt);
}

void NBTintedLabel::setUseTintColor(bool use)
{
    m_useTintColor = use;
    // Applies the tint immediately. Switching the flag off leaves the text in its last colour,
    // because `tintColorDidChange` then does nothing.
    tintColorDidChange();
}

void NBTintedLabel::tintColorDidChange()
{
    if (m_useTintColor.value_or(false))
        setTextColor(tintColor());
}

// NBShadowedHighlightLabel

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
    if (origin == NBViewOrigin::Code)
        captureStandardShadow();
}

// Copies the shadow the base class already has into the standard pair; otherwise the first
// `update` would replace it with whatever the members held.
void NBShadowedHighlightLabel::captureStandardShadow()
{
    m_standardShadowColor = Label::shadowColor();
    m_standardShadowOffset = Label::shadowOffset();
}

void NBShadowedHighlightLabel::setShadowColor(std::optional<plat::Color> color)
{
    // The setter changes only the stored standard colour. While the label is highlighted the
    // visible shadow stays as it is, and the new colour appears once the highlight ends.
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
    // The base class must change state first, because `update` reads `isHighlighted()`.
    Label::setHighlighted(highlighted);
    update();
}

void NBShadowedHighlightLabel::update()
{
    const bool highlighted = isHighlighted();
    // The `Label::` prefix is essential: this class's own setters store the value as the standard
    // shadow and call `update` again, which would recurse without end and lose the standard
    // values.
    Label::setShadowColor(highlighted ? m_highlightedShadowColor : m_standardShadowColor);
    Label::setShadowOffset(highlighted ? m_highlightedShadowOffset : m_standardShadowOffset);
}

// NBRoundedLabel

std::shared_ptr<NBRoundedLabel> NBRoundedLabel::create(const plat::Rect& frame)
{
    return std::make_shared<NBRoundedLabel>(frame);
}

void NBRoundedLabel::setText(std::string text)
{
    // The text goes in before the resize, which measures it.
    Label::setText(std::move(text));
    sizeToFit();
}

void NBRoundedLabel::sizeToFit()
{
    View::sizeToFit();
    plat::Rect frame = this->frame();
    // Adds room for the round ends. The fitted size is computed afresh beforehand, so repeated
    // calls do not add up: a text 40 wide gives 50 each time.
    frame.size.width += 10;
    setFrame(frame);
}

void NBRoundedLabel::layoutSubviews()
{
    const plat::Rect bounds = this->bounds();
    // A path does not stretch with its layer, so each layout builds a new mask for the current
    // bounds.
    auto mask = plat::ShapeLayer::create();
    mask->setFrame(bounds);
    // Half the height as radius makes the ends semicircles, for example 10 at a height of 20.
    mask->setPath(plat::BezierPath::roundedRect(bounds, bounds.size.height / 2));
    layer()->setMask(mask);
}

// NBInsetLabel

std::shared_ptr<NBInsetLabel> NBInsetLabel::create(const plat::Rect& frame)
{
    auto view = std::make_shared<NBInsetLabel>(frame);
    view->setUp();
    return view;
}

std::shared_ptr<NBInsetLabel> NBInsetLabel::createFromNib(const plat::Rect& frame)
{
    return std::make_shared<NBInsetLabel>(frame);
}

void NBInsetLabel::setUp()
{
    if (m_label)
        return;
    m_label = plat::Label::create(bounds());
    addSubview(m_label);
}

void NBInsetLabel::setEdgeInsets(const plat::EdgeInsets& insets)
{
    m_edgeInsets = insets;
    setNeedsLayout();
}

void NBInsetLabel::layoutSubviews()
{
    // Layout can run before `setUp` has made the label.
    if (!m_label)
        return;
    const plat::Rect bounds = this->bounds();
    m_label->setFrame({ { bounds.origin.x + m_edgeInsets.left, bounds.origin.y + m_edgeInsets.top },
        { std::max(0.0, bounds.size.width - m_edgeInsets.left - m_edgeInsets.right),
            std::max(0.0, bounds.size.height - m_edgeInsets.top - m_edgeInsets.bottom) } });
}

plat::Size NBInsetLabel::sizeThatFits(plat::Size size) const
{
    if (!m_label)
        return View::sizeThatFits(size);
    const double horizontal = m_edgeInsets.left + m_edgeInsets.right;
    const double vertical = m_edgeInsets.top + m_edgeInsets.bottom;
    // The label is measured in the space left inside the insets; adding them again turns its
    // answer into the size of the whole view.
    plat::Size fitted = m_label->sizeThatFits({ size.width - horizontal, size.height - vertical });
    return { fitted.width + horizontal, fitted.height + vertical };
}
