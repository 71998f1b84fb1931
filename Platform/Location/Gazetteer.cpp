/*
 * Reads the libgweather location file into a flat list of cities and finds them by name, key or
 * position. `load` streams the XML through expat into a Parser, which remembers the enclosing
 * region, country and state and turns a closing city into a GazetteerPlace. `index` then adds keys
 * and folded names; it must run once the list is final, because its tables refer to places by
 * their position in it. Lookups return pointers into that list, so they are good only while the
 * gazetteer lives.
 */
#include "Platform/Location/Gazetteer.h"

#include <expat.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <numbers>
#include <unordered_set>

namespace plat {

namespace {

// What the parser knows about the enclosing country and state while it reads a city.
struct Scope {
    std::string name;
    std::string code;       // ISO code for a country, FIPS code for a state
    std::string tzHint;
    // Zone ids in file order; the first stands in when no time zone hint is found.
    std::vector<std::string> zones;
    // Set by the first name taken, so that a later one doesn't replace it.
    bool hasName { false };
};

// Other stands for elements that are not places themselves; they still go on the stack, so that
// its depth matches the XML's.
enum class Entity { None, Region, Country, State, City, Other };

struct Parser {
    std::vector<GazetteerPlace> places;
    std::vector<Entity> stack;
    Scope region;
    Scope country;
    Scope state;
    // Needed because `state` keeps its contents after the element closes: without this flag, a
    // later city outside any state would get the previous state's name and code.
    bool inState { false };
    Scope city;
    std::string cityCoordinates;
    // Gathers the content of one element, since expat may deliver it in several pieces.
    std::string text;
    bool collecting { false };
    // Tells a location file from other well-formed XML, which would otherwise load as an empty
    // gazetteer.
    bool sawRoot { false };

    Entity innermostEntity() const
    {
        for (auto it = stack.rbegin(); it != stack.rend(); ++it)
            if (*it != Entity::Other)
                return *it;
        return Entity::None;
    }
    // The entity that directly contains the element just opened or closed.
    Entity parentEntity() const { return stack.size() >= 2 ? stack[stack.size() - 2] : Entity::None; }

    // Null for an element that isn't a place, and `end` then drops the collected text.
    Scope* scopeFor(Entity e)
    {
        switch (e) {
        case Entity::Region: return &region;
        case Entity::Country: return &country;
        case Entity::State: return &state;
        case Entity::City: return &city;
        default: return nullptr;
        }
    }

    void start(std::string_view element, const XML_Char** attributes)
    {
        Entity e = Entity::Other;
        if (element == "gweather")
            sawRoot = true;
        else if (element == "region") {
            e = Entity::Region;
            // Each place starts from an empty scope, here and below, so that one lacking a name,
            // code or hint doesn't inherit its neighbour's.
            region = {};
        }
        else if (element == "country") {
            e = Entity::Country;
            country = {};
        } else if (element == "state") {
            e = Entity::State;
            state = {};
            inState = true;
        } else if (element == "city") {
            e = Entity::City;
            city = {};
            cityCoordinates.clear();
        }
        stack.push_back(e);
        if (e != Entity::Other)
            return;

        Entity owner = parentEntity();
        // The top of the stack is the timezone itself and the entry below it a wrapper element, so
        // the country is looked for third from the top.
        if (element == "timezone" && stack.size() >= 3 && stack[stack.size() - 3] == Entity::Country) {
            // Expat passes names and values in turn, ended by a null, hence the steps of two.
            for (auto a = attributes; a && a[0]; a += 2)
                if (std::string_view(a[0]) == "id")
                    country.zones.emplace_back(a[1]);
            return;
        }
        // The direct parent must be a place. A name or position nested deeper, say in an element
        // inside a city, has Other as its parent and is passed over.
        bool wanted = (element == "_name" || element == "name" || element == "iso-code" || element == "fips-code"
                          || element == "tz-hint" || element == "coordinates")
            && (owner == Entity::Region || owner == Entity::Country || owner == Entity::State || owner == Entity::City);
        if (wanted) {
            for (auto a = attributes; a && a[0]; a += 2)
                if (std::string_view(a[0]) == "xml:lang")
                    wanted = false;   // translated names: we keep the English one
        }
        // A child element turns collecting off again, so an element with markup inside it
        // contributes nothing.
        collecting = wanted;
        text.clear();
    }

