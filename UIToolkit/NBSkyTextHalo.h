#pragma once

#include "Platform/Graphics/Color.h"

namespace plat {
class View;
struct Shadow;
struct TextShadow;
}

/// Text that lies straight on the weather scene has to read over whatever the sky shows behind it:
/// the plain night sky, the bright day sky, white cloud, snow, the sun and the moon. It does so as
/// light text on a soft dark shadow round its glyphs: over a bright sky the shadow lays the dark
/// ground the letters need, over the night it is as dark as the sky and does not show. Tinted text
/// takes a lighter colour of the tint's own hue there, one that reads on the night sky by itself.
/// The halo is the shadow of the text view's layer, so it reaches past the view's own bounds and is
/// drawn once with the view's bitmap. Text on a plain panel (the side menu, a veil over the whole
/// scene) reads by its own colour and takes no halo. Main thread only.
namespace NBSkyTextHalo {

/// The veil a screen full of text lays over the whole scene behind it (the search screen, the
/// daily details): white text reads on it over any sky, and what it covers, the sun and the moon
/// too, reads as lying behind it.
constexpr plat::Color OverlayVeil = plat::Color::fromWhite(0, 0.55);

/// Whether text of this colour is light: it reads on the dark halo.
bool isLightText(plat::Color textColor);
/// The colour text of `textColor` shows on the sky: light text as it is; a dark one (the tint)
/// mixed with white, which keeps its hue, until it reads on the night sky by itself with room to spare (5.5:1).
plat::Color colorOnSky(plat::Color textColor);
/// The colour of text of `textColor` that lies on a plain `ground`: the colour itself where it
/// reads there at `ratio`, else the nearest of its hue that does (lighter on a dark ground, darker
/// on a light one).
plat::Color colorReadingOn(plat::Color textColor, plat::Color ground, double ratio);
/// The colour of sky text of `textColor` faded to `fade` (1 is the colour itself) to say it matters
/// less. A text faded with its alpha fades its halo with it (the halo is drawn from the letters'
/// own coverage); this one is opaque, the colour the faded text shows over its halo, so the halo
/// under it stays whole.
plat::Color fadedColor(plat::Color textColor, double fade);
/// Gives `textView` (a label, or a button's title label) the halo that text of `textColor` needs
/// on the sky: a dark one round light text, the fainter the lighter the text; a light one round
/// dark text; a clear colour takes the halo away.
void apply(plat::View& textView, plat::Color textColor);
/// Takes the halo away.
void remove(plat::View& textView);
/// The same halo as a drawing shadow, for text a view draws itself (within its own bounds).
plat::Shadow shadowFor(plat::Color textColor);
/// The same halo as a text run's shadow, for titles a control draws from its text attributes.
plat::TextShadow textShadowFor(plat::Color textColor);

}
