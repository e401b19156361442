// Parameter sets: the definition file checked against a binding table, the
// configuration-file format, and the Parameters page's Save, Load, Verify and Compare
// against a board simulator, with the ways a chain can end badly.

#include "LinkFixture.h"

#include "boardconsole/ParameterTransfer.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

using namespace sharedtest;
using boardconsole::ParameterBinding;

namespace {

// A small console page of four parameter items: a fan speed (register 10), three
// heating stages (20 .. 22), a fan mode list (30) and a cooling pair (40, 41).
class TransferPage;
TransferPage* Page = nullptr;   // the console's one main window, as the binding rows see it

class TransferPage : public platform::Form {
public:
    TransferPage(platform::Application& app, boardconsole::ConsoleLink link)
        : Form(app), Transfer(*this,
                              {&SaveButton, &LoadButton, &VerifyButton, &CompareButton, &ParametersMemo,
                               &WritedxfProgressBar},
                              std::move(link))
    {
        Page = this;
        setKeyPreview(true);
        OnKeyDown = [this](int& Key, unsigned) { FormKeyDown(Key); };
        created();
    }
    ~TransferPage() override
    {
        if (Page == this)
            Page = nullptr;
    }

    // The board-type keys of a console: they free and re-read the items, so they wait
    // while a chain runs.
    void FormKeyDown(int Key)
    {
        if (Key != platform::keys::F2 || Transfer.ChainRunning())
            return;
        ++boardTypeChanges;
        Transfer.FreeParameterItems();
        Transfer.ReadDefinitionFile(definitionPath, bindings);
    }

    std::vector<std::string> Memo() const { return ParametersMemo.Lines(); }
    bool ButtonsEnabled() const
    {
        return SaveButton.Enabled() && LoadButton.Enabled() && VerifyButton.Enabled() && CompareButton.Enabled();
    }
    bool ButtonsDisabled() const
    {
        return !SaveButton.Enabled() && !LoadButton.Enabled() && !VerifyButton.Enabled() && !CompareButton.Enabled();
    }

    platform::Edit SpeedEdit{*this, "Speed"};
    platform::Edit Stage1Edit{*this, "Stage 1"};
    platform::Edit Stage2Edit{*this, "Stage 2"};
    platform::Edit Stage3Edit{*this, "Stage 3"};
    platform::ComboBox ModeCombo{*this, {"Off", "On", "Auto"}};
    platform::Edit Pair1Edit{*this, "Pair 1"};
    platform::Edit Pair2Edit{*this, "Pair 2"};
    platform::Button SaveButton{*this, "Save"};
    platform::Button LoadButton{*this, "Load"};
    platform::Button VerifyButton{*this, "Verify"};
    platform::Button CompareButton{*this, "Compare"};
    platform::Memo ParametersMemo{*this};
    platform::ProgressBar WritedxfProgressBar{*this};
    boardconsole::TParameterTransfer Transfer;

