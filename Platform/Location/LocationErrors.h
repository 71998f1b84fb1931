#pragma once

#include <cstdint>

namespace plat::locationError {

/// The error domain of location fixes and geocoding, and the codes product code tests for.
inline constexpr const char* Domain = "kCLErrorDomain";

inline constexpr std::int64_t LocationUnknown = 0;   ///< no fix available right now; updates go on
inline constexpr std::int64_t Denied = 1;            ///< the user (or policy) refused location access
inline constexpr std::int64_t Network = 2;           ///< the geocoding service could not be reached
inline constexpr std::int64_t GeocodeFoundNoResult = 8;
inline constexpr std::int64_t GeocodeCanceled = 10;

}
