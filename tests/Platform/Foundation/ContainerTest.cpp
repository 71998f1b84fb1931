/*
 * Checks the app's home folder and the small file helpers against real folders on disk. The
 * container tests make a home current and read it back through Container::current(), which the
 * whole process shares, so a test that relies on a current home sets one first. The file tests
 * write, read and remove inside a TemporaryDirectory of their own and so share no paths. Failures
 * are expected as a false or empty answer, not as an exception.
 */
#include "Platform/Foundation/Container.h"
#include "tests/Support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <set>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace plat;

TEST(ContainerTest, MakingAHomeCurrentCreatesThePhoneLayout)
{
    veldrin::test::TemporaryDirectory folder;
    auto home = folder.path() / "veldrin-home";
    Container::setCurrent(home, "veldrin");
    // Bound as a reference on purpose: a copy would pass the last checks of this test even if
    // setCurrent destroyed or overwrote the earlier container.
    const Container& container = Container::current();
    EXPECT_EQ(container.home(), home);
    EXPECT_EQ(container.name(), "veldrin");
    EXPECT_EQ(container.documents(), home / "Documents");
    EXPECT_EQ(container.caches(), home / "Library" / "Caches");
    EXPECT_EQ(container.preferences(), home / "Library" / "Preferences");
    for (auto& path : { container.documents(), container.caches(), container.preferences() })
        EXPECT_TRUE(std::filesystem::is_directory(path)) << path;

    // A reference handed out earlier stays valid after another home is made current.
    Container::setCurrent(folder.path() / "other", "nimbrix-widget");
    EXPECT_EQ(container.home(), home);
    EXPECT_EQ(Container::current().name(), "nimbrix-widget");
}

// A home where nothing can be kept is refused before anything runs: a file, a device, a folder that
// cannot be made or written. The container in use stays.
TEST(ContainerTest, AHomeGivenFromOutsideMustBeAWritableFolder)
{
    veldrin::test::TemporaryDirectory folder;
    std::ofstream(folder.path() / "file") << "not a folder";
    auto unwritable = folder.path() / "unwritable";
    std::filesystem::create_directory(unwritable);
    ::chmod(unwritable.c_str(), 0500);
    struct Case {
        std::filesystem::path home;
        // Otherwise a piece of the error text. The path that follows "cannot make the folder " is
        // left out because it may name a folder below the home.
        const char* problem; // empty: taken
    };
    // The third case fails because its parent is a regular file, the fourth because /proc takes no
    // new folders, even from the superuser.
    std::vector<Case> cases = {
        { folder.path() / "file", " is not a folder" },
        { "/dev/null", " is not a folder" },
        { folder.path() / "file" / "home", "cannot make the folder " },
        { "/proc/veldrin-home", "cannot make the folder " },
        { folder.path() / "fresh", "" },
    };
    // The superuser writes in a folder whatever its mode says.
    if (::geteuid() != 0)
        cases.push_back({ unwritable, "cannot make the folder " });
    // Gives the refused cases a known container to find still in use.
    Container::setCurrent(folder.path() / "current", "veldrin");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.home);
        std::string error;
        bool taken = Container::setCurrentIfWritable(c.home, "veldrin", &error);
        EXPECT_EQ(taken, std::string(c.problem).empty()) << error;
        if (taken) {
            EXPECT_EQ(Container::current().home(), c.home);
            EXPECT_TRUE(std::filesystem::is_directory(Container::current().preferences()));
            // The empty braces become a default directory_iterator, which is the end, so the
            // distance is the number of entries left in the folder.
            EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Container::current().preferences()), {}), 0)
                << "the probe is gone";
            // Undoes the accepted case. Without this, a refused case after "fresh" would find
            // "fresh" current and fail its last check.
            Container::setCurrent(folder.path() / "current", "veldrin");
        } else {
            EXPECT_NE(error.find(c.problem), std::string::npos);
            EXPECT_EQ(Container::current().home(), folder.path() / "current");
        }
    }
    ::chmod(unwritable.c_str(), 0700);
}

TEST(ContainerTest, DefaultHomeFollowsXdgDataHome)
{
    const char* savedXdg = std::getenv("XDG_DATA_HOME");
    // Copied because the setenv calls below may invalidate the pointer that getenv returned.
    std::string saved = savedXdg ? savedXdg : "";

    setenv("XDG_DATA_HOME", "/data/xdg", 1);
    // The first "veldrin" is a fixed folder below the data home, the second is the name passed in;
    // the next checks show the two apart.
    EXPECT_EQ(Container::defaultHome("veldrin"), std::filesystem::path("/data/xdg/veldrin/veldrin"));
    const char* home = std::getenv("HOME");
    std::filesystem::path fromHome = std::filesystem::path(home ? home : "/tmp") / ".local/share/veldrin/precipio-widget";
    // The XDG rules ignore a relative value, as they do an unset one.
    setenv("XDG_DATA_HOME", "relative/ignored", 1);
    EXPECT_EQ(Container::defaultHome("precipio-widget"), fromHome);
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(Container::defaultHome("precipio-widget"), fromHome);

    // If the variable was unset before, the unsetenv above has already restored that state. An
    // empty value counts as set and is put back.
    if (savedXdg)
        setenv("XDG_DATA_HOME", saved.c_str(), 1);
}