    std::string definitionPath;
    std::span<const ParameterBinding> bindings;
    int boardTypeChanges = 0;
};

void ShowNumber(platform::Edit& edit, std::int16_t v) { edit.setText(platform::IntToStr(v)); }
std::int16_t TakeNumber(const platform::Edit& edit)
{
    return static_cast<std::int16_t>(platform::StrToInt(edit.Text()));
}

void ApplySpeed(const std::int16_t* v) { ShowNumber(Page->SpeedEdit, v[0]); }
void CollectSpeed(std::int16_t* v) { v[0] = TakeNumber(Page->SpeedEdit); }
void ApplyStages(const std::int16_t* v)
{
    ShowNumber(Page->Stage1Edit, v[0]);
    ShowNumber(Page->Stage2Edit, v[1]);
    ShowNumber(Page->Stage3Edit, v[2]);
}
void CollectStages(std::int16_t* v)
{
    v[0] = TakeNumber(Page->Stage1Edit);
    v[1] = TakeNumber(Page->Stage2Edit);
    v[2] = TakeNumber(Page->Stage3Edit);
}
void ApplyMode(const std::int16_t* v) { Page->ModeCombo.setItemIndex(v[0]); }
// A list without a selection keeps the item's value.
void CollectMode(std::int16_t* v)
{
    if (Page->ModeCombo.ItemIndex() >= 0)
        v[0] = static_cast<std::int16_t>(Page->ModeCombo.ItemIndex());
}
void ApplyPair(const std::int16_t* v)
{
    ShowNumber(Page->Pair1Edit, v[0]);
    ShowNumber(Page->Pair2Edit, v[1]);
}
void CollectPair(std::int16_t* v)
{
    v[0] = TakeNumber(Page->Pair1Edit);
    v[1] = TakeNumber(Page->Pair2Edit);
}

constexpr ParameterBinding TestBindings[] = {
    {ApplySpeed, CollectSpeed, 10, 1},
    {ApplyStages, CollectStages, 20, 3},
    {ApplyMode, CollectMode, 30, 1},
    {ApplyPair, CollectPair, 40, 2},
};

struct DefinitionItem {
    int registers;
    int first;
    std::string section;
    std::string ident;
};
const std::vector<DefinitionItem> TestDefinition = {
    {1, 10, "Fan", "Speed"}, {3, 20, "Heating", "Stage"}, {1, 30, "Fan", "Mode"}, {2, 40, "Cooling", "Pair"}};

std::string DefinitionText(const std::vector<DefinitionItem>& items, int count)
{
    std::string text = "[Info]\nItems=" + std::to_string(count) + "\n";
    for (std::size_t i = 0; i < items.size(); ++i) {
        const DefinitionItem& item = items[i];
        text += '[' + std::to_string(i) + "]\nRegisters=" + std::to_string(item.registers) +
                "\nFirstRegister=" + std::to_string(item.first) + "\n";
        if (!item.section.empty())
            text += "Section=" + item.section + "\n";
        if (!item.ident.empty())
            text += "Ident=" + item.ident + "\n";
    }
    return text;
}

// Records every position the progress bar takes.
class ProgressRecorder : public platform::ControlObserver {
public:
    explicit ProgressRecorder(platform::ProgressBar& bar) : FBar(bar) { bar.setObserver(this); }
    ~ProgressRecorder() override { FBar.setObserver(nullptr); }
    void controlChanged(platform::Control&) override
    {
        if (positions.empty() || positions.back() != FBar.Position())
            positions.push_back(FBar.Position());
    }
    void controlDestroyed(platform::Control&) override {}
    std::vector<int> positions;

private:
    platform::ProgressBar& FBar;
};

class TransferFixture : public LinkFixture {
protected:
    // The page with the test definition read; the board has registers 0 .. 99.
    TransferPage& MakePage(const std::vector<DefinitionItem>& items = TestDefinition,
                           std::optional<int> count = std::nullopt)
    {
        WriteText("test.def", DefinitionText(items, count.value_or(static_cast<int>(items.size()))));
        page.reset();
        page = std::make_unique<TransferPage>(app, Link());
        page->definitionPath = (dir / "test.def").string();
        page->bindings = TestBindings;
        page->Transfer.ReadDefinitionFile(page->definitionPath, TestBindings);
        return *page;
    }
    void Connect(int n)
    {
        simulator.addRange(0, 100);
        ASSERT_NO_FATAL_FAILURE(StartAndConnect("127.0.0." + std::to_string(210 + n)));
    }
    void SetBoard(std::vector<std::pair<std::uint16_t, std::uint16_t>> values)
    {
        for (auto [reg, value] : values)
            simulator.setRegister(reg, value);
    }
    // The page's chain has ended, one way or the other.
    bool ChainEnds() { return Pump([&] { return !page->Transfer.ChainRunning(); }); }
    std::string File(const std::string& name) const { return (dir / name).string(); }
    void TearDown() override
    {
        page.reset();
        LinkFixture::TearDown();
    }

    std::unique_ptr<TransferPage> page;
};

} // namespace

// --- definition files -------------------------------------------------------------------

