/*
 * Counts and walks JSON arrays, treating null or a non-array as empty.
 */
#include "NBKit/Model/NBJsonParser.h"

#include <nlohmann/json.hpp>

std::size_t nb_arrayCount(const nlohmann::json* array)
{
    return array && array->is_array() ? array->size() : 0;
}

std::size_t nb_forEachObjectElement(const nlohmann::json* array,
                                    const std::function<void(const nlohmann::json&)>& body)
{
    if (!array || !array->is_array())
        return 0;
    for (const auto& element : *array) {
        if (element.is_object())
            body(element);
    }
    // Non-objects count too: [{}, 3, {}] calls body twice and returns 3.
    return array->size();
}
