#pragma once

#include <string>

/// Turns the service's unit description into a unit-type code. The service's "UnitType" number
/// is authoritative; its unit text is not consulted.
class NBUnitTypeParser {
public:
    int parseFromString(const std::string* unit, int ordinal) const { return ordinal; }
};