TEST_F(TransferFixture, DefinitionFileThatCannotBeReadOrDoesNotFitTheTableIsRefusedByName)
{
    struct Case {
        const char* what;
        std::string text;   // the file's bytes
        const char* reason;
    };
    auto with = [](std::size_t i, DefinitionItem item) {
        std::vector<DefinitionItem> items = TestDefinition;
        items[i] = std::move(item);
        return DefinitionText(items, 4);
    };
    auto replaced = [](std::string text, const std::string& from, const std::string& to) {
        return text.replace(text.find(from), from.size(), to);
    };
    const std::string good = DefinitionText(TestDefinition, 4);
    std::string crOnly = good;
    std::replace(crOnly.begin(), crOnly.end(), '\n', '\r');
    const Case cases[] = {
        {"empty", "", "empty file"},
        {"garbage", "Lorem ipsum dolor\nsit amet\n", "no [Info] Items"},
        {"CR-only line ends", crOnly, "no [Info] Items"},
        {"a note after the count", replaced(good, "Items=4", "Items=4 ; note"),
         "[Info] Items '4 ; note' is not a whole number"},
        {"an overflowing count", replaced(good, "Items=4", "Items=99999999999"),
         "[Info] Items '99999999999' is not a whole number"},
        {"no items", DefinitionText(TestDefinition, 0), "0 items, the console has 4"},
        {"more items than rows", DefinitionText(TestDefinition, 5), "5 items, the console has 4"},
        {"negative item count", DefinitionText(TestDefinition, -1), "-1 items, the console has 4"},
        {"NUL bytes", std::string("[Info]\nItems=4\n\0\0", 16), "not text, it holds NUL bytes"},
        {"no register count", replaced(good, "[2]\nRegisters=1\n", "[2]\n"), "no [2] Registers"},
        {"a first register that is no number", replaced(good, "FirstRegister=40", "FirstRegister=forty"),
         "[3] FirstRegister 'forty' is not a whole number"},
        {"register count other than its row's", with(1, {2, 20, "Heating", "Stage"}),
         "item 1 (Heating Stage) has 2 registers, the console 3"},
        {"no registers", with(3, {0, 40, "Cooling", "Pair"}), "item 3 (Cooling Pair) has 0 registers, the console 2"},
        {"more registers than one write takes", with(3, {124, 40, "Cooling", "Pair"}),
         "item 3 (Cooling Pair) has 124 registers, the console 2"},
        {"another first register", with(2, {1, 31, "Fan", "Mode"}),
         "item 2 (Fan Mode) starts at register 31, the console at 30"},
        {"no section", with(0, {1, 10, "", "Speed"}), "item 0 has no section or key"},
        {"no key", with(0, {1, 10, "Fan", ""}), "item 0 has no section or key"},
    };
    const std::string path = File("test.def");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteText("test.def", c.text);
        page = std::make_unique<TransferPage>(app, Link());
        EXPECT_FALSE(page->Transfer.ReadDefinitionFile(path, TestBindings));
        EXPECT_EQ(page->Transfer.ItemCount(), 0);
        EXPECT_TRUE(page->Transfer.FileItems().empty());
        EXPECT_EQ(page->Memo(), std::vector<std::string>{"Definition file " + path + " refused: " + c.reason});
        // Never "OK!" over nothing compared.
        page->VerifyButton.click();
        page->CompareButton.click();
        EXPECT_EQ(page->Memo().back(), "Parameter set unavailable: definition file " + path + " refused, " + c.reason);
        EXPECT_EQ(page->Memo().size(), 3u);
    }

    // Missing, or a folder where the file should be: refused by name as well.
    page = std::make_unique<TransferPage>(app, Link());
    EXPECT_FALSE(page->Transfer.ReadDefinitionFile(File("none.def"), TestBindings));
    EXPECT_EQ(page->Memo(), std::vector<std::string>{"Definition file " + File("none.def") +
                                                     " refused: cannot be read (No such file or directory)"});
    std::filesystem::create_directory(dir / "folder.def");
    page = std::make_unique<TransferPage>(app, Link());
    EXPECT_FALSE(page->Transfer.ReadDefinitionFile(File("folder.def"), TestBindings));
    EXPECT_EQ(page->Memo(), std::vector<std::string>{"Definition file " + File("folder.def") +
                                                     " refused: cannot be read (Is a directory)"});

    // Fewer items than rows: only those rows run. A byte-order mark is no damage.
    TransferPage& p = MakePage(TestDefinition, 2);
    ASSERT_EQ(p.Transfer.ItemCount(), 2);
    EXPECT_TRUE(p.Memo().empty());
    EXPECT_EQ(p.Transfer.FileItems()[1].Values.size(), 3u);
    p.ModeCombo.setItemIndex(1);
    p.Transfer.FileItems()[0].Values = {7};
    p.Transfer.FileItems()[1].Values = {1, 2, 3};
    p.Transfer.ApplyParameters(p.Transfer.FileItems());
    EXPECT_EQ(p.SpeedEdit.Text(), "7");
    EXPECT_EQ(p.Stage3Edit.Text(), "3");
    EXPECT_EQ(p.ModeCombo.ItemIndex(), 1);
    WriteText("test.def", "\xEF\xBB\xBF" + good);
    EXPECT_TRUE(p.Transfer.ReadDefinitionFile(path, TestBindings));
    EXPECT_EQ(p.Transfer.ItemCount(), 4);
}

// --- configuration files -----------------------------------------------------------------

