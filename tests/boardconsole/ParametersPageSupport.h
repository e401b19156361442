#pragma once
// What the parameter-set tests of both consoles share: the shipped definition files
// copied into a test's program folder, a parameter set given item by item, and a layer
// over a console's simulator fixture that works the Parameters page as an operator
// does and reads what the transfer asked of the board.

#include "boardconsole/ParameterFiles.h"
#include "platform/controls/Controls.h"
#include "platform/core/IniFile.h"
#include "sim/Simulator.h"
#include "tests/boardconsole_shared/TempDirFixture.h"
#include "tests/platform_core/FileOwners.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iostream>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace consoletest {

// The named definition files of the build's folder `built` into <programFolder>/deffiles.
inline void InstallDefinitionFiles(const std::filesystem::path& built, const std::filesystem::path& programFolder,
                                   std::initializer_list<const char*> names)
{
    std::filesystem::create_directories(programFolder / "deffiles");
    for (const char* name : names)
        std::filesystem::copy_file(built / name, programFolder / "deffiles" / name,
                                   std::filesystem::copy_options::overwrite_existing);
}

// One item's values in a parameter set given by item name.
struct ItemValues {
    const char* item;
    std::vector<std::int16_t> values;
};
inline const std::vector<std::int16_t>& ValuesOf(const std::vector<ItemValues>& set, std::string_view item)
{
    const auto it = std::find_if(set.begin(), set.end(), [item](const ItemValues& v) { return item == v.item; });
    EXPECT_NE(it, set.end()) << item;
    static const std::vector<std::int16_t> none;
    return it == set.end() ? none : it->values;
}

// A week of schedule times for a sample set: entry i of day d is first + perDay d +
// perEntry i minutes (rising through each day); and 21 levels (factor i + offset) mod 4.
inline std::vector<std::int16_t> SampleWeekTimes(int first, int perDay, int perEntry)
{
    std::vector<std::int16_t> times;
    for (int d = 0; d < 7; ++d)
        for (int i = 0; i < 6; ++i)
            times.push_back(static_cast<std::int16_t>(first + perDay * d + perEntry * i));
    return times;
}
inline std::vector<std::int16_t> SampleWeekLevels(int factor, int offset)
{
    std::vector<std::int16_t> levels;
    for (int i = 0; i < 21; ++i)
        levels.push_back(static_cast<std::int16_t>((i * factor + offset) % 4));
    return levels;
}

using TransferRequest = std::tuple<int, std::uint16_t, std::uint16_t>;   // function, first register, count
using RegisterWrite = std::tuple<int, std::uint16_t, std::vector<std::uint16_t>>;   // function, first, values

// The values of each item, for comparing two sets.
inline std::vector<std::vector<std::int16_t>> ValuesOf(const boardconsole::ParameterItems& items)
{
    std::vector<std::vector<std::int16_t>> values;
    for (const boardconsole::TParamDataStr& item : items)
        values.push_back(item.Values);
    return values;
}

// --- files an engineer may pick instead of a parameter set of this board ------------------

