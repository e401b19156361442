/*
 * Declares TMainForm, the converter manager's main window: its control handlers, the client event
 * handlers, the reply handlers that answer its Modbus requests, the state those handlers share,
 * and every control as a member. Each control is built with a reference to its parent container,
 * which is declared above it, so member initialization builds the window tree parent first.
 * Requests go out through FClient with the shared Functions record, whose OnGoodReply is set to
 * the matching Show or Reply handler just before each request is queued. The form owns both the
 * download engine and the client.
 */
#pragma once
// The converter manager's main window: connection (serial or Ethernet, the client is
// created for the chosen mode), identification of the converter, its Configuration and
// Info pages, the firmware download page (engine in FirmwareDownload.h), the log page
// and the status bar counters. Settings live in "VexoManager.ini" in the program folder.
// The class is split by concern:
//   UPellix.cpp               start-up and the settings file, the client and its
//                             connection events, the log page and the status bar
//                             counters, the range checks of the typed numbers
//   UPellixLayout.cpp         the controls' design-time settings, the events bound to the
//                             handlers and the download engine's hooks (constructor), and
//                             the destructor
//   UPellixConfiguration.cpp  the identification after a connect and the Configuration page
//   UPellixInfo.cpp           the Info page, the debug read of the pages never shown, and
//                             the Download page's buttons

#include "comm/ModbusClient.h"
#include "comm/TCPModbusClient.h"
#include "converter/FirmwareDownload.h"
#include "converter/VexoRegisters.h"
#include "platform/controls/Controls.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace pellix {

// The program's version as the caption and the info window show it.
inline constexpr double ProgramVersion = 1.01;
inline constexpr const char* IniFileName = "VexoManager.ini";

// One object serves as the window, as the target of the client's events and as the receiver of
// every reply. A new handler that sends a request must set Functions.OnGoodReply first and check
// FClient, as the shown handlers do.
class TMainForm : public platform::Form {
public:
    explicit TMainForm(platform::Application& app);
    ~TMainForm() override;

    // ---- handlers of the window and its controls --------------------------------------
    void FormCreate();
    void FormShow();
    void FormClose(platform::CloseAction& action);
    void SerialdxfCheckBoxClick();
    void EthernetdxfCheckBoxClick();
    void IPumIPEditExit();
    void IPumIPEditKeyPress(char& key);
    void COMPortColumnComboBoxChange() {}
    void ConnectVrButtonClick();
    void LogAdvEditKeyPress(platform::Control& sender, char& key);
    void AddressAdvEditExit();
    void LogAdvEditExit();
    void LogdxfCheckBoxClick();
    void TINIReadVrDemoButtonClick();
    void TINIWriteVrDemoButtonClick();
    void SetStaticConfigVrDemoButtonClick();
    void MinAddressAdvEditExit();
    void MaxAddressAdvEditExit();
    void SocketdxfCheckBoxClick();
    void SocketTimerTimer();
    void ReadVrDemoButtonClick();
    void ReaddxfCheckBoxClick();
    void ReadTimerTimer();
    void PeriodAdvEditExit();
    void PageControl1Change();
    void CodeButtonClick();
    void DownloadVrDemoButtonClick();
    void StopVrDemoButtonClick();
    void GetCrcVrDemoButtonClick();

    // ---- client events ----------------------------------------------------------------
    void TCPClientConnect(void* sender, comm::ClientSocket* socket);
    void TCPClientDisconnect(void* sender, comm::ClientSocket* socket);
    void TCPClientClose(void* sender);
    void TCPClientEvent(void* sender, const std::string& message);
    void SerialClientConnect(void* sender, int error);
    void SerialClientDisconnect(void* sender);
    // ClientSend and ClientReceive get the raw frame as a pointer and a length, which is 16 bits
    // wide, so a frame handed over here is at most 65535 bytes.
    void ClientSend(TModbusClient* sender, const std::uint8_t* data, std::uint16_t length);
    void ClientReceive(TModbusClient* sender, const std::uint8_t* data, std::uint16_t length);
    void ClientError(TModbusClient* sender, const std::string& message);
    // Request, response and exception counts arrive as running totals from the client and feed the
    // status bar counters.
    void ClientRequest(TModbusClient* sender, std::uint32_t count);
    void ClientResponse(TModbusClient* sender, std::uint32_t count);
    void ClientException(TModbusClient* sender, std::uint32_t count);