TEST_F(TransferFixture, ConfigurationFileKeysForeignKeysAndMissingValues)
{
    TransferPage& p = MakePage();
    WriteText("set.cnf", "; by hand\n[Fan]\nSpeed=1\nColour=blue\n[Other]\nKeep=me\n");
    auto& board = p.Transfer.BoardItems();
    board[0].Values = {-5536};   // 60000 read from a board
    board[1].Values = {4, 5, 6};
    board[2].Values = {2};
    board[3].Values = {-1, 32767};
    ASSERT_TRUE(p.Transfer.SaveConfigurationFile(File("set.cnf")));
    EXPECT_EQ(ReadText(dir / "set.cnf"), "; by hand\n[Fan]\nSpeed=-5536\nColour=blue\nMode=2\n[Other]\nKeep=me\n\n"
                                         "[Heating]\nStage0=4\nStage1=5\nStage2=6\n\n[Cooling]\nPair0=-1\nPair1=32767\n");

    // Read back: the same 16-bit patterns; a missing key or one that is no number reads 0.
    p.Transfer.LoadConfigurationFile(File("set.cnf"));
    EXPECT_EQ(p.Transfer.FileItems()[0].Values, std::vector<std::int16_t>{-5536});
    EXPECT_EQ(p.Transfer.FileItems()[3].Values, (std::vector<std::int16_t>{-1, 32767}));
    WriteText("partial.cnf", "[Heating]\nStage0=60000\nStage2=abc\n[Fan]\nSpeed=99999999999\n[Cooling]\nPair1=3\n");
    EXPECT_TRUE(p.Transfer.LoadConfigurationFile(File("partial.cnf")));
    EXPECT_EQ(p.Transfer.FileItems()[0].Values, std::vector<std::int16_t>{0});
    EXPECT_EQ(p.Transfer.FileItems()[1].Values, (std::vector<std::int16_t>{-5536, 0, 0}));
    EXPECT_EQ(p.Transfer.FileItems()[2].Values, std::vector<std::int16_t>{0});
    EXPECT_EQ(p.Transfer.FileItems()[3].Values, (std::vector<std::int16_t>{0, 3}));
    // The keys that are not there are named; one that is no number is there.
    EXPECT_EQ(p.Memo().back(), "Missing in the file, read as 0: [Heating] Stage1; [Fan] Mode; [Cooling] Pair0");

    // Keys of only half the items: not a set of this board. The file items stay those
    // of the file before.
    WriteText("half.cnf", "[Fan]\nSpeed=1\nMode=2\n");
    EXPECT_FALSE(p.Transfer.LoadConfigurationFile(File("half.cnf")));
    EXPECT_EQ(p.Memo().back(), "Configuration file " + File("half.cnf") +
                                   " refused: not a parameter set of this board (keys of 2 of its 4 items)");
    EXPECT_EQ(p.Transfer.FileItems()[3].Values, (std::vector<std::int16_t>{0, 3}));

    // A file that cannot be written is said so, and nothing is left behind.
    EXPECT_FALSE(p.Transfer.SaveConfigurationFile(File("missing/set.cnf")));
    ASSERT_GE(p.Memo().size(), 2u);
    EXPECT_NE(p.Memo()[p.Memo().size() - 2].find("cannot write"), std::string::npos);
    EXPECT_EQ(p.Memo().back(), "ERROR!");
    EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
}

