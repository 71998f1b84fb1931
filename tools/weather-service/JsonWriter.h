#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace weather {

/// Writes compact JSON text straight into a string, for the large answers (a 25-day forecast is
/// some 70 kB) where building a document tree first costs more than the weather itself.
///
/// The text is the same as nlohmann::json's compact dump of the same document: members of an
/// object come out in key order whatever order they were written in, numbers print alike (an
/// integral double keeps its ".0", a non-finite one is null) and strings are escaped alike.
/// Writing is a strict nesting of begin/end; `key` comes before each value inside an object.
class JsonWriter {
public:
    JsonWriter();

    JsonWriter& beginObject();
    JsonWriter& endObject();
    JsonWriter& beginArray();
    JsonWriter& endArray();

    /// The key of the next value; keys are plain ASCII names.
    JsonWriter& key(std::string_view);

    JsonWriter& value(std::string_view);
    JsonWriter& value(const char* text) { return value(std::string_view(text)); }
    JsonWriter& value(const std::string& text) { return value(std::string_view(text)); }
    JsonWriter& value(bool);
    JsonWriter& value(int number) { return value(static_cast<long long>(number)); }
    JsonWriter& value(long number) { return value(static_cast<long long>(number)); }
    JsonWriter& value(long long);
    JsonWriter& value(unsigned number) { return value(static_cast<unsigned long long>(number)); }
    JsonWriter& value(unsigned long number) { return value(static_cast<unsigned long long>(number)); }
    JsonWriter& value(unsigned long long);
    JsonWriter& value(double);
    JsonWriter& value(std::nullptr_t);

    /// `key(name)` and `value(v)` in one.
    template<typename T>
    JsonWriter& field(std::string_view name, const T& v)
    {
        key(name);
        return value(v);
    }

    /// Room for this many bytes of text, so a large answer grows its buffer once.
    void reserve(std::size_t bytes) { m_text.reserve(bytes); }

    /// Text already written as JSON by another writer (or `take`), as the next value.
    JsonWriter& raw(std::string_view json);

    /// The text written so far; the writer starts over empty.
    std::string take();

private:
    struct Member {
        std::size_t begin;      // where its key starts
        std::size_t end;        // one past its value
        std::size_t keyLength;
    };
    struct Level {
        bool isObject;
        std::size_t count { 0 };
        std::size_t firstMember { 0 };   // into m_members, for objects
        bool sorted { true };
    };
    void beforeValue();
    void afterValue();
    void sortMembers(const Level&);
    template<typename Integer>
    JsonWriter& integer(Integer number);

    std::string m_text;
    std::vector<Level> m_levels;
    std::vector<Member> m_members;   // of every open object, innermost last
};

}
