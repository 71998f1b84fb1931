#pragma once

#include "Platform/UI/ViewController.h"
#include "UIToolkit/NBSky.h"

namespace veldrin::test {

/// A controller that bears a sky over its view, as a location page does: texts placed in its view
/// lie on `shown`. Tell them of a change with `nb_skyDidChange(*view())`.
class SkyBearer : public plat::ViewController
    , public NBSkyBearing {
public:
    static std::shared_ptr<SkyBearer> create(NBSky sky = NBSky::Night)
    {
        auto bearer = std::make_shared<SkyBearer>();
        bearer->shown = sky;
        return bearer;
    }
    NBSky sky() const override { return shown; }
    NBSky shown { NBSky::Night };
};

}
