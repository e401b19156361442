#pragma once
// What the parameter-set tests of both consoles share: the shipped definition files
// copied into a test's program folder, a parameter set given item by item, and a layer
// over a console's simulator fixture that works the Parameters page as an operator
// does and reads what the transfer asked of the board.

#include "boardconsole/ParameterFiles.h"
#include "platform/controls/Controls.h"
#include "sim/Simulator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <limits>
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
    // definition order: function 3, or 6 for an item of one register and 16 for more.
    std::vector<TransferRequest> itemRequests(bool write, std::size_t n = std::numeric_limits<std::size_t>::max()) const
    {
        std::vector<TransferRequest> requests;
        for (std::size_t i = 0; i < std::min(n, items().size()); ++i) {
            const boardconsole::TParamDataStr& item = items()[i];
            requests.emplace_back(write ? (item.Registers == 1 ? 6 : 16) : 3, item.FirstRegister,
                                  static_cast<std::uint16_t>(item.Registers));
        }
        return requests;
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
