#pragma once
// The Zandrel console's main window for the K5 ventilation controller.
//
// One window talks to one controller through one of its two clients (serial line or
// Ethernet), reads six register blocks every ReadTimer tick and the firmware version
// every tenth, and shows them with their state names. The connection, the clients'
// events, the error-window latch, the period edit and the program ini are the frame
// both consoles share (boardconsole::TConsoleForm); the class is split by concern:
//   UZandrel.cpp            start-up, program ini, connect and disconnect steps of its own
//   UZandrelControls.h      the designed controls, in layout and tab order: the base class
//                           TZandrelControls between the shared frame and TForm1
//   UZandrelLayout.cpp      the controls' design-time settings, the live pages' controls
//                           made at run time, and the events bound to the handlers
//   UZandrelPoll.cpp        the poll and its reply handlers
//   UZandrelClock.cpp       the clock "Set" and its two tests, Start/Stop
//   UZandrelPages.cpp       the page read plans (MainPageControlChange) and the walk of a
//                           read block over the binding rows that every page decoder makes
//   UZandrelSettings.cpp, UZandrelHeating.cpp, UZandrelCooling.cpp, UZandrelCascade.cpp,
//   UZandrelInOut.cpp, UZandrelTimers.cpp, UZandrelVentilation.cpp, UZandrelCalibration.cpp
//                           one parameter page each: design settings, the reads that fill
//                           it with their decoders, and the rows that write it back
//   UZandrelBindings.cpp    the parameter binding table: where each of the 140 parameter
//                           items lies and how it shows on the pages
//   UZandrelParameters.cpp  the "Parameters" page on the shared transfer: the definition
//                           file, the base and extended item sets
//   UChart.cpp, UTempChart.cpp  the trend windows, with the Chart button and F1 that open them
//
// Program start (what main() and the tests do): CreateZandrelForms(app) creates the
// main window and then the splash window; showing the main window shows the splash
// modally and then enables the poll. The communication components come from the
// shared library libcorvane.so.

#include "boardconsole/CalibrationEdits.h"
#include "boardconsole/ConsoleForm.h"
#include "boardconsole/ParameterFields.h"
#include "boardconsole/ParameterTransfer.h"
#include "boardconsole/SettingEdits.h"
#include "boardconsole/UError.h"
#include "boardconsole/UInfo.h"
#include "boardconsole/WeekSchedule.h"
#include "boardconsole/WeekdayNames.h"
#include "k5console/StatusDecoder.h"
#include "k5console/UZandrelControls.h"
#include "k5console/UZandrelEdits.h"
#include "platform/controls/Controls.h"

#include <array>
#include <ctime>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace zandrel {

using boardconsole::TErrorForm;
using boardconsole::TInfo;
using boardconsole::WeekdayNames;

class TForm1;

// Unit-level references: the main window, the splash and the open error window.
extern TForm1* Form1;
extern TInfo* Info;
extern TErrorForm* ErrorForm;

// The Zandrel splash picture (705 x 401 in a 712 x 481 window).
boardconsole::SplashDesign ZandrelSplash();

// Creates the main window (the application's main form) and then the splash window.
TForm1& CreateZandrelForms(platform::Application& app);

// One parameter item of the K5 controller: its name (the binding row's functions are
// Apply<Name> and Collect<Name>), its first register, its register count and the
// configuration-file section the definition file gives it.
struct ParameterItemPlace {
    const char* Name;
    std::uint16_t FirstRegister;
    std::int32_t Registers;
    const char* Section;
};
// Items 0 .. 131 form the base set; the last eight (EKi, EU100, RemoteControl, VIS4,
// VIE4, Plim, Pmax, Coef) only boards from firmware x.x12 on hold.
constexpr std::int32_t BaseItemCount = 132;
constexpr std::size_t ParameterItemCount = 140;
// The items in definition-file order ("k5_0parameters.def").
extern const std::array<ParameterItemPlace, ParameterItemCount> ParameterItemPlaces;
// The binding table: row i shows and takes the registers of definition item i.
extern const std::array<boardconsole::ParameterBinding, ParameterItemCount> ParameterBindings;
// By FBoardType: both entries are the one table (the board type changes nothing here).
extern const std::array<std::span<const boardconsole::ParameterBinding>, 2> ParameterBindingTables;

