// Ini files with Windows profile semantics, written atomically.
#include "platform/core/IniFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace platform;
namespace fs = std::filesystem;

namespace {

class IniFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("ini_test_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        path = (dir / "Quorvel.ini").string();
    }
    void TearDown() override {
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(dir);
    }
    void writeFile(const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
    std::string readFile() const {
        std::ifstream in(path, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    std::size_t filesInDir() const {
        std::size_t n = 0;
        for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++n;
        return n;
    }
    fs::path dir;
    std::string path;
};

TEST_F(IniFileTest, RoundTripOfEveryType) {
    IniFile ini(path);
    EXPECT_TRUE(ini.WriteBool("Connection", "Mode", true));
    EXPECT_TRUE(ini.WriteInteger("Connection", "IP1", 192));
    EXPECT_TRUE(ini.WriteInteger("Connection", "COM Port", -1));
    EXPECT_TRUE(ini.WriteString("Files", "HexFileName", "fw v2.hex"));
    EXPECT_TRUE(ini.WriteBool("Chart", "Tin1", false));
    IniFile again(path);
    EXPECT_TRUE(again.ReadBool("Connection", "Mode", false));
    EXPECT_EQ(again.ReadInteger("Connection", "IP1", 0), 192);
    EXPECT_EQ(again.ReadInteger("Connection", "COM Port", 0), -1);
    EXPECT_EQ(again.ReadString("Files", "HexFileName", ""), "fw v2.hex");
    EXPECT_FALSE(again.ReadBool("Chart", "Tin1", true));
    EXPECT_EQ(readFile(), "[Connection]\nMode=1\nIP1=192\nCOM Port=-1\n\n[Files]\nHexFileName=fw v2.hex\n\n[Chart]\nTin1=0\n");
    EXPECT_EQ(filesInDir(), 1u);   // no temporary file left behind
}

TEST_F(IniFileTest, CaseInsensitiveTrimmedAndNumericRules) {
    writeFile("[CONNECTION]\n  mode =  1  \nreadperiod= 5\nAddress=abc\nLevel=\nIP1 = 0x10\nBig=99999999999\n"
              "Flag=2\nQuoted=\" a b \"\nDup=1\nDup=2\n[chart]\nTin1=0\n");
    IniFile ini(path);
    EXPECT_TRUE(ini.ReadBool("Connection", "Mode", false));
    EXPECT_EQ(ini.ReadInteger("connection", "ReadPeriod", 1), 5);
    EXPECT_EQ(ini.ReadInteger("Connection", "Address", 7), 7);   // not a number
    EXPECT_EQ(ini.ReadInteger("Connection", "Level", 1), 1);     // empty
    EXPECT_EQ(ini.ReadInteger("Connection", "IP1", 0), 16);
    EXPECT_EQ(ini.ReadInteger("Connection", "Big", 3), 3);       // out of 32-bit range
    EXPECT_TRUE(ini.ReadBool("Connection", "Flag", false));      // any integer but 0
    EXPECT_FALSE(ini.ReadBool("Connection", "Missing", false));
    EXPECT_TRUE(ini.ReadBool("Connection", "Missing", true));
    EXPECT_EQ(ini.ReadString("Connection", "Quoted", ""), " a b ");
    EXPECT_EQ(ini.ReadInteger("Connection", "Dup", 0), 1);       // the first one counts
    EXPECT_FALSE(ini.ReadBool("CHART", "TIN1", true));
    EXPECT_TRUE(ini.SectionExists("chart"));
    EXPECT_TRUE(ini.ValueExists("connection", "MODE"));
    EXPECT_FALSE(ini.ValueExists("Chart", "Mode"));
}

TEST_F(IniFileTest, WritesReplaceInPlaceAndKeepEverythingElse) {
    const std::string before =
        "; written by hand\r\n"
        "[Connection]\r\n"
        "Mode=0\r\n"
        "; the address of the board\r\n"
        "Address=1\r\n"
        "Foreign key=keep me\r\n"
        "\r\n"
        "[BoardType]\r\n"
        "BoardTypeIndex=0\r\n"
        "odd line without equals\r\n";
    writeFile(before);
    IniFile ini(path);
    ASSERT_TRUE(ini.WriteInteger("connection", "ADDRESS", 17));
    ASSERT_TRUE(ini.WriteInteger("Connection", "ReadPeriod", 5));
    ASSERT_TRUE(ini.WriteInteger("BoardType", "BoardTypeIndex", 1));
    ASSERT_TRUE(ini.WriteString("New", "Key", "v"));
    EXPECT_EQ(readFile(),
              "; written by hand\r\n"
              "[Connection]\r\n"
              "Mode=0\r\n"
              "; the address of the board\r\n"
              "Address=17\r\n"
              "Foreign key=keep me\r\n"
              "ReadPeriod=5\r\n"
              "\r\n"
              "[BoardType]\r\n"
              "BoardTypeIndex=1\r\n"
              "odd line without equals\r\n"
              "\r\n"
              "[New]\r\n"
              "Key=v\r\n");
    ASSERT_TRUE(ini.DeleteKey("Connection", "foreign key"));
    EXPECT_FALSE(ini.ValueExists("Connection", "Foreign key"));
    ASSERT_TRUE(ini.EraseSection("new"));
    EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"Connection", "BoardType"}));
    EXPECT_EQ(ini.ReadSection("Connection"), (std::vector<std::string>{"Mode", "Address", "ReadPeriod"}));
}

