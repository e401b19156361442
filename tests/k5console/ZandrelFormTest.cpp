// The Zandrel main window without a board: start-up from "D5Urizaz.ini", the ini
// written at close, the pages and status bar as the window opens, the splash, the
// period edit, and a Connect that cannot read its unit address.

#include "ZandrelTestSupport.h"

using namespace zandreltest;

namespace {

class ZandrelForm : public ZandrelFixture {};

// The caption at the end of the grid row that holds `field` (its unit), or "" when that
// cell is no label.
std::string UnitOfRow(const platform::Control& field)
{
    const platform::Container& grid = *field.Parent();
    const std::vector<platform::Control*>& cells = grid.children();
    const auto at = static_cast<std::size_t>(std::find(cells.begin(), cells.end(), &field) - cells.begin());
    const auto columns = static_cast<std::size_t>(grid.Columns());
    const std::size_t last = (at / columns + 1) * columns - 1;
    const auto* label = last < cells.size() ? dynamic_cast<const platform::Label*>(cells[last]) : nullptr;
    return label ? label->Caption() : "";
}

} // namespace

TEST_F(ZandrelForm, NoIniGivesTheDefaults)
{
    TestForm& f = start();
    EXPECT_EQ(f.Caption(), "K5 Ventilation v2.07");
    EXPECT_EQ(f.ClientWidth(), 720);
    EXPECT_EQ(f.ClientHeight(), 620);
    EXPECT_TRUE(f.KeyPreview());
    EXPECT_TRUE(f.EthernetdxfCheckBox.Checked());
    EXPECT_EQ(f.ModbusClient(), &f.TCPModbusClient);
    EXPECT_EQ(f.IPumIPEdit.Text(), "0.0.0.0");
    EXPECT_EQ(f.COMPortColumnComboBox.Text(), "COM1");
    EXPECT_EQ(f.PeriodAdvEdit.Text(), "1");
    EXPECT_EQ(f.ReadTimer.Interval(), 1000u);
    EXPECT_FALSE(f.ReadTimer.Enabled());
    EXPECT_EQ(f.SlaveAddress(), 1);
    EXPECT_EQ(f.BoardType(), 0);
    EXPECT_EQ(f.RequestTimeout(), 3000u);
    EXPECT_FALSE(f.TCPModbusClient.LogFileEnabled());
    EXPECT_FALSE(f.SerialModbusClient.LogFileEnabled());
    EXPECT_TRUE(f.TCPModbusClient.Reconnect());
    EXPECT_EQ(f.TCPModbusClient.RingSize(), 20u);   // the older version of the components
    EXPECT_EQ(f.SerialModbusClient.RingSize(), 20u);
    EXPECT_EQ(f.IniDirectory(), dir.string());
    EXPECT_EQ(f.FirmwareVersion(), 0);
    EXPECT_TRUE(f.ExtendedSupported());   // until a version has been read
    EXPECT_FALSE(f.Connected());
    EXPECT_FALSE(f.CommOk());
    EXPECT_EQ(f.VersionCountdown(), 0);

    const char* const pages[] = {"Inputs & Outputs", "Stop",        "Settings",    "Heating",
                                 "Cooling",          "Cascade",     "In/Out",      "Timers",
                                 "Ventilation",      "Calibration", "Parameters",  "Control"};
    ASSERT_EQ(f.MainPageControl.PageCount(), 12);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(f.MainPageControl.Pages(i).displayCaption(), pages[i]);
    EXPECT_EQ(f.MainPageControl.ActivePage(), &f.CalibrationTabSheet);

    ASSERT_EQ(f.StatusBar.PanelCount(), 5);
    const std::pair<const char*, int> panels[] = {{"", 230}, {"Series:", 130}, {"Board No.:", 130},
                                                  {"Version:", 130}, {"", 50}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(f.StatusBar.PanelText(i), panels[i].first);
        EXPECT_EQ(f.StatusBar.Panels()[static_cast<std::size_t>(i)].Width, panels[i].second);
    }
    EXPECT_TRUE(f.StatusBar.RightToLeft());
    EXPECT_EQ(f.InputR(10).Name(), "Ain10RAdvEdit");
    EXPECT_EQ(f.DoutA(11).Name(), "Dout11AVrUserLed");
    EXPECT_EQ(f.DebugHex(3).Name(), "DV3HStaticText");
}

TEST_F(ZandrelForm, IniValuesAreUsedAtStartAndWrittenBackAtClose)
{
    // The keys and their handling are the Quorvel console's (shared); here the file
    // name and what the board type does not do.
    writeIni("[Connection]\nMode=1\nIP1=10\nIP2=0\nIP3=0\nIP4=7\nCOM Port=0\nReadPeriod=600\nAddress=300\n"
             "[BoardType]\nBoardTypeIndex=5\n");
    TestForm& f = start();
    EXPECT_EQ(f.ModbusClient(), &f.SerialModbusClient);
    EXPECT_EQ(f.ReadTimer.Interval(), 600000u);   // although the edit would refuse 600
    EXPECT_EQ(f.SlaveAddress(), 44);              // low 8 bits of 300
    EXPECT_EQ(f.BoardType(), 5);
    EXPECT_EQ(f.Caption(), "K5 Ventilation v2.07");

    f.COMPortColumnComboBox.selectItem(1);
    f.EthernetdxfCheckBox.click();
    f.PeriodAdvEdit.type("5");
    f.AddressAdvEdit.type("17");
    f.closeBox();
    EXPECT_TRUE(app->Terminated());
    const std::string text = readIni();
    std::size_t pos = 0;
    for (const char* key : {"Mode=0", "IP1=10", "IP4=7", "COM Port=1", "ReadPeriod=5", "Address=17", "[BoardType]",
                            "BoardTypeIndex=5"}) {
        const std::size_t found = text.find(key, pos);
        ASSERT_NE(found, std::string::npos) << key << " in order in\n" << text;
        pos = found;
    }
    EXPECT_TRUE(dialogs.empty());
}

