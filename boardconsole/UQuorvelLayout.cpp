// The main window's controls and their design-time settings.

#include "boardconsole/UQuorvel.h"

namespace quorvel {

// Gives the form its design-time state and fills the control arrays that ShowLiveValues walks by
// position. The array sizes set here (six input edits, seven output edits, eight input LEDs, seven
// output LEDs, eight DI and eight AI stop boxes, five stop boxes) must match the loop bounds
// there.
void TForm1::BuildLayout()
{
    setCaption("Ventilation");
    setBorderStyle(platform::BorderStyle::Single);
    setBorderIcons(platform::biSystemMenu | platform::biMinimize | platform::biHelp);
    setClientSize(720, 540);
    setPosition(platform::FormPosition::DesktopCenter);
    // Key preview lets the form's OnKeyDown, bound to FormKeyDown in BindEvents, see key presses
    // before the focused control does.
    setKeyPreview(true);

    LeftColumn.setWidth(190);
    ConnectionVrUserLed.setCaption("");
    ConnectVrButton.setWidth(110);
    // Serial and Ethernet share group 1 with AllowAllUp off, so they act as one exclusive choice
    // in which one box stays down; Serial starts as the checked one.
    SerialdxfCheckBox.setGroupIndex(1);
    SerialdxfCheckBox.setAllowAllUp(false);
    EthernetdxfCheckBox.setGroupIndex(1);
    EthernetdxfCheckBox.setAllowAllUp(false);
    SerialdxfCheckBox.setChecked(true);
    COMPortColumnComboBox.setItemIndex(0);
    // Period and address start at 1 and take at most three unsigned digits, so up to 999 can be
    // typed; PeriodeAdvEditExit then rejects any period above 500.
    for (platform::Edit* e : {&PeriodAdvEdit, &AddressAdvEdit}) {
        e->setSigned(false);
        e->setMaxLength(3);
        e->setText("1");
        e->setWidth(40);
    }
    TimeVrButton.setWidth(50);

    // The Man/Aut pair also uses group 1, and on each live reply ShowLiveValues checks one of them
    // from the mode the board reports.
    ModeMandxfCheckBox.setGroupIndex(1);
    ModeAutdxfCheckBox.setGroupIndex(1);
    ModeAutdxfCheckBox.setChecked(true);
    FanSpeedVrLabel.setFontBold(true);
    StartStopVrButton.setWidth(80);
    ChartVrButton.setWidth(110);


    // Each array keeps channel order, index 0 being channel 1, and ShowLiveValues writes decoded
    // value i into element i.
    FInputEdits = {&IN1AdvEdit, &IN2AdvEdit, &IN3AdvEdit, &IN4AdvEdit, &IN5AdvEdit, &IN6AdvEdit};
    FOutputEdits = {&OUT1AdvEdit, &OUT2AdvEdit, &OUT3AdvEdit, &OUT4AdvEdit, &OUT5AdvEdit, &OUT6AdvEdit, &OUT7AdvEdit};
    FInputLeds = {&IN1VrUserLed, &IN2VrUserLed, &IN3VrUserLed, &IN4VrUserLed,
                  &IN5VrUserLed, &IN6VrUserLed, &IN7VrUserLed, &IN8VrUserLed};
    FOutputLeds = {&OUT1VrUserLed, &OUT2VrUserLed, &OUT3VrUserLed, &OUT4VrUserLed,
                   &OUT5VrUserLed, &OUT6VrUserLed, &OUT7VrUserLed};
    FDinStopBoxes = {&DI1dxfCheckBox, &DI2dxfCheckBox, &DI3dxfCheckBox, &DI4dxfCheckBox,
                     &DI5dxfCheckBox, &DI6dxfCheckBox, &DI7dxfCheckBox, &DI8dxfCheckBox};
    FAinStopBoxes = {&AI1dxfCheckBox, &AI2dxfCheckBox, &AI3dxfCheckBox, &AI4dxfCheckBox,
                     &AI5dxfCheckBox, &AI6dxfCheckBox, &AI7dxfCheckBox, &AI8dxfCheckBox};
    FStopBoxes = {&Stop1dxfCheckBox, &Stop2dxfCheckBox, &Stop3dxfCheckBox, &Stop4dxfCheckBox, &Stop5dxfCheckBox};

    for (platform::Edit* e : FInputEdits) {
        e->setReadOnly(true);
        e->setWidth(60);
        e->setAlignment(platform::Alignment::Right);
        e->setText("0.0");
    }
    for (platform::Edit* e : FOutputEdits) {
        e->setReadOnly(true);
        e->setWidth(60);
        e->setAlignment(platform::Alignment::Right);
        e->setText("0");
    }
    // Caption i goes to FInputLeds[i], so these eight names follow the order of the eight LEDs
    // above.
    const char* const inputNames[8] = {"Supply air fan overheat",  "Exhaust air fan overheat", "Electric heater overheat",
                                       "Rotor stop",               "Stop signal",              "Change supply air filter",
                                       "Change exhaust air filter", "Fire alarm"};
    for (int i = 0; i < 8; ++i)
        FInputLeds[i]->setCaption(inputNames[i]);
    const char* const outputNames[7] = {"Relay     1", "Relay     2", "Relay     3", "Relay     4",
                                        "Simistor 5",  "Simistor 6",  "Simistor 7"};
    for (int i = 0; i < 7; ++i)
        FOutputLeds[i]->setCaption(outputNames[i]);
    StopCodeAdvEdit.setReadOnly(true);
    StopCodeAdvEdit.setWidth(60);

    // Five panels: ShowLiveValues fills 0 and 1, and DecodeVersionAndSerial fills 2 with the
    // serial number and 3 with the version; the last one has no heading.
    StatusBar.setPanels({{"Control Status:", 160}, {"Debug var:", 200}, {"Serial No.:", 130}, {"Version:", 130}, {"", 50}});
    StatusBar.setRightToLeft(true);

    // The poll timer starts stopped at 5000 ms; PeriodeAdvEditExit replaces the interval with the
    // entered period times 1000 and enables it.
    ReadTimer.setEnabled(false);
    ReadTimer.setInterval(5000);

    // The TCP client reconnects on its own with a 10000 interval; both clients get the same log
    // level and log keep time.
    TCPModbusClient.SetReconnect(true);
    TCPModbusClient.SetReconnectInterval(10000);
    TCPModbusClient.SetLogFileLevel(2);
    TCPModbusClient.SetLogFileExistTime(7);
#if QUORVEL_HAS_SERIAL
    SerialModbusClient.SetLogFileLevel(2);
    SerialModbusClient.SetLogFileExistTime(7);
#endif
}

// Each event goes through a lambda that drops the arguments its member handler does not take, such
// as the socket passed on connect.
void TForm1::BindEvents()
{
    OnCreate = [this] { FormCreate(); };
    OnShow = [this] { FormShow(); };
    OnClose = [this](platform::CloseAction& Action) { FormClose(Action); };
    OnKeyDown = [this](int& Key, unsigned Shift) { FormKeyDown(Key, Shift); };

    SerialdxfCheckBox.OnClick = [this] { SerialdxfCheckBoxClick(); };
    EthernetdxfCheckBox.OnClick = [this] { EthernetdxfCheckBoxClick(); };
    IPumIPEdit.OnExit = [this] { IPumIPEditExit(); };
    IPumIPEdit.OnKeyPress = [this](char& Key) { IPumIPEditKeyPress(Key); };
    ConnectVrButton.OnClick = [this] { ConnectVrButtonClick(); };
    PeriodAdvEdit.OnExit = [this] { PeriodeAdvEditExit(); };
    PeriodAdvEdit.OnKeyPress = [this](char& Key) { PeriodeAdvEditKeyPress(Key); };
    AddressAdvEdit.OnExit = [this] { AddressAdvEditExit(); };
    AddressAdvEdit.OnKeyPress = [this](char& Key) { AddressAdvEditKeyPress(Key); };
    TimeVrButton.OnClick = [this] { TimeVrButtonClick(); };
    ChartVrButton.OnClick = [this] { ChartVrButtonClick(); };
    MainPageControl.OnChange = [this] { MainPageControlChange(); };
    ReadTimer.setOnTimer(platform::guard([this] { ReadTimerTimer(); }));

    TCPModbusClient.OnConnect = [this](void*, comm::ClientSocket*) { TCPModbusClientConnect(); };
    TCPModbusClient.OnDisconnect = [this](void*, comm::ClientSocket*) { TCPModbusClientDisconnect(); };
    TCPModbusClient.OnClose = [this](void*) { TCPModbusClientClose(); };
    TCPModbusClient.OnResponse = [this](TModbusClient* Sender, std::uint32_t Count) {
        TCPModbusClientResponse(Sender, Count);
    };
#if QUORVEL_HAS_SERIAL
    // The serial client takes its connect and disconnect handlers through setters; the int it
    // passes on connect is ignored.
    SerialModbusClient.SetOnConnect([this](void*, int) { SerialModbusClientConnect(); });
    SerialModbusClient.SetOnDisconnect([this](void*) { SerialModbusClientDisconnect(); });
    // Serial replies go to TCPModbusClientResponse as well, so both links share one response
    // handler.
    SerialModbusClient.OnResponse = [this](TModbusClient* Sender, std::uint32_t Count) {
        TCPModbusClientResponse(Sender, Count);
    };
#endif
}

} // namespace quorvel