// ASCII text as UTF-16 (little-endian), with or without its byte-order mark.
inline std::string Utf16(const std::string& ascii, bool bom)
{
    std::string text = bom ? std::string("\xFF\xFE") : std::string();
    for (char c : ascii) {
        text += c;
        text += '\0';
    }
    return text;
}
// The text as an editor saves it "UTF-8 with BOM", with its lines ended by CR LF or LF.
inline std::string WithBom(const std::string& text, bool crlf)
{
    std::string out = "\xEF\xBB\xBF";
    for (char c : text) {
        if (c == '\n' && crlf)
            out += '\r';
        out += c;
    }
    return out;
}
// A file that claims far more than the ini reader reads (a terabyte, taking no disk space)
// and starts like a parameter set: judged by its size, it must never be read.
inline constexpr std::uint64_t HugeFileBytes = std::uint64_t{1} << 40;
inline std::string TooLargeRefusal()
{
    return "cannot be read (too large, " + std::to_string(HugeFileBytes) + " bytes; at most " +
           std::to_string(platform::IniFileMaxBytes) + " are read)";
}
// A file's size and last change, as a failed expectation shows them.
inline std::string StampText(const coretest::Stamp& stamp)
{
    return std::to_string(stamp.size) + " bytes, changed at " + std::to_string(stamp.sec) + "." +
           std::to_string(stamp.nsec);
}
// Bytes of every value, NUL among them, as a picture or a program would hold them.
inline std::string BinaryBytes()
{
    std::string bytes;
    for (int i = 0; i < 1024; ++i)
        bytes += static_cast<char>((i * 37 + 11) & 0xFF);
    return bytes;
}
// Every key of every item that the definition file at `definition` names (value 1): a
// parameter set of another board.
inline void WriteSetOfDefinition(const std::string& definition, const std::string& path)
{
    const platform::IniFile def(definition);
    platform::IniFile set(path);
    set.beginUpdate();
    for (int i = 0; i < def.ReadInteger("Info", "Items", 0); ++i) {
        const std::string n = std::to_string(i);
        boardconsole::TParamDataStr item;
        item.Registers = def.ReadInteger(n, "Registers", 0);
        item.Ident = def.ReadString(n, "Ident", "");
        for (std::int32_t k = 0; k < item.Registers; ++k)
            set.WriteInteger(def.ReadString(n, "Section", ""), boardconsole::ConfigurationKey(item, k), 1);
    }
    ASSERT_TRUE(set.endUpdate()) << set.lastError();
}

// A file for the Load and Compare buttons and what they must make of it.
struct HostileFile {
    std::string what;
    std::string path;
    // The end of the memo line that refuses it ("Configuration file <path> refused: ..."),
    // or empty for a file that is taken.
    std::string refusal;
    // A file that is taken: the line naming the keys it lacks, or empty when it lacks
    // none (then it holds the sample set and must act exactly as the sample's own file).
    std::string missing;
};

// Base: a console's simulator fixture (ConsoleSimFixture over its form fixture) whose
// form has the Parameters page's controls and Transfer().
template <class Base>
class ParametersPageFixture : public Base {
protected:
    std::string file(const std::string& name) const { return (this->dir / name).string(); }
    // Clicks a button whose dialog gets this file, then waits for the transfer to end.
    void transfer(platform::Button& button, const std::string& fileName = {})
    {
        if (!fileName.empty())
            this->dialogs.queueFileName(fileName);
        button.click();
        ASSERT_TRUE(this->pump([&] { return !this->form->Transfer().ChainRunning(); }))
            << this->simulator.log().describe();
        this->settle();
    }
    const boardconsole::ParameterItems& items() const { return this->form->Transfer().FileItems(); }
    // What a transfer of the first n items (all by default) asks of the board, in
    // definition order (a write puts the console's WriteLastItem last): function 3, or
    // 6 for an item of one register and 16 for more.
    std::vector<TransferRequest> itemRequests(bool write, std::size_t n = std::numeric_limits<std::size_t>::max()) const
    {
        std::vector<TransferRequest> requests;
        std::optional<TransferRequest> last;
        const int lastItem = write ? this->form->Transfer().WriteLastItem : -1;
        for (std::size_t i = 0; i < std::min(n, items().size()); ++i) {
            const boardconsole::TParamDataStr& item = items()[i];
            const TransferRequest request{write ? (item.Registers == 1 ? 6 : 16) : 3, item.FirstRegister,
                                          static_cast<std::uint16_t>(item.Registers)};
            if (static_cast<int>(i) == lastItem)
                last = request;
            else
                requests.push_back(request);
        }
        if (last)
            requests.push_back(*last);
        return requests;
    }
    // The writes that reached the board, with their values.
    std::vector<RegisterWrite> writes() const
    {
        std::vector<RegisterWrite> out;
        for (const sim::LoggedRequest& r : this->simulator.log().writes())
            out.emplace_back(r.function, r.address, r.values);
        return out;
    }
    // The memo's lines from line `from` on.
    std::vector<std::string> linesFrom(std::size_t from) const
    {
        const auto& lines = this->form->ParametersMemo.Lines();
        return {lines.begin() + static_cast<std::ptrdiff_t>(std::min(from, lines.size())), lines.end()};
    }
    // What the pages show, as the binding rows take it back.
    std::vector<std::vector<std::int16_t>> pages()
    {
        boardconsole::ParameterItems shown = items();
        this->form->Transfer().CollectParameters(shown);
        return ValuesOf(shown);
    }

