// The "Calibration" page of the Zandrel window against the K5 simulator over Modbus
// TCP (127.0.0.213-214, 218): the input limits and output voltages with the checks their
// buttons share, the codes estimated from voltages and stepped with the up-downs, the
// status lamps read after a high limit, inputs 9 and 10, and the calibration mode.

#include "ZandrelCommissioningSupport.h"

using namespace zandreltest;

TEST_F(ZandrelCommissioning, EveryCalibrationControlWritesItsRegister)
{
    // connectTo starts the simulated board, connects the window and settles, so the page's first
    // read has finished before any check runs.
    TestForm& f = connectTo("127.0.0.213");
    // The window opens on this page: its read is in.
    ASSERT_EQ(f.MainPageControl.ActivePage(), &f.CalibrationTabSheet);
    // 500 is what the board reports for input 9's limit before any edit. The final checks expect 0
    // after the table writes it.
    ASSERT_EQ(f.Plim9AdvEdit.Text(), "500");
    // Both lamps start off, so when a lamp check later in the table finds one on, the status read
    // after a high limit write has lit it.
    ASSERT_FALSE(f.AinStatus(6).Active());
    ASSERT_FALSE(f.AoutStatus(5).Active());

    // Each factory returns a closure that a case runs as its extra check. The texts are captured
    // by value so the closure outlives the call that built it.
    auto limits = [&f](const char* low, const char* high) {
        return [&f, low, high] {
            EXPECT_EQ(f.LoLimitAdvEdit.Text(), low);
            EXPECT_EQ(f.HiLimitAdvEdit.Text(), high);
        };
    };
    auto codes = [&f](const char* low, const char* high) {
        return [&f, low, high] {
            EXPECT_EQ(f.LoCodeAdvEdit.Text(), low);
            EXPECT_EQ(f.HiCodeAdvEdit.Text(), high);
        };
    };
    // Checks that both code up-downs and their edits follow the chosen output's width. It also
    // checks that the voltage edits show 1000 and 9000 mV, so the 5000 typed for AOUT1 does not
    // show on another output.
    auto codeRange = [&f](int max, int digits) {
        return [&f, max, digits] {
            for (platform::UpDown* u : {&f.LoCodeUpDown, &f.HiCodeUpDown}) {
                EXPECT_EQ(u->Max(), max);
                EXPECT_EQ(u->Associate()->MaxLength(), digits);
            }
            EXPECT_EQ(f.LoVoltageAdvEdit.Text(), "1000");
            EXPECT_EQ(f.HiVoltageAdvEdit.Text(), "9000");
        };
    };
    // Takes the last request in the simulator's log and requires a function 3 read of exactly
    // count words starting at first. The lamps are read this way: 1280 onward for inputs and 1314
    // onward for outputs in the cases below.
    auto lastRead = [this](std::uint16_t first, std::uint16_t count) {
        return [this, first, count] {
            const std::optional<sim::LoggedRequest> read = simulator.log().last();
            ASSERT_TRUE(read);
            EXPECT_EQ(read->function, 3);
            EXPECT_EQ(read->address, first);
            EXPECT_EQ(read->count, count);
        };
    };

    // The cases run in order on one connection. Later ones rely on what earlier ones leave behind:
    // the chosen input and output, the texts in the edits and the lamp states.
    const EditCase cases[] = {
        {"calibration mode on", [&] { clickTo(f.CalibrationdxfCheckBox, false); }, {Single(1334, 1)}},
        {"calibration mode off", [&] { clickTo(f.CalibrationdxfCheckBox, true); }, {Single(1334, 0)}},

        // Input limits: leaving the edit only checks it; the button checks it alike.
        {"AIN1 low limit at its top", [&] { enter(f.LoLimitAdvEdit, "1750"); }, {}},
        {"AIN1 low limit above", [&] { enter(f.LoLimitAdvEdit, "1751"); }, {}, &f.LoLimitAdvEdit},
        {"AIN1 Lo Limit refuses it too", [&] { f.LoLimitVrDemoButton.click(); }, {}, &f.LoLimitAdvEdit},
        {"AIN1 Lo Limit at its top",
         [&] {
             // Entering 1750 alone writes nothing; only the button sends 1288 = 1750. 1750 is
             // AIN1's top, while AIN6 further down accepts up to 10000.
             enter(f.LoLimitAdvEdit, "1750");
             f.LoLimitVrDemoButton.click();
         },
         {Single(1288, 1750)}},
        // -5 mV would go out as 65531.
        {"AIN1 low limit below 0", [&] { put(f.LoLimitAdvEdit, "-5"); }, {}, &f.LoLimitAdvEdit},
        {"AIN1 Lo Limit refuses below 0", [&] { f.LoLimitVrDemoButton.click(); }, {}, &f.LoLimitAdvEdit},
        {"AIN6 chosen", [&] { f.InputRadioGroup.selectItem(5); }, {}, nullptr, limits("1000", "9000")},
        {"AIN6 Hi Limit at its top, then the lamps",
         [&] {
             // 10000 is AIN6's top. After the button's write, the window reads eight words from
             // 1280 and AIN6's lamp comes on.
             enter(f.HiLimitAdvEdit, "10000");
             f.HiLimitVrDemoButton.click();
         },
         {Single(1301, 10000)}, nullptr,
         [&] {
             // The first call builds the check and the trailing () runs it at once inside this
             // closure.
             lastRead(1280, 8)();
             EXPECT_TRUE(f.AinStatus(6).Active());   // calibrated
         }},
        {"AIN6 high limit above", [&] { enter(f.HiLimitAdvEdit, "10001"); }, {}, &f.HiLimitAdvEdit},
        {"AIN6 Hi Limit refuses it too", [&] { f.HiLimitVrDemoButton.click(); }, {}, &f.HiLimitAdvEdit},
        {"AIN6 Lo Limit clears the lamp",
         [&] {
             // The Lo Limit button writes the low edit's 1000 to 1293, AIN6's low register, five
             // above AIN1's 1288. The high edit then gets 9000 back in place of the refused 10001.
             f.LoLimitVrDemoButton.click();
             f.HiLimitAdvEdit.setText("9000");
         },
         {Single(1293, 1000)}},
        {"AIN2 chosen", [&] { f.InputRadioGroup.selectItem(1); }, {}, nullptr, limits("500", "1000")},

        // Output codes from voltages: 12-bit codes on AOUT1 and AOUT2, 15-bit codes
        // (sent doubled) on AOUT3 .. AOUT5.
        {"AOUT1 5000 mV", [&] { enter(f.LoVoltageAdvEdit, "5000"); }, {}, nullptr, codes("2047", "3685")},
        {"AOUT1 low code stepped up", [&] { f.LoCodeUpDown.stepUp(); }, {Single(1319, 2047)}, nullptr,
         codes("2048", "3685")},
        {"AOUT1 low voltage above", [&] { enter(f.LoVoltageAdvEdit, "10001"); }, {}, &f.LoVoltageAdvEdit},
        {"AOUT1 low voltage below 0", [&] { put(f.LoVoltageAdvEdit, "-5"); }, {}, &f.LoVoltageAdvEdit},
        {"AOUT1 Lo Limit refuses it too", [&] { f.LoLimitVrButton.click(); }, {}, &f.LoVoltageAdvEdit},
        {"AOUT3 chosen", [&] { f.OutputRadioGroup.selectItem(2); }, {}, nullptr,
         [&] {
             // AOUT3 is a 15-bit output. 1000 and 9000 mV show as codes 3276 and 29491, the
             // up-downs top out at 32767, and the code edits take five characters.
             codes("3276", "29491")();
             codeRange(32767, 5)();
         }},
        {"AOUT2 chosen", [&] { f.OutputRadioGroup.selectItem(1); }, {}, nullptr,
         [&] {
             // Back on AOUT2, a 12-bit output, the same voltages give 409 and 3685, with a top of
             // 4095 in four characters. A step writes the code the edit held before the step:
             // stepping down here sends 3685 to 1320 and the edit then shows 3684.
             codes("409", "3685")();
             codeRange(4095, 4)();
         }},
        {"AOUT2 high code stepped down", [&] { f.HiCodeUpDown.stepDown(); }, {Single(1320, 3685)}, nullptr,
         codes("409", "3684")},
        {"AOUT2 Lo Limit", [&] { f.LoLimitVrButton.click(); }, {Single(1325, 1000)}},
        {"AOUT2 Hi Limit, then the lamps",
         [&] {
             // AOUT2's lamp is turned off first, so only the status read from 1314 that follows
             // the high limit write can light it again.
             f.AoutStatus(2).setActive(false);
             f.HiLimitVrButton.click();
         },
         {Single(1330, 9000)}, nullptr,
         [&] {
             lastRead(1314, 8)();
             EXPECT_TRUE(f.AoutStatus(2).Active());
         }},
        {"AOUT4 5000 mV",
         [&] {
             // On AOUT4, 5000 mV is code 16384. The step in the next case sends that code doubled,
             // 32768, to 1322.
             f.OutputRadioGroup.selectItem(3);
             enter(f.LoVoltageAdvEdit, "5000");
         },
         {}, nullptr, codes("16384", "29491")},
        {"AOUT4 low code stepped, sent doubled", [&] { f.LoCodeUpDown.stepUp(); }, {Single(1322, 32768)}},
        {"AOUT3 10000 mV",
         [&] {
             // 10000 mV on AOUT3 gives 32767, the up-down's top. The next step up therefore leaves
             // the edit at 32767 and writes 32767 doubled, 65534, to 1321.
             f.OutputRadioGroup.selectItem(2);
             enter(f.HiVoltageAdvEdit, "10000");
         },
         {}, nullptr, codes("3276", "32767")},
        {"AOUT3 high code stepped up", [&] { f.HiCodeUpDown.stepUp(); }, {Single(1321, 65534)}, nullptr,
         codes("3276", "32767")},
        // A typed code whose doubled value does not fit 16 bits: refused, no step.
        {"AOUT3 typed code beyond 16 bits once doubled",
         [&] {
             // 40000 doubled is 80000, above 65535, so the step is refused. The focus is left in
             // the high code edit, nothing is sent, and the typed 40000 stays in the edit.
             f.HiCodeAdvEdit.focus();
             f.HiCodeAdvEdit.type("40000");
             f.HiCodeUpDown.stepDown();
         },
         {}, &f.HiCodeAdvEdit, codes("3276", "40000")},
        {"AOUT5 Hi Limit",
         [&] {
             // Choosing AOUT5 and pressing Hi Limit writes the high voltage edit's 9000 mV to
             // 1333. AOUT5's lamp, off at the start, reads as on at the end of the test.
             f.OutputRadioGroup.selectItem(4);
             f.HiLimitVrButton.click();
         },
         {Single(1333, 9000)}},

        // Inputs 9 and 10: whole numbers checked before any cut to 16 bits.
        {"Plim 9 at its foot", [&] { enter(f.Plim9AdvEdit, "0"); }, {Single(1304, 0)}},
        {"Plim 10 at its top", [&] { enter(f.Plim10AdvEdit, "10000"); }, {Single(1305, 10000)}},
        {"Plim 10 above", [&] { enter(f.Plim10AdvEdit, "10001"); }, {}, &f.Plim10AdvEdit},
        {"Plim 10 that wraps to 4464", [&] { enter(f.Plim10AdvEdit, "70000"); }, {}, &f.Plim10AdvEdit},
        {"Qmax 9 at its top", [&] { enter(f.Pmax9AdvEdit, "65535"); }, {Single(1306, 65535)}},
        {"Qmax 9 beyond the register", [&] { enter(f.Pmax9AdvEdit, "65536"); }, {}, &f.Pmax9AdvEdit},
        // Offset 9 takes three characters, offset 10 five.
        {"offset 9 negative", [&] { enter(f.Offset9AdvEdit, "-99"); }, {Single(1308, 65437)}},
        {"offset 10 above", [&] { enter(f.Offset10AdvEdit, "101"); }, {}, &f.Offset10AdvEdit},
        // Its low 16 bits read as signed are -100.
        {"offset 10 that wraps to -100", [&] { enter(f.Offset10AdvEdit, "65436"); }, {}, &f.Offset10AdvEdit},
        {"offset 10 at its foot", [&] { enter(f.Offset10AdvEdit, "-100"); }, {Single(1309, 65436)}},
        {"coefficient 9 zero", [&] { enter(f.Coef9AdvEdit, "0"); }, {}, &f.Coef9AdvEdit},
        {"coefficient 9 at its top", [&] { enter(f.Coef9AdvEdit, "1233"); }, {Single(1312, 1233)}},
        {"coefficient 10 above", [&] { enter(f.Coef10AdvEdit, "1234"); }, {}, &f.Coef10AdvEdit},
    };
    // Performs the cases in the order listed, each followed by its writes and its extra check.
    run(cases);

    // What the board keeps comes back with the page.
    show(f.CalibrationTabSheet);
    // Plim 9 reads back 0, the last value accepted. Plim 10 shows 10000 because the refused 10001
    // and 70000 were never sent.
    EXPECT_EQ(f.Plim9AdvEdit.Text(), "0");
    EXPECT_EQ(f.Plim10AdvEdit.Text(), "10000");
    EXPECT_EQ(f.Pmax9AdvEdit.Text(), "65535");
    // Offset 9 went out as 65536 - 99 = 65437 and reads back as -99, so the page shows this
    // register as signed. Offset 10's 65436 likewise reads back as -100.
    EXPECT_EQ(f.Offset9AdvEdit.Text(), "-99");
    EXPECT_EQ(f.Offset10AdvEdit.Text(), "-100");
    EXPECT_EQ(f.Coef9AdvEdit.Text(), "1233");
    // AIN6's lamp reads off after its low limit was written again, while AOUT5's lamp reads on
    // after its high limit was written.
    EXPECT_FALSE(f.AinStatus(6).Active());
    EXPECT_TRUE(f.AoutStatus(5).Active());
}

