#include "Animations/NBSunCourse.h"

#include "Locations/NBUserLocation.h"
#include "NBKit/Model/NBDailyForecast.h"

#include <cmath>
#include <numbers>

namespace {

// The March equinox of 2000 (20 March, 07:35 UTC) and the tropical year, in seconds: enough to
// tell on which side of the equator the sun stands on a day of polar night or midnight sun, which
// lie weeks from either equinox.
constexpr double sunCourseMarchEquinox2000 = 953537700;
constexpr double sunCourseTropicalYear = 365.24219 * 86400;

bool isSunNorthOfEquator(const plat::Date& date)
{
    const double turns = (date.timeIntervalSince1970() - sunCourseMarchEquinox2000) / sunCourseTropicalYear;
    return std::sin(2 * std::numbers::pi * turns) > 0;
}

}

NBSunCourse nb_sunCourseForDay(const NBDailyForecast& day, std::optional<double> latitude)
{
    if (day.sun().rise() || day.sun().set())
        return NBSunCourse::RisesOrSets;
    if (latitude && day.date()) {
        const bool north = *latitude >= 0;
        return isSunNorthOfEquator(*day.date()) == north ? NBSunCourse::NeverSets : NBSunCourse::NeverRises;
    }
    return day.hoursOfSun().value_or(0) > 0 ? NBSunCourse::NeverSets : NBSunCourse::NeverRises;
}

std::optional<double> nb_latitudeOfUserLocation(const std::shared_ptr<NBUserLocation>& userLocation)
{
    if (!userLocation || !userLocation->location() || !userLocation->location()->geoPosition())
        return std::nullopt;
    return userLocation->location()->geoPosition()->latitude();
}
