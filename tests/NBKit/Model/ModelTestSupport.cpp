/*
 * Supplies JSON fixtures and a scoped unit system to the model tests, setting the temporary
 * container before the shared preferences are first used here.
 */
#include "tests/NBKit/Model/ModelTestSupport.h"

#include "NBKit/Model/NBUnitPreferences.h"
#include "Platform/Foundation/Container.h"
#include "tests/Support/TemporaryDirectory.h"

#include <gtest/gtest.h>

namespace veldrin::test {

nlohmann::json fixture(std::string_view text)
{
    // Exceptions are turned off, so bad text yields a discarded value that the next line can
    // report.
    auto value = nlohmann::json::parse(text, nullptr, false);
    EXPECT_FALSE(value.is_discarded()) << "malformed fixture: " << text;
    return value;
}

namespace {

std::shared_ptr<NBUnitPreferences> sharedUnitPreferences()
{
    // Removed at exit, after the store (made later) has gone.
    static TemporaryDirectory home;
    static const bool containerSet = [] {
        plat::Container::setCurrent(home.path(), "NBKitTests");
        return true;
    }();
    (void)containerSet;
    return NBUnitPreferences::sharedPreferences();
}

}

ScopedUnitSystem::ScopedUnitSystem(int unitSystem)
{
    // Goes through the helper so that the container is in place first.
    auto preferences = sharedUnitPreferences();
    m_previous = preferences->unitSystem();
    m_previousWasSet = preferences->unitSystemHasBeenSet();
    preferences->setUnitSystem(unitSystem);
}

ScopedUnitSystem::~ScopedUnitSystem()
{
    // With no earlier choice there is none to restore, so -1 is passed.
    NBUnitPreferences::sharedPreferences()->setUnitSystem(m_previousWasSet ? m_previous : -1);
}

}
