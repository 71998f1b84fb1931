#pragma once

#include "Platform/Scene/EmitterNode.h"

#include <memory>
#include <string_view>

/// The emitter every particle effect of the weather scene is loaded as: the emitter file of that
/// name, carrying the name. Adds the fall-time rule the precipitation uses and the widening to the
/// scene's width. Main thread only.
class NBEmitterNode : public plat::EmitterNode {
public:
    /// The longest a particle is made to live when the fall rule gives no finite positive time
    /// (a particle that never falls, or rises for ever).
    static constexpr double MaximumFallLifetime = 60;

    /// The emitter file `name`, its texture preloaded, named `name`; none when the file is missing
    /// (or refused, which is logged once).
    static std::shared_ptr<NBEmitterNode> nb_emitterNodeNamed(std::string_view name);

    const char* kindName() const override { return "NBEmitterNode"; }

    /// Sets the particle lifetime to the time a particle takes to fall `height` points from its
    /// start (vertical start speed and acceleration), clamped to (0, `MaximumFallLifetime`].
    void adjustDurationForHeight(double height);
    /// The time to fall `height`, before clamping: infinite for no vertical motion, negative when
    /// the particle never gets there.
    static double fallTime(double height, double speed, double emissionAngle, double yAcceleration);

    /// Stretches the birth rectangle to `width` when it is narrower, raising the birth rate in
    /// proportion so the density per point stays; nothing when its width is not above 0. Answers
    /// the factor applied to the rate (1 for none).
    double widenToWidth(double width);

private:
    NBEmitterNode() = default;
};