TEST_F(IniFileTest, ByteOrderMarkIsSkipped) {
    for (const char* eol : {"\n", "\r\n"}) {
        writeFile(std::string("\xEF\xBB\xBF[Connection]") + eol + "IP1=192" + eol + "[Other]" + eol + "A=1" + eol);
        IniFile ini(path);
        EXPECT_EQ(ini.ReadInteger("Connection", "IP1", 0), 192) << "line end " << (eol[0] == '\r' ? "CRLF" : "LF");
        EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"Connection", "Other"}));
        // A write finds the section instead of appending a second one.
        ASSERT_TRUE(ini.WriteInteger("Connection", "IP1", 10));
        EXPECT_EQ(ini.ReadSections().size(), 2u);
        EXPECT_EQ(ini.ReadInteger("Connection", "IP1", 0), 10);
    }
}

TEST_F(IniFileTest, MissingOrUnreadableFileGivesDefaults) {
    IniFile missing((dir / "nothing.ini").string());
    EXPECT_EQ(missing.ReadInteger("Connection", "Address", 1), 1);
    EXPECT_EQ(missing.ReadString("Connection", "Mode", "x"), "x");
    EXPECT_FALSE(missing.SectionExists("Connection"));
    fs::create_directories(dir / "folder.ini");   // a folder where the file should be
    IniFile unreadable((dir / "folder.ini").string());
    EXPECT_EQ(unreadable.ReadInteger("Connection", "Address", 9), 9);
    EXPECT_FALSE(unreadable.WriteInteger("Connection", "Address", 3));   // cannot replace a folder
    EXPECT_FALSE(unreadable.lastError().empty());
}

TEST_F(IniFileTest, FailedWriteIsReportedAndLeavesTheOldFileWhole) {
    const std::string before = "[Connection]\nMode=1\nAddress=5\n";
    writeFile(before);
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                             fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    // Root ignores folder permissions: act as an ordinary user for the write.
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::seteuid(65534), 0);
    }
    IniFile ini(path);
    const bool written = ini.WriteInteger("Connection", "Address", 6);
    const std::string error = ini.lastError();
    const int value = ini.ReadInteger("Connection", "Address", 0);
    if (root) {
        ASSERT_EQ(::seteuid(0), 0);
    }
    EXPECT_FALSE(written);
    EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
    EXPECT_EQ(value, 5);
    EXPECT_EQ(readFile(), before);
    EXPECT_EQ(filesInDir(), 1u);

    IniFile nowhere((dir / "no/such/folder/x.ini").string());
    EXPECT_FALSE(nowhere.WriteBool("A", "B", true));
    EXPECT_FALSE(nowhere.lastError().empty());
}

TEST_F(IniFileTest, FloatsUseTheLocaleSeparatorAndReadEither) {
    IniFile ini(path);
    ASSERT_TRUE(ini.WriteFloat("Chart", "Scale", 0.25));
    EXPECT_DOUBLE_EQ(ini.ReadFloat("Chart", "Scale", 0), 0.25);
    writeFile("[Chart]\nA=1,5\nB=x\n");
    EXPECT_DOUBLE_EQ(ini.ReadFloat("Chart", "A", 0), 1.5);
    EXPECT_DOUBLE_EQ(ini.ReadFloat("Chart", "B", 7), 7);
}

TEST_F(IniFileTest, ReplacingAFileKeepsItsPermissions) {
    writeFile("[A]\nB=1\n");
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
    IniFile ini(path);
    ASSERT_TRUE(ini.WriteInteger("A", "B", 2));
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

} // namespace

namespace {

TEST_F(IniFileTest, BatchedWritesGoOutOnceAtTheEnd) {
    writeFile("[Info]\nCount=0\n");
    IniFile ini(path);
    ini.beginUpdate();
    for (int i = 0; i < 300; ++i) ASSERT_TRUE(ini.WriteInteger("Item" + std::to_string(i), "Value", i));
    EXPECT_EQ(ini.ReadInteger("Item299", "Value", -1), 299);   // reads see the pending copy
    EXPECT_EQ(readFile(), "[Info]\nCount=0\n");                   // nothing written yet
    ASSERT_TRUE(ini.endUpdate());
    IniFile again(path);
    EXPECT_EQ(again.ReadInteger("Item150", "Value", -1), 150);
    EXPECT_EQ(again.ReadInteger("Info", "Count", -1), 0);
}

} // namespace
