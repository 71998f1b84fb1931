#pragma once

#include "Platform/Foundation/PropertyList.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Neighbours in arrays and nil-safe insertion. Positions are by equality (the first equal
// element); a shared object is equal to another pointer to the same object.

namespace nb_detail {

template<typename T>
std::size_t indexOf(const std::vector<T>& array, const T& object)
{
    auto it = std::find(array.begin(), array.end(), object);
    return it == array.end() ? std::numeric_limits<std::size_t>::max() : static_cast<std::size_t>(it - array.begin());
}

}

/// True when `a` comes before `b`; an object not in the array counts as last of all.
template<typename T>
bool isObjectBeforeObject(const std::vector<T>& array, const T& a, const T& b)
{
    return nb_detail::indexOf(array, a) < nb_detail::indexOf(array, b);
}

/// True when the object is the very first or the very last element (the same object, not an equal
/// one); on an empty array only for a null pointer.
template<typename T>
bool isBookEnd(const std::vector<std::shared_ptr<T>>& array, const std::shared_ptr<T>& object)
{
    if (array.empty())
        return object == nullptr;
    return array.front() == object || array.back() == object;
}

/// The element after the object's first equal element; none when it is missing or last.
template<typename T>
std::optional<T> objectAfter(const std::vector<T>& array, const T& object)
{
    std::size_t index = nb_detail::indexOf(array, object);
    if (index >= array.size() || index + 1 == array.size())
        return std::nullopt;
    return array[index + 1];
}

/// The element before the object's first equal element; none when it is missing or first.
template<typename T>
std::optional<T> objectBefore(const std::vector<T>& array, const T& object)
{
    std::size_t index = nb_detail::indexOf(array, object);
    if (index >= array.size() || index == 0)
        return std::nullopt;
    return array[index - 1];
}

/// Appends the object unless it is null.
template<typename T>
void addObjectIfNotNil(std::vector<std::shared_ptr<T>>& array, std::shared_ptr<T> object)
{
    if (object)
        array.push_back(std::move(object));
}

/// Sets the value unless the key or the value is missing or the value is the null value.
inline void nb_setValueIfNotNilAndNotNull(plat::PropertyList::Dictionary& dictionary,
    const std::optional<plat::PropertyList>& value, const std::optional<std::string>& key)
{
    if (!key || !value || value->isNull())
        return;
    dictionary[*key] = *value;
}
