// Ini files with Windows profile semantics, written atomically.
#include "platform/core/IniFile.h"
#include "tests/platform_core/FailingDisk.h"
#include "tests/platform_core/PipeGuard.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>

using namespace platform;
namespace fs = std::filesystem;

namespace {

// A listening Unix socket bound at a path, closed when it goes.
struct Descriptor {
    int fd = -1;
    ~Descriptor() { if (fd >= 0) ::close(fd); }
};
Descriptor BindUnixSocket(const std::string& path) {
    Descriptor d;
    d.fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    EXPECT_LT(path.size(), sizeof address.sun_path);
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    EXPECT_EQ(::bind(d.fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0) << path;
    return d;
}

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

// Every UTF-8 mark at the start is skipped (some tools add one to a file that has one),
// and written back as it was: what a write put in reads back after it, whatever the marks.
TEST_F(IniFileTest, ByteOrderMarksAreSkippedAndKept) {
    const std::string mark = "\xEF\xBB\xBF";
    for (const int marks : {1, 2, 3}) {
        for (const char* eol : {"\n", "\r\n"}) {
            SCOPED_TRACE(std::to_string(marks) + " marks, line end " + (eol[0] == '\r' ? "CRLF" : "LF"));
            std::string prefix;
            for (int i = 0; i < marks; ++i) prefix += mark;
            const std::string body = std::string("[Connection]") + eol + "IP1=192" + eol + "[Other]" + eol + "A=1" + eol;
            writeFile(prefix + body);
            IniFile ini(path);
            EXPECT_EQ(ini.ReadInteger("Connection", "IP1", 0), 192);
            EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"Connection", "Other"}));
            // A write finds the section instead of appending a second one, and keeps the marks.
            ASSERT_TRUE(ini.WriteInteger("Connection", "IP1", 10));
            std::string expected = body;
            expected.replace(expected.find("192"), 3, "10");
            EXPECT_EQ(readFile(), prefix + expected);
            EXPECT_EQ(IniFile(path).ReadInteger("Connection", "IP1", 0), 10);
        }
    }
    // A mark further on is part of the line it stands in.
    writeFile("[A]\n" + mark + "[B]\nK=1\n");
    EXPECT_EQ(IniFile(path).ReadSections(), (std::vector<std::string>{"A"}));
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

// A write through a symbolic link replaces the file it points to, in that file's folder,
// and leaves the link a link; a link that points nowhere (or round in a circle) is
// refused by name and nothing is made where it points.
TEST_F(IniFileTest, WriteThroughALinkReplacesWhatItPointsTo) {
    const fs::path shared = dir / "shared";
    const fs::path home = dir / "home";
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> links;   // link in home -> what it says
        std::string target;                                       // the file written, "" when refused
        std::string reason;
    };
    const std::vector<Case> cases = {
        {"link to a file in another folder", {{"site.ini", "../shared/site.ini"}}, "shared/site.ini", ""},
        {"link to a link", {{"site.ini", "hop.ini"}, {"hop.ini", "../shared/site.ini"}}, "shared/site.ini", ""},
        {"link by its whole path", {{"site.ini", (dir / "shared/site.ini").string()}}, "shared/site.ini", ""},
        {"link that points nowhere", {{"site.ini", "../shared/gone.ini"}}, "",
         "the link to ../shared/gone.ini points nowhere"},
        {"links in a circle", {{"site.ini", "loop.ini"}, {"loop.ini", "site.ini"}}, "",
         "Too many levels of symbolic links"},
    };
    for (const Case& c : cases) {
        for (const bool batched : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (batched ? ", batched" : ", key by key"));
            fs::remove_all(shared);
            fs::remove_all(home);
            fs::create_directories(shared);
            fs::create_directories(home);
            std::ofstream(shared / "site.ini", std::ios::binary) << "; shared\n[A]\nB=1\n";
            for (const auto& [link, to] : c.links) fs::create_symlink(to, home / link);
            const std::string link = (home / "site.ini").string();
            IniFile ini(link);
            bool written = false;
            if (batched) {
                ini.beginUpdate();
                ini.WriteInteger("A", "B", 2);
                ini.WriteInteger("A", "C", 3);
                written = ini.endUpdate();
            } else {
                written = ini.WriteInteger("A", "B", 2) && ini.WriteInteger("A", "C", 3);
            }
            EXPECT_TRUE(fs::is_symlink(link));
            std::size_t files = 0;
            for (const fs::path& folder : {shared, home})
                for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder)) ++files;
            EXPECT_EQ(files, 1 + c.links.size());   // no temporary file, nothing new
            std::ifstream in(shared / "site.ini", std::ios::binary);
            const std::string after((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (c.target.empty()) {
                EXPECT_FALSE(written);
                EXPECT_EQ(ini.lastError(), "cannot write " + link + ": " + c.reason);
                EXPECT_EQ(after, "; shared\n[A]\nB=1\n");
            } else {
                EXPECT_TRUE(written) << ini.lastError();
                EXPECT_EQ(after, "; shared\n[A]\nB=2\nC=3\n");
                EXPECT_EQ(IniFile(link).ReadInteger("A", "C", 0), 3);
            }
        }
    }
}