// Text or not is judged as the ini reader sees the file (after its UTF-8 marks), and over
// the whole of it, so that a file that passed is still accepted after a save rewrote it,
// and loads what was saved. A file that Load refuses is never saved into: a set saved
// there could not be loaded again.
TEST_F(TransferFixture, ConfigurationFileIsJudgedAsTextOverItsWholeLengthAfterItsMark)
{
    const std::string set = "[Fan]\nSpeed=1\nMode=2\n[Heating]\nStage0=1\nStage1=2\nStage2=3\n[Cooling]\nPair0=4\n";
    // A comment that pushes what follows past the first 64 KiB.
    const std::string padding = "; " + std::string(70 * 1024, 'x') + "\n";
    struct Case {
        const char* what;
        std::string text;
        std::string reason;   // "" = read
    };
    const Case cases[] = {
        {"a set", set, ""},
        {"a set with a mark", "\xEF\xBB\xBF" + set, ""},
        {"a set with two marks", "\xEF\xBB\xBF\xEF\xBB\xBF" + set, ""},
        {"a long set", set + padding + "[Cooling]\nPair1=5\n", ""},
        {"a UTF-16 mark after the UTF-8 one", "\xEF\xBB\xBF\xFE\xFF" + set, "not text, UTF-16 (save it as UTF-8)"},
        {"a control character after the mark", "\xEF\xBB\xBF\x1B" + set, "not text, byte 3 is a control character"},
        {"a control character past the start", set + padding + "Pair1=\x07\n",
         "not text, byte " + std::to_string(set.size() + padding.size() + 6) + " is a control character"},
        {"a NUL byte past the start", set + padding + std::string("Pair1=\0\n", 8), "not text, it holds NUL bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteText("judged.cnf", c.text);
        TransferPage& p = MakePage();
        const bool read = p.Transfer.LoadConfigurationFile(File("judged.cnf"));
        EXPECT_EQ(read, c.reason.empty());
        const std::string refusal = "Configuration file " + File("judged.cnf") + " refused: " + c.reason;
        if (!read) {
            EXPECT_EQ(p.Memo().back(), refusal);
            EXPECT_FALSE(p.Transfer.SaveConfigurationFile(File("judged.cnf")));
            EXPECT_EQ(p.Memo()[p.Memo().size() - 2], refusal);
            EXPECT_EQ(ReadText(dir / "judged.cnf"), c.text);
            continue;
        }
        // Saved and loaded again: still a set of this board, and the set that was saved.
        for (auto& item : p.Transfer.BoardItems())
            for (std::int16_t& v : item.Values)
                v = static_cast<std::int16_t>(100 + item.FirstRegister);
        ASSERT_TRUE(p.Transfer.SaveConfigurationFile(File("judged.cnf")));
        EXPECT_TRUE(p.Transfer.LoadConfigurationFile(File("judged.cnf")));
        for (std::size_t i = 0; i < p.Transfer.FileItems().size(); ++i)
            EXPECT_EQ(p.Transfer.FileItems()[i].Values, p.Transfer.BoardItems()[i].Values) << "item " << i;
    }
}

TEST_F(TransferFixture, OfflineSaveAndLoadGoThroughTheControls)
{
    TransferPage& p = MakePage();
    p.SpeedEdit.setText("12");
    p.Stage1Edit.setText("1");
    p.Stage2Edit.setText("2");
    p.Stage3Edit.setText("-3");
    p.ModeCombo.setItemIndex(-1);   // nothing chosen: the item keeps its value
    p.Transfer.BoardItems()[2].Values = {2};
    p.Pair1Edit.setText("40");
    p.Pair2Edit.setText("41");

    dialogs.queueFileName(File("offline.cnf"));
    p.SaveButton.click();
    EXPECT_EQ(dialogs.last().kind, platform::ScriptedDialogs::Kind::Save);
    EXPECT_EQ(dialogs.last().request.Title, "Save Configuration Parameters");
    EXPECT_EQ(dialogs.last().request.InitialDir, dir.string());
    EXPECT_TRUE(dialogs.last().request.OverwritePrompt);
    EXPECT_EQ(p.Memo(), std::vector<std::string>{"Save Configuration To File: " + File("offline.cnf")});
    EXPECT_EQ(ReadText(dir / "offline.cnf"),
              "[Fan]\nSpeed=12\nMode=2\n\n[Heating]\nStage0=1\nStage1=2\nStage2=-3\n\n[Cooling]\nPair0=40\nPair1=41\n");

    // A text that is not a number: the conversion error, no line, no file; what was
    // collected before it stays.
    p.SpeedEdit.setText("13");
    p.Stage2Edit.setText("x");
    dialogs.queueFileName(File("bad.cnf"));
    p.SaveButton.click();
    EXPECT_TRUE(dialogs.shown("'x' is not a valid integer value"));
    EXPECT_EQ(p.Memo().size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(dir / "bad.cnf"));
    EXPECT_EQ(p.Transfer.BoardItems()[0].Values, std::vector<std::int16_t>{13});

    // Load offline shows the file in the controls and sends nothing; a cancelled or
    // missing file does nothing at all.
    WriteText("in.cnf", "[Fan]\nSpeed=77\nMode=1\n[Heating]\nStage0=7\nStage1=8\nStage2=9\n[Cooling]\nPair0=5\n");
    dialogs.queueFileName(std::nullopt);
    p.LoadButton.click();
    dialogs.queueFileName(File("nothere.cnf"));
    p.LoadButton.click();
    EXPECT_EQ(p.Memo().size(), 1u);
    dialogs.queueFileName(File("in.cnf"));
    p.LoadButton.click();
    EXPECT_EQ(dialogs.last().request.Title, "Load Configuration Parameters");
    EXPECT_TRUE(dialogs.last().request.FileMustExist);
    EXPECT_EQ(p.Memo()[p.Memo().size() - 2], "Load Configuration From File: " + File("in.cnf"));
    EXPECT_EQ(p.Memo().back(), "Missing in the file, read as 0: [Cooling] Pair1");
    EXPECT_EQ(p.SpeedEdit.Text(), "77");
    EXPECT_EQ(p.Stage3Edit.Text(), "9");
    EXPECT_EQ(p.ModeCombo.ItemIndex(), 1);
    EXPECT_EQ(p.Pair2Edit.Text(), "0");

    // Verify and Compare need the board.
    const std::size_t lines = p.Memo().size();
    p.VerifyButton.click();
    dialogs.queueFileName(File("in.cnf"));
    p.CompareButton.click();
    EXPECT_EQ(p.Memo().size(), lines);
}

// --- against the board ----------------------------------------------------------------------

TEST_F(TransferFixture, SaveVerifyCompareAndLoadAgainstTheBoard)
{
    ASSERT_NO_FATAL_FAILURE(Connect(0));
    TransferPage& p = MakePage();
    SetBoard({{10, 60000}, {20, 4}, {21, 5}, {22, 6}, {30, 2}, {40, 65535}, {41, 7}});
    ProgressRecorder progress(p.WritedxfProgressBar);

    dialogs.queueFileName(File("board.cnf"));
    p.SaveButton.click();
    EXPECT_TRUE(p.ButtonsDisabled());
    ASSERT_TRUE(ChainEnds());
    EXPECT_TRUE(p.ButtonsEnabled());
    EXPECT_EQ(progress.positions, (std::vector<int>{25, 50, 75, 100, 0}));
    EXPECT_EQ(p.Memo(), (std::vector<std::string>{"Read Configuration From Board...",
                                                  "Save Configuration To File: " + File("board.cnf")}));
    EXPECT_EQ(ReadText(dir / "board.cnf"),
              "[Fan]\nSpeed=-5536\nMode=2\n\n[Heating]\nStage0=4\nStage1=5\nStage2=6\n\n[Cooling]\nPair0=-1\nPair1=7\n");
    // The pages show what the board holds.
    EXPECT_EQ(p.SpeedEdit.Text(), "-5536");
    EXPECT_EQ(p.ModeCombo.ItemIndex(), 2);
    EXPECT_EQ(simulator.log().count(sim::RequestMatch{}.onFunction(3)), 4u);

    // Verify before any Load compares with zeros.
    p.VerifyButton.click();
    ASSERT_TRUE(ChainEnds());
    EXPECT_EQ(p.Memo().back(), "ERROR!");
    // Compare with the file just saved, then with one value changed.
    dialogs.queueFileName(File("board.cnf"));
    p.CompareButton.click();
    ASSERT_TRUE(ChainEnds());
    EXPECT_EQ(p.Memo().back(), "OK!");
    WriteText("changed.cnf", ReadText(dir / "board.cnf").replace(ReadText(dir / "board.cnf").find("Stage1=5"), 8,
                                                                   "Stage1=9"));
    dialogs.queueFileName(File("changed.cnf"));
    p.CompareButton.click();
    ASSERT_TRUE(ChainEnds());
    EXPECT_EQ(p.Memo().back(), "ERROR!");
    EXPECT_TRUE(p.ButtonsEnabled());
    EXPECT_EQ(p.WritedxfProgressBar.Position(), 0);

    // Load writes the file, one item at a time in definition order: function 6 for one
    // register, 16 for more; the board then holds the file and Verify agrees.
    simulator.clearLog();
    progress.positions.clear();
    dialogs.queueFileName(File("changed.cnf"));
    p.LoadButton.click();
    ASSERT_TRUE(ChainEnds());
    const auto writes = simulator.log().writes();
    ASSERT_EQ(writes.size(), 4u) << simulator.log().describe();
    const std::uint8_t functions[] = {6, 16, 6, 16};
    const std::uint16_t starts[] = {10, 20, 30, 40};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(writes[i].function, functions[i]);
        EXPECT_EQ(writes[i].address, starts[i]);
    }
    EXPECT_EQ(simulator.getRegisters(20, 3), (std::vector<std::uint16_t>{4, 9, 6}));
    EXPECT_EQ(simulator.getRegister(10), 60000);
    EXPECT_EQ(progress.positions, (std::vector<int>{25, 50, 75, 100, 0}));
    EXPECT_EQ(p.Memo().back(), "Write Configuration To Board...");
    EXPECT_EQ(p.Stage2Edit.Text(), "9");
    p.VerifyButton.click();
    ASSERT_TRUE(ChainEnds());
    EXPECT_EQ(p.Memo().back(), "OK!");
}

