#pragma once

#include "Locations/Search/NBEasterEggChecking.h"

#include <memory>

namespace plat {
class Image;
}

/// What the shell asks of the easter-egg switchboard, whose class lives with the animated scene
/// above the shell: the search screens' hidden-words check and the refresh control's frames.
/// The composition root makes one, switched off.
class NBEasterEggsSwitching : public NBEasterEggChecking {
public:
    /// A picture in place of the refresh control's own frame `frame`; none keeps the control's own.
    virtual std::shared_ptr<const plat::Image> alienAnimationFrame(int frame) = 0;
};
