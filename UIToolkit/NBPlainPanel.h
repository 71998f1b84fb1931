#pragma once

#include "Platform/Graphics/Color.h"
#include "UIToolkit/NBSky.h"

namespace plat {
class View;
}

/// A plain panel is a screen of texts with no sky of its own under them: the side menu, and the
/// overlays laid over the weather scene with its weather stopped (the alerts, looking ahead, the
/// minute forecast, the bubble options). Its texts read by their own colours, with no halo, in
/// the colours that read on a dark ground: white, white faded with its alpha, light grey, and the
/// tint made lighter (`colorOfTint`).
///
/// Behind it lies the sky of the location on display, bare, in its day or night colour. The night
/// sky is dark enough as it is. The day sky is bright, where white reads at 2.4:1: a panel lays the
/// veil of screens full of text over it (`NBSkyTextHalo::OverlayVeil`, as the search screen and
/// the daily details do), so that by day it is a darker blue on which the same texts read as they
/// do by night, a faded one too, over the day sky's sunset as well. A panel of its own (the side
/// menu) shows the sky's flat colour under that veil (`color`).
///
/// Which sky: day or night as the scene shows it for the location, whatever haze the weather lays
/// over it (the weather is stopped, and hidden, behind an overlay). Main thread only.
class NBPlainPanel {
public:
    /// What a panel lays over the scene behind its texts: by day the veil, by night nothing.
    static plat::Color veil(NBSky sky);
    /// Lays `veil` behind every subview of `panelView`, the view of an overlay (or of its page),
    /// from `top` (in its coordinates) down to its bottom, as wide as it is and following its size:
    /// an overlay under the location bar leaves the bar's strip of sky bright, where the bar's
    /// texts read in the sky's colours, and keeps it so while the overlay is dragged. Laid again,
    /// the same veil view changes.
    static void layVeil(plat::View& panelView, NBSky sky, double top = 0);
    /// The opaque colour of a panel on `sky` with nothing behind it: the sky's flat colour (67, 177,
    /// 227 by day; 19, 20, 50 by night) under `veil`.
    static plat::Color color(NBSky sky);
    /// How well a panel's tinted texts read on it: as the tint lifted for the night sky reads there.
    static constexpr double TintContrast = 5.5;

    /// A tint (the app's, or a control's) as a panel's tinted texts and glyphs show it on `sky`:
    /// its own hue, lighter until it reads on `color` at `ratio` (by night, at `TintContrast`, the
    /// very colour of `NBSkyTextHalo::colorOnSky`). Thin small letters, which show dimmer than
    /// their colour, ask for more.
    static plat::Color colorOfTint(const plat::Color& tint, NBSky sky, double ratio = TintContrast);
};