// While the link is down, steps and typed codes change only the edits and nothing reaches the
// board. Once connected, the same up-down sends its write.
TEST_F(ZandrelCommissioning, CalibrationStepsAndStatusReadsNeedTheLink)
{
    // The window is started with start() rather than startConnected(), so it stays offline after
    // the splash.
    startBoard(Link::Tcp, "127.0.0.214");
    TestForm& f = start();
    showAndWaitForSplash();

    // Offline: a step happens and sends nothing, a typed code is not checked; the
    // limit buttons hand their writes to the client, which refuses them; no lamp read.
    f.LoCodeUpDown.stepUp();
    f.HiCodeAdvEdit.focus();
    f.HiCodeAdvEdit.type("9999");
    f.HiCodeUpDown.stepUp();
    f.HiLimitVrDemoButton.click();
    f.HiLimitVrButton.click();
    // Runs the work the clicks queued, so any request they posted would be counted before the log
    // is checked.
    loop.runPending();
    // The low code started at 409, AOUT1's code for 1000 mV, and one step made it 410. The high
    // edit ends at 4095, the 12-bit top, although 9999 was typed, and no box appears.
    EXPECT_EQ(f.LoCodeAdvEdit.Text(), "410");
    EXPECT_EQ(f.HiCodeAdvEdit.Text(), "4095");
    EXPECT_EQ(simulator.requestCount(), 0u);
    EXPECT_TRUE(dialogs.empty());

    f.ConnectVrButton.click();
    // pump waits until the window reports Connected. settle then lets the first reads finish
    // before the log is used.
    ASSERT_TRUE(pump([&] { return f.Connected(); }));
    settle();
    // The write carries 410, the code before the step, while the edit afterwards shows 409.
    act([&] { f.LoCodeUpDown.stepDown(); });
    EXPECT_EQ(requestsLogged(), (std::vector<WriteRequest>{Single(1319, 410)}));
    EXPECT_EQ(f.LoCodeAdvEdit.Text(), "409");
}

TEST_F(ZandrelCommissioning, TypedCalibrationCodesStayWithinTheChosenOutputsRange)
{
    TestForm& f = connectTo("127.0.0.218");
    show(f.CalibrationTabSheet);
    expectTypedCodesCheckedPerOutput(1319);
}
