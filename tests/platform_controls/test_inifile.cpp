// Ini files with Windows profile semantics, written atomically.
#include "platform/core/IniFile.h"
#include "tests/platform_core/FailingDisk.h"
#include "tests/platform_core/FileOwners.h"
#include "tests/platform_core/PipeGuard.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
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
        {"no file name", [] {}, false, "", "No such file or directory", 0},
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

// A program run as root (sudo, for a serial adapter the user may not open yet) leaves
// every file it writes to the one it belongs to: a replaced file keeps owner, group and
// mode, through a link too, and a new file in another user's folder is that user's. In
// root's own folders nothing changes. A user who is not root and replaces a colleague's
// file of a group they share keeps that group, so the colleague can still write it; a
// user who may not give the file its group still gets the file written.
TEST_F(IniFileTest, WrittenFilesStayTheirOwners) {
    if (!coretest::CanGiveFiles()) GTEST_SKIP() << coretest::NeedsRoot;
    using coretest::GiveTo;
    using coretest::Owner;
    const Owner root{0, 0};
    const Owner engineer{coretest::EngineerUser, coretest::EngineerGroup};
    const coretest::Account nobody{65534, 65534, {}};
    const coretest::Account teamMember{coretest::EngineerUser, coretest::EngineerGroup,
                                       {coretest::EngineerGroup, coretest::TeamGroup}};
    const mode_t mask = ::umask(0);
    ::umask(mask);
    const fs::perms fresh = static_cast<fs::perms>(0666 & ~mask);
    const auto put = [](const fs::path& file, Owner owner, fs::perms mode) {
        std::ofstream(file, std::ios::binary) << "[A]\nB=1\n";
        GiveTo(file.string(), owner);
        fs::permissions(file, mode);
    };
    struct Case {
        const char* what;
        std::function<void()> make;
        std::string written;   // the path the program writes
        std::string holder;    // the file that holds the write afterwards
        Owner owner;
        fs::perms mode;
        std::optional<coretest::Account> as = std::nullopt;   // the user who writes, when not root
    };
    const fs::path home = dir / "home";
    const fs::path shared = dir / "shared";
    const std::vector<Case> cases = {
        {"a file of the engineer's replaced by root", [&] { put(home / "Quorvel.ini", engineer, fs::perms(0640)); },
         (home / "Quorvel.ini").string(), (home / "Quorvel.ini").string(), engineer, fs::perms(0640)},
        {"a new file in the engineer's folder", [&] { GiveTo(home.string(), engineer); },
         (home / "Quorvel.ini").string(), (home / "Quorvel.ini").string(), engineer, fresh},
        {"a new file in root's folder", [] {}, (home / "Quorvel.ini").string(), (home / "Quorvel.ini").string(), root,
         fresh},
        {"a file of root's in the engineer's folder stays root's",
         [&] {
             GiveTo(home.string(), engineer);
             put(home / "Quorvel.ini", root, fs::perms(0600));
         },
         (home / "Quorvel.ini").string(), (home / "Quorvel.ini").string(), root, fs::perms(0600)},
        {"the engineer's file behind a link of root's",
         [&] {
             GiveTo(shared.string(), engineer);
             put(shared / "site.ini", engineer, fs::perms(0600));
             fs::create_symlink("../shared/site.ini", home / "site.ini");
         },
         (home / "site.ini").string(), (shared / "site.ini").string(), engineer, fs::perms(0600)},
        {"a colleague's file of the team, replaced by a user of the team",
         [&] {
             GiveTo(shared.string(), {coretest::ColleagueUser, coretest::TeamGroup});
             fs::permissions(shared, fs::perms(0775));
             put(shared / "site.ini", {coretest::ColleagueUser, coretest::TeamGroup}, fs::perms(0664));
         },
         (shared / "site.ini").string(), (shared / "site.ini").string(),
         {coretest::EngineerUser, coretest::TeamGroup}, fs::perms(0664), teamMember},
        {"a user writing a file of a group he is not in",
         [&] {
             GiveTo(home.string(), {nobody.uid, 0});
             put(home / "Quorvel.ini", {nobody.uid, coretest::EngineerGroup}, fs::perms(0664));
         },
         (home / "Quorvel.ini").string(), (home / "Quorvel.ini").string(), {nobody.uid, nobody.gid},
         fs::perms(0664), nobody},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(home);
        fs::remove_all(shared);
        fs::create_directories(home);
        fs::create_directories(shared);
        c.make();
        const auto write = [&] {
            IniFile ini(c.written);
            return ini.WriteInteger("A", "B", 2) ? std::string() : "not written: " + ini.lastError();
        };
        const std::string error = c.as ? coretest::RunAs(*c.as, write) : write();
        ASSERT_EQ(error, "");
        EXPECT_EQ(IniFile(c.written).ReadInteger("A", "B", 0), 2);
        EXPECT_EQ(coretest::OwnerOf(c.holder), c.owner);
        EXPECT_EQ(fs::status(c.holder).permissions() & fs::perms::mask, c.mode);
        if (c.written != c.holder) {
            EXPECT_TRUE(fs::is_symlink(c.written));
            EXPECT_EQ(coretest::OwnerOf(c.written), root);
        }
        std::size_t files = 0;
        for ([[maybe_unused]] const auto& e : fs::directory_iterator(fs::path(c.holder).parent_path())) ++files;
        EXPECT_EQ(files, 1u);   // no temporary file left beside it
    }
}