TEST_F(ZandrelForm, SplashClosesItselfAfterTwoSecondsThenThePollRuns)
{
    TestForm& f = start();
    ASSERT_NE(zandrel::Info, nullptr);
    EXPECT_EQ(zandrel::Info->pictureError(), "");
    EXPECT_EQ(zandrel::Info->Image1.picture().width, 705);
    EXPECT_EQ(zandrel::Info->Image1.picture().height, 401);
    EXPECT_EQ(zandrel::Info->ClientWidth(), 712);
    EXPECT_EQ(zandrel::Info->ClientHeight(), 481);

    const platform::Millis start = loop.now();
    showAndWaitForSplash();
    EXPECT_EQ(loop.now() - start, 2000);
    EXPECT_EQ(zandrel::Info, nullptr);
    EXPECT_EQ(f.ActiveControl(), &f.ConnectVrButton);
    EXPECT_TRUE(f.ReadTimer.Enabled());
    // Never connected: the countdown runs down through the negative numbers.
    loop.advance(3000);
    EXPECT_EQ(f.VersionCountdown(), -3);
    EXPECT_EQ(f.TCPModbusClient.GetRequests(), 0u);
}

TEST_F(ZandrelForm, PeriodEditRefusesAbove500AndZeroStopsThePoll)
{
    TestForm& f = start();
    showAndWaitForSplash();
    f.PeriodAdvEdit.type("501");
    f.PeriodAdvEdit.leave();
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.last().text, "Input range error!");
    EXPECT_EQ(dialogs.last().caption, "Warning");
    EXPECT_EQ(dialogs.last().icon, platform::MsgIcon::Warning);
    EXPECT_EQ(f.ActiveControl(), &f.PeriodAdvEdit);
    EXPECT_EQ(f.ReadTimer.Interval(), 1000u);

    f.PeriodAdvEdit.type("0");
    f.PeriodAdvEdit.pressKey(platform::keys::Enter);
    const std::int16_t before = f.VersionCountdown();
    loop.advance(20000);
    EXPECT_EQ(f.VersionCountdown(), before);
    f.AddressAdvEdit.focus();
    f.PeriodAdvEdit.type("500");
    f.PeriodAdvEdit.leave();
    EXPECT_EQ(f.ReadTimer.Interval(), 500000u);
    EXPECT_EQ(dialogs.messages().size(), 1u);
}

TEST_F(ZandrelForm, ConnectWithAnEmptyAddressOpensNothing)
{
    TestForm& f = start();
    showAndWaitForSplash();
    f.IPumIPEdit.setOctets(10, 1, 2, 3);
    f.AddressAdvEdit.setText("");
    f.ConnectVrButton.click();
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.last().kind, platform::ScriptedDialogs::Kind::Exception);
    // The click ended at the conversion: the client was not given the address or opened.
    EXPECT_NE(f.TCPModbusClient.ServerAddress(), "10.1.2.3");
    EXPECT_FALSE(f.TCPModbusClient.IsActive());
    EXPECT_EQ(f.ConnectVrButton.Caption(), "Connect");
    EXPECT_EQ(f.SlaveAddress(), 1);
}

TEST_F(ZandrelForm, ErrorWindowIsTheConsolesOwn)
{
    TestForm& f = start();
    showAndWaitForSplash();
    f.TCPModbusClientConnect();
    f.OnRequestTimeout(&f.TCPModbusClient);
    f.OnRequestTimeout(&f.TCPModbusClient);
    EXPECT_EQ(errorWindows(), 1);
    ASSERT_NE(zandrel::ErrorForm, nullptr);
    EXPECT_EQ(zandrel::ErrorForm->ErrorLabel.Caption(), "Communication error!");
    zandrel::ErrorForm->closeBox();
    loop.runPending();
    EXPECT_EQ(zandrel::ErrorForm, nullptr);
    EXPECT_TRUE(f.CommOk());
}

TEST_F(ZandrelForm, FieldsShowTheUnitOfTheirValue)
{
    TestForm& f = start();
    const std::pair<const platform::Control*, const char*> fields[] = {
        // The air volume loops: the period and Ki in seconds, U100 in volts, for supply
        // and exhaust alike.
        {&f.SPeriodAdvEdit, "sec"}, {&f.EPeriodAdvEdit, "sec"}, {&f.SKiAdvEdit, "sec"},
        {&f.EKiAdvEdit, "sec"},     {&f.SU100AdvEdit, "V"},     {&f.EU100AdvEdit, "V"},
        {&f.SKpAdvEdit, ""},        {&f.SSPWAdvEdit, ""},
        // Their twins on the other pages.
        {&f.RotorKiAdvEdit, "sec"}, {&f.WHPeriodAdvEdit, "sec"}, {&f.UOffAdvEdit, "V"},
        {&f.WCCascKiAdvEdit, "sec"}, {&f.ValueAdvEdit, "V"},     {&f.HearthTimeAdvEdit, "min"},
    };
    for (const auto& [field, unit] : fields)
        EXPECT_EQ(UnitOfRow(*field), unit) << field->Name();
}
