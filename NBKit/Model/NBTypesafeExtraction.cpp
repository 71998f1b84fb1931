/*
 * Turns members of decoded JSON objects into typed values, with absent, 0 or false standing in for
 * what cannot be read. Each accessor looks its key up through one helper, directly or by way of
 * another accessor, so null dictionaries, non-objects, missing keys and JSON null all end the same
 * way. The ObjectForKey readers ask for a matching kind, while the ValueForKey readers also
 * convert text. Returned JSON and string pointers point into the caller's document, so they hold
 * only while it lives unchanged.
 */
#include "NBKit/Model/NBTypesafeExtraction.h"

#include "NBKit/Model/NBDateFormatterAdditions.h"
#include "Platform/Foundation/TextUtilities.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

namespace {

const nlohmann::json* member(const nlohmann::json* dictionary, std::string_view key)
{
    if (!dictionary || !dictionary->is_object())
        return nullptr;
    auto it = dictionary->find(key);
    if (it == dictionary->end() || it->is_null())
        return nullptr;
    return &*it;
}

// A boolean passes as Number as well as Boolean, so asking for Number can hand back a node that
// holds true or false.
bool isKind(const nlohmann::json& value, NBJsonKind kind)
{
    switch (kind) {
    case NBJsonKind::String:
        return value.is_string();
    case NBJsonKind::Number:
        return value.is_number() || value.is_boolean();
    case NBJsonKind::Boolean:
        return value.is_boolean();
    case NBJsonKind::Dictionary:
        return value.is_object();
    case NBJsonKind::Array:
        return value.is_array();
    }
    // Reached only by a value outside the five enumerators, which then matches nothing.
    return false;
}

// Text gives no number here; the readers that accept text convert it themselves after this returns
// absent.
std::optional<double> numberOf(const nlohmann::json& value)
{
    if (value.is_boolean())
        return value.get<bool>() ? 1.0 : 0.0;
    if (value.is_number())
        return value.get<double>();
    return std::nullopt;
}

// The limits are tested on the double because casting an out-of-range double to int is undefined.
// 3e9 gives 2147483647, -2.7 is cut to -2, and infinities end at the limits.
int clampToInt(double value)
{
    // NaN fails both comparisons below and would reach the cast, so it is caught first.
    if (std::isnan(value))
        return 0;
    value = std::trunc(value);
    if (value >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (value <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

}

const nlohmann::json* nb_objectForKey(const nlohmann::json* dictionary, std::string_view key, NBJsonKind requiredType)
{
    const nlohmann::json* value = member(dictionary, key);
    return value && isKind(*value, requiredType) ? value : nullptr;
}

const std::string* nb_stringObjectForKey(const nlohmann::json* dictionary, std::string_view key)
{
    const nlohmann::json* value = member(dictionary, key);
    return value && value->is_string() ? value->get_ptr<const std::string*>() : nullptr;
}

std::optional<double> nb_numberObjectForKey(const nlohmann::json* dictionary, std::string_view key)
{
    const nlohmann::json* value = member(dictionary, key);
    return value ? numberOf(*value) : std::nullopt;
}

const nlohmann::json* nb_dictionaryObjectForKey(const nlohmann::json* dictionary, std::string_view key)
{
    return nb_objectForKey(dictionary, key, NBJsonKind::Dictionary);
}

const nlohmann::json* nb_arrayObjectForKey(const nlohmann::json* dictionary, std::string_view key)
{
    return nb_objectForKey(dictionary, key, NBJsonKind::Array);
}

std::optional<std::vector<const nlohmann::json*>> nb_arrayObjectForKey(const nlohmann::json* dictionary,
    std::string_view key, NBJsonKind constrainedToClass)
{
    const nlohmann::json* array = nb_arrayObjectForKey(dictionary, key);
    if (!array)
        return std::nullopt;
    std::vector<const nlohmann::json*> elements;
    // Elements of another kind, nulls included, are skipped, so positions can differ from the
    // source array. [1, "a", null, true] filtered by Number gives pointers to 1 and true.
    for (const auto& element : *array) {
        if (isKind(element, constrainedToClass))
            elements.push_back(&element);
    }
    return elements;
}

std::optional<plat::Date> nb_dateObjectForKey(const nlohmann::json* dictionary, std::string_view key)
{
    const std::string* text = nb_stringObjectForKey(dictionary, key);
    return text ? nb_dateFromApi(*text) : std::nullopt;
}

std::optional<plat::TimeZone> nb_timeZoneObjectForKey(const nlohmann::json* dictionary, std::string_view key)
{
    const std::string* text = nb_stringObjectForKey(dictionary, key);
    return text ? nb_timeZoneFromApi(*text) : std::nullopt;
}

std::optional<plat::URL> nb_URLObjectForKey(const nlohmann::json* dictionary, std::string_view key)
{
    const std::string* text = nb_stringObjectForKey(dictionary, key);
    // Empty text is turned away before parsing, unlike in the date and time-zone readers, which
    // pass it on.
    if (!text || text->empty())
        return std::nullopt;
    return plat::URL::parse(*text);
}

std::optional<double> nb_numberValueForKey(const nlohmann::json* dictionary, std::string_view key)
{
    const nlohmann::json* value = member(dictionary, key);
    if (!value)
        return std::nullopt;
    if (auto number = numberOf(*value))
        return number;
    if (value->is_string()) {
        const auto& text = value->get_ref<const std::string&>();
        // Empty text stays absent here, whereas the float reader hands it to the converter.
        if (!text.empty())
            return plat::doubleValueOfString(text);
    }
    return std::nullopt;
}

float nb_floatValueForKey(const nlohmann::json* dictionary, std::string_view key)
{
    const nlohmann::json* value = member(dictionary, key);
    if (!value)
        return 0;
    if (auto number = numberOf(*value))
        return static_cast<float>(*number);
    if (value->is_string())
        return static_cast<float>(plat::doubleValueOfString(value->get_ref<const std::string&>()));
    return 0;
}

int nb_integerValueForKey(const nlohmann::json* dictionary, std::string_view key)
{
    const nlohmann::json* value = member(dictionary, key);
    if (!value)
        return 0;
    if (value->is_number_integer()) {
        // Unsigned values also count as integers, so they are picked out first: read as signed, a
        // value above 2^63 - 1 would turn negative and clamp to the wrong end. Going through
        // double rounds only values beyond 2^53, which are far above the int limit anyway.
        // 4000000000 gives 2147483647.
        if (value->is_number_unsigned())
            return clampToInt(static_cast<double>(value->get<std::uint64_t>()));
        std::int64_t integer = value->get<std::int64_t>();
        if (integer > std::numeric_limits<int>::max())
            return std::numeric_limits<int>::max();
        if (integer < std::numeric_limits<int>::min())
            return std::numeric_limits<int>::min();
        return static_cast<int>(integer);
    }
    // Booleans and fractional numbers arrive here: true gives 1 and 3.9 gives 3.
    if (auto number = numberOf(*value))
        return clampToInt(*number);
    if (value->is_string()) {
        // Text is read into 64 bits first, so a number too large for int is clamped rather than
        // wrapped.
        std::int64_t integer = plat::integerValueOfString(value->get_ref<const std::string&>());
        if (integer > std::numeric_limits<int>::max())
            return std::numeric_limits<int>::max();
        if (integer < std::numeric_limits<int>::min())
            return std::numeric_limits<int>::min();
        return static_cast<int>(integer);
    }
    return 0;
}

bool nb_boolValueForKey(const nlohmann::json* dictionary, std::string_view key)
{
    const nlohmann::json* value = member(dictionary, key);
    if (!value)
        return false;
    // A non-zero number is true, so 0.5 is true here although the integer reader gives 0 for it.
    if (auto number = numberOf(*value))
        return *number != 0;
    if (value->is_string())
        return plat::boolValueOfString(value->get_ref<const std::string&>());
    return false;
}

std::optional<std::string> nb_optionalStringForKey(const nlohmann::json* dictionary, std::string_view key)
{
    // The copy lets the result outlive the JSON document; an empty text stays present as an empty
    // string.
    const std::string* text = nb_stringObjectForKey(dictionary, key);
    return text ? std::optional<std::string>(*text) : std::nullopt;
}
