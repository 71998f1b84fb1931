#pragma once

#include "Platform/Graphics/Color.h"
#include "UIToolkit/NBSky.h"

#include <optional>

namespace plat {
class View;
struct TextShadow;
}

/// Text that lies straight on the weather scene has to read over whatever the sky shows behind it:
/// the plain night sky, the bright day sky, white cloud, snow, the sun and the moon. White text does
/// so on a soft dark shadow round its glyphs, no denser than white needs over white cloud; over the
/// night it is as dark as the sky and does not show. Tinted text takes a colour of the tint's own
/// hue for its sky: by night a lighter one that reads on the night sky by itself, on a denser dark
/// shadow that carries it over grey cloud; by day a darker one that reads on the day sky, cloud
/// and sun by itself and takes no shadow. The halo is the shadow of the text view's layer, so it
/// reaches past the view's own bounds and is drawn once with the view's bitmap. Text on a plain
/// panel (the side menu, an overlay, the search screen) reads by its own colour and takes no halo.
/// Main thread only.
namespace NBSkyTextHalo {

/// The veil a screen full of text lays over the whole scene behind it (the search screen, the
/// daily details): white text, and the search's light grey second lines, read on it at 4.5:1 over
/// any sky, white cloud and the first launch's pale sunset too, and what it covers, the sun and the
/// moon too, reads as lying behind it.
constexpr plat::Color OverlayVeil = plat::Color::fromWhite(0, 0.65);

/// Whether text of this colour is light: it reads on the dark halo.
bool isLightText(plat::Color textColor);
/// The colour text of `textColor` shows on `sky`: light text as it is; a dark one (the tint) in
/// its own hue, by night mixed with white until it reads on the night sky by itself with room to
/// spare (5.5:1), by day at half its brightness, which reads on the day sky by itself (5:1).
plat::Color colorOnSky(plat::Color textColor, NBSky sky);
/// The colour of text of `textColor` that lies on a plain `ground`: the colour itself where it
/// reads there at `ratio`, else the nearest of its hue that does (lighter on a dark ground, darker
/// on a light one).
plat::Color colorReadingOn(plat::Color textColor, plat::Color ground, double ratio);
/// The colour of sky text of `textColor` (as `colorOnSky` gives it) faded to `fade` (1 is the
/// colour itself) to say it matters less. Light text keeps its halo whole: a text faded with its
/// alpha fades its halo with it, so this one is opaque, the colour the faded text shows over its
/// halo. Dark text has no halo and fades with its alpha.
plat::Color fadedColor(plat::Color textColor, double fade);
/// Gives `textView` (a label, or a button's title label) the halo that text of `textColor` needs
/// over a busy ground (the sky, a map): a dark one round light text, the fainter the lighter the
/// text; a light one round dark text; a clear colour takes the halo away.
void apply(plat::View& textView, plat::Color textColor);
/// The halo of sky text shown in `shownColor` (as `colorOnSky` gives it): that of `apply` round
/// light text; none round the day's dark tint, which reads by itself.
void applyOnSky(plat::View& textView, plat::Color shownColor);
/// Takes the halo away.
void remove(plat::View& textView);
/// The halo of `apply` as a text run's shadow, for titles a control draws from its text attributes.
plat::TextShadow textShadowFor(plat::Color textColor);
/// The halo of `applyOnSky` as a text run's shadow; none round the day's dark tint.
std::optional<plat::TextShadow> textShadowOnSky(plat::Color shownColor);

}
