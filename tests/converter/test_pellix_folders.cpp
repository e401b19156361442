// Where the converter manager keeps its settings, its firmware file and its logs: an
// installed program (its folder holds the installed tree's marker) uses the user's
// configuration folder in place of the program folder, for all three.

#include "PellixTestSupport.h"

#include <cstdlib>
#include <optional>

namespace {

class PellixFolders : public pellix_test::PellixFixture {
protected:
    void SetUp() override {
        PellixFixture::SetUp();
        if (const char* old = std::getenv("XDG_CONFIG_HOME")) oldConfigHome = old;
        ::setenv("XDG_CONFIG_HOME", (Folder + "config").c_str(), 1);
        User = Folder + "config/" + platform::currentWriteFolderFacts().ProgramName + "/";
    }
    void TearDown() override {
        PellixFixture::TearDown();
        if (oldConfigHome)
            ::setenv("XDG_CONFIG_HOME", oldConfigHome->c_str(), 1);
        else
            ::unsetenv("XDG_CONFIG_HOME");
    }
    std::string User;
    std::optional<std::string> oldConfigHome;
};

} // namespace

TEST_F(PellixFolders, InstalledProgramKeepsSettingsFirmwareAndLogsInTheUsersConfigFolder) {
    WriteFile(platform::InstalledMarker, "");
    // What the operator keeps in the configuration folder; a copy beside the program is not read.
    std::filesystem::create_directories(User);
    std::ofstream(User + "fw.hex") << ":0100000055AA\n:00000001FF\n";
    std::ofstream(User + "VexoManager.ini") << "[Files]\nHexFileName=fw.hex\n";
    WriteFile("VexoManager.ini", "[Files]\nHexFileName=other.hex\n");

    auto& f = MakeForm();
    EXPECT_EQ(f.ExeFolder, User);
    EXPECT_EQ(f.HexFileName, "fw.hex");
    EXPECT_EQ(f.StatusMemo.Lines(), std::vector<std::string>{"Reading HEX File...OK!"});
    EXPECT_EQ(f.Client()->LogFilePath(), User);

    platform::CloseAction action = platform::CloseAction::Hide;
    f.FormClose(action);
    std::stringstream written;
    written << std::ifstream(User + "VexoManager.ini").rdbuf();
    EXPECT_NE(written.str().find("Unit ID=255"), std::string::npos);
    EXPECT_EQ(ReadFile("VexoManager.ini"), "[Files]\nHexFileName=other.hex\n");
    EXPECT_TRUE(Dialogs.empty());
}

TEST_F(PellixFolders, ProgramInItsOwnFolderKeepsEverythingThere) {
    auto& f = MakeForm();
    EXPECT_EQ(f.ExeFolder, Folder);
    EXPECT_EQ(f.Client()->LogFilePath(), Folder);
    platform::CloseAction action = platform::CloseAction::Hide;
    f.FormClose(action);
    EXPECT_NE(ReadFile("VexoManager.ini").find("Unit ID=255"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(Folder + "config"));
}
