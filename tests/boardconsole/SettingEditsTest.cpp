// The setting edit mechanics both consoles build on: typed text to register word, the
// refusal with the focus back, Enter and leaving the field, the time-of-day field, and
// the heater stage rule. The consoles' own rows are tested against their boards.

#include "boardconsole/SettingEdits.h"

#include "platform/core/Numbers.h"
#include "platform/core/VirtualEventLoop.h"

#include <gtest/gtest.h>


using namespace boardconsole;

namespace {

// Pins the decimal separator for one test and puts the previous one back.
class Separator {
public:
    // Saves the process-wide decimal separator before setting the pinned one, so the destructor
    // can put it back even when an assertion ends the test early.
    explicit Separator(char c) : FOld(platform::decimalSeparator()) { platform::setDecimalSeparator(c); }
    ~Separator() { platform::setDecimalSeparator(FOld); }
    Separator(const Separator&) = delete;
    Separator& operator=(const Separator&) = delete;

private:
    char FOld;
};

// Widens the optional 16-bit word to an optional int so the cases can list plain numbers and
// nullopt. A ConvertNumber throw passes straight through to the caller.
std::optional<int> Convert(const char* text, NumberRule rule)
{
    const std::optional<std::uint16_t> word = ConvertNumber(text, rule);
    return word ? std::optional<int>(*word) : std::nullopt;
}

} // namespace

// Each case gives the text, the rule and the expected word, or nullopt where the rule must refuse
// it. For example, "21.35" under Decimal(0, 30, 100) is expected as 2135, and "-0.05" under
// Decimal(-30, 75, 100) as 0xFFFB, which is -5 in two's complement.
TEST(ConvertNumber, DecimalTextIsScaledExactlyAndCheckedAsTyped)
{
    Separator dot('.');
    const struct {
        const char* text;
        NumberRule rule;
        std::optional<int> word;
    } cases[] = {
        {"30", Decimal(0, 30, 100), 3000},
        {"30.0", Decimal(0, 30, 100), 3000},          // the upper bound is inside
        {"30.1", Decimal(0, 30, 100), std::nullopt},
        {"30.001", Decimal(0, 30, 100), std::nullopt}, // refused although it would send 3000
        {"0", Decimal(0, 30, 100), 0},
        {"-0.01", Decimal(0, 30, 100), std::nullopt},
        {"0.5", Decimal(0.5, 10, 100), 50},
        {"0.49", Decimal(0.5, 10, 100), std::nullopt},
        {"0.7", Decimal(0, 1, 100), 70},               // binary floating point gives 69
        {"0.29", Decimal(0, 1, 100), 29},              // and 28 here
        {"21.35", Decimal(0, 30, 100), 2135},
        {"1.239", Decimal(0, 30, 100), 123},           // truncated toward zero
        {"-0.05", Decimal(-30, 75, 100), 0xFFFB},      // two's complement
        {"-30", Decimal(-30, 75, 100), 65536 - 3000},
        {"-30.1", Decimal(-30, 75, 100), std::nullopt},
        {"99.9", Decimal(0, 100, 10), 999},
        {"120.7", Decimal(1, 999, 1), 120},
        {"655", Decimal(0, 655, 100), 65500},
        {"0.0001", Decimal(0, 1, 10000), 1},
    };
    // Streaming the text after the check names the failing case in the test output.
    for (const auto& c : cases)
        EXPECT_EQ(Convert(c.text, c.rule), c.word) << c.text;
}

// The third argument multiplies the typed value, and the bounds apply to the product: "30" under
// Whole(60, 1800, 60) gives 1800, while "0" gives 0 and is refused. The case "1094" gives 65640,
// which is above 1800 but would wrap to 104, inside the range, if it were cut to 16 bits first.
TEST(ConvertNumber, WholeNumbersAreCheckedInFullBeforeTheCutTo16Bits)
{
    const struct {
        const char* text;
        NumberRule rule;
        std::optional<int> word;
    } cases[] = {
        {"30", Whole(60, 1800, 60), 1800},
        {"1", Whole(60, 1800, 60), 60},
        {"31", Whole(60, 1800, 60), std::nullopt},
        {"1094", Whole(60, 1800, 60), std::nullopt},   // 65640 would wrap to 104
        {"0", Whole(60, 1800, 60), std::nullopt},
        {"65535", Whole(0, 65535), 65535},
        {"70000", Whole(0, 65535), std::nullopt},      // its low 16 bits are 4464
        {"6000", Whole(10, 60000, 10), 60000},
        {"-1", Whole(-1, 6), 0xFFFF},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Convert(c.text, c.rule), c.word) << c.text;
}

