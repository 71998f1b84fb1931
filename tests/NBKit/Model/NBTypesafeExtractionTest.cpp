/*
 * Checks the accessors that read typed values from a JSON object by key. The object accessors
 * answer only when the stored kind matches, while the value accessors also convert, such as text
 * to numbers and numbers to flags. Most lookups go to one constant object full of awkward values,
 * and reading the same key through several accessors shows where the two groups part.
 */
#include "NBKit/Model/NBTypesafeExtraction.h"
#include "tests/NBKit/Model/ModelTestSupport.h"

#include <gtest/gtest.h>

using veldrin::test::fixture;

namespace {

const nlohmann::json Values = fixture(R"({
    "null": null, "int": 7, "real": 7.9, "negative": -7.9, "text": "abc", "numericText": "12abc",
    "five": "5", "empty": "", "yes": "YES", "zeroOne": " -001", "true": true, "object": {"a": 1},
    "array": [{"a": 1}, "x", {"b": 2}], "epoch": "1416492900", "bigId": "16777217",
    "url": "https://example.com/a?b=c", "badUrl": "not a url", "date": "2014-11-20T09:15:00-05:00"
})");

TEST(NBTypesafeExtraction, NullAndMissingReadAsAbsentThroughEveryAccessor)
{
    // An explicit null and a key that is not in the object must look alike. Integers and floats
    // then read as 0, which a caller cannot tell from a stored zero.
    for (const char* key : { "null", "missing" }) {
        SCOPED_TRACE(key);
        EXPECT_EQ(nb_stringObjectForKey(&Values, key), nullptr);
        EXPECT_FALSE(nb_numberObjectForKey(&Values, key));
        EXPECT_EQ(nb_dictionaryObjectForKey(&Values, key), nullptr);
        EXPECT_EQ(nb_arrayObjectForKey(&Values, key), nullptr);
        EXPECT_FALSE(nb_numberValueForKey(&Values, key));
        EXPECT_EQ(nb_integerValueForKey(&Values, key), 0);
        EXPECT_EQ(nb_floatValueForKey(&Values, key), 0.0f);
        EXPECT_FALSE(nb_boolValueForKey(&Values, key));
        EXPECT_FALSE(nb_dateObjectForKey(&Values, key));
        EXPECT_FALSE(nb_timeZoneObjectForKey(&Values, key));
        EXPECT_FALSE(nb_URLObjectForKey(&Values, key));
    }
}

TEST(NBTypesafeExtraction, AbsentOrNonObjectDictionaryReadsAsAbsent)
{
    const nlohmann::json array = nlohmann::json::array({ 1, 2 });
    // The cast gives both list elements one pointer type; a bare nullptr beside &array would leave
    // the type of the list undeducible.
    for (const nlohmann::json* dictionary : { static_cast<const nlohmann::json*>(nullptr), &array }) {
        EXPECT_EQ(nb_stringObjectForKey(dictionary, "text"), nullptr);
        EXPECT_EQ(nb_integerValueForKey(dictionary, "int"), 0);
        EXPECT_FALSE(nb_boolValueForKey(dictionary, "true"));
    }
}

TEST(NBTypesafeExtraction, WrongKindReadsAsAbsent)
{
    EXPECT_EQ(nb_stringObjectForKey(&Values, "int"), nullptr);
    EXPECT_EQ(nb_dictionaryObjectForKey(&Values, "array"), nullptr);
    EXPECT_EQ(nb_arrayObjectForKey(&Values, "object"), nullptr);
    // Conversion covers scalars and text, not containers: an object reads as the integer 0 and an
    // array as no number.
    EXPECT_EQ(nb_integerValueForKey(&Values, "object"), 0);
    EXPECT_FALSE(nb_numberValueForKey(&Values, "array"));
    EXPECT_EQ(*nb_stringObjectForKey(&Values, "text"), "abc");
    EXPECT_NE(nb_objectForKey(&Values, "object", NBJsonKind::Dictionary), nullptr);
    EXPECT_EQ(nb_objectForKey(&Values, "object", NBJsonKind::String), nullptr);
}

TEST(NBTypesafeExtraction, NumberObjectRefusesTextWhileNumberValueConvertsIt)
{
    // The same text "5" is refused by one accessor and converted to 5.0 by the other, so choosing
    // between them decides whether quoted numbers are accepted.
    EXPECT_FALSE(nb_numberObjectForKey(&Values, "five"));
    EXPECT_EQ(nb_numberValueForKey(&Values, "five"), 5.0);
    EXPECT_EQ(nb_numberObjectForKey(&Values, "real"), 7.9);
    EXPECT_EQ(nb_numberValueForKey(&Values, "real"), 7.9);
    // Empty text is absent, yet text without leading digits is present as 0.0, so "abc" cannot be
    // told from a real zero.
    EXPECT_FALSE(nb_numberValueForKey(&Values, "empty"));
    EXPECT_EQ(nb_numberValueForKey(&Values, "text"), 0.0);
}

