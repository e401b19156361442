#pragma once
// The frame that the main windows of both consoles share: the " Connection " group
// with its controls, the two clients (older version of the communication components),
// the poll timer with its period edit, connecting and disconnecting over a serial line
// or Ethernet, the clients' events with the communication-error window, and the
// program ini file.
//
// A console's TForm1 derives from TConsoleForm. The base declares the window's outer
// layout (Body: the left column, then what the console adds; the page control goes
// into Body after it) and the connection group at the top of the left column; the
// console adds its own controls after them, then its status bar. The console binds
// its own OnCreate, OnClose and key handlers and calls created() at the end of its
// constructor; the base binds everything it handles itself.
//
// What a console adds through the virtual members:
//  - MainPageControlChange: reads the visible page (on every connect);
//  - PollLiveValues: the live reads of one tick while connected;
//  - ReadFirmwareVersion: the version read on the first tick after a connect and
//    every tenth tick after;
//  - BeforeConnect / AfterDisconnect: steps of its own around Connect and Disconnect;
//  - LinkLost: the link went down, however it happened.
//
// The library holds no communication code of its own: each console links the
// components it uses (built in, or the shared library).

#include "boardconsole/UError.h"
#include "boardconsole/UInfo.h"
#include "comm/ModbusClient.h"
#include "comm/TCPModbusClient.h"
#include "comm/serial/SerialModbusClient.h"
#include "platform/controls/Controls.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace boardconsole {

// The console's unit-level references and the name of its program ini file.
struct ConsoleUnit {
    std::string iniFileName;   // in the current directory at start
    TInfo*& info;              // the splash window while it exists
    TErrorForm*& errorForm;    // the open communication-error window, if any
};

// Creates a console's main window (the application's main form) and then its splash
// window, as the program starts.
template <class F>
F& CreateConsoleForms(platform::Application& app, const SplashDesign& splash, TInfo*& info)
{
    F& form = app.CreateForm<F>();
    info = &app.CreateForm<TInfo>(splash, info);
    return form;
}

class TConsoleForm : public platform::Form {
public:
    ~TConsoleForm() override;

    // --- window events -----------------------------------------------------------
    // Shows the splash modally, then puts the focus on Connect and starts the poll.
    void FormShow();

    // --- connection --------------------------------------------------------------
    void SerialdxfCheckBoxClick();
    void EthernetdxfCheckBoxClick();
    void IPumIPEditExit();
    void IPumIPEditKeyPress(char& Key);
    void ConnectVrButtonClick();
    void TCPModbusClientConnect();
    void TCPModbusClientDisconnect();
    void TCPModbusClientClose();
    void SerialModbusClientConnect();
    void SerialModbusClientDisconnect();
    void TCPModbusClientResponse(TModbusClient* Sender, std::uint32_t Count);
    void OnRequestTimeout(TModbusClient* Sender);
    // Called by the error window when it closes.
    void SetConnectionOk();
    // Reads what the visible page shows (runs on a page change and on every connect).
    virtual void MainPageControlChange() = 0;

    // --- poll --------------------------------------------------------------------
    void ReadTimerTimer();
    virtual void PollLiveValues() = 0;
    void PeriodeAdvEditExit();
    void PeriodeAdvEditKeyPress(char& Key);

    // --- read-only views of the state --------------------------------------------
    TModbusClient* ModbusClient() const { return FModbusClient; }
    std::uint8_t SlaveAddress() const { return FSlaveAddress; }
    std::uint32_t RequestTimeout() const { return FRequestTimeout; }
    bool Connected() const { return FConnected; }
    bool CommOk() const { return FCommOk; }
    const std::string& IniDirectory() const { return FIniDirectory; }
    int BoardType() const { return FBoardType; }
    std::int16_t VersionCountdown() const { return FVersionCountdown; }

protected:
    TConsoleForm(platform::Application& app, ConsoleUnit unit);

    // The tenth-tick read of the firmware version (no link test: a closed client refuses it).
    virtual void ReadFirmwareVersion() = 0;
    // Runs first when Connect is pressed; an exception ends the click there.
    virtual void BeforeConnect() {}
    // Runs after Disconnect has closed the client.
    virtual void AfterDisconnect() {}
    // The link went down: the operator's Disconnect, the server closing a TCP link or a
    // serial port going away. A parameter transfer ends here; it would wait forever for
    // replies the closed client has dropped.
    virtual void LinkLost() {}