// A pipe or a socket where the file should be is read as an unreadable file, without
// waiting for a peer, and never written over.
TEST_F(IniFileTest, PipesAndSocketsAreNoFiles) {
    const std::string pipe = (dir / "pipe.ini").string();
    const std::string socket = (dir / "socket.ini").string();
    Descriptor bound = BindUnixSocket(socket);
    coretest::PipeGuard guard({pipe});
    for (const std::string& p : {pipe, socket}) {
        SCOPED_TRACE(p);
        IniFile ini(p);
        EXPECT_EQ(ini.ReadInteger("A", "B", 7), 7);
        EXPECT_EQ(ini.lastError(), "cannot read " + p + ": not a file");
        EXPECT_FALSE(ini.WriteInteger("A", "B", 1));
        EXPECT_EQ(ini.lastError(), "cannot write " + p + ": not a file");
    }
    struct stat st {};
    EXPECT_TRUE(::stat(pipe.c_str(), &st) == 0 && S_ISFIFO(st.st_mode));
    EXPECT_TRUE(::stat(socket.c_str(), &st) == 0 && S_ISSOCK(st.st_mode));
    EXPECT_EQ(filesInDir(), 2u);
}

// Acts as an ordinary user while it lives: root is not stopped by permission bits.
class OrdinaryUser {
public:
    explicit OrdinaryUser(bool on) : FOn(on && ::geteuid() == 0) {
        if (FOn && ::seteuid(65534) != 0) ADD_FAILURE() << "seteuid";
    }
    ~OrdinaryUser() {
        if (FOn && ::seteuid(0) != 0) ADD_FAILURE() << "seteuid back";
    }
    OrdinaryUser(const OrdinaryUser&) = delete;
    OrdinaryUser& operator=(const OrdinaryUser&) = delete;

private:
    bool FOn;
};

// A target that cannot be written is refused with its name and the reason, write by
// write or batched; the old file stays byte for byte, no temporary file is left, and
// the object still reads what the file holds.
TEST_F(IniFileTest, UnwritableTargetIsRefusedAndLeftAsItWas) {
    const std::string before = "[Connection]\nMode=1\nAddress=5\n";
    const fs::perms folderReadOnly = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                     fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;
    struct Case {
        const char* what;
        std::function<void()> prepare;
        bool asUser;
        std::string target;
        std::string reason;
        int readsBack;   // Address as the object reads it afterwards
    };
    const std::vector<Case> cases = {
        {"read-only file", [&] { fs::permissions(path, fs::perms::owner_read | fs::perms::group_read); }, false, path,
         "the file is read-only", 5},
        {"read-only folder",
         [&] {
             fs::permissions(path, fs::perms::all);
             fs::permissions(dir, folderReadOnly);
         },
         true, path, "Permission denied", 5},
        {"file of another user", [] {}, true, path, "Permission denied", 5},
        // Writable but not readable: replacing it would lose what it holds.
        {"file the user cannot read",
         [&] { fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_write); }, true,
         path, "Permission denied", 0},
        {"folder in place of the file", [] {}, false, (dir / "folder.ini").string(), "Is a directory", 0},
        {"folder missing", [] {}, false, (dir / "no/such/folder/x.ini").string(), "No such file or directory", 0},
    };
    for (const Case& c : cases) {
        if (c.asUser && ::geteuid() != 0)
            continue;   // only root can act as another user
        for (const bool batched : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (batched ? ", batched" : ", key by key"));
            fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add);
            fs::remove_all(dir);
            fs::create_directories(dir);
            fs::create_directories(dir / "folder.ini");
            writeFile(before);
            c.prepare();
            bool written = false;
            std::string error;
            int value = -1;
            {
                OrdinaryUser user(c.asUser);
                IniFile ini(c.target);
                if (batched) {
                    ini.beginUpdate();
                    ini.WriteInteger("Connection", "Address", 6);
                    ini.WriteInteger("Connection", "ReadPeriod", 2);
                    written = ini.endUpdate();
                } else {
                    written = ini.WriteInteger("Connection", "Address", 6);
                }
                error = ini.lastError();
                value = ini.ReadInteger("Connection", "Address", 0);
            }
            EXPECT_FALSE(written);
            EXPECT_EQ(error, "cannot write " + c.target + ": " + c.reason);
            EXPECT_EQ(value, c.readsBack);
            fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
            EXPECT_EQ(readFile(), before);
            EXPECT_EQ(filesInDir(), 2u);   // the file and the folder, no temporary file
        }
    }
}