TEST(ContainerTest, AtomicWriteReplacesWholeFilesWithTheAskedPermissions)
{
    veldrin::test::TemporaryDirectory folder;
    auto file = folder.path() / "deep" / "er" / "state.plist";
    // Neither "deep" nor "er" exists yet, so the write has to make the parents. The first text is
    // longer than the second so that writing over it without truncating would leave a visible
    // tail.
    ASSERT_TRUE(files::writeAtomically(file, std::string_view("first version, longer")));
    ASSERT_TRUE(files::writeAtomically(file, std::string_view("second"), true));
    auto bytes = files::read(file);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "second");

    struct stat info { };
    ASSERT_EQ(stat(file.c_str(), &info), 0);
    // The mask drops the file type bits from st_mode. 0600 lets the owner read and write and gives
    // nobody else access; it comes from the true passed to the second write.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // No temporary file is left beside it.
    int count = 0;
    for ([[maybe_unused]] auto& entry : std::filesystem::directory_iterator(file.parent_path()))
        ++count;
    EXPECT_EQ(count, 1);

    // Empty contents are a file too; a folder in the way is a failure, not a crash.
    ASSERT_TRUE(files::writeAtomically(folder.path() / "empty", std::string_view()));
    // Equal only if read answers a value that holds no bytes; an empty optional would not match
    // Data {}.
    EXPECT_EQ(files::read(folder.path() / "empty"), Data {});
    EXPECT_FALSE(files::writeAtomically(folder.path() / "deep", std::string_view("x")));
}

TEST(ContainerTest, ReadRefusesMissingFoldersAndOversizedFiles)
{
    veldrin::test::TemporaryDirectory folder;
    std::ofstream(folder.path() / "ten") << "0123456789";
    // The limit is inclusive: ten bytes pass with 10. With 9 the file is refused as a whole, not
    // cut short.
    EXPECT_TRUE(files::read(folder.path() / "ten", 10));
    EXPECT_FALSE(files::read(folder.path() / "ten", 9));
    EXPECT_FALSE(files::read(folder.path() / "missing"));
    EXPECT_FALSE(files::read(folder.path()));
}

TEST(ContainerTest, RemoveRecursivelyAndCreateDirectories)
{
    veldrin::test::TemporaryDirectory folder;
    auto tiles = folder.path() / "tiles" / "3";
    ASSERT_TRUE(files::createDirectories(tiles));
    // Success means that the folder exists afterwards, unlike std::filesystem::create_directories,
    // which answers false when it had nothing to create.
    EXPECT_TRUE(files::createDirectories(tiles)); // already there
    std::ofstream(tiles / "1.png") << "png";
    EXPECT_TRUE(files::removeRecursively(folder.path() / "tiles"));
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "tiles"));
    // Removing what does not exist counts as success, so callers need no check beforehand.
    EXPECT_TRUE(files::removeRecursively(folder.path() / "never-was"));

    std::ofstream(folder.path() / "file") << "x";
    EXPECT_FALSE(files::createDirectories(folder.path() / "file"));
}

TEST(ContainerTest, UuidStringsAreVersion4AndUnique)
{
    // The fixed 4 is the version digit, and [89AB] holds the variant bits. Lower-case digits would
    // fail the match.
    const std::regex shape("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}");
    std::set<std::string> seen;
    // Sized before the threads start: each one writes through a reference to its own slot, and
    // growing the vector would leave those references dangling. That is why push_back waits until
    // after the joins.
    std::vector<std::string> fromThreads(4);
    std::vector<std::thread> threads;
    for (auto& slot : fromThreads)
        threads.emplace_back([&slot] { slot = files::uuidString(); });
    for (auto& thread : threads)
        thread.join();
    for (int i = 0; i < 200; ++i)
        fromThreads.push_back(files::uuidString());
    for (auto& uuid : fromThreads) {
        EXPECT_TRUE(std::regex_match(uuid, shape)) << uuid;
        // insert reports false for a string already in the set, so this catches duplicates among
        // the 204 values, across threads as well.
        EXPECT_TRUE(seen.insert(uuid).second) << uuid;
    }
}
