/*
 * Checks how time zones are built from fixed offsets and from names, and how the device's zone and
 * the current locale follow environment variables until a value is set in code. Two fixed
 * instants, one in January-side standard time and one in northern summer, ask the same zone on
 * both sides of a daylight saving change. The device zone and the locale configuration are shared
 * by the whole process, so the tests that use them drop any override first. They then change TZ or
 * LANG through a guard object whose scope ends before the next value is tried.
 */
#include "Platform/Foundation/Locale.h"
#include "Platform/Foundation/TimeZone.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

using namespace plat;

namespace {

const Date winter = Date::fromTimeIntervalSince1970(1416492900); // 2014-11-20 14:15:00 UTC
const Date summer = Date::fromTimeIntervalSince1970(1405865700); // 2014-07-20 14:15:00 UTC

// Sets an environment variable for one test and puts the old value back.
class ScopedEnvironment {
public:
    // The name pointer is kept, not copied, so it must outlive the guard; the tests pass literals.
    // A null value unsets the variable for the guard's lifetime.
    ScopedEnvironment(const char* name, const char* value)
        : m_name(name)
    {
        // The old value is copied into a string because a later setenv may invalidate the pointer
        // getenv returned.
        if (const char* old = std::getenv(name))
            m_old = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnvironment()
    {
        // An empty optional means the variable did not exist, which is not the same as existing
        // with an empty value, so it is unset again.
        if (m_old)
            setenv(m_name, m_old->c_str(), 1);
        else
            unsetenv(m_name);
    }

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

}

TEST(TimeZoneTest, FixedOffsetsKeepEverySecond)
{
    struct Case {
        int seconds;
        const char* identifier;
        const char* abbreviation;
    };
    // 20700 is 5 * 3600 + 45 * 60, so the identifier pads it to +0545 and the abbreviation writes
    // +5:45. Zero minutes are left out of the abbreviation (GMT-5) unless seconds follow, as 3601
    // shows with 1:00:01.
    const Case cases[] = {
        { 19800, "GMT+0530", "GMT+5:30" },
        { 20700, "GMT+0545", "GMT+5:45" },
        { -12600, "GMT-0330", "GMT-3:30" },
        { -18000, "GMT-0500", "GMT-5" },
        { 0, "GMT", "GMT" },
        { 3601, "GMT+010001", "GMT+1:00:01" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        TimeZone zone = TimeZone::fixedOffset(c.seconds);
        EXPECT_EQ(zone.identifier(), c.identifier);
        EXPECT_EQ(zone.abbreviation(winter), c.abbreviation);
        EXPECT_EQ(zone.secondsFromGMT(winter), c.seconds);
        EXPECT_EQ(zone.secondsFromGMT(summer), c.seconds);
        EXPECT_EQ(zone.fixedSecondsFromGMT(), c.seconds);
        // The identifier names the same zone again.
        EXPECT_EQ(TimeZone::named(c.identifier), zone);
    }
}

TEST(TimeZoneTest, NamedZonesFollowDaylightSavingTime)
{
    auto newYork = TimeZone::named("America/New_York");
    ASSERT_TRUE(newYork);
    EXPECT_EQ(newYork->identifier(), "America/New_York");
    EXPECT_EQ(newYork->secondsFromGMT(winter), -18000);
    EXPECT_EQ(newYork->secondsFromGMT(summer), -14400);
    EXPECT_EQ(newYork->abbreviation(winter), "EST");
    EXPECT_EQ(newYork->abbreviation(summer), "EDT");
    EXPECT_FALSE(newYork->isDaylightSavingTime(winter));
    EXPECT_TRUE(newYork->isDaylightSavingTime(summer));
    // New York's offset changes over the year, so there is no fixed one to give.
    EXPECT_FALSE(newYork->fixedSecondsFromGMT());

    auto kathmandu = TimeZone::named("Asia/Kathmandu");
    ASSERT_TRUE(kathmandu);
    EXPECT_EQ(kathmandu->secondsFromGMT(winter), 20700);

    EXPECT_EQ(TimeZone::named("UTC"), TimeZone::gmt());
    EXPECT_NE(*newYork, *TimeZone::named("America/Chicago"));
    // Sharing an offset does not make two zones equal: the fixed zone stays at -18000 in summer,
    // when New York is at -14400.
    EXPECT_NE(TimeZone::fixedOffset(-18000), *newYork);
}

TEST(TimeZoneTest, UnknownAndMalformedNamesGiveNone)
{
    EXPECT_EQ(TimeZone::named("GMT+05:30"), TimeZone::fixedOffset(19800));
    // The sign covers all three parts: -(3 * 3600 + 30 * 60 + 15) is -12615.
    EXPECT_EQ(TimeZone::named("GMT-03:30:15"), TimeZone::fixedOffset(-12615));
    EXPECT_EQ(TimeZone::named("GMT-03"), TimeZone::fixedOffset(-10800));
    // These fail on an hour out of range, a part without its two digits, a dangling colon, too
    // many digits or a trailing space after a real name.
    for (const char* name : { "", "Mars/Olympus_Mons", "GMT+2500", "GMT+05:3", "GMT+0:530", "GMT+05:", "GMT+05:30:", "GMT+053",
             "GMT+ab", "GMT+01020304", "America/New_York " })
        EXPECT_FALSE(TimeZone::named(name)) << name;
}

TEST(TimeZoneTest, DeviceZoneComesFromTheEnvironmentUnlessSet)
{
    // An override left by an earlier test would hide TZ, so it goes first.
    TimeZone::resetDevice();
    {
        ScopedEnvironment tz("TZ", "Asia/Kolkata");
        EXPECT_EQ(TimeZone::device().identifier(), "Asia/Kolkata");
        EXPECT_EQ(TimeZone::device().secondsFromGMT(winter), 19800);

        // The set zone wins while TZ still names Kolkata; after the reset the environment answers
        // again.
        TimeZone::setDevice(TimeZone::fixedOffset(-12600));
        EXPECT_EQ(TimeZone::device(), TimeZone::fixedOffset(-12600));
        TimeZone::resetDevice();
        EXPECT_EQ(TimeZone::device().identifier(), "Asia/Kolkata");
    }
    {
        // POSIX allows a colon before the zone name in TZ, and it must not end up in the
        // identifier. No reset comes between these blocks, so the changed variable has to be
        // noticed without one.
        ScopedEnvironment tz("TZ", ":America/Denver");
        EXPECT_EQ(TimeZone::device().identifier(), "America/Denver");
    }
    {
        ScopedEnvironment tz("TZ", "No/Such_Zone");
        EXPECT_EQ(TimeZone::device(), TimeZone::gmt());
    }
}

TEST(LocaleTest, CurrentLocaleAndLanguagesComeFromLangUnlessSet)
{
    Locale::resetConfiguration();
    {
        // The encoding after the dot is dropped. The locale identifier keeps the underscore, while
        // the language list uses a hyphen.
        ScopedEnvironment lang("LANG", "pt_PT.UTF-8");
        EXPECT_EQ(Locale::current().identifier(), "pt_PT");
        EXPECT_EQ(Locale::current().languageCode(), "pt");
        EXPECT_EQ(Locale::preferredLanguages(), std::vector<std::string> { "pt-PT" });
    }
    // These values name no language, so the locale falls back to en_US. The empty string leaves
    // the variable set but empty.
    for (const char* value : { "C", "POSIX", "C.UTF-8", "" }) {
        ScopedEnvironment lang("LANG", value);
        EXPECT_EQ(Locale::current().identifier(), "en_US") << value;
        EXPECT_EQ(Locale::preferredLanguages(), std::vector<std::string> { "en-US" }) << value;
    }

    Locale::setCurrent(Locale::named("fr_FR"));
    Locale::setPreferredLanguages({ "zh-Hans", "en" });
    EXPECT_EQ(Locale::current().identifier(), "fr_FR");
    EXPECT_EQ(Locale::preferredLanguages(), (std::vector<std::string> { "zh-Hans", "en" }));
    // Drops both overrides so that they don't reach later tests in this process.
    Locale::resetConfiguration();
    EXPECT_EQ(Locale::posix().identifier(), "en_US_POSIX");
}

TEST(LocaleTest, RightToLeftByLanguage)
{
    // Tags with a region count by their language, whether a hyphen or an underscore joins the two.
    // Empty and unreadable tags below count as left to right.
    for (const char* language : { "ar", "he", "he-IL", "fa_IR", "ur", "ar-SA" })
        EXPECT_TRUE(Locale::isRightToLeft(language)) << language;
    for (const char* language : { "en", "en-US", "pt-PT", "zh-Hans", "ja", "", "??" })
        EXPECT_FALSE(Locale::isRightToLeft(language)) << language;
}
