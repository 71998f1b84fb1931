/*
 * Gathers the values that describe one ad request and turns them into text. The constructor reads
 * the location's record, then the cached conditions and daily forecast under the location's key,
 * and last the screen; whatever it can't find stays an empty optional. `targetingPairs()` and
 * `description()` read through the getters, so a gap shows up as its default word in both. The
 * language is the exception: it isn't stored but read from the device at each call.
 */
#include "NecessaryEvils/Ads/NBAdMetadata.h"

#include "AppShell/Navigation/NBLocationManagementController.h"
#include "AppShell/Presentation/NBGenericPagingViewController.h"
#include "Locations/NBUserLocation.h"
#include "NBKit/Model/NBCurrentConditions.h"
#include "NBKit/Model/NBForecastSummary.h"
#include "NBKit/Model/NBLocation.h"
#include "NBKit/Services/NBCurrentConditionsService.h"
#include "NBKit/Services/NBDailyForecastService.h"
#include "Platform/Foundation/Locale.h"
#include "UIToolkit/NBViewAdditions.h"
#include "ViewControllers/ForecastCards/Alerts/NBAlertsViewControllerDataSource.h"
#include "ViewControllers/ForecastCards/Hourly/NBHourlyForecastViewController.h"
#include "ViewControllers/ForecastCards/LookingAhead/NBLFSOverlayViewControllerDataSource.h"

#include <charconv>
#include <cmath>

