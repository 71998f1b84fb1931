#pragma once

/// A latitude and longitude in degrees, as a map annotation reports its position.
struct NBCoordinate {
    double latitude { 0 };
    double longitude { 0 };

    bool operator==(const NBCoordinate&) const = default;
};
