// Where the Quorvel window keeps what it writes: an installed console (its program
// folder holds the installed tree's marker, and the current directory is that folder)
// keeps its ini, "settings.ini" and log files in the user's configuration folder and
// still reads its definition files beside the program; a console run from its own
// folder keeps everything there.

#include "QuorvelTestSupport.h"
#include "boardconsole/StripCharts.h"

#include <cstdlib>
#include <optional>

using namespace quorveltest;

namespace {

class QuorvelFolders : public QuorvelFixture {
protected:
    void SetUp() override
    {
        QuorvelFixture::SetUp();
        if (const char* old = std::getenv("XDG_CONFIG_HOME"))
            oldConfigHome = old;
        config = dir / "config";
        ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        user = (config / platform::currentWriteFolderFacts().ProgramName).string();
    }
    void TearDown() override
    {
        QuorvelFixture::TearDown();
        if (oldConfigHome)
            ::setenv("XDG_CONFIG_HOME", oldConfigHome->c_str(), 1);
        else
            ::unsetenv("XDG_CONFIG_HOME");
    }
    // Connects over TCP to an address where no board answers: the log folder is set
    // before the client opens.
    std::string logFolderAtConnect(TestForm& f)
    {
        f.IPumIPEdit.type("127.0.0.57");
        f.IPumIPEdit.leave();
        f.ConnectVrButton.click();
        return f.TCPModbusClient.LogFilePath();
    }

    std::filesystem::path config;
    std::string user;
    std::optional<std::string> oldConfigHome;
};

} // namespace

TEST_F(QuorvelFolders, InstalledConsoleWritesIntoTheUsersConfigFolder)
{
    WriteText(platform::InstalledMarker, "");
    TestForm& f = start();

    EXPECT_EQ(f.IniDirectory(), user);
    EXPECT_EQ(boardconsole::ChartSettingsPath(), user + "/settings.ini");
    EXPECT_EQ(f.DefinitionPath(), dir.string() + "/deffiles/j7_0parameters.def");
    EXPECT_EQ(logFolderAtConnect(f), user + "/");

    f.closeBox();
    EXPECT_TRUE(std::filesystem::exists(user + "/Quorvel.ini"));
    EXPECT_FALSE(std::filesystem::exists(dir / "Quorvel.ini"));
}

TEST_F(QuorvelFolders, ConsoleInItsOwnFolderWritesThere)
{
    TestForm& f = start();

    EXPECT_EQ(f.IniDirectory(), dir.string());
    EXPECT_EQ(boardconsole::ChartSettingsPath(), dir.string() + "/settings.ini");
    EXPECT_EQ(logFolderAtConnect(f), dir.string() + "/");

    f.closeBox();
    EXPECT_TRUE(std::filesystem::exists(dir / "Quorvel.ini"));
    EXPECT_FALSE(std::filesystem::exists(config));
}
