/*
 * Checks how resource files, localized strings and bundle information are found across an ordered
 * list of search folders. The fixture writes two folder trees that overlap on purpose, then
 * installs them as the search list, which is state shared by the whole process. Lookups after that
 * depend on folder order, subfolders and file names. The last test runs without the fixture,
 * against the resources the project ships.
 */
#include "Platform/Foundation/Resources.h"
#include "tests/Support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace plat;

class ResourcesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // MenuData.plist exists in both folders with different text, and so does the key "Noon",
        // so folder order decides both. Within the first folder, Cards and Zed disagree about "Tip
        // %d".
        write(first / "MenuData.plist", "first");
        write(first / "Emitters" / "DayRain.json", "{}");
        write(first / "Strings" / "Cards.strings", "\"Noon\" = \"Noon\";\n\"Tip %d\" = \"Tip %d\";");
        write(first / "Strings" / "Zed.strings", "\"Tip %d\" = \"Hint %d\";");
        write(first / "Strings" / "Broken.strings", "\"oops\" = ");
        write(first / "Strings" / "Notes.txt", "\"txt\" = \"not a table\";");
        write(second / "MenuData.plist", "second");
        write(second / "iconArray.plist", "icons");
        write(second / "Images" / "a" / "cloud1.png", "png a");
        write(second / "Images" / "b" / "cloud1.png", "png b");
        write(second / "Strings" / "Platform.strings", "\"Noon\" = \"Midday\";\n\"OK\" = \"OK\";");
        write(second / "Info.plist", R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>CFBundleShortVersionString</key><string>2.3</string><key>CFBundleVersion</key><integer>7</integer></dict></plist>)");
        resources::setSearchFolders({ first, second });
    }
    // The search list outlives the fixture object, so without this reset later tests would go on
    // looking in these folders.
    void TearDown() override { resources::setSearchFolders({}); }

    static void write(const std::filesystem::path& file, const std::string& text)
    {
        // Must come first, because an output stream creates a file but not its missing parent
        // folders.
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << text;
    }

    // Members are initialized in the order they are declared, and the two paths below call
    // folder.path(), so this one has to stay above them.
    veldrin::test::TemporaryDirectory folder;
    std::filesystem::path first = folder.path() / "override";
    std::filesystem::path second = folder.path() / "Resources";
};

TEST_F(ResourcesTest, LooksUpByNameAndTypeInFolderOrder)
{
    EXPECT_EQ(resources::pathForResource("MenuData", "plist"), first / "MenuData.plist");
    EXPECT_EQ(resources::pathForResource("iconArray", "plist"), second / "iconArray.plist");
    // The extension may also be part of the name when the type is empty.
    EXPECT_EQ(resources::pathForResource("iconArray.plist", ""), second / "iconArray.plist");
    EXPECT_EQ(resources::pathForResource("DayRain", "json"), first / "Emitters" / "DayRain.json");
    // Two files match in the same search folder; the one under "a" is taken, before "b".
    EXPECT_EQ(resources::pathForResource("cloud1", "png"), second / "Images" / "a" / "cloud1.png");

    EXPECT_FALSE(resources::pathForResource("Tutorial_Video", "mp4"));
    EXPECT_FALSE(resources::pathForResource("MenuData", "json"));
    // Emitters exists, but a folder does not count as a resource.
    EXPECT_FALSE(resources::pathForResource("Emitters", ""));
    // From the first folder "../override/MenuData" leads to a plist that does exist, so it is
    // refused for its form and not because nothing is there.
    for (auto* hostile : { "", "..", "../override/MenuData", "Emitters/DayRain", "/etc/passwd" })
        EXPECT_FALSE(resources::pathForResource(hostile, "plist")) << hostile;
    EXPECT_FALSE(resources::pathForResource("MenuData", "../plist"));
}

TEST_F(ResourcesTest, StringTableMergesEveryStringsFileAndAnswersMissingKeysWithTheKey)
{
    EXPECT_EQ(resources::localizedString("Noon"), "Noon"); // the earlier folder wins
    EXPECT_EQ(resources::localizedString("OK"), "OK");
    // Cards.strings maps the key to itself and Zed.strings, later by name, replaces that. Between
    // folders the rule is reversed and the earlier one wins.
    EXPECT_EQ(resources::localizedString("Tip %d"), "Hint %d"); // later file of a folder wins
    EXPECT_EQ(resources::localizedString("txt"), "txt"); // only *.strings files count
    EXPECT_EQ(resources::localizedString("oops"), "oops"); // a malformed file is skipped whole
    EXPECT_EQ(resources::localizedString("Check Precipio"), "Check Precipio");
    EXPECT_EQ(resources::localizedString(""), "");
}

TEST_F(ResourcesTest, InfoDictionaryStrings)
{
    EXPECT_EQ(resources::infoString("CFBundleShortVersionString"), "2.3");
    EXPECT_FALSE(resources::infoString("CFBundleVersion")); // not a string
    EXPECT_FALSE(resources::infoString("CFBundleIdentifier"));
}

TEST(ResourcesShippedTest, TheSourceTreeResourcesAreFound)
{
    // An empty list selects the default folders, where the shipped resources are expected.
    resources::setSearchFolders({});
    EXPECT_EQ(resources::infoString("CFBundleShortVersionString"), "1.0");
    EXPECT_EQ(resources::infoString("CFBundleVersion"), "1");
    EXPECT_TRUE(resources::pathForResource("Platform", "strings"));
    EXPECT_EQ(resources::localizedString("a key in no table"), "a key in no table");
}
