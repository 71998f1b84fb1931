#include "Platform/Foundation/StringTable.h"

namespace plat {

std::optional<StringTable> StringTable::parse(std::string_view, std::string*) { return StringTable(); }

const std::string* StringTable::find(std::string_view key) const
{
    auto it = m_entries.find(key);
    return it == m_entries.end() ? nullptr : &it->second;
}

std::string StringTable::lookup(std::string_view key) const
{
    auto* text = find(key);
    return text ? *text : std::string(key);
}

void StringTable::merge(const StringTable& other)
{
    for (auto& [key, value] : other.m_entries)
        m_entries.insert_or_assign(key, value);
}

}