// Registers of the parameter pages that are no parameter item: the season (534, the
// hidden season list) and the series (901, the series edit).
void ApplySeason(const std::int16_t* values);
void CollectSeason(std::int16_t* values);
void ApplySeries(const std::int16_t* values);
void CollectSeries(std::int16_t* values);

// The controller's clock registers 256 .. 259 for a local date and time: year;
// month x 256 + day; hour x 256 + minute; second x 256 + day of the week counted from
// 1 = Sunday (tm_wday + 1).
std::array<std::uint16_t, 4> ClockRegisters(const std::tm& local);

// Written to register 900 after every write of the week schedule: the controller takes
// the new day timers from then on.
constexpr std::uint16_t DayTimerCommand = 0xA55A;

class TForm1 : public TZandrelControls {
public:
    explicit TForm1(platform::Application& app);
    ~TForm1() override;

    // --- window events -----------------------------------------------------------
    void FormCreate();
    void FormClose(platform::CloseAction& Action);
    // F1 opens the "Temp Chart" window unless one is visible; other keys do nothing here.
    void FormKeyDown(int& Key, unsigned Shift);
    // Opens another trend window "Chart" (UChart.cpp).
    void ChartVrButtonClick();

    // --- commands to the controller (UZandrelClock.cpp) ----------------------------
    // The controller's clock to the PC's local date and time.
    void TimeVrButtonClick();
    // The "Control" page's clock tests: today's date with the time 00:14:00 / 05:59:00.
    void VrDemoButton1Click();
    void VrDemoButton2Click();
    // "Start" runs the unit (register 314 = 1) and shows "Stop", which stops it again;
    // the poll sets the caption from the register after that.
    void StartStopVrButtonClick();

    // --- board identification and address ("Timers") ------------------------------
    // The number in the edit is checked first (also offline: the range error box and
    // the focus back); an accepted one is written only while connected. A new board
    // number or series is read back into the status bar.
    void SetVrButtonClick();
    void Set1VrDemoButtonClick();
    void AddressVrDemoButtonClick();

    // Reads what the visible page shows (runs on a page change and on every connect).
    // The live pages are filled by the poll and read nothing here.
    void MainPageControlChange() override;
    // Enter in a validated edit of the parameter pages runs the edit's own exit
    // handler (its check and write) while the focus stays; other keys pass unchanged.
    void AdvEditKeyPress(platform::Control& Sender, char& Key);

    // --- poll and its reply handlers ---------------------------------------------
    void PollLiveValues() override;
    void DecodeLiveValues(TModbusClient* Sender, std::uint8_t Unit, const std::uint8_t* pMsg, std::uint16_t Length);
    void DecodeInputsOutputsA(TModbusClient* Sender, std::uint8_t Unit, const std::uint8_t* pMsg,
                              std::uint16_t Length);
    void DecodeRegulationMode(TModbusClient* Sender, std::uint8_t Unit, const std::uint8_t* pMsg,
                              std::uint16_t Length);
    void DecodeControlStates(TModbusClient* Sender, std::uint8_t Unit, const std::uint8_t* pMsg, std::uint16_t Length);
    void DecodeDiagnosticValues(TModbusClient* Sender, std::uint8_t Unit, const std::uint8_t* pMsg,
                                std::uint16_t Length);
    void DecodeSupplyVariables(TModbusClient* Sender, std::uint8_t Unit, const std::uint8_t* pMsg,
                               std::uint16_t Length);
    void DecodeVersionAndBoardNo(TModbusClient* Sender, std::uint8_t Unit, const std::uint8_t* pMsg,
                                 std::uint16_t Length);
    void DecodeSeries(TModbusClient* Sender, std::uint8_t Unit, const std::uint8_t* pMsg, std::uint16_t Length);

