// Byte, hexadecimal and timestamp helpers, CRC-16/MODBUS and the daily log file.

#include "comm/LogFile.h"
#include "comm/ModbusHelpers.h"
#include "comm/TCPModbusClient.h"
#include "comm/testing/CommTestAccess.h"
#include "comm/testing/FakeSocket.h"
#include "platform/core/Files.h"
#include "platform/core/Paths.h"
#include "platform/core/VirtualEventLoop.h"
#include "tests/platform_core/FileOwners.h"
#include "tests/platform_core/PipeGuard.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <utility>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

TEST(Helpers, BigEndianWords)
{
    std::uint8_t b[8] = {};
    WriteWordBE(b, 1, 0xA1B2);
    EXPECT_EQ(b[1], 0xA1);
    EXPECT_EQ(b[2], 0xB2);
    EXPECT_EQ(ReadWordBE(b, 1), 0xA1B2);  // unsigned: no sign extension
    int pos = 1;
    EXPECT_EQ(ReadNextWordBE(b, &pos), 0xA1B2);
    EXPECT_EQ(pos, 3);
    const std::uint8_t l[] = {0x12, 0x34, 0x56, 0x78};
    EXPECT_EQ(ReadLongBE(l, 0), 0x12345678u);
    const std::uint8_t h[] = {0xFF, 0xFE, 0xFD, 0xFC};
    EXPECT_EQ(ReadLongBE(h, 0), 0xFFFEFDFCu);
}

TEST(Helpers, HexDigitsAndPadding)
{
    EXPECT_EQ(NibbleToHexChar(11, true), 'B');
    EXPECT_EQ(NibbleToHexChar(11, false), 'b');
    EXPECT_EQ(NibbleToHexChar(9, false), '9');
    const std::pair<char, int> nibbles[] = {{'0', 0}, {'9', 9}, {'A', 10}, {'f', 15}, {'g', 0}, {' ', 0}, {'G', 0}};
    for (auto [c, v] : nibbles)
        EXPECT_EQ(HexCharToNibble(c), v) << c;
    EXPECT_EQ(PadTwoDigits("7"), "07");
    EXPECT_EQ(PadTwoDigits("123"), "12");
    EXPECT_EQ(PadTwoDigits(""), "00");
    EXPECT_EQ(ByteToHexStr(0x0A), "0A");
    EXPECT_EQ(ByteToHexStr(0xFF), "FF");
    EXPECT_EQ(HexStrToByte("A"), 0x0A);
    EXPECT_EQ(HexStrToByte("zz"), 0x00);
    EXPECT_EQ(HexStrToByte("c3"), 0xC3);
}

TEST(Helpers, HexTextToBytesAndBack)
{
    EXPECT_EQ(HexStrToBin("ABC"), (Bytes{0x0A, 0xBC}));
    EXPECT_EQ(HexStrToBin("zz"), (Bytes{0x00}));
    EXPECT_EQ(HexStrToBin(""), Bytes{});
    std::uint8_t buffer[3] = {0xEE, 0xEE, 0xEE};
    EXPECT_EQ(HexStrToBin("0102", buffer), 2);
    EXPECT_EQ(buffer[2], 0xEE);  // nothing written past the result
    const std::uint8_t frame[] = {0x01, 0x03, 0x00, 0x00, 0x00, 0x1C, 0x44, 0x03};
    EXPECT_EQ(BytesToHexStr(frame, 8), "01 03 00 00 00 1C 44 03 ");
    EXPECT_EQ(BytesToHexStr(frame, 0), "");
    EXPECT_EQ(TModbusClient::BinStrToHexStr(frame, 2), "01 03 ");
}

