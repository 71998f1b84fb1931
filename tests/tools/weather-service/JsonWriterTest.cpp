/*
 * Holds the streaming JSON writer to the output of the nlohmann document library, byte for byte.
 * The first two tests write a value through JsonWriter, build the same value as a json document
 * and compare take() with documentDump. The last one compares with literal text, since it is about
 * reusing a writer and splicing in finished JSON.
 */
#include "tools/weather-service/JsonWriter.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

using weather::JsonWriter;
using nlohmann::json;

namespace {

// What the document library prints for the same document: the form every answer had before it
// was written directly, and the form clients and tests compare against.
std::string documentDump(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

}

TEST(JsonWriterTest, ScalarsPrintAsTheDocumentDumpPrintsThem)
{
    // Each row holds a function rather than a value, so the call picks the value overload for its
    // own C++ type: double, int, long long, unsigned or text.
    struct Case {
        const char* name;
        std::function<void(JsonWriter&)> write;
        json expected;
    };
    // JSON has no form for these two; the library dumps them as null, so the writer must do the
    // same.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        { "integral double keeps its fraction", [](JsonWriter& w) { w.value(3.0); }, json(3.0) },
        { "rounded double", [](JsonWriter& w) { w.value(21.7); }, json(21.7) },
        { "tiny double", [](JsonWriter& w) { w.value(0.000012345); }, json(0.000012345) },
        { "huge double", [](JsonWriter& w) { w.value(1.5e300); }, json(1.5e300) },
        { "negative zero", [](JsonWriter& w) { w.value(-0.0); }, json(-0.0) },
        { "not a number", [nan](JsonWriter& w) { w.value(nan); }, json(nan) },
        { "infinity", [infinity](JsonWriter& w) { w.value(-infinity); }, json(-infinity) },
        { "negative integer", [](JsonWriter& w) { w.value(-42); }, json(-42) },
        { "largest 64-bit", [](JsonWriter& w) { w.value(std::numeric_limits<long long>::max()); }, json(std::numeric_limits<long long>::max()) },
        { "smallest 64-bit", [](JsonWriter& w) { w.value(std::numeric_limits<long long>::min()); }, json(std::numeric_limits<long long>::min()) },
        { "unsigned", [](JsonWriter& w) { w.value(4294967295u); }, json(4294967295u) },
        { "booleans and null", [](JsonWriter& w) { w.beginArray().value(true).value(false).value(nullptr).endArray(); },
            json::array({ true, false, nullptr }) },
        { "plain text", [](JsonWriter& w) { w.value("Partly sunny w/ showers"); }, json("Partly sunny w/ showers") },
        { "quotes, backslash, controls", [](JsonWriter& w) { w.value("a \"b\" \\ c\n\t\x01\x1f"); }, json("a \"b\" \\ c\n\t\x01\x1f") },
        { "UTF-8 stays as it is", [](JsonWriter& w) { w.value("Tromsø, São Paulo, 東京"); }, json("Tromsø, São Paulo, 東京") },
        { "bytes that are not UTF-8 are replaced", [](JsonWriter& w) { w.value(std::string_view("q=\xff\xfe!")); },
            json(std::string("q=\xff\xfe!")) },
        { "empty text", [](JsonWriter& w) { w.value(""); }, json("") },
    };
    for (const auto& c : cases) {
        // A fresh writer for each row keeps one row's output out of the next.
        JsonWriter writer;
        c.write(writer);
        EXPECT_EQ(writer.take(), documentDump(c.expected)) << c.name;
    }
}

TEST(JsonWriterTest, MembersComeOutInKeyOrderAtEveryDepth)
{
    JsonWriter writer;
    // Keys written out of order, in nested objects, next to arrays and empty containers.
    writer.beginObject();
    // The library keeps keys sorted by bytes, so the writer has to reorder them. At the top level
    // Wind is written first but comes out last, after Temperature.
    writer.field("Wind", 12.5).key("Temperature").beginObject().field("Value", 3).field("Unit", "C").field("UnitType", 17).endObject();
    writer.key("Days").beginArray();
    // Capitals sort before small letters, so this comes out as B, a, b.
    writer.beginObject().field("b", 2).field("a", 1).field("B", 0).endObject();
    writer.beginObject().endObject();
    writer.beginArray().endArray();
    writer.endArray();
    // Summaries and Summary first differ at the seventh letter, where i sorts before y.
    writer.field("Alpha", "first").field("Summaries", 1).field("Summary", 2).field("Link", nullptr);
    writer.endObject();

    json expected {
        { "Wind", 12.5 },
        { "Temperature", { { "Value", 3 }, { "Unit", "C" }, { "UnitType", 17 } } },
        { "Days", json::array({ json { { "b", 2 }, { "a", 1 }, { "B", 0 } }, json::object(), json::array() }) },
        { "Alpha", "first" },
        { "Summaries", 1 },
        { "Summary", 2 },
        { "Link", nullptr },
    };
    std::string text = writer.take();
    EXPECT_EQ(text, documentDump(expected));
    // With exceptions turned off, a parse error gives a discarded value, which isn't an object, so
    // bad text fails the check instead of throwing.
    EXPECT_TRUE(json::parse(text, nullptr, false).is_object());
}

TEST(JsonWriterTest, RawTextAndTakeStartOver)
{
    JsonWriter writer;
    writer.beginArray().value(1).endArray();
    // Taking the text also empties the writer, so the object below starts clean.
    std::string inner = writer.take();
    // raw puts the text in as it stands; passed to value, it would come out as a quoted string.
    writer.beginObject().key("list").raw(inner).field("n", 2).endObject();
    EXPECT_EQ(writer.take(), R"({"list":[1],"n":2})");
    EXPECT_EQ(writer.take(), "");
}
