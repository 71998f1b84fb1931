#pragma once

#include "Platform/Graphics/Color.h"

#include <vector>

namespace plat {

/// Colours at locations 0…1 along a gradient. Locations left empty spread the colours evenly.
class Gradient {
public:
    struct Stop {
        double location { 0 };
        Color color;
        bool operator==(const Stop&) const = default;
    };

    Gradient() = default;
    explicit Gradient(std::vector<Stop> stops);
    Gradient(const std::vector<Color>& colors, const std::vector<double>& locations = {});

    const std::vector<Stop>& stops() const { return m_stops; }
    /// The colour at `location`, interpolated between the stops around it; clamped at the ends.
    Color colorAt(double location) const;

    bool operator==(const Gradient&) const = default;

private:
    std::vector<Stop> m_stops;
};

}
