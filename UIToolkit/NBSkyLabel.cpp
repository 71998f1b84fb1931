#include "UIToolkit/NBSkyLabel.h"

#include "UIToolkit/NBSkyTextHalo.h"

std::shared_ptr<NBSkyLabel> NBSkyLabel::create(const plat::Rect& frame)
{
    return std::make_shared<NBSkyLabel>(frame);
}

NBSkyLabel::NBSkyLabel(const plat::Rect& frame)
    : Label(frame)
{
    setTextColor(plat::Color::white());
    NBSkyTextHalo::apply(*this, textColor());
}

void NBSkyLabel::updateHalo()
{
    if (auto sky = nb_skyOfView(*this)) {
        NBSkyTextHalo::applyOnSky(*this, textColor(), *sky);
        m_wearsSkyHalo = true;
    } else if (m_wearsSkyHalo) {
        // Off the sky again: the halo it was made with. Until it lies on a sky, the halo its screen
        // gives it (a screen without day and night may give it one of its own) stays.
        NBSkyTextHalo::apply(*this, textColor());
        m_wearsSkyHalo = false;
    }
}

void NBSkyLabel::tintColorDidChange()
{
    // Also called when the label moves in the tree, and so onto another sky or off it.
    Label::tintColorDidChange();
    updateHalo();
}