namespace {

// The stored daily forecast the targeting reads: the 25-day product.
constexpr int adMetadataForecastDays = 25;

// Without a precision, `std::to_chars` writes the shortest text that reads back as the same
// double, with a point whatever the locale: 72.0 gives "72" and 40.71 gives "40.71". Such a text
// has at most 24 characters, so the buffer suffices and the error code needs no check. No
// terminating zero is written, hence the end pointer.
std::string adMetadataNumberText(double value)
{
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

}

const std::map<std::string, std::string>& NBAdMetadata::viewControllersToScreenNames()
{
    static const std::map<std::string, std::string> table {
        { "NBLandingScreenViewController", "current" },
        { "NBLookingAheadViewController", "looking-ahead" },
        { "NBWeatherBubblesViewController", "current" },
        { "NBSunAndMoonViewController", "sectionDefault" },
        { "NBHourlyForecastViewController", "hourly" },
        { "NBDailyForecastViewController", "daily" },
        { "NBMapViewController", "maps" },
        { "NBWeatherBubblesOptionsViewController", "customize" },
        { "NBAlertsViewController", "alerts" },
        // Spelled so on the ad network's side; only a pager of another kind of pages reaches it.
        { "NBGenericPagingViewController", "looking-ahdead" },
        { "NBDailyDetailsPagingViewController", "dailydetails" },
        { "NBMapOverlayViewController", "maps" },
        { "NBSearchViewController", "sectionDefault" },
        { "NBOrvelleOverlayViewController", "sectionDefault" },
        { "NBPrecipioStripViewController", "precipio" },
        { "NBPrecipioCircleViewController", "precipiocircle" },
        { "NBPrecipioListViewController", "precipiolist" },
        { "NBDailyDetailsViewController", "dailydetails" },
    };
    return table;
}

// 40.7128 becomes 4071.28, rounds to 4071 and goes out as "40.71". A value such as -0.004 rounds
// to negative zero, which compares equal to 0.0 and is therefore replaced, giving "0".
std::string NBAdMetadata::coarseCoordinate(double degrees)
{
    double rounded = std::round(degrees * 100.0) / 100.0;
    if (rounded == 0.0)
        rounded = 0.0; // no "-0"
    return adMetadataNumberText(rounded);
}

NBAdMetadata::NBAdMetadata(const std::shared_ptr<NBUserLocation>& userLocation, const plat::ViewController* viewController)
{
    // Without a location only the section is filled in here; the place, weather and location type
    // keep their default words.
    if (userLocation) {
        if (const auto& location = userLocation->location()) {
            if (const auto& area = location->adminArea()) {
                m_country = area->countryId();
                m_state = area->adminAreaId();
            }
            // The "city" value is a location key, not a name: the canonical key where the record
            // has one, else the record's own.
            m_city = location->canonicalLocationKey();
            if (!m_city)
                m_city = location->key();
            m_zip = location->primaryPostalCode();
            if (const auto& position = location->geoPosition()) {
                // Each coordinate is tested by itself, so a position with only one of them still
                // sends that one.
                if (position->latitude())
                    m_latitude = coarseCoordinate(*position->latitude());
                if (position->longitude())
                    m_longitude = coarseCoordinate(*position->longitude());
            }
        }
        // The key is asked of the user's location, not of the record above, so the weather can be
        // filled in even when the record is absent.
        if (auto key = userLocation->key()) {
            auto conditions = NBCurrentConditionsService::serviceWithLocationKey(*key, false)->cachedResult().as<std::vector<NBCurrentConditions>>();
            if (conditions && !conditions->empty()) {
                const auto& first = conditions->front();
                m_currentWeatherIcon = std::to_string(first.weatherIcon());
                // The imperial value is taken whatever units the user has chosen, so the number
                // sent is on one scale for everyone.
                if (const auto& temperature = first.temperature().imperial().value())
                    m_currentTemperature = adMetadataNumberText(*temperature);
            }
            auto summary = NBDailyForecastService::serviceWithLocationKey(*key, adMetadataForecastDays)->cachedResult().as<NBForecastSummary>();
            // The first day of the stored forecast, and of it the daytime half.
            if (summary && !summary->dailyForecasts().empty())
                m_dayOneForecastWeatherIcon = std::to_string(summary->dailyForecasts().front().day().weatherIcon());
        }
        m_locationType = userLocation->isGeoLocation() ? "physical" : "weather";
    }
    determineSection(viewController);
}

void NBAdMetadata::determineSection(const plat::ViewController* viewController)
{
    // Cleared first, so a second call with another screen can't keep the old section. The steps
    // below run from general to specific and a later one overwrites an earlier one.
    m_section.reset();
    if (!viewController)
        return;
    const auto& table = viewControllersToScreenNames();
    if (auto found = table.find(nb_className(*viewController)); found != table.end())
        m_section = found->second;
    // Unlike the table, which needs the exact class name, the cast also accepts subclasses. The
    // table's "hourly" is replaced here by one of the two finer words.
    if (auto* hourly = dynamic_cast<const NBHourlyForecastViewController*>(viewController))
        m_section = hourly->isOnDetailsView() ? "hourly-detail" : "hourly-graph";
    // One pager class serves several kinds of pages, so the type of its data source decides. With
    // a source of neither type, or none at all, the table's word stands.
    if (auto* pager = dynamic_cast<const NBGenericPagingViewController*>(viewController)) {
        const auto& source = pager->locationManagementController();
        if (dynamic_cast<const NBLFSOverlayViewControllerDataSource*>(source.get()))
            m_section = "looking-ahead";
        else if (dynamic_cast<const NBAlertsViewControllerDataSource*>(source.get()))
            m_section = "alerts";
    }
}

std::string NBAdMetadata::language() const
{
    auto languages = plat::Locale::preferredLanguages();
    return languages.empty() ? std::string("en") : languages.front();
}

// The pairs are copies, so the caller may move the values out of them. The ad controller looks for
// the key "zip" by name; renaming it would leave the request's postal-code field unset.
std::vector<std::pair<std::string, std::string>> NBAdMetadata::targetingPairs() const
{
    return {
        { "country", country() },
        { "state", state() },
        { "city", city() },
        { "zip", zip() },
        { "lat", latitude() },
        { "lng", longitude() },
        { "lang", language() },
        { "cuwx", currentWeatherIcon() },
        { "cuhi", currentTemperature() },
        { "fc1wx", dayOneForecastWeatherIcon() },
        { "section", section() },
        { "latlontype", locationType() },
    };
}

std::string NBAdMetadata::description() const
{
    return "<NBAdMetadata: country: " + country() + "; state: " + state() + "; city: " + city() + "; zip: " + zip()
        + "; latitude: " + latitude() + "; longitude: " + longitude() + "; language: " + language() + "; section: " + section()
        + "; currentWeatherIcon: " + currentWeatherIcon() + "; currentTemperature: " + currentTemperature()
        + "; dayOneForecastWeatherIcon: " + dayOneForecastWeatherIcon() + "; locationType: " + locationType() + ";>";
}
