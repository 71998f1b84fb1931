/*
 * Writes compact JSON straight into one string, with the members of each object in key order. A
 * stack of levels tracks the open objects and arrays, and one shared list records where each
 * member of the open objects lies in the text. Each value passes through beforeValue() and
 * afterValue(), which keep commas and ranges right. Callers must balance every begin with its end
 * and give a key before each value in an object; asserts check this.
 */
#include "tools/weather-service/JsonWriter.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cmath>

namespace weather {

JsonWriter::JsonWriter()
{
    m_text.reserve(4096);
}

void JsonWriter::beforeValue()
{
    if (m_levels.empty())
        return;
    Level& level = m_levels.back();
    if (level.isObject) {
        assert(!m_members.empty() && m_members.size() > level.firstMember && "a value in an object needs its key first");
        return;
    }
    // Only arrays get their comma here; in an object key() has already written it.
    if (level.count > 0)
        m_text += ',';
}

void JsonWriter::afterValue()
{
    if (m_levels.empty())
        return;
    Level& level = m_levels.back();
    // The member's range now covers its whole value, nested ones included, so sorting can move it
    // as one piece.
    if (level.isObject)
        m_members.back().end = m_text.size();
    else
        ++level.count;
}

JsonWriter& JsonWriter::beginObject()
{
    beforeValue();
    m_text += '{';
    // Members of nested objects share one list; this marks where the new object's own begin.
    m_levels.push_back(Level { .isObject = true, .firstMember = m_members.size() });
    return *this;
}

JsonWriter& JsonWriter::endObject()
{
    assert(!m_levels.empty() && m_levels.back().isObject);
    Level level = m_levels.back();
    if (!level.sorted)
        sortMembers(level);
    // Drops this object's members before afterValue() runs, so that the last one in the list is
    // again the outer member whose value just ended.
    m_members.resize(level.firstMember);
    m_levels.pop_back();
    m_text += '}';
    afterValue();
    return *this;
}

JsonWriter& JsonWriter::beginArray()
{
    beforeValue();
    m_text += '[';
    m_levels.push_back(Level { .isObject = false });
    return *this;
}

JsonWriter& JsonWriter::endArray()
{
    assert(!m_levels.empty() && !m_levels.back().isObject);
    m_levels.pop_back();
    m_text += ']';
    afterValue();
    return *this;
}

JsonWriter& JsonWriter::key(std::string_view name)
{
    assert(!m_levels.empty() && m_levels.back().isObject);
    Level& level = m_levels.back();
    if (level.count++ > 0) {
        m_text += ',';
        const Member& previous = m_members.back();
        // Comparing neighbours is enough to tell whether all keys ascend. The + 1 skips the
        // opening quote.
        if (std::string_view(m_text.data() + previous.begin + 1, previous.keyLength) > name)
            level.sorted = false;
    }
    // The end is provisional until the value is written. The name goes in as it is, so it must
    // need no escaping.
    m_members.push_back(Member { m_text.size(), m_text.size(), name.size() });
    m_text += '"';
    m_text += name;
    m_text += "\":";
    return *this;
}

// Reorders the text of one object: "b":1,"a":2 becomes "a":2,"b":1. The ranges leave out the
// commas, which are put back between the pieces, so the length stays the same. Equal keys keep the
// order they were written in.
void JsonWriter::sortMembers(const Level& level)
{
    auto first = m_members.begin() + static_cast<std::ptrdiff_t>(level.firstMember);
    std::size_t regionBegin = first->begin, regionEnd = m_members.back().end;
    auto keyOf = [this](const Member& m) { return std::string_view(m_text.data() + m.begin + 1, m.keyLength); };
    std::vector<Member> order(first, m_members.end());
    std::stable_sort(order.begin(), order.end(), [&](const Member& a, const Member& b) { return keyOf(a) < keyOf(b); });
    std::string sorted;
    sorted.reserve(regionEnd - regionBegin);
    for (const auto& member : order) {
        if (!sorted.empty())
            sorted += ',';
        sorted.append(m_text, member.begin, member.end - member.begin);
    }
    m_text.replace(regionBegin, regionEnd - regionBegin, sorted);
}

JsonWriter& JsonWriter::value(std::string_view text)
{
    beforeValue();
    // Plain ASCII is copied directly. Bytes above 0x7e fail the test whether char is signed or
    // not, and take the slower path.
    bool plain = std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7f && c != '"' && c != '\\'; });
    if (plain) {
        m_text += '"';
        m_text += text;
        m_text += '"';
    } else {
        // Escapes, and bytes that aren't UTF-8 replaced, exactly as the document dump does.
        m_text += nlohmann::json(std::string(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
    afterValue();
    return *this;
}

JsonWriter& JsonWriter::value(bool flag)
{
    beforeValue();
    m_text += flag ? "true" : "false";
    afterValue();
    return *this;
}

template<typename Integer>
JsonWriter& JsonWriter::integer(Integer number)
{
    beforeValue();
    // Enough for any 64-bit number, which needs at most 20 characters with its sign.
    char digits[24];
    auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    m_text.append(digits, end);
    afterValue();
    return *this;
}

JsonWriter& JsonWriter::value(long long number)
{
    return integer(number);
}

JsonWriter& JsonWriter::value(unsigned long long number)
{
    return integer(number);
}

JsonWriter& JsonWriter::value(double number)
{
    beforeValue();
    // JSON has no notation for infinity or NaN.
    if (!std::isfinite(number))
        m_text += "null";
    else {
        char digits[64];
        char* end = nlohmann::detail::to_chars(digits, digits + sizeof digits, number);
        m_text.append(digits, end);
    }
    afterValue();
    return *this;
}

JsonWriter& JsonWriter::value(std::nullptr_t)
{
    beforeValue();
    m_text += "null";
    afterValue();
    return *this;
}

// The text is not checked: it must be exactly one complete JSON value, as it counts as one for the
// commas.
JsonWriter& JsonWriter::raw(std::string_view json)
{
    beforeValue();
    m_text += json;
    afterValue();
    return *this;
}

std::string JsonWriter::take()
{
    std::string text = std::move(m_text);
    // A moved-from string has unspecified content, so it is cleared explicitly; the writer can
    // then start a new document.
    m_text.clear();
    m_levels.clear();
    m_members.clear();
    return text;
}

}