    // FormCreate's part of the program ini: FIniDirectory becomes the current
    // directory (the user's configuration folder where that cannot be written); link, server address, COM port, the chosen client's log settings,
    // period, address (FSlaveAddress takes its low 8 bits) and FBoardType are read.
    void ReadProgramIni();
    // The poll interval from the period edit (no range check; 0 gives no ticks).
    void SetReadTimerInterval();
    // FormClose's part: the keys that are written back. An empty or unreadable
    // period or address keeps its old value in the file instead of stopping the close;
    // a file that cannot be written is reported in a "Warning" box.
    void WriteProgramIni();

    // A reply handler that calls `decoder` on the window of type F.
    template <class F>
    TModbusReplyEvent Decoder(void (F::*decoder)(TModbusClient*, std::uint8_t, const std::uint8_t*, std::uint16_t))
    {
        F* self = static_cast<F*>(this);
        return [self, decoder](TModbusClient* s, std::uint8_t u, const std::uint8_t* p, std::uint16_t l) {
            (self->*decoder)(s, u, p, l);
        };
    }
    // Points FCallbacks.OnGoodReply at `decoder` and reads `count` registers from
    // `start` of unit FSlaveAddress. False when the client refused the request.
    template <class F>
    bool ReadRegisters(std::uint16_t start, std::uint16_t count,
                       void (F::*decoder)(TModbusClient*, std::uint8_t, const std::uint8_t*, std::uint16_t))
    {
        FCallbacks.OnGoodReply = Decoder(decoder);
        return FModbusClient->ReadHoldingRegisters(FSlaveAddress, start, count, FRequestTimeout, &FCallbacks);
    }

    std::string IniPath() const;

    // Fields the consoles share, in the order the consoles name them.
    TModbusClient* FModbusClient = nullptr;
    std::uint8_t FSlaveAddress = 0;
    std::uint32_t FRequestTimeout = 0;
    FunctionsStr FCallbacks;
    bool FConnected = false;
    std::string FIniDirectory;
    std::int32_t FBoardType = 0;
    std::int16_t FVersionCountdown = 0;
    bool FCommOk = false;

private:
    void BindEvents();
    void SetConnectionControlsEnabled(bool enabled);
    void ConnectedState();
    void CloseErrorForm();

    ConsoleUnit FUnit;
    // Lets closures held by other windows find out that this one is gone.
    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);

public:
    // --- controls (declaration order is layout and tab order) ----------------------
    platform::Row Body{*this};
    platform::Column LeftColumn{Body};

    platform::GroupBox ConnectiondxfGroupBox{LeftColumn, " Connection "};
    platform::Row ConnectRow{ConnectiondxfGroupBox};
    platform::Led ConnectionVrUserLed{ConnectRow};
    platform::Button ConnectVrButton{ConnectRow, "Connect", platform::Button::Kind::Graphic};
    platform::Row LinkRow{ConnectiondxfGroupBox};
    platform::CheckBox SerialdxfCheckBox{LinkRow, "Serial"};
    platform::CheckBox EthernetdxfCheckBox{LinkRow, "Ethernet"};
    platform::GroupBox IPGroupBox{ConnectiondxfGroupBox, " IP Address "};
    platform::IPEdit IPumIPEdit{IPGroupBox};
    platform::GroupBox COMPortGroupBox{ConnectiondxfGroupBox, " COM Port "};
    platform::ComboBox COMPortColumnComboBox{COMPortGroupBox, {"COM1", "COM2", "COM3", "COM4"}};
    platform::Row PeriodAddressRow{ConnectiondxfGroupBox};
    platform::Edit PeriodAdvEdit{PeriodAddressRow, "T", platform::EditType::Numeric};
    platform::Edit AddressAdvEdit{PeriodAddressRow, "A", platform::EditType::Numeric};

    platform::Timer ReadTimer{loop()};

    // The two clients of the window (older version of the communication components).
    TTCPModbusClient TCPModbusClient{loop(), CommVersion::Older};
    TSerialModbusClient SerialModbusClient{loop(), CommVersion::Older};
};

} // namespace boardconsole
