#pragma once

#include "Platform/Graphics/Color.h"

namespace plat {
class View;
struct Shadow;
struct TextShadow;
}

/// Text that lies straight on the weather scene has to read over whatever the sky shows behind it:
/// the plain day and night skies, white cloud, snow, fog, the sun and the moon. A soft halo of the
/// other lightness round the glyphs does that while the text keeps the colour its screen gives it:
/// a dark halo round light (white) text, a light one round dark (tinted) text. The halo is the
/// shadow of the text view's layer, so it reaches past the view's own bounds and is drawn once with
/// the view's bitmap. Main thread only.
namespace NBSkyTextHalo {

/// The veil a screen full of text lays over the whole scene behind it (the search screen, the
/// daily details): white text reads on it over any sky, and what it covers, the sun and the moon
/// too, reads as lying behind it.
constexpr plat::Color OverlayVeil = plat::Color::fromWhite(0, 0.55);

/// Whether text of this colour is light, and so takes the dark halo.
bool isLightText(plat::Color textColor);
/// The colour of text of `textColor` faded to `fade` (1 is the colour itself) to say it matters
/// less, for text that carries the halo. A text faded with its alpha fades its halo with it (the
/// halo is drawn from the letters' own coverage), and then reads at under 2:1 where the sky is
/// hardest; this one is opaque, the colour the faded text shows over a whole halo, so the halo
/// under it stays whole. It fades no further than keeps it 3.5:1 against the halo's ground.
plat::Color fadedColor(plat::Color textColor, double fade);
/// Gives `textView` (a label, or a button's title label) the halo that suits text of `textColor`;
/// a clear colour takes the halo away.
void apply(plat::View& textView, plat::Color textColor);
/// Takes the halo away.
void remove(plat::View& textView);
/// The same halo as a drawing shadow, for text a view draws itself (within its own bounds).
plat::Shadow shadowFor(plat::Color textColor);
/// The same halo as a text run's shadow, for titles a control draws from its text attributes.
plat::TextShadow textShadowFor(plat::Color textColor);

}