TEST(Helpers, Crc16Modbus)
{
    const std::string check = "123456789";
    EXPECT_EQ(CalcCrc16(reinterpret_cast<const std::uint8_t*>(check.data()), check.size()), 0x4B37);
    EXPECT_EQ(TTCPModbusClient::ModbusCRC(reinterpret_cast<const std::uint8_t*>(check.data()), 9), 0x4B37);
    std::uint8_t frame[8] = {0x01, 0x03, 0x00, 0x00, 0x00, 0x1C};
    AppendCrc16(frame, 6);
    EXPECT_EQ(frame[6], 0x44);  // low byte first
    EXPECT_EQ(frame[7], 0x03);
    EXPECT_TRUE(CheckCrc16(frame, 8));
    frame[3] ^= 1;
    EXPECT_FALSE(CheckCrc16(frame, 8));
    EXPECT_FALSE(CheckCrc16(frame, 2));
}

namespace {

std::chrono::system_clock::time_point LocalTime(int y, int mo, int d, int h, int mi, int s, int ms = 0)
{
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    tm.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&tm)) + std::chrono::milliseconds(ms);
}

void Touch(const fs::path& p, std::chrono::system_clock::time_point t)
{
    std::ofstream(p) << "old\r\n";
    const time_t secs = std::chrono::system_clock::to_time_t(t);
    timespec times[2] = {{secs, 0}, {secs, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), times, 0), 0);
}

std::string Slurp(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class LogFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/commlogXXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir = pattern;
        SetNow(LocalTime(2026, 3, 10, 10, 0, 0, 123));
    }
    void TearDown() override
    {
        comm::SetWallClock(nullptr);
        platform::setProgramFolder("");
        fs::remove_all(dir);
    }
    void SetNow(std::chrono::system_clock::time_point t)
    {
        now = t;
        comm::SetWallClock([this] { return now; });
    }
    std::unique_ptr<TTCPModbusClient> MakeClient(int level, CommVersion version = CommVersion::Current)
    {
        auto socket = std::make_unique<FakeSocket>(loop);
        sock = socket.get();
        auto client = TCommTestAccess::MakeTCPClient(loop, version, std::move(socket));
        client->SetServerAddress("10.0.0.1");
        client->SetReconnect(false);
        client->SetLogFileEnabled(true);
        client->SetLogFileLevel(level);
        client->SetLogFilePath(dir.string());
        client->SetLogFileExistTime(7);
        return client;
    }

    platform::VirtualEventLoop loop;
    FakeSocket* sock = nullptr;
    fs::path dir;
    std::chrono::system_clock::time_point now;
};

} // namespace

TEST_F(LogFileTest, FramesAtLevelOneConnectionTextsAtLevelTwoErrorsNever)
{
    for (int level : {1, 2}) {
        SCOPED_TRACE(level);
        fs::remove(dir / "2026-03-10.log");
        TCommTestAccess::SetNextTransactionIdentifier(0);
        auto client = MakeClient(level);
        std::vector<std::string> errors;
        client->OnError = [&](TModbusClient*, const std::string& m) { errors.push_back(m); };
        client->Open();
        sock->completeConnect();
        ASSERT_TRUE(client->ReadHoldingRegisters(1, 0, 28, 3000, nullptr));
        sock->deliver({0, 9, 0, 0, 0, 3, 1, 0x83, 2});  // wrong transaction identifier
        ASSERT_EQ(errors.size(), 1u);
        sock->deliver({0, 0, 0, 0, 0, 3, 1, 0x83, 2});
        EXPECT_EQ(client->GetExceptions(), 1u);
        client->Close();

        const std::string t = "2026-03-10 10:00:00.123 ";
        std::string expected;
        if (level >= 2)
            expected += t + "TCP Modbus Client Prepare To Connect\r\n" + t + "TCP Modbus Client Socket Connected\r\n";
        expected += t + "S: 00 00 00 00 00 06 01 03 00 00 00 1C \r\n";
        expected += t + "R: 00 09 00 00 00 03 01 83 02 \r\n";
        expected += t + "R: 00 00 00 00 00 03 01 83 02 \r\n";
        if (level >= 2)
            expected += t + "TCP Modbus Client Prepare To Close\r\n" + t + "TCP Modbus Client Socket Disconnected\r\n";
        EXPECT_EQ(Slurp(dir / "2026-03-10.log"), expected);
    }
}

