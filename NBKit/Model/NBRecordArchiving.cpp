/*
 * Holds the longer halves of the overload sets that records use to hash, archive, restore and
 * describe their fields. Encoding and decoding work as pairs: what is written for a zone, colour
 * or list of strings is the form its decoder checks for, and a stored value of another shape
 * leaves the field empty. Hashing goes through NBHasher, where compound values are first reduced
 * to one number by an inner hasher.
 */
#include "NBKit/Model/NBRecordArchiving.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>

// The 9.2e18 bound keeps the cast inside the 64-bit integer range, about ±9.22e18. Fractions,
// larger magnitudes, infinities and NaN go to std::hash, so 5 gives 5 while 5.5 does not take the
// cast.
std::size_t nb_hashNumber(double value)
{
    // Integral values hash as integers, so 5 and 5.0 (equal numbers) hash alike.
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 9.2e18)
        return static_cast<std::size_t>(static_cast<std::int64_t>(value));
    return std::hash<double> {}(value);
}

// Tests run from null to number to text; whatever is left is hashed through its XML text, so equal
// values must serialise alike.
std::size_t nb_hashPropertyList(const plat::PropertyList& value)
{
    if (value.isNull())
        return 0;
    if (auto number = value.numberValue())
        return nb_hashNumber(*number);
    if (auto* text = value.asString())
        return std::hash<std::string> {}(*text);
    return std::hash<std::string> {}(value.toXML());
}

void NBHasher::add(const std::optional<plat::Color>& value)
{
    if (!value)
        return fold(0);
    // The inner hasher starts at 1, so the four components become one contribution. A colour of
    // four zeros gives 31^4 = 923521 and stays distinct from an absent colour, which gives 0.
    NBHasher inner;
    for (double component : { value->red, value->green, value->blue, value->alpha })
        inner.fold(nb_hashNumber(component));
    fold(inner.value());
}

void NBHasher::add(const std::optional<std::vector<std::string>>& value)
{
    if (!value)
        return fold(0);
    // An empty list contributes 1, the inner start value, and so differs from an absent list. The
    // order of the strings matters.
    NBHasher inner;
    for (const auto& text : *value)
        inner.add(std::optional<std::string>(text));
    fold(inner.value());
}

// Time zones are archived by identifier; our fixed-offset zones read "GMT+0530" or "GMT".
void nb_encodeField(plat::KeyedArchiver& archiver, const char* key, const std::optional<plat::TimeZone>& value)
{
    if (value)
        archiver.encodeString(key, value->identifier());
}

// Rebuilds a fixed-offset zone from its identifier and looks up other identifiers by name.
// "GMT+0530" gives digits 530, then 5 × 3600 + 30 × 60 = 19800 seconds; "GMT-0330" gives -12600.
void nb_decodeField(const plat::KeyedUnarchiver& unarchiver, const char* key, std::optional<plat::TimeZone>& value)
{
    value.reset();
    auto identifier = unarchiver.decodeString(key);
    if (!identifier)
        return;
    const std::string& id = *identifier;
    // The length is tested first, because the tests and the loop below index characters 3 to 7.
    // Plain "GMT" fails here and goes to the lookup by name, as does an identifier with a
    // non-digit after the sign.
    if (id.size() == 8 && id.starts_with("GMT") && (id[3] == '+' || id[3] == '-')) {
        int digits = 0;
        bool valid = true;
        for (std::size_t i = 4; i < 8; ++i) {
            if (id[i] < '0' || id[i] > '9')
                valid = false;
            else
                digits = digits * 10 + (id[i] - '0');
        }
        if (valid) {
            int seconds = (digits / 100) * 3600 + (digits % 100) * 60;
            value = plat::TimeZone::fixedOffset(id[3] == '-' ? -seconds : seconds);
            return;
        }
    }
    value = plat::TimeZone::named(id);
}

void nb_encodeField(plat::KeyedArchiver& archiver, const char* key, const std::optional<plat::Color>& value)
{
    // The order red, green, blue, alpha is the stored format; the decoder reads the components by
    // position.
    if (value)
        archiver.encodeValue(key, plat::PropertyList(plat::PropertyList::Array { value->red, value->green, value->blue, value->alpha }));
}

