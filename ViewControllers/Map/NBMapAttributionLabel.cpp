/*
 * A small bold label in translucent black whose text gets a white glow.
 */
#include "ViewControllers/Map/NBMapAttributionLabel.h"

#include "Platform/Graphics/Font.h"

std::shared_ptr<NBMapAttributionLabel> NBMapAttributionLabel::create(const plat::Rect& frame)
{
    return std::make_shared<NBMapAttributionLabel>(frame);
}

NBMapAttributionLabel::NBMapAttributionLabel(const plat::Rect& frame)
    : plat::Label(frame)
{
    setup();
}

void NBMapAttributionLabel::setup()
{
    setFont(plat::Font::boldSystem(9));
    setTextColor(plat::Color::fromRGB(0, 0, 0, 0.55));
}

void NBMapAttributionLabel::setText(std::string text)
{
    // The text is copied here because the attributed string below still needs it, and moves it
    // only then. With no offset the shadow spreads evenly around the letters.
    plat::Label::setText(text);
    plat::TextAttributes glow { .shadow = plat::TextShadow { .offset = { 0, 0 }, .blur = 1.0, .color = plat::Color::fromRGB(1, 1, 1, 1.0) } };
    setAttributedText(plat::AttributedString(std::move(text), glow));
}