// The connection lines say what the socket did, whatever the owner's handler of that
// event did to the link meanwhile.
TEST_F(LogFileTest, ConnectionLinesStayWhenAHandlerClosesOrOpensTheLink)
{
    auto client = MakeClient(2);
    TTCPModbusClient* c = client.get();
    client->OnConnect = [c](void*, comm::ClientSocket*) {
        c->OnConnect = nullptr;
        c->Close();
    };
    client->Open();
    sock->completeConnect();
    client->OnDisconnect = [c](void*, comm::ClientSocket*) {
        c->OnDisconnect = nullptr;
        c->Open();
    };
    client->Open();
    sock->completeConnect();
    sock->peerClose();

    const std::string t = "2026-03-10 10:00:00.123 ";
    EXPECT_EQ(Slurp(dir / "2026-03-10.log"),
              t + "TCP Modbus Client Prepare To Connect\r\n" +  //
                  t + "TCP Modbus Client Prepare To Close\r\n" +  // from OnConnect
                  t + "TCP Modbus Client Socket Disconnected\r\n" +  //
                  t + "TCP Modbus Client Socket Connected\r\n" +  //
                  t + "TCP Modbus Client Prepare To Connect\r\n" +  //
                  t + "TCP Modbus Client Socket Connected\r\n" +  //
                  t + "TCP Modbus Client Prepare To Connect\r\n" +  // from OnDisconnect
                  t + "TCP Modbus Client Socket Disconnected\r\n");
    EXPECT_EQ(client->LinkState(), TLinkState::Connecting);
}

TEST_F(LogFileTest, NothingIsWrittenWhenDisabledOrAtLevelZero)
{
    for (auto [enabled, level] : {std::pair{false, 2}, std::pair{true, 0}, std::pair{true, -1}}) {
        auto client = MakeClient(level);
        client->SetLogFileEnabled(enabled);
        client->Open();
        sock->completeConnect();
        ASSERT_TRUE(client->ReadHoldingRegisters(1, 0, 1, 3000, nullptr));
    }
    EXPECT_TRUE(fs::is_empty(dir));
}

TEST_F(LogFileTest, OldFilesAreDeletedWhenANewDaysFileIsCreated)
{
    Touch(dir / "2026-03-01.log", LocalTime(2026, 3, 1, 23, 59, 0));
    Touch(dir / "2026-03-02.log", LocalTime(2026, 3, 2, 0, 1, 0));    // 8 days old: deleted
    Touch(dir / "2026-03-03.log", LocalTime(2026, 3, 3, 23, 59, 0));  // 7 days old: kept
    Touch(dir / "1999-99-99.log", LocalTime(2026, 1, 1, 12, 0, 0));   // only the form counts
    Touch(dir / "notes.log", LocalTime(2025, 1, 1, 12, 0, 0));
    Touch(dir / "2026-03-01.log.bak", LocalTime(2025, 1, 1, 12, 0, 0));
    fs::create_directory(dir / "2020-01-01.log");

    auto client = MakeClient(2);
    client->WriteToLogFile("first");
    EXPECT_FALSE(fs::exists(dir / "2026-03-01.log"));
    EXPECT_FALSE(fs::exists(dir / "2026-03-02.log"));
    EXPECT_FALSE(fs::exists(dir / "1999-99-99.log"));
    EXPECT_TRUE(fs::exists(dir / "2026-03-03.log"));
    EXPECT_TRUE(fs::exists(dir / "notes.log"));
    EXPECT_TRUE(fs::exists(dir / "2026-03-01.log.bak"));
    EXPECT_TRUE(fs::exists(dir / "2020-01-01.log"));

    // More lines the same day delete nothing.
    Touch(dir / "2026-02-01.log", LocalTime(2026, 2, 1, 12, 0, 0));
    SetNow(LocalTime(2026, 3, 10, 23, 59, 59, 999));
    client->WriteToLogFile("second");
    EXPECT_TRUE(fs::exists(dir / "2026-02-01.log"));

    // The first line after midnight starts a new file and cleans up.
    SetNow(LocalTime(2026, 3, 11, 0, 0, 0, 5));
    client->WriteToLogFile("third");
    EXPECT_FALSE(fs::exists(dir / "2026-02-01.log"));
    EXPECT_FALSE(fs::exists(dir / "2026-03-03.log"));
    EXPECT_EQ(Slurp(dir / "2026-03-10.log"),
              "2026-03-10 10:00:00.123 first\r\n2026-03-10 23:59:59.999 second\r\n");
    EXPECT_EQ(Slurp(dir / "2026-03-11.log"), "2026-03-11 00:00:00.005 third\r\n");
}