TEST_F(TransferFixture, TimeOutInTheMiddleEndsTheChainAndItsLateReplyIsIgnored)
{
    ASSERT_NO_FATAL_FAILURE(Connect(1));
    TransferPage& p = MakePage();
    std::vector<boardconsole::TransferFailure> failures;
    p.Transfer.OnChainFailed = [&](const boardconsole::TransferFailure& f) { failures.push_back(f); };
    // Item 2 gets no answer to either transmission; the TCP client then reconnects and
    // sends it once more, and that time the board answers.
    simulator.addFault(sim::Fault::noReply().onAddress(30).times(2));

    dialogs.queueFileName(File("late.cnf"));
    p.SaveButton.click();
    ASSERT_TRUE(Pump([&] { return simulator.requestCount(sim::RequestMatch{}.onAddress(30)) == 1; }));
    loop.advance(3000);   // the repeat
    ASSERT_TRUE(Pump([&] { return simulator.requestCount(sim::RequestMatch{}.onAddress(30)) == 2; }));
    loop.advance(3000);   // the final time-out
    EXPECT_FALSE(p.Transfer.ChainRunning());
    EXPECT_EQ(timeouts, 1);   // the window's own time-out handler still ran
    EXPECT_EQ(p.Memo(), (std::vector<std::string>{"Read Configuration From Board...",
                                                  "No reply to the read of item 2 (Fan Mode)", "ERROR!"}));
    EXPECT_TRUE(p.ButtonsEnabled());
    EXPECT_EQ(p.WritedxfProgressBar.Position(), 0);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].Kind, boardconsole::TransferFailureKind::NoReply);
    EXPECT_EQ(failures[0].Item, 2);

    // The late reply arrives after the reconnect and changes nothing.
    loop.advance(1000);
    ASSERT_TRUE(Pump([&] { return simulator.requestCount(sim::RequestMatch{}.onAddress(30)) == 3; }));
    ASSERT_TRUE(Settle());
    loop.runPending();
    EXPECT_EQ(p.Memo().size(), 3u);
    EXPECT_EQ(p.WritedxfProgressBar.Position(), 0);
    EXPECT_EQ(simulator.requestCount(sim::RequestMatch{}.onAddress(40)), 0u);
    EXPECT_FALSE(std::filesystem::exists(dir / "late.cnf"));
    EXPECT_EQ(failures.size(), 1u);

    // The page works again.
    dialogs.queueFileName(File("late.cnf"));
    p.SaveButton.click();
    ASSERT_TRUE(ChainEnds());
    EXPECT_EQ(p.Memo().back(), "Save Configuration To File: " + File("late.cnf"));
}

