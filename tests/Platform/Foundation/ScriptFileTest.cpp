/*
 * Tests the bounded reading of script files and the range allowed for times in them. Each reading
 * case pairs a path with the problem expected after the file name, or with empty text when the
 * contents must come back unchanged. Files are written while the case table is built, so they
 * exist before the loop reads them.
 */
#include "Platform/Foundation/ScriptFile.h"
#include "tests/Support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <fstream>
#include <limits>

using namespace plat;

// A script names any file, pipe or device: it is read only as far as the bounds allow, and one
// past them is refused with the line where it passed them, the file named first.
TEST(ScriptFileTest, ReadsWithinTheBoundsAndRefusesTheRest)
{
    veldrin::test::TemporaryDirectory folder;
    // Binary mode keeps line ends as given, so byte counts and line numbers match the text passed
    // in.
    auto write = [&](const std::string& name, const std::string& text) {
        std::ofstream(folder.path() / name, std::ios::binary) << text;
        return (folder.path() / name).string();
    };
    // Exactly as long as a line may be: accepted as it stands, refused with one more character.
    const std::string longest(ScriptFile::MaximumLineLength, 'x');
    struct Case {
        std::string file;
        const char* problem; // empty: read
    };
    const Case cases[] = {
        { write("ok", "wait 1\n" + longest + "\nquit"), "" },
        { "/dev/null", "" },
        { "/dev/zero", ": line 1: longer than 4096 bytes" },
        { write("long-line", "wait 1\n\n" + longest + "x\n"), ": line 3: longer than 4096 bytes" },
        { write("large", std::string(ScriptFile::MaximumSize, '\n') + "quit"), ": line 1048577: the script is longer than 1048576 bytes" },
        { folder.path().string(), ": a folder, not a script" },
        { (folder.path() / "missing").string(), ": No such file or directory" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        std::string error;
        auto text = ScriptFile::read(c.file, &error);
        if (std::string(c.problem).empty()) {
            ASSERT_TRUE(text) << error;
            std::ifstream in(c.file, std::ios::binary);
            EXPECT_EQ(*text, std::string(std::istreambuf_iterator<char>(in), {}));
        } else {
            EXPECT_FALSE(text);
            EXPECT_EQ(error, c.file + c.problem);
        }
    }
}

TEST(ScriptFileTest, TimesAreFiniteAndAtMostAnHour)
{
    EXPECT_TRUE(ScriptFile::isAllowedTime(0));
    EXPECT_TRUE(ScriptFile::isAllowedTime(3600));
    // Comparisons with NaN are false, so a check that only rejected values below 0 or above 3600
    // would let it through.
    for (double time : { -1.0, 3600.5, 1e308, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN() }) {
        SCOPED_TRACE(time);
        EXPECT_FALSE(ScriptFile::isAllowedTime(time));
    }
}