    void end(std::string_view element)
    {
        // The closing element is still on the stack, so its parent is the place that the text
        // belongs to. The pop therefore has to come last.
        Entity owner = parentEntity();
        Entity closing = stack.empty() ? Entity::None : stack.back();
        if (collecting) {
            collecting = false;
            if (Scope* scope = scopeFor(owner)) {
                if ((element == "_name" || element == "name") && !scope->hasName) {
                    scope->name = text;
                    scope->hasName = true;
                } else if (element == "iso-code" && owner == Entity::Country)
                    scope->code = text;
                else if (element == "fips-code" && owner == Entity::State && scope->code.empty())
                    scope->code = text;
                else if (element == "tz-hint")
                    scope->tzHint = text;
                else if (element == "coordinates" && owner == Entity::City)
                    cityCoordinates = text;
            }
        }
        // Runs while the scopes of the enclosing country and state still hold their data.
        if (closing == Entity::City)
            finishCity();
        else if (closing == Entity::State)
            inState = false;
        if (!stack.empty())
            stack.pop_back();
    }

    void finishCity()
    {
        double lat = 0, lon = 0;
        // Latitude comes first: "51.5 -0.1" gives 51.5 and -0.1.
        if (cityCoordinates.empty() || std::sscanf(cityCoordinates.c_str(), "%lf %lf", &lat, &lon) != 2)
            return;   // a place without a position can't be found or forecast
        if (!std::isfinite(lat) || !std::isfinite(lon) || std::fabs(lat) > 90 || std::fabs(lon) > 180)
            return;
        GazetteerPlace place;
        place.name = city.name;
        place.regionName = region.name;
        place.countryName = country.name;
        place.countryCode = country.code;
        if (inState) {
            place.adminName = state.name;
            place.adminCode = state.code;
        }
        place.latitude = lat;
        place.longitude = lon;
        // The closest hint wins: city, then state, then country, then the country's first listed
        // zone, and UTC when there is nothing at all.
        if (!city.tzHint.empty())
            place.timeZone = city.tzHint;
        else if (inState && !state.tzHint.empty())
            place.timeZone = state.tzHint;
        else if (!country.tzHint.empty())
            place.timeZone = country.tzHint;
        else if (!country.zones.empty())
            place.timeZone = country.zones.front();
        else
            place.timeZone = "UTC";
        if (!place.name.empty())
            places.push_back(std::move(place));
    }
};

// The 32-bit FNV-1a hash; the multiplication is meant to wrap. Place keys come from it, so a
// change here changes them. Bytes are taken unsigned so that non-ASCII names hash alike on every
// platform.
std::uint32_t fnv1a(std::string_view s)
{
    std::uint32_t h = 2166136261u;
    for (unsigned char c : s) {
        h ^= c;
        h *= 16777619u;
    }
    return h;
}

// Letters that carry no combining mark to strip but that people type without the accent.
std::u32string_view replacementFor(UChar32 c)
{
    // Replacements are lower case for both cases of a letter, because `foldForSearch` adds them
    // without folding them again. An empty result means that the letter has no replacement.
    switch (c) {
    case U'ø': case U'Ø': return U"o";
    case U'æ': case U'Æ': return U"ae";
    case U'œ': case U'Œ': return U"oe";
    case U'ß': return U"ss";
    case U'ł': case U'Ł': return U"l";
    case U'đ': case U'Đ': return U"d";
    case U'ð': case U'Ð': return U"d";
    case U'þ': case U'Þ': return U"th";
    case U'ı': return U"i";
    case U'‘': case U'’': case U'`': case U'ʻ': case U'ʼ': return U"'";
    default: return {};
    }
}

void appendUtf8(std::string& out, UChar32 c)
{
    char buffer[4];
    std::int32_t length = 0;
    UBool error = false;
    // Four bytes hold any UTF-8 character. A code point that can't be encoded sets `error` and
    // adds nothing.
    U8_APPEND(buffer, length, 4, c, error);
    if (!error)
        out.append(buffer, static_cast<std::size_t>(length));
}

}

std::filesystem::path Gazetteer::defaultPath()
{
    return "/usr/share/libgweather-4/Locations.xml";
}

// Answers null when the file can't be opened, isn't well-formed, breaks off in reading or lacks
// the expected root element; a half-read list is never handed out.
std::shared_ptr<const Gazetteer> Gazetteer::load(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return nullptr;

    Parser parser;
    XML_Parser xml = XML_ParserCreate("UTF-8");
    if (!xml)
        return nullptr;
    XML_SetUserData(xml, &parser);
    XML_SetElementHandler(
        xml,
        [](void* data, const XML_Char* name, const XML_Char** attributes) {
            static_cast<Parser*>(data)->start(name, attributes);
        },
        [](void* data, const XML_Char* name) { static_cast<Parser*>(data)->end(name); });
    XML_SetCharacterDataHandler(xml, [](void* data, const XML_Char* s, int length) {
        auto* parser = static_cast<Parser*>(data);
        // Text outside wanted elements is dropped here, which keeps whitespace and translations
        // from piling up.
        if (parser->collecting)
            parser->text.append(s, static_cast<std::size_t>(length));
    });
    // Read a block at a time straight into the parser's buffer: the file held whole in a string
    // first (a character at a time, at that) took as long as the parse itself.
    constexpr int blockSize = 1 << 16;
    bool ok = true;
    do {
        void* block = XML_GetBuffer(xml, blockSize);
        if (!block)
            break;
        in.read(static_cast<char*>(block), blockSize);
        // The final flag comes from end of file. A file of 100000 bytes arrives as 65536 and then
        // 34464 with the flag set; one of exactly 65536 needs a second, empty block to carry it.
        ok = XML_ParseBuffer(xml, static_cast<int>(in.gcount()), in.eof()) == XML_STATUS_OK;
    } while (ok && in);
    ok = ok && in.eof();   // not a read error, nor a buffer expat could not give
    XML_ParserFree(xml);
    if (!ok || !parser.sawRoot)
        return nullptr;

    std::shared_ptr<Gazetteer> gazetteer(new Gazetteer);
    gazetteer->m_places = std::move(parser.places);
    // The places must be in their final spot before this, and the gazetteer is handed out as const
    // afterwards.
    gazetteer->index();
    return gazetteer;
}

std::shared_ptr<const Gazetteer> Gazetteer::shared()
{
    static std::once_flag once;
    static std::shared_ptr<const Gazetteer> instance;
    // Loads on first use, once even when several threads ask together. A failed load is remembered
    // too, so later calls answer null without trying again.
    std::call_once(once, [] { instance = load(defaultPath()); });
    return instance;
}

void Gazetteer::index()
{
    // Keys in [100000, 2^31): numeric, never 0, and short enough to read in a URL. A collision
    // (rare) moves the later place in file order up by one, so keys stay stable across runs.
    std::unordered_set<std::uint32_t> used;
    m_byKey.clear();
    m_foldedNames.clear();
    m_foldedNames.reserve(m_places.size());
    for (std::uint32_t i = 0; i < m_places.size(); ++i) {
        auto& place = m_places[i];
        char coordinates[64];
        // The position is part of the identity, so that places of the same name in one country get
        // different hashes.
        std::snprintf(coordinates, sizeof coordinates, "%.4f,%.4f", place.latitude, place.longitude);
        std::string identity = place.countryCode + "|" + place.name + "|" + coordinates;
        // The remainder is at most 2147383647, which makes the highest key 2147483647, the largest
        // signed 32-bit number.
        std::uint32_t key = 100000u + fnv1a(identity) % (0x80000000u - 100000u);
        // Steps to the next free key and wraps from the top of the range back to 100000.
        while (!used.insert(key).second)
            key = key + 1 >= 0x80000000u ? 100000u : key + 1;
        place.key = key;
        m_byKey.emplace_back(key, i);
        // Kept parallel to `m_places`: entry i is the folded name of place i, which `search`
        // relies on.
        m_foldedNames.push_back(foldForSearch(place.name));
    }
    std::sort(m_byKey.begin(), m_byKey.end());
}

const GazetteerPlace* Gazetteer::findByKey(std::uint32_t key) const
{
    // Position 0 makes this the lowest possible pair for the key, so the search lands on the key's
    // entry whatever its position. It needs the sorting done at the end of `index`.
    auto it = std::lower_bound(m_byKey.begin(), m_byKey.end(), std::make_pair(key, std::uint32_t(0)));
    if (it == m_byKey.end() || it->first != key)
        return nullptr;
    return &m_places[it->second];
}

std::vector<const GazetteerPlace*> Gazetteer::search(std::string_view prefix, std::size_t limit) const
{
    std::string folded = foldForSearch(prefix);
    // Surrounding blanks are typing noise, not part of the name.
    while (!folded.empty() && folded.back() == ' ')
        folded.pop_back();
    std::size_t first = folded.find_first_not_of(' ');
    // A blank prefix finds nothing; otherwise it would match every name.
    if (first == std::string::npos || limit == 0)
        return {};
    folded.erase(0, first);

    // All matches are gathered before the limit applies, since a better one may come late in the
    // file. For "york", York is exact, Yorkton starts with it as a whole name, and New York has it
    // at a later word.
    std::vector<const GazetteerPlace*> exact, whole, word;
    for (std::size_t i = 0; i < m_places.size(); ++i) {
        const std::string& name = m_foldedNames[i];
        if (name == folded)
            exact.push_back(&m_places[i]);
        else if (name.starts_with(folded))
            whole.push_back(&m_places[i]);
        else {
            for (std::size_t at = name.find_first_of(" -(/,"); at != std::string::npos;
                 at = name.find_first_of(" -(/,", at + 1)) {
                if (std::string_view(name).substr(at + 1).starts_with(folded)) {
                    word.push_back(&m_places[i]);
                    // Stops at the first word that fits, so a place is listed once even if several
                    // of its words match.
                    break;
                }
            }
        }
    }
    // Among equal matches, the city a time zone is named after ("Europe/London") is the one
    // people mean; otherwise file order.
    auto namesItsZone = [this](const GazetteerPlace* place) {
        // Takes the part after the last slash: "America/New_York" becomes "New York" and is folded
        // like the stored names before comparing.
        auto slash = place->timeZone.rfind('/');
        std::string exemplar = place->timeZone.substr(slash == std::string::npos ? 0 : slash + 1);
        std::replace(exemplar.begin(), exemplar.end(), '_', ' ');
        return foldForSearch(exemplar) == m_foldedNames[static_cast<std::size_t>(place - m_places.data())];
    };
    for (auto* group : { &exact, &whole, &word })
        std::stable_partition(group->begin(), group->end(), namesItsZone);

    std::vector<const GazetteerPlace*> result;
    for (auto* group : { &exact, &whole, &word })
        for (auto* place : *group) {
            if (result.size() == limit)
                return result;
            result.push_back(place);
        }
    return result;
}

// The haversine formula on a sphere of radius 6371 km. One degree along the equator gives about
// 111 km. Crossing the date line needs no special case: from 179 to -179 degrees of longitude
// comes out as 2 degrees, not 358.
double Gazetteer::distanceKm(double lat1, double lon1, double lat2, double lon2)
{
    constexpr double radians = std::numbers::pi / 180.0;
    double dLat = (lat2 - lat1) * radians;
    double dLon = (lon2 - lon1) * radians;
    double a = std::sin(dLat / 2) * std::sin(dLat / 2)
        + std::cos(lat1 * radians) * std::cos(lat2 * radians) * std::sin(dLon / 2) * std::sin(dLon / 2);
    // Rounding can push the root just above 1 for points on opposite sides of the globe, where
    // asin would give NaN.
    return 2 * 6371.0 * std::asin(std::min(1.0, std::sqrt(a)));
}

// Measures the distance to every place; of two equally near, the earlier in the list wins. Null
// means that the list is empty.
const GazetteerPlace* Gazetteer::nearest(double latitude, double longitude) const
{
    const GazetteerPlace* best = nullptr;
    double bestDistance = 0;
    for (const auto& place : m_places) {
        double d = distanceKm(latitude, longitude, place.latitude, place.longitude);
        if (!best || d < bestDistance) {
            best = &place;
            bestDistance = d;
        }
    }
    return best;
}

// Names and typed prefixes must both pass through here to be comparable. "São  Paulo" with two
// blanks becomes "sao paulo".
std::string Gazetteer::foldForSearch(std::string_view text)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    icu::UnicodeString source = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
    icu::UnicodeString decomposed = U_SUCCESS(status) ? nfd->normalize(source, status) : source;
    // Should ICU fail, the text goes on undecomposed: accents then stay, but case and blanks are
    // still folded.
    if (U_FAILURE(status))
        decomposed = source;

    std::string out;
    out.reserve(text.size());
    for (std::int32_t i = 0; i < decomposed.length();) {
        UChar32 c = decomposed.char32At(i);
        // Characters beyond the basic plane take two UTF-16 units, so the step depends on the
        // character.
        i += U16_LENGTH(c);
        // Decomposition has split "é" into "e" and a combining accent, and the accent is dropped
        // here.
        if (u_charType(c) == U_NON_SPACING_MARK)
            continue;
        if (auto replacement = replacementFor(c); !replacement.empty()) {
            for (char32_t r : replacement)
                appendUtf8(out, static_cast<UChar32>(r));
            continue;
        }
        if (u_isUWhiteSpace(c)) {
            // A run of blanks becomes one space, and leading blanks vanish. A trailing one stays
            // as a single space, which `search` trims from the prefix.
            if (!out.empty() && out.back() != ' ')
                out.push_back(' ');
            continue;
        }
        appendUtf8(out, u_foldCase(c, U_FOLD_CASE_DEFAULT));
    }
    return out;
}

}
