#pragma once

// Typed reading of decoded JSON objects. Every accessor takes the object as a pointer; a null
// pointer or a value that is not an object yields absent, 0 or NO, so parsers chain the
// accessors without checks. A missing key, JSON null or a value of the wrong kind reads as
// absent, 0 or NO; nothing reports an error.

#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/TimeZone.h"
#include "Platform/Foundation/URL.h"

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// The kinds a value can be tested for (the JSON counterparts of the platform's classes).
enum class NBJsonKind { String, Number, Boolean, Dictionary, Array };

/// The member when it is of that kind (a boolean counts as a number, as the phone decodes it).
const nlohmann::json* nb_objectForKey(const nlohmann::json* dictionary, std::string_view key, NBJsonKind requiredType);
const std::string* nb_stringObjectForKey(const nlohmann::json* dictionary, std::string_view key);
/// Numbers only; a numeric text is not accepted.
std::optional<double> nb_numberObjectForKey(const nlohmann::json* dictionary, std::string_view key);
const nlohmann::json* nb_dictionaryObjectForKey(const nlohmann::json* dictionary, std::string_view key);
const nlohmann::json* nb_arrayObjectForKey(const nlohmann::json* dictionary, std::string_view key);
/// When the member is an array, its elements of that kind in order (possibly none); else absent.
std::optional<std::vector<const nlohmann::json*>> nb_arrayObjectForKey(const nlohmann::json* dictionary,
    std::string_view key, NBJsonKind constrainedToClass);
/// A text member read as an API date text.
std::optional<plat::Date> nb_dateObjectForKey(const nlohmann::json* dictionary, std::string_view key);
/// A text member's fixed-offset zone (see nb_timeZoneFromApi).
std::optional<plat::TimeZone> nb_timeZoneObjectForKey(const nlohmann::json* dictionary, std::string_view key);
/// A non-empty text member that is a valid URL.
std::optional<plat::URL> nb_URLObjectForKey(const nlohmann::json* dictionary, std::string_view key);
/// A number; else a non-empty text's numeric value (read as a double, so epoch seconds and ids
/// keep every digit); else absent.
std::optional<double> nb_numberValueForKey(const nlohmann::json* dictionary, std::string_view key);
/// A number's single-precision value; else a text's floating-point value; else 0.
float nb_floatValueForKey(const nlohmann::json* dictionary, std::string_view key);
/// A number's integer value (fraction truncated toward zero, clamped to 32 bits); else a text's
/// integer value; else 0.
int nb_integerValueForKey(const nlohmann::json* dictionary, std::string_view key);
/// A number's truth (non-zero); else a text's boolean value; else NO.
bool nb_boolValueForKey(const nlohmann::json* dictionary, std::string_view key);
/// A text member, copied; absent unless it is a text.
std::optional<std::string> nb_optionalStringForKey(const nlohmann::json* dictionary, std::string_view key);
