#pragma once

#include <nlohmann/json.hpp>

#include <string_view>

namespace veldrin::test {

/// Parses a JSON fixture written in a test; fails the test on a malformed fixture.
nlohmann::json fixture(std::string_view text);

/// Sets the process-wide unit system (and with it the default units) for one test, and restores
/// the previous system afterwards. The first use points the standard user-defaults store at a
/// temporary container, so tests never write to the user's own preferences.
class ScopedUnitSystem {
public:
    explicit ScopedUnitSystem(int unitSystem);
    ~ScopedUnitSystem();
    ScopedUnitSystem(const ScopedUnitSystem&) = delete;
    ScopedUnitSystem& operator=(const ScopedUnitSystem&) = delete;

private:
    int m_previous;
    bool m_previousWasSet;
};

}