    // The files both consoles must stand: `clean` holds the sample set, `otherConsole`
    // is the definition file of the other console, whose set holds keys of `otherHeld`
    // of the `judged` items that a file which is no set of this board is judged over.
    std::vector<HostileFile> hostileFiles(const std::string& clean, const std::string& otherConsole, int otherHeld,
                                          int judged)
    {
        auto notASet = [judged](int held) {
            return "not a parameter set of this board (keys of " + std::to_string(held) + " of its " +
                   std::to_string(judged) + " items)";
        };
        const std::string sample = sharedtest::ReadText(clean);
        auto write = [this](const std::string& name, const std::string& bytes) {
            this->WriteText(name, bytes);
            return file(name);
        };
        auto huge = [this](const std::string& name, const std::string& head) {
            coretest::MakeSparseFile(file(name), HugeFileBytes, head);
            return file(name);
        };
        std::filesystem::create_directory(this->dir / "folder.cnf");
        WriteSetOfDefinition(otherConsole, file("other.cnf"));
        return {
            {"empty file", write("empty.cnf", ""), "empty file", ""},
            {"shopping list", write("list.cnf", "eggs\nmilk=2\n[bread]\n"), notASet(0), ""},
            {"the other console's set", file("other.cnf"), notASet(otherHeld), ""},
            {"binary", write("binary.cnf", BinaryBytes()), "not text, it holds NUL bytes", ""},
            {"UTF-16 with its mark", write("utf16.cnf", Utf16(sample, true)), "not text, UTF-16 (save it as UTF-8)", ""},
            {"UTF-16 without its mark", write("utf16n.cnf", Utf16(sample, false)), "not text, UTF-16 (save it as UTF-8)",
             ""},
            {"control characters", write("control.cnf", "\x1B[2J\x07" + sample), "not text, byte 0 is a control character",
             ""},
            // A comment in an 8-bit code page, as a Windows editor saves it, is text.
            {"Latin-1 comment", write("latin1.cnf", "; K\xFC" "che\n" + sample), "", ""},
            {"a folder", file("folder.cnf"), "cannot be read (Is a directory)", ""},
            {"UTF-8 with BOM", write("bom.cnf", WithBom(sample, false)), "", ""},
            {"UTF-8 with BOM and CR LF", write("bomcrlf.cnf", WithBom(sample, true)), "", ""},
            {"a terabyte starting with the set", huge("huge.cnf", sample), TooLargeRefusal(), ""},
            // Small, but more lines than the reader indexes: read as empty, the set would
            // load as all zeros.
            {"the set and a million blank lines", write("lines.cnf", sample + std::string(platform::IniFileMaxLines, '\n')),
             "cannot be read (too many lines, " +
                 std::to_string(std::count(sample.begin(), sample.end(), '\n') + platform::IniFileMaxLines) +
                 "; at most " + std::to_string(platform::IniFileMaxLines) + " are read)",
             ""},
        };
    }

