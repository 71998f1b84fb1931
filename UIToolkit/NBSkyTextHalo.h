#pragma once

#include "Platform/Graphics/Color.h"
#include "UIToolkit/NBSky.h"

#include <optional>

namespace plat {
class View;
struct TextShadow;
}

/// Text that lies straight on the weather scene has to read over whatever the sky shows behind it:
/// the plain night sky, the day sky in every weather, white cloud, fog, snow, the sun and the moon.
///
/// By night light text lies on a dark halo round its glyphs: white on a soft one, no denser than
/// white needs over white cloud; the tint, lifted to a lighter colour of its own hue that reads on
/// the night sky by itself, on a denser one that carries it over grey cloud. Over the night sky
/// either halo is as dark as the sky and does not show.
///
/// By day the colour follows how bright the sky is (`NBSky`). Where a dark colour of the tint's hue
/// reads on the sky's darkest ground by itself (a clear or hazy day, fog) the tint takes it and no
/// shadow. Where the sky is too grey for that (rain, snow, storm) the tint is lifted, as by night.
/// Light text takes a soft shade, wide and faint, only as dense as its colour needs over the sky's
/// brightest ground, and none where the sky is dark enough for it: a shade, not an outline.
///
/// The halo is the shadow of the text view's layer, so it reaches past the view's own bounds and
/// is drawn once with the view's bitmap. Text on a plain panel (the side menu, an overlay, the
/// search screen) reads by its own colour and takes no halo. Main thread only.
namespace NBSkyTextHalo {

/// The veil a screen full of text lays over the whole scene behind it (the search screen, the
/// daily details): white text, and the search's light grey second lines, read on it at 4.5:1 over
/// any sky, white cloud and the first launch's pale sunset too, and what it covers, the sun and the
/// moon too, reads as lying behind it.
constexpr plat::Color OverlayVeil = plat::Color::fromWhite(0, 0.65);

/// Whether text of this colour is light: it reads on the dark halo.
bool isLightText(plat::Color textColor);
/// The colour text of `textColor` shows on `sky`. Light text as it is. A dark one (the tint) in its
/// own hue: by night mixed with white until it reads on the night sky by itself with room to spare
/// (5.5:1); by day at half its brightness (as the side menu shows its chosen unit), darkened further
/// where need be until it reads on the sky's darkest ground by itself (4.5:1); where no colour of
/// its hue dark enough to show the hue does, mixed with white until a soft shade carries it over
/// the sky's brightest ground, and no darker than by night.
plat::Color colorOnSky(plat::Color textColor, const NBSky& sky);
/// The colour of text of `textColor` that lies on a plain `ground`: the colour itself where it
/// reads there at `ratio`, else the nearest of its hue that does (lighter on a dark ground, darker
/// on a light one).
plat::Color colorReadingOn(plat::Color textColor, plat::Color ground, double ratio);
/// The colour of sky text of `textColor` (as `colorOnSky` gives it) on `sky` faded to `fade` (1 is
/// the colour itself) to say it matters less. Light text keeps its halo whole: a text faded with
/// its alpha fades its halo with it, so this one is opaque, the colour the faded text shows over
/// its halo (by night, or where the sky is not known, its dark halo; by day the sky's brightest
/// ground as its shade darkens it). Dark text has no halo and fades with its alpha.
plat::Color fadedColor(plat::Color textColor, double fade, const std::optional<NBSky>& sky = std::nullopt);
/// Gives `textView` (a label, or a button's title label) the halo that text of `textColor` needs
/// over a busy ground that is not a known sky (a map, or a text whose sky is not known): a dark
/// one round light text, the fainter the lighter the text; a light one round dark text; a clear
/// colour takes the halo away.
void apply(plat::View& textView, plat::Color textColor);
/// The halo of sky text shown in `shownColor` (as `colorOnSky` gives it) on `sky`: by night that
/// of `apply` round light text; by day the soft shade light text needs there, if any, denser for a
/// text faded with its view's alpha (set the alpha first), which fades its shade too; none round
/// dark text, which reads by itself.
void applyOnSky(plat::View& textView, plat::Color shownColor, const NBSky& sky);
/// The halo of text of `textColor` where it lies: on `sky` that of `applyOnSky`; on none (a text on
/// the scene whose sky is not known, as on a screen without day and night) that of `apply`.
void applyWhereItLies(plat::View& textView, plat::Color textColor, const std::optional<NBSky>& sky);
/// Takes the halo away.
void remove(plat::View& textView);
/// The halo of `apply` as a text run's shadow, for titles a control draws from its text attributes.
plat::TextShadow textShadowFor(plat::Color textColor);
/// The halo of `applyOnSky` as a text run's shadow; none where that gives none.
std::optional<plat::TextShadow> textShadowOnSky(plat::Color shownColor, const NBSky& sky);

}
