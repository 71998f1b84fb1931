#pragma once

#include "NBKit/Model/NBApiDateFormatter.h"
#include "NBKit/Model/NBDataParser.h"

#include <functional>
#include <string>

/// Calls `body` for each element of `array` that is a JSON object, in order. Does nothing when
/// `array` is null or not an array. Returns the array's element count (0 for a non-array), so
/// callers can reserve room.
std::size_t nb_forEachObjectElement(const nlohmann::json* array,
                                    const std::function<void(const nlohmann::json&)>& body);
std::size_t nb_arrayCount(const nlohmann::json* array);

/// The base of every parser. A concrete parser subclasses it, overrides `parseFromDictionary`
/// and owns the sub-parsers it needs as members, made once with the parser.
template<typename Record>
class NBJsonParser : public NBDataParser<Record> {
public:
    NBJsonParser() = default;

    /// The base builds nothing.
    std::optional<Record> parseFromDictionary(const nlohmann::json*) override { return std::nullopt; }

    std::vector<Record> parseFromArray(const nlohmann::json* array) override
    {
        std::vector<Record> records;
        records.reserve(nb_arrayCount(array));
        nb_forEachObjectElement(array, [&](const nlohmann::json& element) {
            if (auto record = this->parseFromDictionary(&element))
                records.push_back(std::move(*record));
        });
        return records;
    }

    /// An API date text ("yyyy-MM-dd'T'HH:mm:ssZZZZ", en_US_POSIX) read with this parser's own
    /// reader; none for an absent text or one that does not parse.
    std::optional<plat::Date> dateFromApi(const std::string* text) const
    {
        if (!text)
            return std::nullopt;
        return m_apiDateFormatter.parse(*text);
    }

    const NBApiDateFormatter& apiDateFormatter() const { return m_apiDateFormatter; }

private:
    NBApiDateFormatter m_apiDateFormatter;
};