    // Each file through Load and Compare while connected, then through Load and Compare
    // offline. The board, the pages and the file items start from the sample set in
    // `clean` (and are brought back to it after a file that is taken). A refused file
    // gets one line that names it and says why, and changes nothing: no request, the
    // pages and the file items (which Verify compares with) as they were. A file that
    // is taken names the keys it lacks; without such keys it acts as the clean file.
    // Neither button writes to a file: each keeps its size and time.
    void expectHostileFiles(const std::vector<HostileFile>& files, const std::string& clean)
    {
        auto& f = *this->form;
        transfer(f.LoadButton, clean);
        const std::vector<RegisterWrite> cleanWrites = writes();
        const auto cleanItems = ValuesOf(items());
        const auto cleanPages = pages();
        ASSERT_EQ(lastLine(), "Write Configuration To Board...");
        for (const bool connected : {true, false}) {
            if (!connected) {
                f.ConnectVrButton.click();
                ASSERT_TRUE(this->pump([&] { return !f.Connected(); }));
            }
            for (const HostileFile& file : files) {
                for (platform::Button* button : {&f.LoadButton, &f.CompareButton}) {
                    const bool load = button == &f.LoadButton;
                    SCOPED_TRACE(file.what + (load ? ", Load" : ", Compare") + (connected ? ", connected" : ", offline"));
                    this->simulator.clearLog();
                    const std::size_t from = f.ParametersMemo.Lines().size();
                    const coretest::Stamp stamp = coretest::StampOf(file.path);
                    if (connected) {
                        transfer(*button, file.path);
                    } else {
                        // Compare offline does nothing at all, not even its dialog.
                        if (load)
                            this->dialogs.queueFileName(file.path);
                        button->click();
                    }
                    std::vector<std::string> expected;
                    if (connected || load)
                        expected.push_back("Load Configuration From File: " + file.path);
                    if (!file.refusal.empty() && (connected || load))
                        expected.push_back("Configuration file " + file.path + " refused: " + file.refusal);
                    const bool taken = file.refusal.empty() && (connected || load);
                    if (taken && !file.missing.empty())
                        expected.push_back(file.missing);
                    if (taken && connected)
                        expected.push_back(load ? "Write Configuration To Board..." : "Read Configuration From Board...");
                    if (taken && connected && !load)
                        expected.push_back(file.missing.empty() ? "OK!" : "ERROR!");
                    EXPECT_EQ(linesFrom(from), expected);
                    EXPECT_TRUE(pageGivenBack());
                    EXPECT_EQ(StampText(coretest::StampOf(file.path)), StampText(stamp));   // only ever read
                    if (!taken) {
                        EXPECT_TRUE(this->simulator.log().empty()) << this->simulator.log().describe();
                        EXPECT_EQ(ValuesOf(items()), cleanItems);
                        EXPECT_EQ(pages(), cleanPages);
                        continue;
                    }
                    if (file.missing.empty()) {
                        EXPECT_EQ(ValuesOf(items()), cleanItems);
                        EXPECT_EQ(pages(), cleanPages);
                        if (load && connected) {
                            EXPECT_EQ(writes(), cleanWrites);
                        }
                    } else if (load && connected) {
                        EXPECT_EQ(logged(), itemRequests(true, static_cast<std::size_t>(f.Transfer().ActiveItemCount())));
                    }
                    // Back to the sample set.
                    if (connected) {
                        transfer(f.LoadButton, clean);
                    } else {
                        this->dialogs.queueFileName(clean);
                        f.LoadButton.click();
                    }
                    ASSERT_EQ(ValuesOf(items()), cleanItems);
                }
            }
        }
        EXPECT_TRUE(this->dialogs.messages().empty());
    }
    // --- where the Save button may be pointed ------------------------------------------------