    // ---- reply handlers ---------------------------------------------------------------
    void ModbusExceptionReply(TModbusClient* sender, std::uint8_t unit, const std::uint8_t* pMsg, std::uint16_t length);
    void ModbusTimeout(TModbusClient* sender);
    void ShowDeviceName(TModbusClient* sender, std::uint8_t unit, const std::uint8_t* pMsg, std::uint16_t length);
    void ShowSoftwareVersion(TModbusClient* sender, std::uint8_t unit, const std::uint8_t* pMsg, std::uint16_t length);
    void ShowConfiguration(TModbusClient* sender, std::uint8_t unit, const std::uint8_t* pMsg, std::uint16_t length);
    void ShowTCPTimeout(TModbusClient* sender, std::uint8_t unit, const std::uint8_t* pMsg, std::uint16_t length);
    void ShowMacAndAddresses(TModbusClient* sender, std::uint8_t unit, const std::uint8_t* pMsg, std::uint16_t length);
    void MultipleWriteReply(TModbusClient* sender, std::uint8_t unit, const std::uint8_t* pMsg, std::uint16_t length);
    void SingleWriteReply(TModbusClient* sender, std::uint8_t unit, const std::uint8_t* pMsg, std::uint16_t length);
    void ShowSocketCount(TModbusClient* sender, std::uint8_t unit, const std::uint8_t* pMsg, std::uint16_t length);
    void ShowBoardInfo(TModbusClient* sender, std::uint8_t unit, const std::uint8_t* pMsg, std::uint16_t length);
    void ShowDeviceIdentity(TModbusClient* sender, std::uint8_t unit, const std::uint8_t* pMsg, std::uint16_t length);
    void ShowDebugVariables(TModbusClient* sender, std::uint8_t unit, const std::uint8_t* pMsg, std::uint16_t length);

    // Queues two reads, the device name and then the software version. It is run after each
    // connect, and the Configuration and Download pages adapt to the answers.
    void IdentifyDevice();
    void AppendStatus(const std::string& text);

    // ---- fields -----------------------------------------------------------------------
    TModbusClient* Client() const { return FClient.get(); }
    // The callback record passed by address with each request. Its OnGoodReply is reassigned
    // before every request, so its value at any moment is the handler of the last request queued.
    FunctionsStr Functions;
    std::int32_t ReadTimerPeriod = 2;
    std::string ExeFolder;
    // The timeout argument of every request this form sends.
    std::uint32_t RequestTimeout = 3000;
    // The level of detail written to the log page.
    std::int32_t LogLevel = 1;
    // Set by both the identification reply and the configuration read. On a non-VEXO board it is
    // compared with 107 to decide whether the TCP timeout exists, and it goes into
    // CollectConfiguration for the write plan.
    std::int16_t SwVersion = 0;
    // Cleared when identification starts and filled by ShowDeviceName. IsVexo reads it, so which
    // fields are shown depends on the last name that arrived.
    std::string DeviceName;
    // The file picked for a firmware download.
    std::string HexFileName;
    // Dereferences FDownload without a check. It may only be called while the engine exists, that
    // is between construction and destruction.
    TFirmwareDownload& Download() { return *FDownload; }
    // Decides the VEXO and TINI split: the MAC, address range, Info group and Download tab against
    // the prefix fields.
    bool IsVexo() const { return IsVexoName(DeviceName); }

