#pragma once

#include <optional>

namespace plat {
class View;
}

/// The sky a text lies on when it lies straight on the weather scene: the bright day sky or the
/// dark night sky. Tinted text reads by another colour on each (`NBSkyTextHalo::colorOnSky`).
enum class NBSky {
    Day,
    Night,
};

/// A controller whose view holds texts that lie on the sky and knows which sky that is (a location
/// page: its location's, as the scene shows it). The texts find it up their view tree.
class NBSkyBearing {
public:
    virtual ~NBSkyBearing() = default;
    virtual NBSky sky() const = 0;
};

/// A view or a controller whose texts take their colours from the sky they lie on. Told when the
/// sky changes (`nb_skyDidChange`); a view also looks again when it moves in the tree (its
/// `tintColorDidChange`).
class NBSkyFollowing {
public:
    virtual ~NBSkyFollowing() = default;
    virtual void skyDidChange() = 0;
};

/// The sky `view` lies on: that of the nearest controller up its tree, its own view's first, that
/// bears one. None where no such controller holds it: a plain panel (an overlay, the search
/// screen, the side menu) or a view out of any such tree yet. Main thread only.
std::optional<NBSky> nb_skyOfView(const plat::View& view);

/// Tells every view and controller under `root`, `root` too, that follows the sky that it changed,
/// a view's controller before the view and parents before their subviews. Main thread only.
void nb_skyDidChange(plat::View& root);
