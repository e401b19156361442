// Where a program finds its files and where it writes its own: the rule that keeps an
// installed tree free of users' files, as a table of cases, and the same rule on this
// process's real folders and environment.

#include "platform/core/Paths.h"
#include "tests/platform_core/FileOwners.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>

namespace {

struct WriteFolderCase {
    const char* what;
    bool installed;
    const char* configHome;
    const char* home;
    std::set<std::string> writable;
    const char* folder;
    const char* expected;
};

const char* const Installed = "/opt/vent/lib/ventconsoles/";

TEST(WriteFolder, FollowsTheInstalledTreeWritabilityAndTheUsersConfigFolder)
{
    const std::set<std::string> all = {"/opt/vent/lib/ventconsoles/", "/opt/vent/lib/ventconsoles",
                                       "/opt/vent/lib/ventconsoles/deffiles", "/opt/vent/lib/ventconsoles-old",
                                       "/home/op/work", "/home/op/build/boardconsole/"};
    const WriteFolderCase cases[] = {
        {"build folder: beside the program as always", false, "", "/home/op", all, "/home/op/build/boardconsole/",
         "/home/op/build/boardconsole/"},
        {"a folder of the user's own as current directory", true, "", "/home/op", all, "/home/op/work",
         "/home/op/work"},
        {"installed program folder, although root could write it", true, "", "/home/op", all, Installed,
         "/home/op/.config/quorvel/"},
        {"installed program folder as current directory", true, "", "/home/op", all, "/opt/vent/lib/ventconsoles",
         "/home/op/.config/quorvel"},
        {"a folder inside the installed program folder", true, "", "/home/op", all,
         "/opt/vent/lib/ventconsoles/deffiles", "/home/op/.config/quorvel"},
        {"a neighbour whose name only begins like it", true, "", "/home/op", all, "/opt/vent/lib/ventconsoles-old",
         "/opt/vent/lib/ventconsoles-old"},
        {"a program folder nobody lets us write (copied there by root)", false, "", "/home/op", {}, Installed,
         "/home/op/.config/quorvel/"},
        {"current directory / for a user", false, "", "/home/op", {}, "/", "/home/op/.config/quorvel/"},
        {"$XDG_CONFIG_HOME wins over the home folder", true, "/xdg/", "/home/op", all, Installed, "/xdg/quorvel/"},
        {"a relative $XDG_CONFIG_HOME counts as unset", true, "cfg", "/home/op", all, Installed,
         "/home/op/.config/quorvel/"},
        {"$XDG_CONFIG_HOME without a home folder", true, "/xdg", "", all, Installed, "/xdg/quorvel/"},
        {"no configuration folder known: the folder stays", true, "", "", all, Installed, Installed},
    };
    for (const WriteFolderCase& c : cases) {
        platform::WriteFolderFacts facts;
        facts.ProgramFolder = Installed;
        facts.Installed = c.installed;
        facts.ProgramName = "quorvel";
        facts.ConfigHome = c.configHome;
        facts.Home = c.home;
        facts.Writable = [&c](const std::string& folder) { return c.writable.count(folder) != 0; };
        EXPECT_EQ(platform::chooseWriteFolder(c.folder, facts), c.expected) << c.what;
    }
}

TEST(WriteFolder, ProgramNameIsTheExecutablesFileNameEvenAfterAnUpgradeReplacedIt)
{
    EXPECT_EQ(platform::programNameOf("/usr/lib/ventconsoles/pellix"), "pellix");
    EXPECT_EQ(platform::programNameOf("/usr/lib/ventconsoles/pellix (deleted)"), "pellix");
}

// This process with its program folder, which is also its current directory, and
// $XDG_CONFIG_HOME side by side in a temporary folder.
class WriteFolderOfThisProcess : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/paths-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = std::filesystem::canonical(pattern);
        program = dir / "program";
        std::filesystem::create_directory(program);
        oldCwd = std::filesystem::current_path();
        std::filesystem::current_path(program);
        platform::setProgramFolder(program.string());
        if (const char* old = std::getenv("XDG_CONFIG_HOME"))
            oldConfigHome = old;
        config = dir / "home" / ".config";
        ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        name = platform::currentWriteFolderFacts().ProgramName;
    }
    void TearDown() override
    {
        if (oldConfigHome)
            ::setenv("XDG_CONFIG_HOME", oldConfigHome->c_str(), 1);
        else
            ::unsetenv("XDG_CONFIG_HOME");
        std::filesystem::current_path(oldCwd);
        platform::setProgramFolder("");
        std::filesystem::remove_all(dir);
    }

    std::filesystem::path dir, program, oldCwd, config;
    std::optional<std::string> oldConfigHome;
    std::string name;
};

TEST_F(WriteFolderOfThisProcess, OutsideAnInstalledTreeNothingChangesAndNothingIsCreated)
{
    EXPECT_EQ(platform::programWriteFolder(), program.string() + "/");
    EXPECT_EQ(platform::currentWriteFolder(), program.string());
    EXPECT_FALSE(std::filesystem::exists(config));
}

TEST_F(WriteFolderOfThisProcess, TheInstalledMarkerSendsWritesToTheConfigFolderWhichIsCreatedPrivate)
{
    std::ofstream(program / platform::InstalledMarker) << "installed\n";
    ASSERT_FALSE(name.empty());
    const std::filesystem::path user = config / name;

    EXPECT_EQ(platform::programWriteFolder(), user.string() + "/");
    EXPECT_EQ(platform::currentWriteFolder(), user.string());
    struct stat st {};
    ASSERT_EQ(::stat(user.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat(config.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // The definition files are still looked for beside the program.
    EXPECT_EQ(platform::programFolder(), program.string() + "/");
    // A current directory elsewhere is the user's own.
    std::filesystem::create_directory(dir / "work");
    std::filesystem::current_path(dir / "work");
    EXPECT_EQ(platform::currentWriteFolder(), (dir / "work").string());
}

// An installed program run as root with the engineer's home folder (sudo keeping HOME)
// makes its configuration folders his, not root's: a folder of root's, private to root,
// in his home would keep him from every file of the program run without root later.
TEST_F(WriteFolderOfThisProcess, ConfigFoldersThatRootMakesInAnotherUsersHomeAreHis)
{
    if (!coretest::CanGiveFiles())
        GTEST_SKIP() << coretest::NeedsRoot;
    std::ofstream(program / platform::InstalledMarker) << "installed\n";
    const coretest::Owner engineer{coretest::EngineerUser, coretest::EngineerGroup};
    std::filesystem::create_directory(dir / "home");
    coretest::GiveTo((dir / "home").string(), engineer);
    const std::filesystem::path user = config / name;
    EXPECT_EQ(platform::programWriteFolder(), user.string() + "/");
    EXPECT_EQ(coretest::OwnerOf(config.string()), engineer);
    EXPECT_EQ(coretest::OwnerOf(user.string()), engineer);
    // The folder of root's own above it stays root's.
    EXPECT_EQ(coretest::OwnerOf(dir.string()), (coretest::Owner{0, 0}));
}

TEST(WriteFolder, WritableFolderIsOneThatExists)
{
    EXPECT_TRUE(platform::isWritableFolder("/tmp"));
    EXPECT_FALSE(platform::isWritableFolder("/tmp/paths-test-no-such-folder/below"));
    EXPECT_FALSE(platform::isWritableFolder(""));
}

} // namespace
