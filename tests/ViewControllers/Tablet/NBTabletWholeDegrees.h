#pragma once

// Values in the user's unit round freezing, and the whole degrees every tablet screen shows for
// them, as the now screen's centre and the bar's circle show them: halves away from zero, never
// "-0". A cut toward zero would read -0.9 as 0 and 5.6 as 5.

namespace veldrin::test {

struct TabletWholeDegrees {
    double value;
    const char* whole;
};

inline constexpr TabletWholeDegrees tabletWholeDegrees[] = {
    { -0.9, "-1" }, { -0.4, "0" }, { 5.4, "5" }, { 5.6, "6" }, { 0.5, "1" }, { -0.5, "-1" },
};

}
