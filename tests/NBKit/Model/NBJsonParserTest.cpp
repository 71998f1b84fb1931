/*
 * Checks the shared parser behaviour through a small concrete parser and through the bare base
 * class, then the loading of JSON resources from files. Arrays are filtered element by element,
 * and input of the wrong shape gives an empty result instead of an error.
 */
#include "NBKit/Model/NBJsonParser.h"
#include "NBKit/Model/NBDirectionParser.h"
#include "tests/NBKit/Model/ModelTestSupport.h"

#include <gtest/gtest.h>

using veldrin::test::fixture;

namespace {

TEST(NBJsonParser, ParseFromArrayKeepsObjectElementsInOrder)
{
    NBDirectionParser parser;
    // Of the six elements only the two objects yield records; the null, the number, the text and
    // the nested array are skipped without leaving gaps.
    auto array = fixture(R"([{"Degrees": 10}, null, 3, "x", [], {"Degrees": 20}])");
    auto records = parser.parseFromArray(&array);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].degrees(), 10);
    EXPECT_EQ(records[1].degrees(), 20);
}

TEST(NBJsonParser, ParseFromArrayOfAbsentOrNonArrayIsEmpty)
{
    NBDirectionParser parser;
    auto object = fixture(R"({"Degrees": 10})");
    EXPECT_TRUE(parser.parseFromArray(nullptr).empty());
    EXPECT_TRUE(parser.parseFromArray(&object).empty());
}

TEST(NBJsonParser, BaseBuildsNothingAndReadsApiDates)
{
    // The base class has no record type to fill by itself, so even a valid object yields nothing.
    // Its date helper works all the same and accepts a null pointer.
    NBJsonParser<NBDirection> base;
    auto object = fixture(R"({"Degrees": 10})");
    EXPECT_FALSE(base.parseFromDictionary(&object));
    EXPECT_TRUE(base.parseFromArray(&object).empty());
    const std::string text = "2014-11-20T09:15:00-05:00";
    EXPECT_EQ(base.dateFromApi(&text), plat::Date::fromTimeIntervalSince1970(1416492900));
    EXPECT_FALSE(base.dateFromApi(nullptr));
}

}

#include "NBKit/Model/NBJSONUtils.h"
#include "Platform/Foundation/Resources.h"
#include "tests/Support/TemporaryDirectory.h"

#include <fstream>

namespace {

TEST(NBJSONUtils, ReadsJsonResourcesByName)
{
    veldrin::test::TemporaryDirectory folder;
    // The stream is a temporary, so the file is flushed and closed at the end of the statement,
    // before it is read below.
    std::ofstream(folder.path() / "Branding.json") << R"({"partners": [1, 2]})";
    std::ofstream(folder.path() / "Broken.json") << R"({"partners": )";
    plat::resources::setSearchFolders({ folder.path() });
    auto branding = JSONObjectFromFile("Branding");
    ASSERT_TRUE(branding);
    EXPECT_EQ((*branding)["partners"].size(), 2u);
    // A file cut off in the middle of its JSON gives the same empty result as one that does not
    // exist.
    EXPECT_FALSE(JSONObjectFromFile("Broken"));
    EXPECT_FALSE(JSONObjectFromFile("Missing"));
    // The search folders are shared state that outlives this test, so they are cleared before the
    // temporary folder goes out of scope.
    plat::resources::setSearchFolders({});
}

}