    // --- parameter pages: read plans and page decoders (UZandrelPages.cpp and the
    // page files) -------------------------------------------------------------------
    void DecodeSettingsPage(TModbusClient* Sender, std::uint8_t Unit, const std::uint8_t* pMsg, std::uint16_t Length);
    void DecodeHeatingPage(TModbusClient* Sender, std::uint8_t Unit, const std::uint8_t* pMsg, std::uint16_t Length);
    void DecodeCoolingPage(TModbusClient* Sender, std::uint8_t Unit, const std::uint8_t* pMsg, std::uint16_t Length);
    void DecodeCascadePage(TModbusClient* Sender, std::uint8_t Unit, const std::uint8_t* pMsg, std::uint16_t Length);
    void DecodeInOutPage(TModbusClient* Sender, std::uint8_t Unit, const std::uint8_t* pMsg, std::uint16_t Length);
    void DecodeTimersPage(TModbusClient* Sender, std::uint8_t Unit, const std::uint8_t* pMsg, std::uint16_t Length);
    void DecodeTimersPageSeries(TModbusClient* Sender, std::uint8_t Unit, const std::uint8_t* pMsg,
                                std::uint16_t Length);
    void DecodeVentilationPage(TModbusClient* Sender, std::uint8_t Unit, const std::uint8_t* pMsg,
                               std::uint16_t Length);
    void DecodeRemoteControl(TModbusClient* Sender, std::uint8_t Unit, const std::uint8_t* pMsg, std::uint16_t Length);
    // Exception reply to the remote-control read: the board has no such registers.
    void OnRemoteControlRejected(TModbusClient* Sender, std::uint8_t Unit, const std::uint8_t* pMsg,
                                 std::uint16_t Length);
    void DecodeCalibrationPage(TModbusClient* Sender, std::uint8_t Unit, const std::uint8_t* pMsg,
                               std::uint16_t Length);
    void DecodeCalibrationMode(TModbusClient* Sender, std::uint8_t Unit, const std::uint8_t* pMsg,
                               std::uint16_t Length);
    // The calibration status lamps: read while connected.
    void RequestInputCalibrationStatus();
    void RequestOutputCalibrationStatus();
    void DecodeInputCalibrationStatus(TModbusClient* Sender, std::uint8_t Unit, const std::uint8_t* pMsg,
                                      std::uint16_t Length);
    void DecodeOutputCalibrationStatus(TModbusClient* Sender, std::uint8_t Unit, const std::uint8_t* pMsg,
                                       std::uint16_t Length);

    // One read of a page's plan: the block and the decoder that shows it.
    using ReplyHandler = void (TForm1::*)(TModbusClient*, std::uint8_t, const std::uint8_t*, std::uint16_t);
    struct PageRead {
        const char* Decoder;            // the decoder's name, for the tests' messages
        std::uint16_t First;
        std::uint16_t Count;
        ReplyHandler OnReply;
        ReplyHandler OnRejected = nullptr;   // exception reply to this read only
    };
    struct PagePlan {
        const platform::TabSheet* Page;
        // Runs first, also while the link is down ("Timers": the selected day).
        std::function<void()> Before = {};
        std::vector<PageRead> Reads = {};   // while connected, in this order
        std::function<void()> After = {};   // after the reads ("Calibration": the status lamps)
    };
    // The reads of every parameter page, in the order MainPageControlChange issues them.
    const std::vector<PagePlan>& PagePlans() const { return FPagePlans; }

    // --- week schedule ("Timers") --------------------------------------------------
    // The shown day to the selected day / Monday .. Friday / Sunday and Saturday (each
    // day's WriteDayTimerValues is the schedule editor's WriteShownDay), then the
    // day-timer command. The shown fields are checked first (a refusal sends nothing); a
    // request the client refuses ends the writes there, the command word is not sent,
    // and the operator is told which days were not written.
    void WriteVrButtonClick();
    void MonFriVrDemoButtonClick();
    void SatSunVrDemoButtonClick();
    void WriteDaysAndCommand(std::span<const int> days);
    boardconsole::TScheduleEditor& Schedule() { return *FSchedule; }

    // --- parameter sets ------------------------------------------------------------
    // The definition file beside the program ("deffiles/k5_0parameters.def") into the
    // item arrays (a file that cannot be read or does not fit the binding table is
    // refused whole, and the page then has no set).
    void ReadDefinitionFile();
    // A write of a parameter set that the controller refused: the pages show the file's
    // values (what was written before the refused item is on the board).
    void OnParameterItemRejected(const boardconsole::TransferFailure& failure);
    // The controller has taken a new unit address from a parameter set (the reply to
    // that write came from the old one): the console addresses it there from now on.
    void FollowControllerAddress(std::int16_t address);
    // A parameter set's write of another unit address is on its way: a read queued now
    // would go to the unit the controller is leaving, find no one there, and hold up the
    // queue until its time-out opened the error window. The poll skips its ticks meanwhile.
    bool ControllerAddressMoving() const;
    // The two halves of binding row `item`: what the rows of the table call.
    void ApplyParameterItem(std::size_t item, const std::int16_t* values);
    void CollectParameterItem(std::size_t item, std::int16_t* values);
    const std::vector<boardconsole::ItemBinding>& ParameterItemBindings() const { return FParameterItems; }
    boardconsole::TParameterTransfer& Transfer() { return FTransfer; }
    const std::string& DefinitionPath() const { return FDefinitionPath; }
    bool ExtendedInFile() const { return FExtendedInFile; }

