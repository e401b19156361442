// The "Connection" / "BoardType" ini format shared by both consoles.

#include "boardconsole/ConnectionIni.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
using namespace boardconsole;

namespace {

class ConnectionIniTest : public ::testing::Test {
protected:
    // Each test gets a fresh directory from mkdtemp, so the ini path starts out absent. TearDown
    // removes the directory with all its contents.
    void SetUp() override
    {
        char pattern[] = "/tmp/connini-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        path = (dir / "Quorvel.ini").string();
    }
    void TearDown() override { fs::remove_all(dir); }
    // Each call truncates the file and writes the whole text.
    void write(const std::string& text) { std::ofstream(path) << text; }
    std::string read() const
    {
        std::ifstream f(path);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
    fs::path dir;
    std::string path;
};

} // namespace

TEST_F(ConnectionIniTest, MissingFileGivesDefaults)
{
    // No file has been written here, so every value asserted below is a fallback default.
    platform::IniFile ini(path);
    const ConnectionSettings s = ReadConnectionIni(ini);
    EXPECT_FALSE(s.serial);
    EXPECT_EQ(s.ip, (std::array<std::uint8_t, 4>{0, 0, 0, 0}));
    EXPECT_EQ(s.comPort, 0);
    EXPECT_FALSE(s.logFileEnabled);
    EXPECT_EQ(s.logFileExistTime, 7);
    EXPECT_EQ(s.logFileLevel, 1);
    EXPECT_EQ(s.readPeriod, 1);
    EXPECT_EQ(s.address, 1);
    EXPECT_EQ(s.boardType, 0);
}

TEST_F(ConnectionIniTest, ReadsEveryKey)
{
    // IP4=300 must read as 44, which is 300 mod 256, so only the low byte is kept. Address=300
    // must come back unchanged, with no clamping.
    write("[Connection]\nMode=1\nIP1=192\nIP2=168\nIP3=1\nIP4=300\nCOM Port=2\nLog File Enabled=1\n"
          "Log File Exist Time=3\nLog File Level=2\nReadPeriod=600\nAddress=300\n[BoardType]\nBoardTypeIndex=5\n");
    platform::IniFile ini(path);
    const ConnectionSettings s = ReadConnectionIni(ini);
    EXPECT_TRUE(s.serial);
    EXPECT_EQ(s.ip, (std::array<std::uint8_t, 4>{192, 168, 1, 44}));
    EXPECT_EQ(s.comPort, 2);
    EXPECT_TRUE(s.logFileEnabled);
    EXPECT_EQ(s.logFileExistTime, 3);
    EXPECT_EQ(s.logFileLevel, 2);
    EXPECT_EQ(s.readPeriod, 600);
    EXPECT_EQ(s.address, 300);
    EXPECT_EQ(s.boardType, 5);
}

TEST_F(ConnectionIniTest, ComPortOutsideTheListReadsAsTheFirstPort)
{
    // Indices 0 and 3 stay as written, while 4, 7, negative numbers and non-numeric text all fall
    // back to 0.
    const struct {
        const char* text;
        int index;
    } cases[] = {{"0", 0}, {"3", 3}, {"4", 0}, {"7", 0}, {"-1", 0}, {"-3", 0}, {"x", 0}};
    for (const auto& c : cases) {
        write(std::string("[Connection]\nMode=1\nCOM Port=") + c.text + "\n");
        // Each case rewrites the file and reads it through a temporary IniFile.
        EXPECT_EQ(ReadConnectionIni(platform::IniFile(path)).comPort, c.index) << "COM Port=" << c.text;
    }
}

TEST_F(ConnectionIniTest, WritesKeysInOrderAndKeepsOthers)
{
    // Log File Enabled is not part of the write and must survive it. ReadPeriod=7 must also stay,
    // because readPeriod is left empty.
    write("[Connection]\nLog File Enabled=1\nReadPeriod=7\n");
    platform::IniFile ini(path);
    ConnectionIniWrite w;
    w.serial = true;
    w.ip = {10, 0, 0, 5};
    w.comPort = 3;
    w.readPeriod = std::nullopt;   // an empty period edit leaves the old value
    w.address = 17;
    w.boardType = 1;
    ASSERT_TRUE(WriteConnectionIni(ini, w));

    const ConnectionSettings s = ReadConnectionIni(platform::IniFile(path));
    EXPECT_TRUE(s.serial);
    EXPECT_EQ(s.ip, (std::array<std::uint8_t, 4>{10, 0, 0, 5}));
    EXPECT_EQ(s.comPort, 3);
    EXPECT_TRUE(s.logFileEnabled);
    EXPECT_EQ(s.readPeriod, 7);
    EXPECT_EQ(s.address, 17);
    EXPECT_EQ(s.boardType, 1);

    // A fresh file gets the keys in the order they are written.
    fs::remove(path);
    platform::IniFile fresh(path);
    w.readPeriod = 2;
    ASSERT_TRUE(WriteConnectionIni(fresh, w));
    const std::string text = read();
    std::size_t pos = 0;
    // Order is checked by searching each key from where the previous one was found, so a key
    // placed earlier in the file would not be found.
    for (const char* key : {"[Connection]", "Mode=1", "IP1=10", "IP2=0", "IP3=0", "IP4=5", "COM Port=3",
                            "ReadPeriod=2", "Address=17", "[BoardType]", "BoardTypeIndex=1"}) {
        const std::size_t found = text.find(key, pos);
        ASSERT_NE(found, std::string::npos) << key << " in\n" << text;
        pos = found;
    }
    // The writer must add no log-file keys to a file that did not have them.
    EXPECT_EQ(text.find("Log File"), std::string::npos);
}