TEST_F(LogFileTest, NegativeKeepTimeActsAsZeroAndNeverDeletesTodaysFile)
{
    // Real time is far from the wall clock of the test: today's file must survive
    // by its name, whatever its modification time says.
    Touch(dir / "2026-03-09.log", LocalTime(2026, 3, 9, 18, 0, 0));    // yesterday: deleted
    Touch(dir / "2026-03-08.log", LocalTime(2026, 3, 10, 9, 0, 0));    // written today: kept
    auto client = MakeClient(2);
    client->SetLogFileExistTime(-5);
    client->WriteToLogFile("first");
    client->WriteToLogFile("second");
    EXPECT_FALSE(fs::exists(dir / "2026-03-09.log"));
    EXPECT_TRUE(fs::exists(dir / "2026-03-08.log"));
    EXPECT_EQ(Slurp(dir / "2026-03-10.log"),
              "2026-03-10 10:00:00.123 first\r\n2026-03-10 10:00:00.123 second\r\n");

    // A new day with the file of that day already there (another client made it).
    SetNow(LocalTime(2026, 3, 11, 0, 0, 1));
    Touch(dir / "2026-03-11.log", LocalTime(2020, 1, 1, 0, 0, 0));
    client->CheckLogFiles();
    EXPECT_TRUE(fs::exists(dir / "2026-03-11.log"));
}

TEST_F(LogFileTest, UnwritableFolderIsSkippedSilently)
{
    auto client = MakeClient(2);
    client->SetLogFilePath((dir / "missing" / "deeper").string());
    client->WriteToLogFile("lost");
    client->Open();
    sock->completeConnect();
    EXPECT_TRUE(client->IsActive());
    EXPECT_FALSE(fs::exists(dir / "missing"));
}

// Today's name holding a pipe, a socket, a device or a folder: the line is lost as for a
// file that cannot be opened, and the call returns at once (a pipe opened for writing
// the ordinary way waits for a reader, on the window's thread). A pipe that a reader
// holds open gets nothing either: opened without waiting, it would take the line.
// Nothing there changes, and since no day's file was made, no old file is deleted.
TEST_F(LogFileTest, TodaysNameHoldingNoPlainFileIsSkippedAtOnce)
{
    const fs::path today = dir / "2026-03-10.log";
    struct Case {
        const char* what;
        std::function<void()> make;
        fs::file_type type;
    };
    int socket = -1;
    int reader = -1;
    const Case cases[] = {
        {"a named pipe", [] {}, fs::file_type::fifo},
        {"a named pipe that a reader holds open",
         [&] {
             reader = ::open(today.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
             ASSERT_GE(reader, 0);
         },
         fs::file_type::fifo},
        {"a socket",
         [&] {
             socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
             sockaddr_un address{};
             address.sun_family = AF_UNIX;
             today.string().copy(address.sun_path, sizeof address.sun_path - 1);
             ASSERT_EQ(::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
         },
         fs::file_type::socket},
        {"a device (through a link)", [&] { fs::create_symlink("/dev/null", today); }, fs::file_type::character},
        {"a folder", [&] { fs::create_directory(today); }, fs::file_type::directory},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir);
        fs::create_directory(dir);
        Touch(dir / "2026-01-01.log", LocalTime(2026, 1, 1, 12, 0, 0));
        const coretest::PipeGuard guard(c.type == fs::file_type::fifo ? std::vector<std::string>{today.string()}
                                                                     : std::vector<std::string>{});
        c.make();
        auto client = MakeClient(2);
        client->WriteToLogFile("lost");
        client->Open();
        sock->completeConnect();
        EXPECT_TRUE(client->IsActive());
        EXPECT_EQ(fs::status(today).type(), c.type);
        EXPECT_TRUE(fs::exists(dir / "2026-01-01.log"));
        EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);
        if (reader >= 0) {
            char received[256];
            EXPECT_EQ(::read(reader, received, sizeof received), 0) << "the line went into the pipe";
            ::close(reader);
        }
        reader = -1;
        if (socket >= 0)
            ::close(socket);
        socket = -1;
    }
}