    // --- read-only views of the state, for the trend windows and the tests ---------
    std::uint16_t FirmwareVersion() const { return FFirmwareVersion; }
    bool ExtendedSupported() const { return FExtendedSupported; }
    std::int16_t RecycleStart() const { return FRecycleStart; }
    std::int16_t RecycleStop() const { return FRecycleStop; }
    std::int16_t CorrectionStart() const { return FCorrectionStart; }
    std::int16_t CorrectionStop() const { return FCorrectionStop; }
    float SupplySetpoint() const { return FSupplySetpoint; }
    float RoomSetpoint() const { return FRoomSetpoint; }
    const std::array<float, 10>& ChartInputs() const { return FChartInputs; }
    const std::array<float, 8>& ChartOutputs() const { return FChartOutputs; }
    const std::array<bool, 11>& ChartDigitalOutputs() const { return FChartDigitalOutputs; }
    const std::array<float, 8>& SupplyVariables() const { return FSupplyVariables; }

    // The controls of the "Inputs && Outputs" and "Control" pages made at run time,
    // numbered from 1 as their names are: Ain1RAdvEdit is InputR(1), Dout11AVrUserLed
    // is DoutA(11), DV3HStaticText is DebugHex(3).
    platform::Edit& InputR(int k) const { return *FInputREdits.at(k - 1); }
    platform::Edit& InputA(int k) const { return *FInputAEdits.at(k - 1); }
    platform::Edit& OutputR(int k) const { return *FOutputREdits.at(k - 1); }
    platform::Edit& OutputA(int k) const { return *FOutputAEdits.at(k - 1); }
    platform::Led& DinR(int k) const { return *FDinRLeds.at(k - 1); }
    platform::Led& DinA(int k) const { return *FDinALeds.at(k - 1); }
    platform::Led& DoutR(int k) const { return *FDoutRLeds.at(k - 1); }
    platform::Led& DoutA(int k) const { return *FDoutALeds.at(k - 1); }
    platform::Label& DebugDecimal(int k) const { return *FDebugDecimalTexts.at(k - 1); }
    platform::Label& DebugHex(int k) const { return *FDebugHexTexts.at(k - 1); }
    // The "In/Out" page's channels, made at run time likewise: IAnalog(3) is
    // IAnalog3AdvEdit, IAnalogA(3) IAnalogA3dxfCheckBox, ODigitalI(11)
    // ODigitalI11dxfCheckBox.
    platform::Edit& IAnalog(int k) const { return *FIAnalogEdits.at(k - 1); }
    platform::CheckBox& IAnalogA(int k) const { return *FIAnalogABoxes.at(k - 1); }
    platform::CheckBox& IAnalogM(int k) const { return *FIAnalogMBoxes.at(k - 1); }
    platform::Edit& OAnalog(int k) const { return *FOAnalogEdits.at(k - 1); }
    platform::CheckBox& OAnalogA(int k) const { return *FOAnalogABoxes.at(k - 1); }
    platform::CheckBox& OAnalogM(int k) const { return *FOAnalogMBoxes.at(k - 1); }
    platform::CheckBox& IDigital(int k) const { return *FIDigitalBoxes.at(k - 1); }
    platform::CheckBox& IDigitalA(int k) const { return *FIDigitalABoxes.at(k - 1); }
    platform::CheckBox& IDigitalM(int k) const { return *FIDigitalMBoxes.at(k - 1); }
    platform::CheckBox& IDigitalI(int k) const { return *FIDigitalIBoxes.at(k - 1); }
    platform::CheckBox& ODigital(int k) const { return *FODigitalBoxes.at(k - 1); }
    platform::CheckBox& ODigitalA(int k) const { return *FODigitalABoxes.at(k - 1); }
    platform::CheckBox& ODigitalM(int k) const { return *FODigitalMBoxes.at(k - 1); }
    platform::CheckBox& ODigitalI(int k) const { return *FODigitalIBoxes.at(k - 1); }
    // The calibration status lamps: Ain1VrUserLed .. Ain8VrUserLed, Aout1VrUserLed ..
    // Aout5VrUserLed.
    platform::Led& AinStatus(int k) const { return *FInputCalibrationLeds.at(k - 1); }
    platform::Led& AoutStatus(int k) const { return *FOutputCalibrationLeds.at(k - 1); }

protected:
    void ReadFirmwareVersion() override;
    // Connect takes the unit address from its edit first (low 8 bits, no range check).
    void BeforeConnect() override;
    // Disconnect blanks the values beside the pages.
    void AfterDisconnect() override;
    // However the link went down, a running parameter transfer ends.
    void LinkLost() override { FTransfer.LinkLost(); }

private:
    void BuildLayout();
    void BindEvents();
    // Each parameter page: design settings and its plan in FPagePlans (the page
    // files); then its write rows in FEdits.
    void BuildSettingsPage();
    void BuildHeatingPage();
    void BuildCoolingPage();
    void BuildCascadePage();
    void BuildInOutPage();
    void BuildTimersPage();
    void BuildVentilationPage();
    void BuildCalibrationPage();
    void BuildParametersPage();
    void BuildSettingsEdits();
    void BuildHeatingEdits();
    void BuildCoolingEdits();
    void BuildCascadeEdits();
    void BuildInOutEdits();
    void BuildTimersEdits();
    void BuildVentilationEdits();
    void BuildCalibrationEdits();
    void BuildParameterBindings();
    // Sends the reads of a page's plan.
    void IssueRead(const PageRead& read);
    // The parameter item (row of the binding table) that holds a register, and the
    // register's index in it.
    struct ItemRegister {
        std::size_t Item;
        std::size_t Index;
    };
    std::optional<ItemRegister> FindItemRegister(std::uint16_t reg) const;
    // The register's word as its item's Collect makes it of the controls now (0 for a
    // register that no item holds); a text that is no number throws EConvertError.
    std::int16_t CollectRegister(std::uint16_t reg);
    ItemRegisters ParameterItemRegisters();
    // Every binding row whose registers lie in the block read from `first` gets its
    // registers from the reply (pMsg at its function code): the common part of the
    // page decoders. A reply shorter than the block shows nothing.
    bool ApplyPageBlock(std::uint16_t first, std::uint16_t count, const std::uint8_t* pMsg, std::uint16_t Length);
    // The number in the row's edit checked (the range error box and the focus back when
    // refused) and, while connected, written to the row's register and then read back
    // with `readBack` when given. False when nothing was written.
    bool SetBoardWord(const boardconsole::NumberRow& row, const PageRead* readBack);
    // Register 900 = DayTimerCommand; false when the client refused the request.
    bool WriteDayTimerCommand();
    // How the shared pieces reach the controller: this window's client, unit,
    // time-out, link state and callback record as they stand at each request.
    boardconsole::ConsoleLink Link();
    // One analog column (R or A): inputs 1 .. 10 and outputs 1 .. 8 from the floats
    // at byte offsets `inputs` and `outputs` of a reply; what the edits show goes to
    // chartIn and chartOut when given.
    void ShowAnalogColumn(const std::uint8_t* pMsg, int inputs, int outputs, const std::array<platform::Edit*, 10>& in,
                          const std::array<platform::Edit*, 8>& out, std::array<float, 10>* chartIn,
                          std::array<float, 8>* chartOut);
    // Bits 0 .. n-1 of a word to a row of lamps.
    template <std::size_t N>
    static void ShowBits(std::uint16_t word, const std::array<platform::Led*, N>& leds)
    {
        for (std::size_t i = 0; i < N; ++i)
            leds[i]->setActive((word >> i) & 1);
    }

