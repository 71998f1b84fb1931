/*
 * Checks that JSON from text, bytes or a file becomes a value, or an empty optional when it cannot
 * be read or parsed.
 */
#include "Platform/Foundation/Json.h"
#include "tests/Support/TemporaryDirectory.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>

using namespace plat;

TEST(JsonTest, ParsesValuesKeepingIntegerRealAndNullApart)
{
    auto value = json::parse(R"({"Key": "349727", "Rank": 15, "Temp": 21.5, "IsDay": true, "Alerts": null, "List": [1, "two"]})");
    ASSERT_TRUE(value);
    EXPECT_TRUE((*value)["Rank"].is_number_integer());
    EXPECT_TRUE((*value)["Temp"].is_number_float());
    EXPECT_TRUE((*value)["IsDay"].is_boolean());
    EXPECT_TRUE((*value)["Alerts"].is_null());
    // A null value keeps its key, so callers can tell it from a key that was never sent.
    EXPECT_TRUE(value->contains("Alerts"));
    EXPECT_EQ((*value)["List"].size(), 2u);

    const std::string bytes = "[{\"a\": 1}]";
    // The byte overload gets pointer and length, so the input needs no terminating zero.
    auto fromBytes = json::parse(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    ASSERT_TRUE(fromBytes);
    EXPECT_TRUE(fromBytes->is_array());
}

TEST(JsonTest, MalformedTextAnswersNoneWithoutThrowing)
{
    // Besides broken syntax, this covers a trailing comma, text after a complete value, bytes that
    // are not UTF-8 and single quotes. Empty text is no value either.
    for (const char* text : { "", "{", "{\"a\": }", "[1, 2,]", "nul", "{\"a\": 1} trailing", "\"\xff\xfe\"", "{'a': 1}" })
        EXPECT_FALSE(json::parse(text)) << text;

    // Deep nesting is parsed without recursion, so hostile answers can't exhaust the stack.
    std::string deep(100000, '[');
    // Refused for its missing brackets, not for its depth: the same nesting is accepted below once
    // it is closed.
    EXPECT_FALSE(json::parse(deep));
    deep += std::string(100000, ']');
    EXPECT_TRUE(json::parse(deep));
}

TEST(JsonTest, FilesThatAreMissingOrNotJsonAnswerNone)
{
    veldrin::test::TemporaryDirectory folder;
    std::ofstream(folder.path() / "good.json") << R"({"DmaCache": {"MarketID": 501}})";
    std::ofstream(folder.path() / "bad.json") << "<html>";

    auto good = json::parseFile(folder.path() / "good.json");
    // Stops the test here on failure, since the next line dereferences the optional.
    ASSERT_TRUE(good);
    EXPECT_EQ((*good)["DmaCache"]["MarketID"], 501);
    EXPECT_FALSE(json::parseFile(folder.path() / "bad.json"));
    EXPECT_FALSE(json::parseFile(folder.path() / "missing.json"));
    EXPECT_FALSE(json::parseFile(folder.path())); // a folder
}