// A disk that fills up or a folder that refuses the new file, at each step of the
// replacement: refused with the reason, the old file byte for byte, no temporary file,
// and the object's copy as it was (the next write that succeeds carries only itself).
TEST_F(IniFileTest, FailingDiskLeavesTheOldFileWhole) {
    const std::string before = "; by hand\r\n[Connection]\r\nMode=1\r\nAddress=5\r\n";
    for (const coretest::DiskFailure failure : coretest::AllDiskFailures) {
        for (const bool batched : {false, true}) {
            SCOPED_TRACE(std::string(coretest::Name(failure)) + (batched ? ", batched" : ", key by key"));
            writeFile(before);
            IniFile ini(path);
            bool written = false;
            {
                coretest::FailingDisk disk(failure);
                if (batched) {
                    ini.beginUpdate();
                    ini.WriteInteger("Connection", "Address", 6);
                    ini.WriteString("New", "Key", "v");
                    written = ini.endUpdate();
                } else {
                    written = ini.WriteInteger("Connection", "Address", 6);
                }
            }
            EXPECT_FALSE(written);
            EXPECT_EQ(ini.lastError(), "cannot write " + path + ": " + coretest::Reason(failure));
            EXPECT_EQ(readFile(), before);
            EXPECT_EQ(filesInDir(), 1u);
            EXPECT_EQ(ini.ReadInteger("Connection", "Address", 0), 5);
            EXPECT_FALSE(ini.SectionExists("New"));
            ASSERT_TRUE(ini.WriteInteger("Connection", "Mode", 0));
            EXPECT_TRUE(ini.lastError().empty());
            EXPECT_EQ(readFile(), "; by hand\r\n[Connection]\r\nMode=0\r\nAddress=5\r\n");
        }
    }
}

// The new content is on the disk before it takes the file's name, and the rename is
// flushed with the folder after.
std::vector<std::string> ReplaceSteps;

TEST_F(IniFileTest, NewContentIsFlushedBeforeTheRenameAndTheFolderAfter) {
    writeFile("[A]\nB=1\n");
    const FileReplaceCalls real = fileReplaceCalls();
    ReplaceSteps.clear();
    fileReplaceCalls().Sync = [](int fd) {
        struct stat st {};
        ::fstat(fd, &st);
        ReplaceSteps.push_back(S_ISDIR(st.st_mode) ? "flush folder" : "flush file");
        return ::fsync(fd);
    };
    fileReplaceCalls().Rename = [](const char* from, const char* to) {
        ReplaceSteps.push_back("rename");
        return ::rename(from, to);
    };
    IniFile ini(path);
    const bool written = ini.WriteInteger("A", "B", 2);
    fileReplaceCalls() = real;
    ASSERT_TRUE(written) << ini.lastError();
    EXPECT_EQ(ReplaceSteps, (std::vector<std::string>{"flush file", "rename", "flush folder"}));
    EXPECT_EQ(readFile(), "[A]\nB=2\n");
}

// Read once, when the object is made: what others write later is not seen, and the
// object's own writes are (a write puts out the object's copy with the change).
TEST_F(IniFileTest, ReadOnceWhenMadeAndSeesItsOwnWrites) {
    writeFile("[A]\nB=1\n");
    IniFile ini(path);
    writeFile("[A]\nB=2\n");
    EXPECT_EQ(ini.ReadInteger("A", "B", 0), 1);
    ASSERT_TRUE(ini.WriteInteger("A", "C", 3));
    EXPECT_EQ(ini.ReadInteger("A", "C", 0), 3);
    EXPECT_EQ(readFile(), "[A]\nB=1\nC=3\n");
}

TEST_F(IniFileTest, FloatsUseTheLocaleSeparatorAndReadEither) {
    IniFile ini(path);
    ASSERT_TRUE(ini.WriteFloat("Chart", "Scale", 0.25));
    EXPECT_DOUBLE_EQ(ini.ReadFloat("Chart", "Scale", 0), 0.25);
    writeFile("[Chart]\nA=1,5\nB=x\n");
    IniFile other(path);
    EXPECT_DOUBLE_EQ(other.ReadFloat("Chart", "A", 0), 1.5);
    EXPECT_DOUBLE_EQ(other.ReadFloat("Chart", "B", 7), 7);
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