    // ---- controls ---------------------------------------------------------------------
    platform::Row TopRow{*this};
    // The connection group holds the link LED, the connect button, the mode check boxes, and the
    // IP and COM port groups. SerialdxfCheckBox and EthernetdxfCheckBox choose the kind of client
    // CreateClient builds.
    platform::GroupBox ConnectiondxfGroupBox{TopRow, " Connection ", platform::Container::Layout::Row};
    platform::Column ConnectColumn{ConnectiondxfGroupBox};
    platform::Led ConnectionVrUserLed{ConnectColumn};
    platform::Button ConnectVrButton{ConnectColumn, "Connect", platform::Button::Kind::Graphic};
    platform::Column ModeColumn{ConnectiondxfGroupBox};
    platform::CheckBox SerialdxfCheckBox{ModeColumn, "Serial"};
    platform::CheckBox EthernetdxfCheckBox{ModeColumn, "Ethernet"};
    platform::GroupBox IPAddressdxfGroupBox{ConnectiondxfGroupBox, " IP Address "};
    platform::IPEdit IPumIPEdit{IPAddressdxfGroupBox};
    platform::GroupBox COMPortdxfGroupBox{ConnectiondxfGroupBox, " COM Port "};
    // The port list is fixed at four names and not read from the system.
    platform::ComboBox COMPortColumnComboBox{COMPortdxfGroupBox, {"COM1", "COM2", "COM3", "COM4"}};
    platform::Edit AddressAdvEdit{COMPortdxfGroupBox, "Address:", platform::EditType::Numeric};
    // The log group holds the on switch and the number of days a log is kept, checked when the
    // edit is left.
    platform::GroupBox LogGroupBox{TopRow, " Log ", platform::Container::Layout::Row};
    platform::CheckBox LogdxfCheckBox{LogGroupBox, "Enabled"};
    platform::Edit LogAdvEdit{LogGroupBox, "Exist:", platform::EditType::Numeric};
    platform::Label DaysLabel{LogGroupBox, "day(s)"};

    platform::PageControl PageControl1{*this};

    // Configuration
    platform::TabSheet TINIConfigurationTabSheet{PageControl1, "Configuration"};
    platform::Row ConfigRow{TINIConfigurationTabSheet};
    platform::GroupBox StaticdxfGroupBox{ConfigRow, " Static Configuration "};
    platform::IPEdit StaticIPumIPEdit{StaticdxfGroupBox, "IP:"};
    platform::IPEdit StaticSubnetumIPEdit{StaticdxfGroupBox, "Subnet:"};
    platform::IPEdit StaticGateumIPEdit{StaticdxfGroupBox, "Gate:"};
    // Shown only for a non-VEXO board. The current prefix field is shown the same way.
    platform::Edit StaticPrefixAdvEdit{StaticdxfGroupBox, "Prefix:", platform::EditType::Numeric};
    // Hex entry shown only for a VEXO. On other boards the Read button fills it with a
    // placeholder.
    platform::Edit MacAddressAdvEdit{StaticdxfGroupBox, "MAC Addr.:", platform::EditType::Hex};
    platform::GroupBox CurrentdxfGroupBox{ConfigRow, " Current Configuration "};
    platform::IPEdit CurrentIPumIPEdit{CurrentdxfGroupBox, "IP:"};
    platform::IPEdit CurrentSubnetumIPEdit{CurrentdxfGroupBox, "Subnet:"};
    platform::IPEdit CurrentGateumIPEdit{CurrentdxfGroupBox, "Gate:"};
    platform::Edit CurrentPrefixAdvEdit{CurrentdxfGroupBox, "Prefix:", platform::EditType::Numeric};
    platform::Edit CurrentMacAddressAdvEdit{CurrentdxfGroupBox, "MAC Addr.:", platform::EditType::Hex};
    platform::Column ConfigRightColumn{ConfigRow};
    platform::GroupBox TimeoutdxfGroupBox{ConfigRightColumn};
    platform::Row SocketTimeoutRow{TimeoutdxfGroupBox};
    platform::Edit SocketTimeoutAdvEdit{SocketTimeoutRow, "Socket Timeout:", platform::EditType::Numeric};
    platform::Label SocketTimeoutUnitLabel{SocketTimeoutRow, "min"};
    platform::CheckBox DHCPdxfCheckBox{TimeoutdxfGroupBox, "Enable DHCP"};
    platform::Row TCPTimeoutRow{TimeoutdxfGroupBox};
    // Enabled only for a VEXO or for a board whose software version is 107 or higher, and read
    // only in those cases.
    platform::Edit TCPTimeoutAdvEdit{TCPTimeoutRow, "TCP Timeout:", platform::EditType::Numeric};
    platform::Label TCPTimeoutUnitLabel{TCPTimeoutRow, "sec"};
    platform::GroupBox BoarddxfGroupBox{ConfigRightColumn};
    platform::Edit HardwareVersionAdvEdit{BoarddxfGroupBox, "Hardware Version:", platform::EditType::Numeric};
    platform::Edit SerialNumberAdvEdit{BoarddxfGroupBox, "Serial Number:", platform::EditType::Numeric};
    // Both address limits are shown only for a VEXO and are checked on exit from the edit.
    platform::Edit MinAddressAdvEdit{BoarddxfGroupBox, "Min Address:", platform::EditType::Numeric};
    platform::Edit MaxAddressAdvEdit{BoarddxfGroupBox, "Max Address:", platform::EditType::Numeric};
    platform::Row ConfigButtonRow{TINIConfigurationTabSheet};
    platform::Button TINIReadVrDemoButton{ConfigButtonRow, "Read", platform::Button::Kind::Graphic};
    platform::Button TINIWriteVrDemoButton{ConfigButtonRow, "Write", platform::Button::Kind::Graphic};
    platform::Button SetStaticConfigVrDemoButton{ConfigButtonRow, "Set Static Configuration",
                                                 platform::Button::Kind::Graphic};

