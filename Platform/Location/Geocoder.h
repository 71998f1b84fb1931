#pragma once

#include "Platform/Location/Placemark.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

struct Error;
class Gazetteer;

/// Turns positions into place names and place names into positions, answering from the
/// gazetteer (the cities of libgweather's Locations.xml).
///
/// Like the phone's geocoder it runs one request at a time: a request made while another is
/// running fails at once (asynchronously) with `locationError::GeocodeCanceled` and the running
/// one goes on. Every request completes exactly once, on the main queue, never inside the call:
/// with the placemarks found, or with an error of domain `locationError::Domain`:
/// `GeocodeFoundNoResult` (8) when nothing matches, `Network` (2) when the service is
/// unreachable (no gazetteer, or `setSimulatedNetworkError(true)`), `GeocodeCanceled` (10)
/// after `cancelGeocode()` or when the geocoder is destroyed. `isGeocoding()` is already false when the completion runs, so a
/// completion may start the next request. Main thread only.
class Geocoder : public std::enable_shared_from_this<Geocoder> {
public:
    /// Placemarks (empty on error) and the error, if any.
    using CompletionHandler = std::function<void(const std::vector<Placemark>& placemarks, const std::optional<Error>& error)>;

    /// A geocoder over `gazetteer`; by default the shared gazetteer of the system's file, read
    /// when the first request runs.
    static std::shared_ptr<Geocoder> create(std::shared_ptr<const Gazetteer> gazetteer = nullptr);
    /// A request still running when the geocoder goes away completes with `GeocodeCanceled`.
    ~Geocoder();

    /// The nearest city within 300 km of the location, as one placemark located at that city.
    void reverseGeocodeLocation(const Location& location, CompletionHandler completion);

    /// Up to 10 cities matching an address: the comma-separated parts are tried in order as
    /// city names ("Boulder", "Main Street 12, Boulder, CO"); the remaining parts prefer places
    /// whose state or country they name, and text before the city becomes the street and house
    /// number of the placemarks (placed at the city, the nearest position known).
    void geocodeAddressString(std::string_view address, CompletionHandler completion);

    bool isGeocoding() const { return m_running.has_value(); }
    /// Ends the running request: its completion gets `GeocodeCanceled`.
    void cancelGeocode();

    /// Makes every geocoder fail with `locationError::Network` until switched off (tests, and
    /// the app's offline simulation).
    static void setSimulatedNetworkError(bool failing);
    static bool simulatedNetworkError();

private:
    explicit Geocoder(std::shared_ptr<const Gazetteer> gazetteer);

    void start(std::function<std::vector<Placemark>(const Gazetteer&)> lookup, CompletionHandler completion);

    struct Running {
        std::uint64_t id;
        CompletionHandler completion;
    };

    std::shared_ptr<const Gazetteer> m_gazetteer;
    std::optional<Running> m_running;
    std::uint64_t m_nextId { 1 };
};

}