// Text that does not parse throws EConvertError instead of returning nullopt. So "99999999999"
// throws, while "70000" parses and is then refused by the range.
TEST(ConvertNumber, TextThatIsNoNumberIsAConversionError)
{
    Separator dot('.');
    for (const char* text : {"", " ", "abc", "1.5.2", "--1"})
        EXPECT_THROW(ConvertNumber(text, Decimal(0, 30, 100)), platform::EConvertError) << '"' << text << '"';
    for (const char* text : {"", "1.5", "12a", "99999999999"})
        EXPECT_THROW(ConvertNumber(text, Whole(0, 65535)), platform::EConvertError) << '"' << text << '"';
    // A form the exact scaler cannot read is not sent approximately.
    EXPECT_THROW(ConvertNumber("3E1", Decimal(0, 50, 100)), platform::EConvertError);
}

// With the separator pinned to a comma, "0,7" under scale 100 gives 70, and the dot form no longer
// parses at all.
TEST(ConvertNumber, TheLocalesSeparatorIsTheOneThatCounts)
{
    Separator comma(',');
    EXPECT_EQ(Convert("0,7", Decimal(0, 1, 100)), 70);
    EXPECT_THROW(ConvertNumber("0.7", Decimal(0, 1, 100)), platform::EConvertError);
}

namespace {

// Records one write callback: the first register, a copy of the words and the write function. The
// defaulted comparison lets a whole sequence of writes be checked against an expected vector.
struct Written {
    std::uint16_t first;
    std::vector<std::uint16_t> values;
    WriteFunction function;
    bool operator==(const Written&) const = default;
};

// Builds three fields in one column. The tests expect leaving Value to move the focus to Time.
class EditsForm : public platform::Form {
public:
    explicit EditsForm(platform::Application& app) : Form(app) { created(); }
    platform::Column Body{*this};
    platform::Edit Value{Body, "Value", platform::EditType::Float};
    platform::MaskEdit Time{Body, "Time"};
    platform::Edit Next{Body, "Next"};
};

// Members are built in declaration order: the loop and dialogs before the application, the form
// from the application, and `written` before the edits whose callback appends to it.
class EditsTest : public ::testing::Test {
protected:
    platform::VirtualEventLoop loop;
    platform::ScriptedDialogs dialogs;
    platform::Application app{loop, dialogs};
    EditsForm& form = app.CreateForm<EditsForm>();
    std::vector<Written> written;
    // Copies the words out of the span so each record keeps them after the call returns.
    SettingEdits edits{app, [this](std::uint16_t first, std::span<const std::uint16_t> values, WriteFunction f) {
                           written.push_back({first, {values.begin(), values.end()}, f});
                       }};
    Separator dot{'.'};
};

} // namespace

// Enter checks and writes without moving the focus, and leaving writes the same value again, so
// two identical records are expected.
TEST_F(EditsTest, EnterAndLeavingBothCheckAndWrite)
{
    edits.add(NumberRow{"ValueAdvEditExit", &form.Value, 29, Decimal(0, 30, 100), WriteFunction::Multiple});
    form.Value.focus();
    form.Value.type("21.5");
    form.Value.pressKey(platform::keys::Enter);
    EXPECT_EQ(form.ActiveControl(), &form.Value);   // Enter checks and writes in place
    form.Value.leave();
    EXPECT_EQ(form.ActiveControl(), &form.Time);
    const Written once{29, {2150}, WriteFunction::Multiple};
    EXPECT_EQ(written, (std::vector<Written>{once, once}));
    EXPECT_TRUE(dialogs.empty());
}

// A refused value shows one warning, writes nothing and takes the focus back. This row names no
// write function, and the expected record carries WriteFunction::Single.
TEST_F(EditsTest, AnOutOfRangeNumberIsRefusedWithTheFocusBack)
{
    edits.add(NumberRow{"ValueAdvEditExit", &form.Value, 29, Decimal(0, 30, 100)});
    form.Value.focus();
    form.Value.type("30.1");
    form.Value.leave();
    EXPECT_TRUE(written.empty());
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.last().text, "Input range error!");
    EXPECT_EQ(dialogs.last().caption, "Warning");
    EXPECT_EQ(dialogs.last().icon, platform::MsgIcon::Warning);
    EXPECT_EQ(form.ActiveControl(), &form.Value);
    EXPECT_EQ(form.Value.Text(), "30.1");   // the text stays as entered

    // Corrected, it goes out; the refusal wrote nothing in between.
    form.Value.type("30");
    form.Value.leave();
    EXPECT_EQ(written, (std::vector<Written>{{29, {3000}, WriteFunction::Single}}));
    EXPECT_EQ(form.ActiveControl(), &form.Time);
}