TEST(NBTypesafeExtraction, NumericTextKeepsEveryDigit)
{
    // Epoch seconds and ids above 2^24 are exact, not rounded to single precision.
    EXPECT_EQ(nb_numberValueForKey(&Values, "epoch"), 1416492900.0);
    // 16777217 is 2^24 + 1, the first whole number a float cannot hold; a detour through single
    // precision would give 16777216.
    EXPECT_EQ(nb_numberValueForKey(&Values, "bigId"), 16777217.0);
}

TEST(NBTypesafeExtraction, IntegerFloatAndBoolValues)
{
    struct Case {
        const char* key;
        int integer;
        float real;
        bool flag;
    };
    // Integers drop the fraction toward zero, so 7.9 gives 7 and -7.9 gives -7. Text is read up to
    // the first character that does not fit: "12abc" gives 12 and " -001" gives -1. The flag has
    // rules of its own, as "YES" is true although its number is 0.
    const Case cases[] = {
        { "int", 7, 7.0f, true },
        { "real", 7, 7.9f, true },
        { "negative", -7, -7.9f, true },
        { "numericText", 12, 12.0f, true },
        { "text", 0, 0.0f, false },
        { "yes", 0, 0.0f, true },
        { "zeroOne", -1, -1.0f, true },
        { "true", 1, 1.0f, true },
        { "empty", 0, 0.0f, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(nb_integerValueForKey(&Values, c.key), c.integer);
        EXPECT_FLOAT_EQ(nb_floatValueForKey(&Values, c.key), c.real);
        EXPECT_EQ(nb_boolValueForKey(&Values, c.key), c.flag);
    }
}

TEST(NBTypesafeExtraction, IntegerValueSaturatesInsteadOfOverflowing)
{
    // Converting a double outside the range of int is undefined in C++, so both 1e300 and the
    // eleven-digit text have to be clamped to the largest int before the cast.
    auto values = fixture(R"({"huge": 1e300, "hugeText": "99999999999", "nan": "nan"})");
    EXPECT_EQ(nb_integerValueForKey(&values, "huge"), std::numeric_limits<int>::max());
    EXPECT_EQ(nb_integerValueForKey(&values, "hugeText"), std::numeric_limits<int>::max());
}

TEST(NBTypesafeExtraction, ArrayConstrainedToAKindKeepsMatchingElementsInOrder)
{
    // The text "x" between the two objects is skipped, and the objects keep their order.
    auto dictionaries = nb_arrayObjectForKey(&Values, "array", NBJsonKind::Dictionary);
    ASSERT_TRUE(dictionaries);
    ASSERT_EQ(dictionaries->size(), 2u);
    EXPECT_TRUE((*dictionaries)[0]->contains("a"));
    EXPECT_TRUE((*dictionaries)[1]->contains("b"));
    EXPECT_FALSE(nb_arrayObjectForKey(&Values, "text", NBJsonKind::Dictionary));
    // An array without a matching element gives a list that is present but empty, unlike the
    // non-array above, which gives none. Callers can tell the two apart.
    auto none = nb_arrayObjectForKey(&Values, "array", NBJsonKind::Number);
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->empty());
}

TEST(NBTypesafeExtraction, DatesZonesAndURLs)
{
    // 09:15 at five hours behind UTC is 14:15 UTC, or 1416492900. The zone below comes from the
    // same text: -5 * 3600 = -18000.
    EXPECT_EQ(nb_dateObjectForKey(&Values, "date"), plat::Date::fromTimeIntervalSince1970(1416492900));
    EXPECT_EQ(nb_timeZoneObjectForKey(&Values, "date")->secondsFromGMT(plat::Date()), -18000);
    EXPECT_FALSE(nb_dateObjectForKey(&Values, "text"));
    EXPECT_EQ(nb_URLObjectForKey(&Values, "url")->host(), "example.com");
    EXPECT_FALSE(nb_URLObjectForKey(&Values, "badUrl"));
    // Empty text gives no URL, rather than an empty one.
    EXPECT_FALSE(nb_URLObjectForKey(&Values, "empty"));
}

}
