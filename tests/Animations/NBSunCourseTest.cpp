/*
 * Checks how a day without sunrise and sunset is classed as polar night or midnight sun, and where
 * the latitude for that comes from. The first test feeds hand-made days through
 * nb_sunCourseForDay, where a sunrise or a sunset settles the answer, then latitude with date,
 * then the hours of sunshine. The second test checks that nb_latitudeOfUserLocation gives no value
 * until the user location holds a position.
 */
#include "Animations/NBSunCourse.h"

#include "Locations/NBUserLocation.h"
#include "NBKit/Model/NBDailyForecast.h"

#include <gtest/gtest.h>

namespace {

// 07:00 local in Tromsø on 8 December 2014 and on 11 June 2015.
constexpr double tromsoDecember = 1418018400;
constexpr double tromsoJune = 1434000000;

// The NBSun is left unset, so the course has to follow from the date, the latitude or the hours of
// sunshine.
NBDailyForecast sunlessDay(double date, std::optional<double> hoursOfSun)
{
    NBDailyForecast day;
    day.setDate(plat::Date::fromTimeIntervalSince1970(date));
    day.setHoursOfSun(hoursOfSun);
    return day;
}

}

TEST(NBSunCourseTest, ADayWithoutSunriseAndSunsetIsPolarNightOrMidnightSunByItsLatitudeAndDate)
{
    struct Case {
        const char* what;
        NBDailyForecast day;
        std::optional<double> latitude;
        NBSunCourse course;
    };
    NBDailyForecast risesAndSets = sunlessDay(tromsoDecember, 0.0);
    NBSun sun;
    sun.setRise(plat::Date::fromTimeIntervalSince1970(tromsoDecember + 3 * 3600));
    sun.setSet(plat::Date::fromTimeIntervalSince1970(tromsoDecember + 6 * 3600));
    risesAndSets.setSun(sun);
    // Copies of the full day get a sun with one end missing: risesOnly keeps the 10:00 sunrise,
    // setsOnly starts from a fresh NBSun with the 13:00 sunset alone.
    NBDailyForecast risesOnly = risesAndSets;
    sun.setSet(std::nullopt);
    risesOnly.setSun(sun);
    NBDailyForecast setsOnly = risesAndSets;
    sun = NBSun {};
    sun.setSet(plat::Date::fromTimeIntervalSince1970(tromsoDecember + 6 * 3600));
    setsOnly.setSun(sun);

    // With a latitude the sunshine does not count: June at 69.65 never sets with 9.9 hours and
    // with 0.0 alike, and at -75.1 the seasons swap. Without a latitude 9.9 hours mean midnight
    // sun and 0.0 polar night. An empty day gives NeverRises even with a latitude.
    const Case cases[] = {
        { "a sunrise and a sunset", risesAndSets, 69.65, NBSunCourse::RisesOrSets },
        { "a sunrise, the sunset after midnight", risesOnly, 69.65, NBSunCourse::RisesOrSets },
        { "a sunset, the sunrise before midnight", setsOnly, 69.65, NBSunCourse::RisesOrSets },
        { "Tromsø in December", sunlessDay(tromsoDecember, 0.0), 69.65, NBSunCourse::NeverRises },
        { "Tromsø in June", sunlessDay(tromsoJune, 9.9), 69.65, NBSunCourse::NeverSets },
        { "Tromsø in June, overcast all day", sunlessDay(tromsoJune, 0.0), 69.65, NBSunCourse::NeverSets },
        { "Antarctica in December", sunlessDay(tromsoDecember, 0.0), -75.1, NBSunCourse::NeverSets },
        { "Antarctica in June", sunlessDay(tromsoJune, 0.0), -75.1, NBSunCourse::NeverRises },
        { "no latitude, sunshine", sunlessDay(tromsoJune, 9.9), std::nullopt, NBSunCourse::NeverSets },
        { "no latitude, no sunshine", sunlessDay(tromsoDecember, 0.0), std::nullopt, NBSunCourse::NeverRises },
        { "nothing known", NBDailyForecast {}, 69.65, NBSunCourse::NeverRises },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(nb_sunCourseForDay(c.day, c.latitude), c.course);
    }
}

TEST(NBSunCourseTest, TheLatitudeIsThePagesLocationsWhenItHasAPosition)
{
    EXPECT_EQ(nb_latitudeOfUserLocation(nullptr), std::nullopt);
    auto userLocation = std::make_shared<NBUserLocation>();
    EXPECT_EQ(nb_latitudeOfUserLocation(userLocation), std::nullopt);
    NBLocation location;
    NBGeoPosition position;
    position.setLatitude(69.65);
    location.setGeoPosition(position);
    userLocation->setLocation(location);
    EXPECT_EQ(nb_latitudeOfUserLocation(userLocation), 69.65);
}