void nb_decodeField(const plat::KeyedUnarchiver& unarchiver, const char* key, std::optional<plat::Color>& value)
{
    value.reset();
    const plat::PropertyList* stored = unarchiver.decodeValue(key);
    const plat::PropertyList::Array* components = stored ? stored->asArray() : nullptr;
    if (!components || components->size() != 4)
        return;
    // Components are collected locally, so one that is not a number leaves the colour empty
    // instead of half filled.
    double parts[4];
    for (std::size_t i = 0; i < 4; ++i) {
        auto number = (*components)[i].numberValue();
        if (!number)
            return;
        parts[i] = *number;
    }
    value = plat::Color::fromRGB(parts[0], parts[1], parts[2], parts[3]);
}

void nb_encodeField(plat::KeyedArchiver& archiver, const char* key, const std::optional<std::vector<std::string>>& value)
{
    if (value)
        archiver.encodeArray(key, *value);
}

void nb_decodeField(const plat::KeyedUnarchiver& unarchiver, const char* key, std::optional<std::vector<std::string>>& value)
{
    // The stored kind is checked first because decodeArray gives a plain list, which could not
    // tell a missing key from an empty list.
    const plat::PropertyList* stored = unarchiver.decodeValue(key);
    if (stored && stored->isArray())
        value = unarchiver.decodeArray<std::string>(key);
    else
        value.reset();
}

// Clamps before narrowing, so a stored 3000000000 reads as 2147483647 instead of wrapping to a
// negative number.
void nb_decodeField(const plat::KeyedUnarchiver& unarchiver, const char* key, int& value)
{
    std::int64_t stored = unarchiver.decodeInteger(key);
    if (stored > std::numeric_limits<int>::max())
        stored = std::numeric_limits<int>::max();
    if (stored < std::numeric_limits<int>::min())
        stored = std::numeric_limits<int>::min();
    value = static_cast<int>(stored);
}

void nb_decodeField(const plat::KeyedUnarchiver& unarchiver, const char* key, plat::PropertyList& value)
{
    const plat::PropertyList* stored = unarchiver.decodeValue(key);
    value = stored ? *stored : plat::PropertyList();
}

std::string nb_describe(bool value)
{
    return value ? "1" : "0";
}

std::string nb_describe(int value)
{
    return std::to_string(value);
}

std::string nb_describe(const std::optional<double>& value)
{
    if (!value)
        return "(null)";
    char buffer[64];
    // Whole numbers print without a decimal point: 5.0 gives "5" and 5.5 gives "5.5". The 1e18
    // limit keeps the cast within long long; larger values, infinities and NaN use the general
    // format.
    if (*value == std::trunc(*value) && std::fabs(*value) < 1e18)
        std::snprintf(buffer, sizeof buffer, "%lld", static_cast<long long>(*value));
    else
        std::snprintf(buffer, sizeof buffer, "%.15g", *value);
    return buffer;
}

std::string nb_describe(const std::optional<std::string>& value)
{
    return value ? *value : "(null)";
}

std::string nb_describe(const std::optional<plat::Date>& value)
{
    if (!value)
        return "(null)";
    // Rounding down keeps times before 1970 in the right second: -0.5 becomes -1, which prints as
    // 1969-12-31 23:59:59 +0000. A plain cast would round towards zero.
    std::time_t seconds = static_cast<std::time_t>(std::floor(value->timeIntervalSince1970()));
    std::tm utc {};
    gmtime_r(&seconds, &utc);
    char buffer[64];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S +0000", &utc);
    return buffer;
}

std::string nb_describe(const std::optional<plat::TimeZone>& value)
{
    return value ? value->identifier() : "(null)";
}

std::string nb_describe(const plat::PropertyList& value)
{
    if (value.isNull())
        return "(null)";
    if (auto* text = value.asString())
        return *text;
    // Numbers go through the optional double overload, so they print like a record's own numeric
    // fields.
    if (value.isInteger() || value.isReal())
        return nb_describe(value.numberValue());
    return value.toXML();
}