    // A place the save dialog names and what Save must make of it.
    struct SaveTarget {
        std::string what;
        std::string path;      // what the dialog answers
        std::string refusal;   // the end of the memo line that refuses it, or "" when the set goes there
        std::string holder;    // the file that holds the set afterwards (a link's target)
        std::string marks;     // the UTF-8 byte-order marks that file starts with, before and after
        std::function<void()> make;   // puts the target in place anew (the pipe is the caller's PipeGuard's)
    };
    // The places both consoles must stand, each made anew before every Save: files that
    // Load refuses as not text or too large, links, a named pipe (made by the caller's
    // PipeGuard at pipe()) and files with byte-order marks. Each starts from oldSet().
    // Run as root, also a link that another user planted in a shared sticky folder.
    std::vector<SaveTarget> saveTargets()
    {
        const std::string sample = oldSet();
        const std::size_t secondLine = sample.find('\n') + 1;
        const std::string mark = "\xEF\xBB\xBF";
        std::filesystem::create_directories(this->dir / "shared");
        const std::string shared = (this->dir / "shared" / "site.cnf").string();
        auto write = [](const std::string& path, const std::string& bytes) {
            return [=] { std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes; };
        };
        auto link = [](const std::string& path, const std::string& to) {
            return [=] {
                std::filesystem::remove(path);
                std::filesystem::create_symlink(to, path);
            };
        };
        std::vector<SaveTarget> targets{
            {"UTF-16", file("utf16.cnf"), "not text, UTF-16 (save it as UTF-8)", "", "",
             write(file("utf16.cnf"), Utf16(sample, true))},
            {"a NUL byte", file("nul.cnf"), "not text, it holds NUL bytes", "", "",
             write(file("nul.cnf"), sample + std::string("; padded\0\0\0\n", 13))},
            {"a control character", file("control.cnf"),
             "not text, byte " + std::to_string(secondLine) + " is a control character", "", "",
             write(file("control.cnf"), sample.substr(0, secondLine) + "\x1B" + sample.substr(secondLine))},
            {"a link to a set", file("site.cnf"), "", shared, "",
             [putSet = write(shared, sample), putLink = link(file("site.cnf"), "shared/site.cnf")] {
                 putSet();
                 putLink();
             }},
            {"a link that points nowhere", file("gone.cnf"), "the link to shared/gone.cnf points nowhere", "", "",
             link(file("gone.cnf"), "shared/gone.cnf")},
            {"a named pipe", pipe(), "cannot be read (not a file)", "", "", [] {}},
            {"a set with a byte-order mark", file("mark.cnf"), "", file("mark.cnf"), mark,
             write(file("mark.cnf"), mark + sample)},
            {"a set with two byte-order marks", file("marks.cnf"), "", file("marks.cnf"), mark + mark,
             write(file("marks.cnf"), mark + mark + sample)},
            {"a terabyte starting with a set", file("huge.cnf"), TooLargeRefusal(), "", "",
             [path = file("huge.cnf"), sample] { coretest::MakeSparseFile(path, HugeFileBytes, sample); }},
        };
        if (!coretest::CanGiveFiles()) {
            std::cout << "Save into another user's link in a shared sticky folder not tried: " << coretest::NeedsRoot
                      << std::endl;
            return targets;
        }
        // A folder anyone may write in, as /tmp, that the engineer owns; in it a link of
        // another user to the engineer's set elsewhere. Followed, the Save would let that
        // user choose which file of the engineer's it overwrites.
        const std::string scratch = (this->dir / "scratch").string();
        const std::string planted = scratch + "/site.cnf";
        const std::string engineers = (this->dir / "shared" / "engineer.cnf").string();
        targets.push_back(
            {"another user's link in a shared sticky folder", planted,
             "the link " + planted + " is not followed: it belongs to another user of the shared folder " + scratch,
             engineers, "",
             [scratch, planted, putSet = write(engineers, sample), putLink = link(planted, engineers)] {
                 putSet();
                 std::filesystem::create_directories(scratch);
                 coretest::GiveTo(scratch, {coretest::EngineerUser, coretest::EngineerGroup});
                 std::filesystem::permissions(scratch, std::filesystem::perms::all | std::filesystem::perms::sticky_bit);
                 putLink();
                 coretest::GiveTo(planted, {coretest::StrangerUser, coretest::StrangerGroup});
             }});
        return targets;
    }
    std::string pipe() const { return file("pipe.cnf"); }
    // A set of this board that no board holds (every register 12345), as a file keeps it:
    // what a target holds before a Save, so that a file that gives back its old values
    // after the Save is told from one that gives what was saved.
    std::string oldSet()
    {
        boardconsole::ParameterItems set = items();
        for (boardconsole::TParamDataStr& item : set)
            std::fill(item.Values.begin(), item.Values.end(), std::int16_t{12345});
        std::filesystem::remove(file("old.cnf"));
        std::string error;
        EXPECT_TRUE(boardconsole::SaveConfigurationFile(file("old.cnf"), set, static_cast<int>(set.size()), &error))
            << error;
        return sharedtest::ReadText(file("old.cnf"));
    }
    // Each target through Save while connected, then offline. A refused target gets one
    // line that names it and says why, before anything is read from the board; it stays
    // byte for byte (a link a link, a pipe a pipe) and the page is given back. A target
    // that is taken holds the set afterwards, keeps its marks (and a link its target),
    // and loads back to exactly what was saved.
    void expectSaveTargets(const std::vector<SaveTarget>& targets)
    {
        auto& f = *this->form;
        for (const bool connected : {true, false}) {
            if (!connected) {
                f.ConnectVrButton.click();
                ASSERT_TRUE(this->pump([&] { return !f.Connected(); }));
            }
            for (const SaveTarget& target : targets) {
                SCOPED_TRACE(target.what + (connected ? ", connected" : ", offline"));
                target.make();
                const std::string holder = target.holder.empty() ? target.path : target.holder;
                // A file over the ini reader's bound is told by its size and time alone:
                // reading it whole is what the console must never do.
                const bool plain = regularFile(holder);
                const coretest::Stamp stamp = plain ? coretest::StampOf(holder) : coretest::Stamp{};
                const bool readable = plain && stamp.size <= platform::IniFileMaxBytes;
                const std::string before = readable ? sharedtest::ReadText(holder) : std::string();
                const bool link = std::filesystem::is_symlink(target.path);
                boardconsole::ParameterItems old = items();
                if (target.refusal.empty()) {
                    ASSERT_EQ(boardconsole::LoadConfigurationFile(target.path, old, static_cast<int>(old.size())).Refusal,
                              "");
                }
                this->simulator.clearLog();
                const std::size_t from = f.ParametersMemo.Lines().size();
                this->dialogs.queueFileName(target.path);
                f.SaveButton.click();
                if (!target.refusal.empty()) {
                    EXPECT_FALSE(f.Transfer().ChainRunning());
                    EXPECT_EQ(linesFrom(from), std::vector<std::string>{boardconsole::ConfigurationFileRefusal(
                                                   target.path, target.refusal)});
                    EXPECT_TRUE(this->simulator.log().empty()) << this->simulator.log().describe();
                    EXPECT_EQ(std::filesystem::is_symlink(target.path), link);
                    EXPECT_EQ(std::filesystem::is_fifo(target.path), target.path == pipe());
                    if (plain) {
                        EXPECT_EQ(StampText(coretest::StampOf(holder)), StampText(stamp));
                    }
                    if (readable) {
                        EXPECT_EQ(sharedtest::ReadText(holder), before);
                    }
                    EXPECT_TRUE(pageGivenBack());
                    continue;
                }
                ASSERT_TRUE(this->pump([&] { return !f.Transfer().ChainRunning(); }))
                    << this->simulator.log().describe();
                this->settle();
                std::vector<std::string> expected{"Save Configuration To File: " + target.path};
                if (connected)
                    expected.insert(expected.begin(), "Read Configuration From Board...");
                EXPECT_EQ(linesFrom(from), expected);
                EXPECT_EQ(logged(), connected ? itemRequests(false, static_cast<std::size_t>(
                                                                       f.Transfer().ActiveItemCount()))
                                              : std::vector<TransferRequest>{});
                EXPECT_TRUE(pageGivenBack());
                EXPECT_EQ(std::filesystem::is_symlink(target.path), link);
                const std::string after = sharedtest::ReadText(holder);
                EXPECT_EQ(after.substr(0, target.marks.size() + 1), target.marks + "[");
                // What was saved is what the file gives back, although it held other values.
                const auto count = static_cast<std::size_t>(f.Transfer().ActiveItemCount());
                boardconsole::ParameterItems loaded = items();
                const boardconsole::ConfigurationFileRead read =
                    boardconsole::LoadConfigurationFile(target.path, loaded, static_cast<int>(count));
                ASSERT_EQ(read.Refusal, "");
                const auto saved = ValuesOf(f.Transfer().BoardItems());
                const auto back = ValuesOf(loaded);
                EXPECT_EQ(std::vector(back.begin(), back.begin() + static_cast<std::ptrdiff_t>(count)),
                          std::vector(saved.begin(), saved.begin() + static_cast<std::ptrdiff_t>(count)));
                // The first item, in the first section, which a second mark would hide.
                ASSERT_FALSE(old.empty());
                EXPECT_NE(old[0].Values, saved[0]);
            }
        }
        EXPECT_TRUE(this->dialogs.messages().empty());
    }
    static bool regularFile(const std::string& path)
    {
        std::error_code error;
        return std::filesystem::is_regular_file(path, error);
    }

