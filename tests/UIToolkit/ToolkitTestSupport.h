/*
 * Pins the locale, languages and time zone that formatted text depends on, so that expected
 * strings hold on every machine. These settings and the shared formatters are static state, which
 * is why set-up and tear-down change them in pairs around each test.
 */
#pragma once

#include "Platform/Foundation/Locale.h"
#include "Platform/Foundation/TimeZone.h"
#include "UIToolkit/NBFormatterFactory.h"
#include "tests/Support/ManualClockTest.h"

#include <string>
#include <vector>

namespace veldrin::test {

/// A manual clock, an English (US) user in New York, and fresh shared formatters; everything is
/// put back afterwards.
class ToolkitTest : public ManualClockTest {
protected:
    void SetUp() override
    {
        ManualClockTest::SetUp();
        useLocale("en_US", { "en-US" });
        plat::TimeZone::setDevice(newYork());
    }
    void TearDown() override
    {
        plat::Locale::resetConfiguration();
        plat::TimeZone::resetDevice();
        // Comes after the locale is restored, so that no formatter made for the test's locale is
        // kept.
        NBFormatterFactory::resetSharedFormatters();
        ManualClockTest::TearDown();
    }

    // Tests may call this midway; dropping the shared formatters last makes later ones pick up the
    // new locale.
    void useLocale(const std::string& locale, std::vector<std::string> languages)
    {
        plat::Locale::setCurrent(plat::Locale::named(locale));
        plat::Locale::setPreferredLanguages(std::move(languages));
        NBFormatterFactory::resetSharedFormatters();
    }

    static plat::TimeZone newYork() { return *plat::TimeZone::named("America/New_York"); }
    static plat::TimeZone tokyo() { return *plat::TimeZone::named("Asia/Tokyo"); }
    static plat::Date utc(double secondsSince1970) { return plat::Date::fromTimeIntervalSince1970(secondsSince1970); }
};

}