namespace {

// Runs once, just before the file layer's next open, and changes what is at the path.
std::function<void()> gBeforeOpen;

int OpenAfterAChange(const char* path, int flags, mode_t mode)
{
    if (auto change = std::exchange(gBeforeOpen, nullptr))
        change();
    return ::open(path, flags, mode);
}

} // namespace

// A log folder in a shared sticky folder (/tmp): another user's link at today's name
// could send the lines of a program run as root into any file it names, a root-only
// one included. Such a link is not followed, also when it takes the name's place
// between the check and the open, when the day's file is made or when it is opened;
// the line is lost as for a file that cannot be opened. Root's own link is followed.
TEST_F(LogFileTest, LinksAtTodaysNameInASharedFolderFollowTheLinkRule)
{
    if (!coretest::CanGiveFiles())
        GTEST_SKIP() << coretest::NeedsRoot;
    const fs::path shared = dir / "shared";
    const fs::path today = shared / "2026-03-10.log";
    const fs::path named = dir / "shadow";   // the file the link names, root's only
    const std::string secret = "root:secret\n";
    const auto link = [&](uid_t owner) {
        const fs::path made = shared / "made";
        fs::create_symlink(named, made);
        EXPECT_EQ(::lchown(made.c_str(), owner, owner == 0 ? 0 : coretest::StrangerGroup), 0);
        fs::rename(made, today);   // in one step, over the day's file if there is one
    };
    enum class When { Before, WhileMade, WhileOpened };
    struct Case {
        const char* what;
        uid_t owner;
        When when;
        bool followed;
    };
    const Case cases[] = {
        {"a stranger's link", coretest::StrangerUser, When::Before, false},
        {"root's own link", 0, When::Before, true},
        {"a stranger's link that appears as the day's file is made", coretest::StrangerUser, When::WhileMade, false},
        {"a stranger's link that replaces the day's file as it is opened", coretest::StrangerUser, When::WhileOpened,
         false},
    };
    struct RealCalls {
        const platform::FileReplaceCalls calls = platform::fileReplaceCalls();
        ~RealCalls() { platform::fileReplaceCalls() = calls; }
    } real;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(shared);
        fs::create_directory(shared);
        fs::permissions(shared, fs::perms(01777));
        std::ofstream(named, std::ios::binary) << secret;
        fs::permissions(named, fs::perms(0600));
        if (c.when == When::Before)
            link(c.owner);
        if (c.when == When::WhileOpened)
            std::ofstream(today) << "";
        if (c.when != When::Before) {
            gBeforeOpen = [&] { link(c.owner); };
            platform::fileReplaceCalls().Open = OpenAfterAChange;
        }
        auto client = MakeClient(1);
        client->SetLogFilePath(shared.string());
        client->WriteToLogFile("line");
        platform::fileReplaceCalls() = real.calls;
        EXPECT_EQ(gBeforeOpen, nullptr) << "the change was never made";
        gBeforeOpen = nullptr;
        EXPECT_EQ(Slurp(named), c.followed ? secret + "2026-03-10 10:00:00.123 line\r\n" : secret);
        EXPECT_TRUE(fs::is_symlink(today));
        EXPECT_EQ(std::distance(fs::directory_iterator(shared), fs::directory_iterator()), 1);
    }
}

