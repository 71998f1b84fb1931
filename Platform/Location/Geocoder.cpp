/*
 * Answers geocoding requests from the gazetteer, one at a time. Both kinds of request wrap their
 * work in a lookup function and pass it to start, which stores the completion in m_running and
 * queues a block on the main queue. That block obtains the gazetteer, runs the lookup, turns an
 * empty list into an error and hands over the outcome. Cancelling or destroying the geocoder takes
 * the completion out of m_running first, so the queued block then finds nothing to do. No lock
 * guards m_running, which is why calls belong on the main thread.
 */
#include "Platform/Location/Geocoder.h"

#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Location/Gazetteer.h"
#include "Platform/Location/LocationErrors.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <map>

namespace plat {

namespace {

// Shared by all geocoders in the process, so a test that sets it must also clear it.
std::atomic<bool> s_networkError { false };

// Compared with <=, so a city exactly this far away still counts.
constexpr double ReverseGeocodingReachKm = 300;
constexpr std::size_t MaximumResults = 10;

// The phone names states by their postal abbreviations in these countries.
const std::map<std::string, std::string>& stateAbbreviations()
{
    // Keys join country code and state name, so a state of the same name in another country keeps
    // its full name. The look-up compares exact bytes without folding accents, hence the separate
    // entries for "Quebec" and "Québec".
    static const std::map<std::string, std::string> table {
        // United States
        { "US:Alabama", "AL" }, { "US:Alaska", "AK" }, { "US:Arizona", "AZ" }, { "US:Arkansas", "AR" },
        { "US:California", "CA" }, { "US:Colorado", "CO" }, { "US:Connecticut", "CT" }, { "US:Delaware", "DE" },
        { "US:District of Columbia", "DC" }, { "US:Florida", "FL" }, { "US:Georgia", "GA" }, { "US:Hawaii", "HI" },
        { "US:Idaho", "ID" }, { "US:Illinois", "IL" }, { "US:Indiana", "IN" }, { "US:Iowa", "IA" },
        { "US:Kansas", "KS" }, { "US:Kentucky", "KY" }, { "US:Louisiana", "LA" }, { "US:Maine", "ME" },
        { "US:Maryland", "MD" }, { "US:Massachusetts", "MA" }, { "US:Michigan", "MI" }, { "US:Minnesota", "MN" },
        { "US:Mississippi", "MS" }, { "US:Missouri", "MO" }, { "US:Montana", "MT" }, { "US:Nebraska", "NE" },
        { "US:Nevada", "NV" }, { "US:New Hampshire", "NH" }, { "US:New Jersey", "NJ" }, { "US:New Mexico", "NM" },
        { "US:New York", "NY" }, { "US:North Carolina", "NC" }, { "US:North Dakota", "ND" }, { "US:Ohio", "OH" },
        { "US:Oklahoma", "OK" }, { "US:Oregon", "OR" }, { "US:Pennsylvania", "PA" }, { "US:Rhode Island", "RI" },
        { "US:South Carolina", "SC" }, { "US:South Dakota", "SD" }, { "US:Tennessee", "TN" }, { "US:Texas", "TX" },
        { "US:Utah", "UT" }, { "US:Vermont", "VT" }, { "US:Virginia", "VA" }, { "US:Washington", "WA" },
        { "US:West Virginia", "WV" }, { "US:Wisconsin", "WI" }, { "US:Wyoming", "WY" },
        // Canada
        { "CA:Alberta", "AB" }, { "CA:British Columbia", "BC" }, { "CA:Manitoba", "MB" }, { "CA:New Brunswick", "NB" },
        { "CA:Newfoundland and Labrador", "NL" }, { "CA:Newfoundland", "NL" }, { "CA:Northwest Territories", "NT" },
        { "CA:Nova Scotia", "NS" }, { "CA:Nunavut", "NU" }, { "CA:Ontario", "ON" }, { "CA:Prince Edward Island", "PE" },
        { "CA:Quebec", "QC" }, { "CA:Québec", "QC" }, { "CA:Saskatchewan", "SK" }, { "CA:Yukon", "YT" },
        { "CA:Yukon Territory", "YT" },
        // Australia
        { "AU:Australian Capital Territory", "ACT" }, { "AU:New South Wales", "NSW" }, { "AU:Northern Territory", "NT" },
        { "AU:Queensland", "QLD" }, { "AU:South Australia", "SA" }, { "AU:Tasmania", "TAS" }, { "AU:Victoria", "VIC" },
        { "AU:Western Australia", "WA" },
    };
    return table;
}

std::optional<std::string> administrativeArea(const GazetteerPlace& place)
{
    if (place.adminName.empty())
        return std::nullopt;
    // A state missing from the table is reported by its full name.
    auto it = stateAbbreviations().find(place.countryCode + ":" + place.adminName);
    return it != stateAbbreviations().end() ? it->second : place.adminName;
}

Placemark placemarkFor(const GazetteerPlace& place)
{
    auto nonEmpty = [](const std::string& s) { return s.empty() ? std::nullopt : std::optional<std::string>(s); };
    Placemark placemark;
    placemark.name = nonEmpty(place.name);
    placemark.locality = nonEmpty(place.name);
    placemark.administrativeArea = administrativeArea(place);
    placemark.ISOcountryCode = nonEmpty(place.countryCode);
    placemark.country = nonEmpty(place.countryName);
    placemark.location = Location(LocationCoordinate2D { place.latitude, place.longitude }, Date::now());
    placemark.timeZone = nonEmpty(place.timeZone);
    return placemark;
}

std::string trimmed(std::string_view text)
{
    // Only the view shrinks while trimming; the text is copied once, at the return.
    auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    return std::string(text);
}

std::vector<std::string> addressParts(std::string_view address)
{
    std::vector<std::string> parts;
    while (true) {
        // Without a comma, find gives npos and substr takes the whole rest, so the last part is
        // stored before the loop ends. Empty parts are dropped: "Boulder,, CO" gives "Boulder" and
        // "CO", while "" or " , " gives no parts and ends as GeocodeFoundNoResult.
        auto comma = address.find(',');
        auto part = trimmed(address.substr(0, comma));
        if (!part.empty())
            parts.push_back(std::move(part));
        if (comma == std::string_view::npos)
            break;
        address.remove_prefix(comma + 1);
    }
    return parts;
}

bool allDigits(std::string_view s)
{
    // The unsigned char parameter matters: isdigit is undefined for negative values, which bytes
    // of UTF-8 letters can be where char is signed. Empty text does not count as a number.
    return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

// "12 Main Street" and "Hauptstrasse 12" both give street and house number.
void applyStreet(Placemark& placemark, const std::string& street)
{
    auto firstSpace = street.find(' ');
    auto lastSpace = street.rfind(' ');
    std::string number, name = street;
    // A leading number wins over a trailing one. "12 Main Street" splits at index 2 into "12" and
    // "Main Street"; "Hauptstrasse 12" fails this test and splits at its last space instead. "12a
    // Main Street" passes neither, so the whole text stays the thoroughfare and no house number is
    // set.
    if (firstSpace != std::string::npos && allDigits(std::string_view(street).substr(0, firstSpace))) {
        number = street.substr(0, firstSpace);
        name = trimmed(std::string_view(street).substr(firstSpace + 1));
    } else if (lastSpace != std::string::npos && allDigits(std::string_view(street).substr(lastSpace + 1))) {
        number = street.substr(lastSpace + 1);
        name = trimmed(std::string_view(street).substr(0, lastSpace));
    }
    placemark.thoroughfare = name;
    if (!number.empty())
        placemark.subThoroughfare = number;
    placemark.name = street;
}

// How many of the other parts name this place's state or country.
int qualifierMatches(const GazetteerPlace& place, const std::vector<std::string>& qualifiers)
{
    int matches = 0;
    // The abbreviation is a candidate beside the full name, so both "CO" and "Colorado" fit. For a
    // state without an abbreviation the two are equal.
    const std::string state = administrativeArea(place).value_or("");
    for (auto& q : qualifiers) {
        auto folded = Gazetteer::foldForSearch(q);
        for (const std::string* candidate : { &place.adminName, &state, &place.countryName, &place.countryCode }) {
            if (!candidate->empty() && Gazetteer::foldForSearch(*candidate) == folded) {
                // The break lets each qualifier count once at most, however many fields it equals.
                // For Boulder in Colorado, "CO, US" scores 2: one for the state, one for the
                // country code.
                ++matches;
                break;
            }
        }
    }
    return matches;
}

}

// The flag is read when a request's queued block runs, so a change also affects requests already
// started but not yet answered.
void Geocoder::setSimulatedNetworkError(bool failing) { s_networkError = failing; }
bool Geocoder::simulatedNetworkError() { return s_networkError; }

std::shared_ptr<Geocoder> Geocoder::create(std::shared_ptr<const Gazetteer> gazetteer)
{
    // The shared gazetteer is read at the first request, not here: the app makes its geocoder
    // at launch, and most runs never ask it anything (the file's places take 2 MiB).
    return std::shared_ptr<Geocoder>(new Geocoder(std::move(gazetteer)));
}

Geocoder::Geocoder(std::shared_ptr<const Gazetteer> gazetteer)
    : m_gazetteer(std::move(gazetteer))
{
}

Geocoder::~Geocoder()
{
    // By now weak_from_this can no longer be locked, so the queued block will return without
    // reporting. Cancelling here is what still delivers the completion.
    cancelGeocode();
}

void Geocoder::reverseGeocodeLocation(const Location& location, CompletionHandler completion)
{
    // Copied out because the lookup runs after this call has returned, when the caller's location
    // may be gone.
    auto coordinate = location.coordinate();
    start([coordinate](const Gazetteer& gazetteer) {
        std::vector<Placemark> result;
        // An empty result becomes GeocodeFoundNoResult in start, so an invalid coordinate needs no
        // error of its own.
        if (!coordinate.isValid())
            return result;
        auto* place = gazetteer.nearest(coordinate.latitude, coordinate.longitude);
        if (place && Gazetteer::distanceKm(coordinate.latitude, coordinate.longitude, place->latitude, place->longitude) <= ReverseGeocodingReachKm)
            result.push_back(placemarkFor(*place));
        return result;
    }, std::move(completion));
}

void Geocoder::geocodeAddressString(std::string_view address, CompletionHandler completion)
{
    // The address is split into owned strings now, since the view may not outlive the call.
    start([parts = addressParts(address)](const Gazetteer& gazetteer) {
        std::vector<Placemark> result;
        // The city is the first part that names a place exactly, else the first that begins a
        // place's name: "Park, Boulder" is a street in Boulder, not Park City.
        std::optional<std::size_t> cityPart;
        std::vector<const GazetteerPlace*> found;
        for (bool exact : { true, false }) {
            for (std::size_t i = 0; i < parts.size() && !cityPart; ++i) {
                // Asks for more than MaximumResults because the exact filter and the qualifier
                // scores still have to choose among the places; a limit of 10 could cut off the
                // one in the named state. The inner loop stops once cityPart is set, so found
                // keeps the matches of that part.
                found = gazetteer.search(parts[i], 50);
                if (exact) {
                    auto folded = Gazetteer::foldForSearch(parts[i]);
                    // Search also returns prefix and word matches; the first pass keeps only
                    // whole-name ones.
                    std::erase_if(found, [&](auto* place) { return Gazetteer::foldForSearch(place->name) != folded; });
                }
                if (!found.empty())
                    cityPart = i;
            }
            if (cityPart)
                break;
        }
        if (!cityPart)
            return result;

        // Only parts after the city qualify it. "Main Street 12, Boulder, CO" has cityPart 1 and
        // the single qualifier "CO".
        std::vector<std::string> qualifiers(parts.begin() + *cityPart + 1, parts.end());
        std::vector<std::pair<int, const GazetteerPlace*>> scored;
        for (auto* place : found)
            scored.emplace_back(qualifierMatches(*place, qualifiers), place);
        // Stable, so places with equal scores keep the order in which search ranked them.
        std::stable_sort(scored.begin(), scored.end(), [](auto& a, auto& b) { return a.first > b.first; });
        // When some places fit the state or country given, the others are not what was meant.
        int best = scored.front().first;
        for (auto& [score, place] : scored) {
            // Scores descend, so the first lower one ends the list. If no qualifier matches or
            // none was given, best is 0 and all places found stay, up to the maximum.
            if (score < best || result.size() == MaximumResults)
                break;
            auto placemark = placemarkFor(*place);
            if (*cityPart > 0) {
                // Only the part directly before the city is read as the street, but the name joins
                // all earlier parts: "Suite 5, 12 Main Street, Boulder" gets house number 12 and
                // the name "Suite 5, 12 Main Street". The name must be set after applyStreet,
                // which writes it too.
                applyStreet(placemark, parts[*cityPart - 1]);
                std::string line;
                for (std::size_t j = 0; j < *cityPart; ++j)
                    line += (line.empty() ? "" : ", ") + parts[j];
                placemark.name = line;
            }
            result.push_back(std::move(placemark));
        }
        return result;
    }, std::move(completion));
}

void Geocoder::start(std::function<std::vector<Placemark>(const Gazetteer&)> lookup, CompletionHandler completion)
{
    if (m_running) {
        auto error = Error::make(locationError::Domain, locationError::GeocodeCanceled, "Another geocoding request is running.");
        // The refusal is queued rather than called directly, so a completion never runs inside the
        // request call. m_running stays untouched for the request in progress.
        dispatchAsyncMain([completion = std::move(completion), error] {
            if (completion)
                completion({}, error);
        });
        return;
    }
    auto id = m_nextId++;
    m_running = Running { id, std::move(completion) };
    // The weak pointer keeps a queued request from prolonging the geocoder's life.
    dispatchAsyncMain([weak = weak_from_this(), id, lookup = std::move(lookup)] {
        auto self = weak.lock();
        // The id catches a cancel followed by a new request before this block runs: m_running is
        // then set again, but with a later id. Returning silently is right because cancelGeocode
        // has already queued the completion.
        if (!self || !self->m_running || self->m_running->id != id)
            return;
        std::vector<Placemark> placemarks;
        std::optional<Error> error;
        // Skipped during a simulated failure, so the file is not read for it. A null result is not
        // remembered, and the next request asks again.
        if (!self->m_gazetteer && !s_networkError)
            self->m_gazetteer = Gazetteer::shared();
        if (s_networkError || !self->m_gazetteer) {
            error = Error::make(locationError::Domain, locationError::Network, "The geocoding service cannot be reached.");
        } else {
            placemarks = lookup(*self->m_gazetteer);
            if (placemarks.empty())
                error = Error::make(locationError::Domain, locationError::GeocodeFoundNoResult, "No result was found.");
        }
        // Moved out and reset before the call, so that the completion sees no running request and
        // may start another. The local self keeps the geocoder alive meanwhile, even if the
        // completion drops its last reference.
        auto completion = std::move(self->m_running->completion);
        self->m_running.reset();
        if (completion)
            completion(placemarks, error);
    });
}

void Geocoder::cancelGeocode()
{
    if (!m_running)
        return;
    // The completion has to be moved out before reset destroys it. The block below captures
    // nothing of the geocoder, which lets the destructor use this method.
    auto completion = std::move(m_running->completion);
    m_running.reset();
    auto error = Error::make(locationError::Domain, locationError::GeocodeCanceled, "The geocoding request was cancelled.");
    dispatchAsyncMain([completion = std::move(completion), error] {
        if (completion)
            completion({}, error);
    });
}

}