TEST_F(TransferFixture, WriteRefusedByTheBoardIsReportedWithItsItem)
{
    ASSERT_NO_FATAL_FAILURE(Connect(2));
    TransferPage& p = MakePage();
    std::vector<boardconsole::TransferFailure> failures;
    p.Transfer.OnChainFailed = [&](const boardconsole::TransferFailure& f) { failures.push_back(f); };
    simulator.addFault(sim::Fault::exception(3).onAddress(30));
    WriteText("in.cnf", "[Fan]\nSpeed=5\nMode=9\n[Heating]\nStage0=1\nStage1=2\nStage2=3\n[Cooling]\nPair0=4\nPair1=5\n");
    p.SpeedEdit.setText("old");

    dialogs.queueFileName(File("in.cnf"));
    p.LoadButton.click();
    ASSERT_TRUE(ChainEnds());
    EXPECT_EQ(p.Memo().back(), "ERROR!");
    EXPECT_EQ(p.Memo()[p.Memo().size() - 2], "The board refused the write of item 2 (Fan Mode) (exception 3)");
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].Direction, boardconsole::TransferDirection::Write);
    EXPECT_EQ(failures[0].Kind, boardconsole::TransferFailureKind::Exception);
    EXPECT_EQ(failures[0].ExceptionCode, 3);
    // The items after it are not written, and the pages do not claim the file was.
    ASSERT_TRUE(Settle());
    EXPECT_EQ(simulator.requestCount(sim::RequestMatch{}.onAddress(40)), 0u);
    EXPECT_EQ(simulator.getRegister(10), 5);
    EXPECT_EQ(p.SpeedEdit.Text(), "old");
    EXPECT_TRUE(p.ButtonsEnabled());
    EXPECT_EQ(p.WritedxfProgressBar.Position(), 0);
}

TEST_F(TransferFixture, ClosedLinkAndRefusedRequestEndTheChain)
{
    ASSERT_NO_FATAL_FAILURE(Connect(3));
    TransferPage& p = MakePage();
    // The console tells the page when its link goes down.
    onLinkDown = [&] { p.Transfer.LinkLost(); };

    // The link closes while item 1's reply is on its way (the operator's Disconnect).
    simulator.addFault(sim::Fault::delayed(300).onAddress(20));
    dialogs.queueFileName(File("a.cnf"));
    p.SaveButton.click();
    ASSERT_TRUE(Pump([&] { return simulator.requestCount(sim::RequestMatch{}.onAddress(20)) == 1; }));
    connected = false;
    client->Close();
    p.Transfer.LinkLost();
    EXPECT_FALSE(p.Transfer.ChainRunning());
    EXPECT_EQ(p.Memo().back(), "ERROR!");
    EXPECT_EQ(p.Memo()[p.Memo().size() - 2], "The link closed before the read of item 1 (Heating Stage)");
    EXPECT_TRUE(p.ButtonsEnabled());

    // The window still believes in its link, the client refuses: the chain ends at once.
    connected = true;
    p.VerifyButton.click();
    EXPECT_FALSE(p.Transfer.ChainRunning());
    EXPECT_EQ(p.Memo()[p.Memo().size() - 2], "The read of item 0 (Fan Speed) could not be sent");
    EXPECT_EQ(p.Memo().back(), "ERROR!");
    EXPECT_TRUE(p.ButtonsEnabled());
    EXPECT_EQ(p.WritedxfProgressBar.Position(), 0);
}

TEST_F(TransferFixture, BoardTypeKeyWaitsForTheChainAndFreeingItemsEndsIt)
{
    ASSERT_NO_FATAL_FAILURE(Connect(4));
    TransferPage& p = MakePage();
    SetBoard({{10, 1}, {20, 2}, {30, 1}, {40, 4}});
    simulator.addFault(sim::Fault::delayed(200).onAddress(20));

    // F2 during Verify: refused, the chain finishes with the items it started with.
    p.VerifyButton.click();
    ASSERT_TRUE(p.Transfer.ChainRunning());
    p.pressKey(platform::keys::F2);
    EXPECT_EQ(p.boardTypeChanges, 0);
    ASSERT_TRUE(ChainEnds());
    EXPECT_EQ(p.Memo().back(), "ERROR!");   // zero file items against the board
    EXPECT_EQ(p.Transfer.BoardItems()[3].Values, (std::vector<std::int16_t>{4, 0}));
    p.pressKey(platform::keys::F2);
    EXPECT_EQ(p.boardTypeChanges, 1);

    // Should the items be freed anyway, the chain ends first and its reply is ignored.
    simulator.addFault(sim::Fault::delayed(200).onAddress(20));
    p.VerifyButton.click();
    ASSERT_TRUE(Pump([&] { return simulator.requestCount(sim::RequestMatch{}.onAddress(20)) == 2; }));
    p.Transfer.FreeParameterItems();
    EXPECT_FALSE(p.Transfer.ChainRunning());
    EXPECT_EQ(p.Memo()[p.Memo().size() - 2], "Transfer stopped at the read of item 1 (Heating Stage)");
    ASSERT_TRUE(Settle());
    loop.runPending();
    EXPECT_EQ(p.Transfer.ItemCount(), 0);
    EXPECT_EQ(p.Memo().back(), "ERROR!");
}