// A program run as root in a folder of the engineer's (sudo, for a serial adapter the
// user may not open yet) makes the day's file his, so that the program run without root
// later the same day can still write into it. In root's own folder it stays root's, and
// a file that is there already keeps its owner.
TEST_F(LogFileTest, ADayFileMadeByRootIsTheFoldersOwners)
{
    if (!coretest::CanGiveFiles())
        GTEST_SKIP() << coretest::NeedsRoot;
    const coretest::Owner root{0, 0};
    const coretest::Owner engineer{coretest::EngineerUser, coretest::EngineerGroup};
    struct Case {
        const char* what;
        coretest::Owner folder;
        std::optional<coretest::Owner> existing;   // the day's file before the line, if any
        coretest::Owner expected;
    };
    const Case cases[] = {
        {"new file in the engineer's folder", engineer, std::nullopt, engineer},
        {"new file in root's folder", root, std::nullopt, root},
        {"root's file in the engineer's folder", engineer, root, root},
    };
    const fs::path folder = dir / "logs";
    const std::string today = (folder / "2026-03-10.log").string();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(folder);
        fs::create_directory(folder);
        coretest::GiveTo(folder.string(), c.folder);
        if (c.existing) {
            std::ofstream(today) << "";
            coretest::GiveTo(today, *c.existing);
        }
        auto client = MakeClient(1);
        client->SetLogFilePath(folder.string());
        client->WriteToLogFile("line");
        EXPECT_EQ(Slurp(today), "2026-03-10 10:00:00.123 line\r\n");
        EXPECT_EQ(coretest::OwnerOf(today), c.expected);
    }
}

TEST_F(LogFileTest, EmptyPathMeansTheProgramFolder)
{
    SetNow(LocalTime(2031, 7, 4, 8, 30, 0, 1));
    const fs::path programs = dir / "programs";
    fs::create_directory(programs);
    Touch(programs / "2031-07-01.log", LocalTime(2031, 7, 1, 12, 0, 0));
    platform::setProgramFolder(programs.string());
    auto client = MakeClient(2);
    client->SetLogFilePath("");
    client->SetLogFileExistTime(2);
    client->WriteToLogFile("here");
    EXPECT_EQ(Slurp(programs / "2031-07-04.log"), "2031-07-04 08:30:00.001 here\r\n");
    EXPECT_FALSE(fs::exists(programs / "2031-07-01.log"));   // cleaned up there too
    EXPECT_EQ(comm::DailyLogFile::FileNameFor("/var/log/x", "2031-07-04"), "/var/log/x/2031-07-04.log");
    EXPECT_EQ(comm::DailyLogFile::FileNameFor("/var/log/x/", "2031-07-04"), "/var/log/x/2031-07-04.log");
}

TEST_F(LogFileTest, VersionDefaults)
{
    platform::VirtualEventLoop l;
    TTCPModbusClient o(l, CommVersion::Older), c(l, CommVersion::Current);
    EXPECT_FALSE(o.LogFileEnabled());
    EXPECT_EQ(o.LogFileLevel(), 2);
    EXPECT_EQ(o.LogFileExistTime(), 7);
    EXPECT_EQ(o.LogFilePath(), comm::ProgramFolder());
    EXPECT_EQ(o.LogFilePath().back(), '/');
    EXPECT_TRUE(o.Reconnect());
    EXPECT_FALSE(c.LogFileEnabled());
    EXPECT_EQ(c.LogFileLevel(), 0);
    EXPECT_EQ(c.LogFileExistTime(), 0);
    EXPECT_EQ(c.LogFilePath(), "");
    EXPECT_FALSE(c.Reconnect());
    EXPECT_EQ(c.ReconnectInterval(), 10000u);
    EXPECT_EQ(c.ServerPort(), 502);
    EXPECT_EQ(o.RingSize(), 20u);
    EXPECT_EQ(c.RingSize(), 40u);
}

TEST(Helpers, CurrentDateTimeTextUsesTheLocalTime)
{
    comm::SetWallClock([] { return LocalTime(2027, 1, 2, 3, 4, 5, 6); });
    EXPECT_EQ(CurrentDateTimeStr(), "2027-01-02 03:04:05.006 ");
    comm::SetWallClock(nullptr);
    const std::string real = CurrentDateTimeStr();
    ASSERT_EQ(real.size(), 24u);
    EXPECT_EQ(real[4], '-');
    EXPECT_EQ(real[10], ' ');
    EXPECT_EQ(real[19], '.');
    EXPECT_EQ(real.back(), ' ');
}
