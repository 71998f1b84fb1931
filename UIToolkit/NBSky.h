#pragma once

#include <optional>

namespace plat {
class View;
}

/// The sky a text lies on when it lies straight on the weather scene: the dark night sky, or the
/// day sky as bright as the scene shows it for its weather and hour. A day sky is told by its
/// ground at the size of a word: `darkest`, the darkest ground a text meets on it (the plain sky
/// between clouds, a grey haze, a dark cloud), and `brightest`, the brightest one (white cloud,
/// fog, the sun's glare), each a relative luminance from 0 (black) to 1 (white). Text colours and
/// halos are chosen by them (`NBSkyTextHalo`): a clear or foggy day is bright enough for a dark
/// tint to read by itself, a grey day of rain, snow or storm is not.
class NBSky {
public:
    /// The night sky.
    static const NBSky Night;
    /// The clear day sky: its plain blue, with the sun and white cloud across it.
    static const NBSky Day;

    /// A day sky whose ground runs from `darkest` to `brightest` (each kept within 0 and 1, and
    /// the brightest no darker than the darkest).
    static NBSky day(double darkest, double brightest);

    bool isNight() const { return m_night; }
    double darkest() const { return m_darkest; }
    double brightest() const { return m_brightest; }

    bool operator==(const NBSky&) const = default;

private:
    constexpr NBSky(bool night, double darkest, double brightest)
        : m_night(night)
        , m_darkest(darkest)
        , m_brightest(brightest)
    {
    }

    bool m_night;
    double m_darkest;
    double m_brightest;
};

// The luminances of `NBColor::nightSkyColor` and `NBColor::daySkyColor`.
inline constexpr NBSky NBSky::Night { true, 0.0087, 0.0087 };
inline constexpr NBSky NBSky::Day { false, 0.382, 1 };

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