// A link in a sticky folder that anyone may write (such as /tmp) is followed only where
// the kernel would follow it: when it is the user's own or the folder owner's. Another
// user's link there could name any file, planted between a Load and a Save. The file
// opened to append to (the daily log) follows the same rule.
TEST_F(IniFileTest, OtherUsersLinksInSharedFoldersAreNotFollowed) {
    if (!coretest::CanGiveFiles()) GTEST_SKIP() << coretest::NeedsRoot;
    struct Case {
        const char* what;
        fs::perms folderMode;
        uid_t linkOwner;
        bool throughOwnLink;   // reached through a link of the user's own elsewhere
        bool refused;
    };
    const Case cases[] = {
        {"a stranger's link in a shared sticky folder", fs::perms(01777), coretest::StrangerUser, false, true},
        {"the same reached through a link of the user's own", fs::perms(01777), coretest::StrangerUser, true, true},
        {"the folder owner's link there", fs::perms(01777), coretest::EngineerUser, false, false},
        {"the user's own link there", fs::perms(01777), 0, false, false},
        {"a stranger's link in a sticky folder not all may write", fs::perms(01775), coretest::StrangerUser, false,
         false},
        {"a stranger's link in a folder all may write, not sticky", fs::perms(0777), coretest::StrangerUser, false,
         false},
    };
    // Where the kernel guards links in shared folders itself, it must refuse what we refuse.
    std::ifstream sysctl("/proc/sys/fs/protected_symlinks");
    int kernelRule = 0;
    sysctl >> kernelRule;
    const fs::path shared = dir / "shared";
    const std::string secret = (dir / "secret.ini").string();
    const std::string link = (shared / "site.ini").string();
    const std::string own = (dir / "mine.ini").string();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(shared);
        fs::remove(own);
        fs::create_directories(shared);
        coretest::GiveTo(shared.string(), {coretest::EngineerUser, coretest::EngineerGroup});
        fs::permissions(shared, c.folderMode);
        std::ofstream(secret, std::ios::binary) << "[A]\nB=1\n";
        fs::create_symlink(secret, link);
        coretest::GiveTo(link, {c.linkOwner, 0});
        fs::create_symlink(link, own);
        const std::string path = c.throughOwnLink ? own : link;
        bool created = false;
        const int appended = openPlainFileToAppend(path, 0644, &created);
        EXPECT_EQ(appended < 0, c.refused) << "appending follows the link otherwise than replacing";
        EXPECT_FALSE(created);
        if (appended >= 0) ::close(appended);
        IniFile ini(path);
        const bool written = ini.WriteInteger("A", "B", 2);
        EXPECT_EQ(written, !c.refused) << ini.lastError();
        std::ifstream in(secret, std::ios::binary);
        const std::string after((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(after, c.refused ? "[A]\nB=1\n" : "[A]\nB=2\n");
        if (c.refused) {
            EXPECT_EQ(ini.lastError(), "cannot write " + path + ": the link " + link +
                                           " is not followed: it belongs to another user of the shared folder " +
                                           shared.string());
        }
        EXPECT_TRUE(fs::is_symlink(link));
        if (kernelRule == 1) {
            const int fd = ::open(link.c_str(), O_RDONLY | O_CLOEXEC);
            EXPECT_EQ(fd < 0, c.refused) << "the kernel follows the link otherwise than we do";
            if (fd >= 0) ::close(fd);
        }
    }
}

// A file far larger than any settings file (a wrong file copied into its place, a disk
// error, a sparse file) is judged by its size and never read: it reads as empty, the
// reason says how large it is, and it is never written over. So is a file of more lines
// than the reader takes, each of which would be an object of its own. The bounds
// themselves are read.
TEST_F(IniFileTest, FilesOverTheBoundsAreNotRead) {
    const std::string head = "[A]\nB=1\n";
    const auto sparse = [&](std::uint64_t size) { return [=, this] { coretest::MakeSparseFile(path, size, head); }; };
    const auto lines = [&](std::uint64_t count) {   // `count` lines in all
        return [=, this] { writeFile(head + std::string(count - 2, '\n')); };
    };
    const auto tooLarge = [](std::uint64_t size) {
        return "too large, " + std::to_string(size) + " bytes; at most " + std::to_string(IniFileMaxBytes) +
               " are read";
    };
    struct Case {
        const char* what;
        std::function<void()> make;
        std::string reason;   // "" when the file is read
    };
    // The files that are read come last: they raise the process's peak of memory, which
    // tells that a file over the size bound was not read either, not even up to it.
    const Case cases[] = {
        {"one byte more than the bound", sparse(IniFileMaxBytes + 1), tooLarge(IniFileMaxBytes + 1)},
        {"512 MiB", sparse(std::uint64_t{512} << 20), tooLarge(std::uint64_t{512} << 20)},
        {"1 TB, sparse", sparse(std::uint64_t{1} << 40), tooLarge(std::uint64_t{1} << 40)},
        {"one line more than the bound", lines(IniFileMaxLines + 1),
         "too many lines, " + std::to_string(IniFileMaxLines + 1) + "; at most " + std::to_string(IniFileMaxLines) +
             " are read"},
        {"a parameter set of 10 MB", sparse(std::uint64_t{10} << 20), ""},
        {"a file of exactly the size bound", sparse(IniFileMaxBytes), ""},
        {"a file of exactly the lines bound", lines(IniFileMaxLines), ""},
    };
    const auto peakKiB = [] {
        rusage usage {};
        ::getrusage(RUSAGE_SELF, &usage);
        return usage.ru_maxrss;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.make();
        const coretest::Stamp before = coretest::StampOf(path);
        const long peak = peakKiB();
        IniFile ini(path);
        if (c.reason.empty()) {
            EXPECT_EQ(ini.ReadInteger("A", "B", 0), 1);
            EXPECT_EQ(ini.lastError(), "");
            continue;
        }
        // Nothing of it was taken into memory beyond what the lines need to be counted.
        EXPECT_LT(peakKiB() - peak, 4 * 1024);
        EXPECT_EQ(ini.lastError(), "cannot read " + path + ": " + c.reason);
        EXPECT_EQ(ini.ReadInteger("A", "B", 7), 7);
        EXPECT_FALSE(ini.WriteInteger("A", "B", 2));
        EXPECT_EQ(ini.lastError(), "cannot write " + path + ": " + c.reason);
        EXPECT_TRUE(coretest::StampOf(path) == before);
        EXPECT_EQ(filesInDir(), 1u);
    }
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
