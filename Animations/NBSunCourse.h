#pragma once

#include <memory>
#include <optional>

class NBDailyForecast;
class NBUserLocation;

/// How the sun goes on one forecast day: it rises or sets, or, far from the equator, it stays
/// below the horizon all day (polar night) or above it (midnight sun). The service tells the last
/// two apart by nothing in the day's sun: both come without a rise and without a set.
enum class NBSunCourse { RisesOrSets, NeverRises, NeverSets };

/// The course of `day`'s sun at `latitude` (degrees, north positive). A rise or a set means it
/// rises or sets. Without either, the sun stays up when it stands over the latitude's side of the
/// equator that day (between the March and the September equinox for the north) and down
/// otherwise; without a latitude, it stays up when the day has hours of sunshine. Any thread.
NBSunCourse nb_sunCourseForDay(const NBDailyForecast& day, std::optional<double> latitude);

/// The latitude of a page's location, none when it has no position.
std::optional<double> nb_latitudeOfUserLocation(const std::shared_ptr<NBUserLocation>& userLocation);