// Unlike a range refusal, a parse failure reaches the dialogs as an exception, writes nothing and
// lets the focus move on to Time.
TEST_F(EditsTest, TextThatIsNoNumberShowsTheConversionErrorAndLetsTheFocusGo)
{
    edits.add(NumberRow{"ValueAdvEditExit", &form.Value, 29, Decimal(0, 30, 100)});
    form.Value.setText("");
    form.Value.focus();
    form.Value.leave();
    EXPECT_TRUE(written.empty());
    ASSERT_EQ(dialogs.count(platform::ScriptedDialogs::Kind::Exception), 1u);
    EXPECT_NE(dialogs.last().text.find("is not a valid"), std::string::npos) << dialogs.last().text;
    EXPECT_EQ(form.ActiveControl(), &form.Time);
}

// The kept value counts minutes of the day: 480 is 8:00, and "7:30" becomes 7 × 60 + 30 = 450. A
// refused hour leaves it untouched.
TEST_F(EditsTest, ATimeOfDayIsKeptAndWrittenOrRefusedWithTheFocusBack)
{
    std::int16_t kept = 480;
    edits.add(TimeRow{"TimeAdvMaskEditExit", &form.Time, 262, &kept});
    form.Time.focus();
    form.Time.type("24:00");
    form.Time.leave();
    EXPECT_EQ(dialogs.last().kind, platform::ScriptedDialogs::Kind::Exception);
    EXPECT_EQ(dialogs.last().text, "Hour < 0 or Hour > 23");
    EXPECT_EQ(form.ActiveControl(), &form.Time);
    EXPECT_EQ(kept, 480);
    EXPECT_TRUE(written.empty());

    // Selecting all first makes the new text replace the refused "24:00".
    form.Time.selectAll();
    form.Time.type("7:30");
    form.Time.leave();   // the field shows " 7:30"
    EXPECT_EQ(kept, 450);
    EXPECT_EQ(written, (std::vector<Written>{{262, {450}, WriteFunction::Single}}));
}

// Each case holds the box states after the click has already toggled the clicked box, the
// zero-based index of that box, the states the rule must leave and whether a write should follow.
TEST(StageRule, StageOneStaysOnAndStageThreeOnlyWithStageTwo)
{
    platform::VirtualEventLoop loop;
    platform::ScriptedDialogs dialogs;
    platform::Application app(loop, dialogs);
    struct StagesForm : platform::Form {
        explicit StagesForm(platform::Application& a) : Form(a) { created(); }
        platform::Column Body{*this};
        platform::CheckBox S1{Body, "Stage I"}, S2{Body, "Stage II"}, S3{Body, "Stage III"};
    };
    StagesForm& f = app.CreateForm<StagesForm>();
    // States after the operator's click toggled the clicked box, and what the rule leaves.
    const struct {
        bool s1, s2, s3;
        int clicked;
        bool e1, e2, e3;
        bool write;
    } cases[] = {
        {false, true, true, 0, true, true, true, false},     // stage I cannot be switched off
        {true, false, true, 1, true, false, false, true},    // II off takes III with it
        {true, false, false, 1, true, false, false, true},
        {true, false, true, 2, true, true, true, true},      // III on brings II
        {true, true, false, 2, true, true, false, true},
    };
    // One form serves every case, so all three boxes are set first and no state carries over from
    // the case before.
    for (const auto& c : cases) {
        f.S1.setChecked(c.s1);
        f.S2.setChecked(c.s2);
        f.S3.setChecked(c.s3);
        EXPECT_EQ(ApplyStageRule(f.S1, f.S2, f.S3, c.clicked), c.write) << "clicked " << c.clicked;
        EXPECT_EQ(f.S1.Checked(), c.e1);
        EXPECT_EQ(f.S2.Checked(), c.e2);
        EXPECT_EQ(f.S3.Checked(), c.e3);
    }
}