    // Info
    platform::TabSheet SocketTabSheet{PageControl1, "Info"};
    platform::Row InfoRow{SocketTabSheet};
    platform::GroupBox SocketdxfGroupBox{InfoRow, " Socket "};
    platform::Label NoOfSocketsVrLabel{SocketdxfGroupBox, "0"};
    platform::CheckBox SocketdxfCheckBox{SocketdxfGroupBox, "Read"};
    // The whole Info group is hidden for boards that are not VEXO.
    platform::GroupBox InfodxfGroupBox{InfoRow, " Info "};
    platform::Row InfoColumns{InfodxfGroupBox};
    platform::Column ResetColumn{InfoColumns};
    platform::CheckBox Reset1dxfCheckBox{ResetColumn, "External reset"};
    platform::CheckBox Reset2dxfCheckBox{ResetColumn, "Power on reset"};
    platform::CheckBox Reset3dxfCheckBox{ResetColumn, "Brown-out reset"};
    platform::CheckBox Reset4dxfCheckBox{ResetColumn, "Watchdog reset"};
    platform::CheckBox Reset5dxfCheckBox{ResetColumn, "Software reset"};
    platform::CheckBox Reset6dxfCheckBox{ResetColumn, "LDO power not OK reset"};
    platform::Grid InfoGrid{InfoColumns, 2};
    platform::Label FlashStatusCaption{InfoGrid, "Flash Status:"};
    platform::Label FlashStatusdxfLabel{InfoGrid};
    platform::Label TasksCaption{InfoGrid, "Tasks:"};
    platform::Label TasksdxfLabel{InfoGrid};
    platform::Label OsTimeCaption{InfoGrid, "OS Time:"};
    platform::Label OsTimedxfLabel{InfoGrid};
    platform::Label LinkSpeedCaption{InfoGrid, "Link Speed:"};
    platform::Label LinkSpeeddxfLabel{InfoGrid};
    platform::Label LinkStatusCaption{InfoGrid, "Link Status:"};
    platform::Label LinkStatusdxfLabel{InfoGrid};
    platform::Label FlashManufacturerCaption{InfoGrid, "Flash Man.:"};
    platform::Label FlashManufacturerdxfLabel{InfoGrid};
    platform::Label FlashTypeCaption{InfoGrid, "Flash Type:"};
    platform::Label FlashTypedxfLabel{InfoGrid};
    platform::Edit DeviceIDAdvEdit{InfodxfGroupBox, "Device ID:"};
    platform::Edit DeviceNameAdvEdit{InfodxfGroupBox, "Device Name:"};
    platform::Edit CompilationAdvEdit{InfodxfGroupBox, "Compilation:"};
    platform::Button ReadVrDemoButton{InfodxfGroupBox, "Read", platform::Button::Kind::Graphic};