    // The private fields of the window, in the order the other parts of the console
    // name them; FModbusClient, FSlaveAddress, FRequestTimeout, FCallbacks,
    // FConnected, FIniDirectory, FBoardType, FVersionCountdown and FCommOk are the
    // shared frame's.
    // The week schedule in memory (FScheduleTimes, FScheduleLevels) is FSchedule's,
    // made with the "Timers" page. The item count, the active item count, both item
    // arrays, the transfer index and the chains' completions are FTransfer's (below).
    std::string FDefinitionPath;
    bool FExtendedSupported = false;
    bool FExtendedInFile = false;
    std::uint16_t FFirmwareVersion = 0;
    std::int16_t FCorrectionStart = 0;
    std::int16_t FCorrectionStop = 0;
    std::int16_t FRecycleStart = 0;
    std::int16_t FRecycleStop = 0;
    float FSupplySetpoint = 0;
    float FRoomSetpoint = 0;
    std::array<float, 10> FChartInputs{};
    std::array<float, 8> FChartOutputs{};
    std::array<bool, 11> FChartDigitalOutputs{};
    std::array<float, 8> FSupplyVariables{};

    // The write rows of every page and their generic handlers. The controls whose events
    // call them are the base class's: made before these and destroyed after them, which
    // is why the destructor first takes every control out of the operator's reach.
    boardconsole::SettingEdits FEdits{app(), boardconsole::WriteThrough(Link())};
    // The K5 families on those rows: most fields write their parameter item's Collect word.
    ItemEdits FItemEdits{app(), FEdits, ParameterItemRegisters(),
                         [this](platform::Control& Sender, char& Key) { AdvEditKeyPress(Sender, Key); }};
    std::unique_ptr<boardconsole::TScheduleEditor> FSchedule;
    std::unique_ptr<boardconsole::TCalibrationEditor> FCalibration;
    std::vector<PagePlan> FPagePlans;
    std::vector<boardconsole::ItemBinding> FParameterItems;

