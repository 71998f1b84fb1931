#include "UIToolkit/NBTintedLabel.h"

#include "UIToolkit/NBSkyTextHalo.h"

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
    if (!m_useTintColor)
        setUseTintColor(true);
}

void NBTintedLabel::setUseShadow(bool use)
{
    m_useShadow = use;
    Label::setShadowOffset({ 0, 0.5 });
    Label::setShadowColor(use ? std::optional(plat::Color::fromRGB(0, 0, 0, 0.3)) : std::nullopt);
}

std::optional<NBSky> NBTintedLabel::sky() const
{
    return m_keepsHalo ? nb_skyOfView(*this) : std::nullopt;
}

void NBTintedLabel::updateHalo()
{
    // On the sky the soft shadow alone does not carry the text over a bright sky or cloud: with it
    // comes the halo that suits the colour the text is drawn in. A plain panel needs none.
    if (auto onSky = sky())
        NBSkyTextHalo::applyOnSky(*this, textColor(), *onSky);
    else
        NBSkyTextHalo::remove(*this);
}

void NBTintedLabel::setKeepsHalo(bool keeps)
{
    m_keepsHalo = keeps;
    tintColorDidChange();
}

void NBTintedLabel::setUseTintColor(bool use)
{
    m_useTintColor = use;
    tintColorDidChange();
}

void NBTintedLabel::tintColorDidChange()
{
    // Also called when the label moves in the tree, and so onto another sky or off it.
    const auto onSky = sky();
    if (m_useTintColor.value_or(false))
        setTextColor(onSky ? NBSkyTextHalo::colorOnSky(tintColor(), *onSky) : tintColor());
    updateHalo();
}