    // Download
    platform::TabSheet DownloadTabSheet{PageControl1, "Download"};
    platform::Row DownloadRow{DownloadTabSheet};
    platform::Memo StatusMemo{DownloadRow};
    platform::Column DownloadColumn{DownloadRow};
    platform::GroupBox FileNamedxfGroupBox{DownloadColumn, " File Name ", platform::Container::Layout::Row};
    platform::Label CodedxfLabel{FileNamedxfGroupBox};
    platform::Button CodeButton{FileNamedxfGroupBox, "Browse"};
    platform::ProgressBar DownloaddxfProgressBar{DownloadColumn};
    platform::Row DownloadButtonRow{DownloadColumn};
    platform::Button DownloadVrDemoButton{DownloadButtonRow, "Download", platform::Button::Kind::Graphic};
    platform::Stopwatch DownloaddxfTimer{DownloadButtonRow};
    platform::GroupBox CrcdxfGroupBox{DownloadColumn, " CRC "};
    platform::Grid CrcGrid{CrcdxfGroupBox, 2};
    platform::Label ProgramCrcCaption{CrcGrid, "Program CRC:"};
    platform::Label ProgramCrcdxfLabel{CrcGrid};
    platform::Label FirstFlashCrcCaption{CrcGrid, "Int Flash CRC:"};
    platform::Label FirstFlashCrcdxfLabel{CrcGrid};
    platform::Label SecondFlashCrcCaption{CrcGrid, "Ext Flash CRC:"};
    platform::Label SecondFlashCrcdxfLabel{CrcGrid};
    // Enabled together with the Download button once the device name has arrived, unless a
    // download is running.
    platform::Button GetCrcVrDemoButton{CrcdxfGroupBox, "Get Flash CRC", platform::Button::Kind::Graphic};
    platform::Button StopVrDemoButton{DownloadColumn, "Stop", platform::Button::Kind::Graphic};

    // Log
    platform::TabSheet LogTabSheet{PageControl1, "Log"};
    platform::Memo LogMemo{LogTabSheet};

    // Board Data and Debug: no code shows these pages.
    platform::TabSheet BoardDataTabSheet{PageControl1, "Board Data"};
    platform::Row BoardDataRow{BoardDataTabSheet};
    platform::Edit PeriodAdvEdit{BoardDataRow, "Period:", platform::EditType::Numeric};
    platform::CheckBox ReaddxfCheckBox{BoardDataRow, "Read"};
    platform::Grid AnalogGrid{BoardDataTabSheet, 6};
    platform::Grid DigitalGrid{BoardDataTabSheet, 8};
    platform::TabSheet DebugTabSheet{PageControl1, "Debug"};
    platform::Grid DebugGrid{DebugTabSheet, 6};
    // Twenty label pointers per array, value-initialized to null. They hold nothing until they are
    // filled.
    std::array<platform::Label*, 20> DVDStaticText{};
    std::array<platform::Label*, 20> DVHStaticText{};

    platform::StatusBar MainStatusBar{*this};

    // Both timers run on the application's event loop. ReadTimer is paced by ReadTimerPeriod, and
    // SocketTimer drives the socket count polling.
    platform::Timer ReadTimer{loop()};
    platform::Timer SocketTimer{loop()};
    // One dialog picks the firmware file, the other the log folder.
    platform::OpenDialog FileOpenDialog{*this};
    platform::OpenDialog LogDirOpenDialog{*this};

private:
    // Builds the client for the chosen mode: the serial kind when the argument is true, the TCP
    // kind otherwise.
    void CreateClient(bool serial);
    void ApplyLogSettings();
    void SetModeControls();
    void SetConnectedState();
    void SetDisconnectedState();   // what TCPClientDisconnect does
    void SetClosedState();         // what TCPClientClose does
    // Switches the controls between a running download and an idle one. ShowDeviceName leaves the
    // download buttons alone while FDownload is busy.
    void SetDownloadRunning(bool running);
    // The link is up: from the connection handlers' connected state to a disconnection.
    bool LinkUp() const { return ConnectionVrUserLed.Active(); }
    void RemoveTitleSuffix();
    // Adds a name to the window caption, which starts from BaseCaption. ShowSoftwareVersion adds
    // "TINI" for non-VEXO boards.
    void AppendTitleSuffix(const std::string& name);
    void LogLine(const std::string& text);   // stamped line in LogMemo
    // Fills one status bar counter panel from a pointer to the count text.
    void SetCounterPanel(int panel, const std::string* count);
    // Handles a typed number that is out of range.
    void RangeError(platform::Control& field);
    std::string BaseCaption() const;
    // Gathers the raw field texts and octets for PlanConfigurationWrite. No range checks happen
    // here.
    ConfigurationInput CollectConfiguration() const;
    // Maps a failed ConfigField back to its control so the write handler can focus it. Returns
    // null for None.
    platform::Control* FieldControl(ConfigField field);

    // Owned by the form and handed to Download(), which assumes it is non-null.
    std::unique_ptr<TFirmwareDownload> FDownload;
    std::unique_ptr<TModbusClient> FClient;   // destroyed first (declared last)
};

} // namespace pellix