TEST_F(TransferFixture, CountRulesLimitWhatATransferCovers)
{
    ASSERT_NO_FATAL_FAILURE(Connect(5));
    TransferPage& p = MakePage();
    // As a console with a base set of two items and an extended set of four: the
    // board holds the extended set, a file does when its last item is not zero.
    bool extendedOnBoard = false;
    bool extendedInFile = true;
    p.Transfer.CountRules.ForSave = [&](int itemCount) { return extendedOnBoard ? itemCount : 2; };
    p.Transfer.CountRules.FileLoaded = [&](const boardconsole::ParameterItems& file) {
        extendedInFile = file.back().Values[0] != 0;
    };
    p.Transfer.CountRules.ForFile = [&](int itemCount) { return extendedOnBoard && extendedInFile ? itemCount : 2; };
    SetBoard({{10, 11}, {20, 1}, {21, 2}, {22, 3}, {30, 1}, {40, 9}, {41, 8}});
    WriteText("base.cnf", "[Cooling]\nPair0=77\n");

    dialogs.queueFileName(File("base.cnf"));
    p.SaveButton.click();
    ASSERT_TRUE(ChainEnds());
    EXPECT_EQ(simulator.log().count(sim::RequestMatch{}.onFunction(3)), 2u);
    // The base set is written; the extended keys already in the file stay.
    EXPECT_EQ(ReadText(dir / "base.cnf"), "[Cooling]\nPair0=77\n\n[Fan]\nSpeed=11\n\n[Heating]\nStage0=1\nStage1=2\nStage2=3\n");

    // Loaded into a board with the extended set: the file counts as extended.
    extendedOnBoard = true;
    simulator.clearLog();
    dialogs.queueFileName(File("base.cnf"));
    p.LoadButton.click();
    ASSERT_TRUE(ChainEnds());
    EXPECT_EQ(p.Transfer.ActiveItemCount(), 4);
    EXPECT_EQ(simulator.log().writes().size(), 4u);
    // Verify follows the same rule for the file loaded last, here on a board without
    // the extended set.
    extendedOnBoard = false;
    simulator.clearLog();
    p.VerifyButton.click();
    ASSERT_TRUE(ChainEnds());
    EXPECT_EQ(p.Transfer.ActiveItemCount(), 2);
    EXPECT_EQ(simulator.log().count(sim::RequestMatch{}.onFunction(3)), 2u);
    EXPECT_EQ(p.Memo().back(), "OK!");
}

TEST_F(TransferFixture, WithoutAParameterSetEveryButtonSaysSoAndNothingIsSentOrWritten)
{
    ASSERT_NO_FATAL_FAILURE(Connect(6));
    WriteText("any.cnf", "[Fan]\nSpeed=1\nMode=1\n[Heating]\nStage0=1\n[Cooling]\nPair0=1\n");
    const std::string refusedLine = "Parameter set unavailable: definition file " + File("test.def") + " refused, ";
    const std::pair<const char*, std::string> damaged[] = {
        {"Items=0", DefinitionText(TestDefinition, 0)},
        {"garbage", "some\nwords\n"},
        {"empty", ""},
    };
    for (const auto& [what, text] : damaged) {
        SCOPED_TRACE(what);
        WriteText("test.def", text);
        page = std::make_unique<TransferPage>(app, Link());
        TransferPage& p = *page;
        p.Transfer.ReadDefinitionFile(File("test.def"), TestBindings);
        ASSERT_EQ(p.Memo().size(), 1u);
        for (platform::Button* button : {&p.SaveButton, &p.LoadButton, &p.VerifyButton, &p.CompareButton}) {
            dialogs.clear();
            button->click();
            EXPECT_TRUE(dialogs.empty()) << button->Caption();   // no dialog is opened
            EXPECT_FALSE(p.Transfer.ChainRunning());
            ASSERT_EQ(p.Memo().back().rfind(refusedLine, 0), 0u) << p.Memo().back();
        }
        EXPECT_EQ(p.Memo().size(), 5u);
        for (const std::string& line : p.Memo()) {
            EXPECT_NE(line, "OK!");
            EXPECT_EQ(line.find("Save Configuration To File"), std::string::npos);
        }
        EXPECT_TRUE(p.ButtonsEnabled());
    }
    EXPECT_EQ(simulator.requestCount(), 0u);

    // Items freed (a board-type change on its way): the same.
    TransferPage& p = MakePage();
    p.Transfer.FreeParameterItems();
    p.VerifyButton.click();
    EXPECT_EQ(p.Memo().back(), "Parameter set unavailable: no definition file read");
    EXPECT_EQ(simulator.requestCount(), 0u);
}
