#pragma once

#include "Platform/UI/Label.h"
#include "UIToolkit/NBSky.h"

#include <memory>

/// A label of light text (white, a pale grey) that lies straight on the weather scene. On a sky a
/// controller up its tree bears (`nb_skyOfView`: a location page's) it wears the halo its text
/// colour needs on that sky (`NBSkyTextHalo::applyOnSky`) and follows the sky as it changes and as
/// the label moves in the tree. On no sky it knows (a card on a screen without day and night) it
/// keeps the halo of `NBSkyTextHalo::apply`, which reads over any sky, that it is made with, or
/// the one its screen gives it. `updateHalo` brings the halo up to date after the text colour
/// changes. Main thread only.
class NBSkyLabel : public plat::Label
    , public NBSkyFollowing {
public:
    static std::shared_ptr<NBSkyLabel> create(const plat::Rect& frame = {});
    explicit NBSkyLabel(const plat::Rect& frame);

    void updateHalo();

    void tintColorDidChange() override;
    void skyDidChange() override { updateHalo(); }

private:
    bool m_wearsSkyHalo { false };
};