    friend void ApplySeason(const std::int16_t* values);
    friend void CollectSeason(std::int16_t* values);
    friend void ApplySeries(const std::int16_t* values);
    friend void CollectSeries(std::int16_t* values);

    // The shared controller of the Parameters page, after the controls it binds.
    boardconsole::TParameterTransfer FTransfer{
        *this,
        {&SaveButton, &LoadButton, &VerifyButton, &CompareButton, &ParametersMemo, &WritedxfProgressBar},
        Link()};

    // Controls made at run time (owned by the window) and the families the handlers walk.
    std::array<platform::Edit*, 10> FInputREdits{};
    std::array<platform::Edit*, 10> FInputAEdits{};
    std::array<platform::Edit*, 8> FOutputREdits{};
    std::array<platform::Edit*, 8> FOutputAEdits{};
    std::array<platform::Led*, 8> FDinRLeds{};
    std::array<platform::Led*, 8> FDinALeds{};
    std::array<platform::Led*, 11> FDoutRLeds{};
    std::array<platform::Led*, 11> FDoutALeds{};
    std::array<platform::CheckBox*, 8> FDinStopBoxes{};
    std::array<platform::CheckBox*, 10> FAinStopBoxes{};
    std::array<platform::Label*, 10> FDebugDecimalTexts{};
    std::array<platform::Label*, 10> FDebugHexTexts{};
    std::array<platform::Edit*, 10> FIAnalogEdits{};
    std::array<platform::CheckBox*, 10> FIAnalogABoxes{};
    std::array<platform::CheckBox*, 10> FIAnalogMBoxes{};
    std::array<platform::Edit*, 8> FOAnalogEdits{};
    std::array<platform::CheckBox*, 8> FOAnalogABoxes{};
    std::array<platform::CheckBox*, 8> FOAnalogMBoxes{};
    std::array<platform::CheckBox*, 8> FIDigitalBoxes{};
    std::array<platform::CheckBox*, 8> FIDigitalABoxes{};
    std::array<platform::CheckBox*, 8> FIDigitalMBoxes{};
    std::array<platform::CheckBox*, 8> FIDigitalIBoxes{};
    std::array<platform::CheckBox*, 11> FODigitalBoxes{};
    std::array<platform::CheckBox*, 11> FODigitalABoxes{};
    std::array<platform::CheckBox*, 11> FODigitalMBoxes{};
    std::array<platform::CheckBox*, 11> FODigitalIBoxes{};
    std::array<platform::Led*, 8> FInputCalibrationLeds{};
    std::array<platform::Led*, 5> FOutputCalibrationLeds{};
};

} // namespace zandrel