    std::vector<TransferRequest> logged() const
    {
        std::vector<TransferRequest> requests;
        const sim::RequestLog log = this->simulator.log();
        for (const sim::LoggedRequest& r : log.entries())
            requests.emplace_back(r.function, r.address, r.count);
        return requests;
    }
    std::string lastLine() const
    {
        const auto& lines = this->form->ParametersMemo.Lines();
        return lines.empty() ? "" : lines.back();
    }
    bool pageGivenBack() const
    {
        const auto& f = *this->form;
        return f.SaveButton.Enabled() && f.LoadButton.Enabled() && f.VerifyButton.Enabled() &&
               f.CompareButton.Enabled() && f.WritedxfProgressBar.Position() == 0;
    }
    // After a Load of sampleFile: Verify finds the board equal to it; one register
    // changed on the board makes Verify and Compare report "ERROR!"; a file saved from
    // the board then compares equal to it.
    void expectVerifyAndCompareJudgeTheBoard(const std::string& sampleFile, std::uint16_t changedRegister)
    {
        auto& f = *this->form;
        transfer(f.VerifyButton);
        EXPECT_EQ(lastLine(), "OK!");
        this->simulator.setRegister(changedRegister, static_cast<std::uint16_t>(this->simulator.getRegister(changedRegister) + 1));
        transfer(f.VerifyButton);
        EXPECT_EQ(lastLine(), "ERROR!");
        transfer(f.CompareButton, sampleFile);
        EXPECT_EQ(lastLine(), "ERROR!");
        transfer(f.SaveButton, file("board.cnf"));
        transfer(f.CompareButton, file("board.cnf"));
        EXPECT_EQ(lastLine(), "OK!");
        EXPECT_TRUE(pageGivenBack());
    }
    // A Save of the connected window cut short by the link going down: "ERROR!", the
    // page back, no file.
    void expectLinkDownEndsTheTransfer(const std::function<void()>& cut)
    {
        auto& f = *this->form;
        this->dialogs.queueFileName(file("lost.cnf"));
        f.SaveButton.click();
        ASSERT_TRUE(f.Transfer().ChainRunning());
        cut();
        ASSERT_TRUE(this->pump([&] { return !f.Connected() && !f.Transfer().ChainRunning(); }));
        EXPECT_EQ(lastLine(), "ERROR!");
        EXPECT_TRUE(pageGivenBack());
        EXPECT_FALSE(std::filesystem::exists(file("lost.cnf")));
    }
};

} // namespace consoletest
