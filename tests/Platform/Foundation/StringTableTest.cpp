/*
 * Covers parsing of .strings text into a key and value table, the error messages with their line
 * numbers, and merging of two tables. Parsing yields either a whole table or nothing plus a
 * message, so the tests check the result before they look up keys.
 */
#include "Platform/Foundation/StringTable.h"

#include <gtest/gtest.h>

using namespace plat;

TEST(StringTableTest, ReadsThePhoneStringsFormat)
{
    // The text opens with a UTF-8 byte order mark, which must not become part of the first token.
    // In the raw literal the backslashes reach the parser as written, so the escapes are decoded
    // by it and not by the compiler.
    const std::string text = "\xEF\xBB\xBF" R"(/* Units */
"%%" = "%";
"mph" = "mph"; // trailing comment
/* a
   multi-line comment */ "Enjoying %@?" = "Enjoying %@?";
"quote" = "He said \"hi\"\\";
"controls" = "a\tb\nc\rd";
"unicode" = "caf\U00E9 \U2014 \UD83C\UDF27";
"utf8" = "Zürich";
"octal" = "\101";
bare_key.1 = bare-value;
"alone";
"dup" = "first";
"dup" = "second";
)";
    std::string error;
    auto table = StringTable::parse(text, &error);
    ASSERT_TRUE(table) << error;
    // \UD83C\UDF27 is a surrogate pair and joins into U+1F327, four bytes in UTF-8. \101 is octal
    // for 65, the letter A. A key without a value stands for itself, and a repeated key keeps its
    // last value.
    const std::vector<std::pair<std::string, std::string>> expected = {
        { "%%", "%" },
        { "mph", "mph" },
        { "Enjoying %@?", "Enjoying %@?" },
        { "quote", "He said \"hi\"\\" },
        { "controls", "a\tb\nc\rd" },
        { "unicode", "café — \xF0\x9F\x8C\xA7" },
        { "utf8", "Zürich" },
        { "octal", "A" },
        { "bare_key.1", "bare-value" },
        { "alone", "alone" },
        { "dup", "second" },
    };
    for (auto& [key, value] : expected) {
        ASSERT_TRUE(table->find(key)) << key;
        EXPECT_EQ(*table->find(key), value) << key;
    }
    // The repeated key counts once. The size also catches stray entries that the lookups above
    // would miss.
    EXPECT_EQ(table->size(), expected.size());
    EXPECT_EQ(table->lookup("not there"), "not there");
}

TEST(StringTableTest, ReadsUTF16FilesWithAByteOrderMark)
{
    const std::u16string text = u"\"Noon\" = \"Mediod\u00EDa\";";
    // FF FE marks little-endian order, so the loop writes the low byte first: N, 0x004E, becomes
    // 4E 00.
    std::string little = "\xFF\xFE";
    for (char16_t unit : text) {
        little += char(unit & 0xFF);
        little += char(unit >> 8);
    }
    auto table = StringTable::parse(little);
    ASSERT_TRUE(table);
    EXPECT_EQ(table->lookup("Noon"), "Mediodía");
}

TEST(StringTableTest, MalformedTextIsRefusedWithTheLine)
{
    // Messages are compared in full, so their wording is part of what is tested. The second case
    // has a good first line, which shows that the count follows line breaks.
    const std::vector<std::pair<std::string, std::string>> cases = {
        { "\"a\" = \"b\"", "line 1: expected ';' after a value" },
        { "\"a\" = \"b\";\n\"c\" \"d\";", "line 2: expected '=' after a key" },
        { "\"a\" = \"unterminated;", "line 1: unterminated string" },
        { "/* open", "line 1: unterminated comment" },
        { "\"a\" = ;", "line 1: expected a string" },
        { "\"a\" = \"\\U12\";", "line 1: expected four hex digits after \\U" },
    };
    for (auto& [text, message] : cases) {
        std::string error;
        EXPECT_FALSE(StringTable::parse(text, &error)) << text;
        EXPECT_EQ(error, message) << text;
    }
    // Text without entries is valid and gives a table, even when a comment ends without a line
    // break.
    EXPECT_TRUE(StringTable::parse(""));
    EXPECT_TRUE(StringTable::parse("  // only a comment"));
}

TEST(StringTableTest, MergeLetsTheLaterTableWin)
{
    auto base = *StringTable::parse(R"("a" = "1"; "b" = "2";)");
    base.merge(*StringTable::parse(R"("b" = "two"; "c" = "3";)"));
    EXPECT_EQ(base.lookup("a"), "1");
    EXPECT_EQ(base.lookup("b"), "two");
    EXPECT_EQ(base.lookup("c"), "3");
}
