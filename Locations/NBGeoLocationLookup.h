#pragma once

#include "Platform/Foundation/Error.h"

#include <optional>

/// Where the weather-location lookup of the device's position stands: idle (none was asked for,
/// or the latest found its location), running, or failed with the service's error. The screens
/// that wait for the GPS location say from it why there is none yet.
struct NBGeoLocationLookup {
    enum class Phase {
        Idle,
        LookingUp,
        Failed,
    };

    Phase phase { Phase::Idle };
    /// Why the latest lookup failed; set in `Failed` only.
    std::optional<plat::Error> error;

    bool isLookingUp() const { return phase == Phase::LookingUp; }
    bool hasFailed() const { return phase == Phase::Failed; }
};
