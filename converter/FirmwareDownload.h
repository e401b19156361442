#pragma once
// The firmware download of the Download page as an engine the main window delegates to:
// each 256-byte page in two halves, its CRC read back and compared, the page programmed,
// then the trailer page 767, the page count, the external flash CRC, the command that
// programs the internal flash, a 10 s pause (over Ethernet with the link closed and
// opened again) and the internal flash CRC. Each step is started by the reply to the one
// before; nothing waits. Also the Stop button, the Get Flash CRC read and the status memo.
//
// Usage (TMainForm):
//   pellix::TFirmwareDownloadHooks h;
//   h.Status = {[&](auto& s) { StatusMemo.addLine(s); }, [&](auto& s) { AppendStatus(s); }};
//   h.SetProgressPosition = [&](int p) { DownloaddxfProgressBar.setPosition(p); };
//   h.SetProgressMax = [&](int m) { DownloaddxfProgressBar.setMax(m); };
//   h.StopwatchReset / StopwatchStart / StopwatchStop = ... DownloaddxfTimer ...;
//   h.SetButtons = [&](bool stop, bool download) {
//       StopVrDemoButton.setEnabled(stop);
//       DownloadVrDemoButton.setEnabled(download); GetCrcVrDemoButton.setEnabled(download); };
//   h.SetDownloadRunning = [&](bool running) { ... "Browse", Connect (while its caption is
//       "Connect"), the mode boxes: disabled while running, back to their state after ... };
//   h.ShowProgramCrc / ShowIntFlashCrc / ShowExtFlashCrc = ... the three CRC labels ...;
//   h.SetWindowFunctions = [&](const FunctionsStr& f) { Functions = f; };
//   h.ModbusExceptionReply = [&](auto... a) { ModbusExceptionReply(a...); };  // log lines
//   h.ModbusTimeout = [&](TModbusClient* s) { ModbusTimeout(s); };
//   h.CloseLink = [&] { Client->Close(); };          // Ethernet pause; the window's
//                                                    // disconnection handlers run
//   h.OpenLink = [&] { ConnectVrButtonClick(); };     // caption "Connect": opens again
//   FDownload = std::make_unique<pellix::TFirmwareDownload>(loop, std::move(h));
//   FDownload->SetClient(Client, /*ethernet=*/EthernetdxfCheckBox.Checked());  // at every
//                                                    // client creation (FormCreate, mode change)
// Then:
//   FormCreate, CodeButtonClick:   FDownload->CheckHexFile(HexFilePath(ExeFolder, HexFileName));
//   DownloadVrDemoButtonClick:     FDownload->DownloadVrDemoButtonClick(HexFilePath(...));
//   StopVrDemoButtonClick:         FDownload->StopVrDemoButtonClick();
//   GetCrcVrDemoButtonClick:       FDownload->GetCrcVrDemoButtonClick();
//   ShowSoftwareVersion (step 2):  FDownload->DeviceIdentified();   // resumes after the pause
//   ConnectVrButtonClick, Disconnect: Client->Close(); FDownload->OperatorDisconnect();
//                                  // ends any download or flash-CRC read, progress 0
//   disconnection handlers:        leave Browse, Connect and the mode boxes disabled while
//                                  FDownload->Running() (the Ethernet pause closes the link)
//   destructor:                    destroy FDownload before or after the client: replies that
//                                  arrive for a destroyed engine are dropped.
//
// Every request of a download carries that download's identity: a reply, exception reply
// or time-out that belongs to an ended download only writes the window's log line.

#include "comm/ModbusClient.h"
#include "converter/IntelHex.h"
#include "platform/core/EventLoop.h"
#include "platform/core/Timer.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace pellix {

// Download registers of the converter.
namespace download_reg {
inline constexpr std::uint16_t FirstHalf = 60000;     // 64 registers: page bytes 0..127
inline constexpr std::uint16_t SecondHalf = 60064;    // 64 registers: page bytes 128..255
inline constexpr std::uint16_t PageCrc = 60128;       // read: CRC of the received page
inline constexpr std::uint16_t PageNumber = 60129;    // write: program the page into this one
inline constexpr std::uint16_t PageCount = 60130;     // write: pages of the image
inline constexpr std::uint16_t ExternalCrc = 60131;   // read: CRC of the image in external flash
inline constexpr std::uint16_t InternalCrc = 60132;   // read: CRC of the internal flash
inline constexpr std::uint16_t Command = 60133;       // write: start internal programming
} // namespace download_reg

// The command word that starts the internal flash programming.
inline constexpr std::uint16_t InternalProgramCommand = 0xA55A;

enum class TDownloadState {
    Idle,
    SendingPages,       // the page loop, trailer page included
    Finishing,          // page count, external CRC, start command
    PauseSerial,        // 10 s, then the internal CRC check
    PauseEthernet,      // 10 s with the link closed
    Reconnecting,       // link opened again, waiting for the identification
    InternalCrcCheck,
    FlashCrcRead,       // Get Flash CRC (not a download)
};

struct TFirmwareDownloadHooks {
    TStatusLines Status;                                  // StatusMemo
    std::function<void(int)> SetProgressPosition;
    std::function<void(int)> SetProgressMax;
    std::function<void()> StopwatchReset;
    std::function<void()> StopwatchStart;
    std::function<void()> StopwatchStop;
    // Stop; Download and Get Flash CRC (always together).
    std::function<void(bool stop, bool downloadAndCrc)> SetButtons;
    // True from the start of a download to its end (pause included): the window keeps the
    // file choice, Connect and the mode boxes disabled meanwhile; Disconnect stays possible.
    std::function<void(bool running)> SetDownloadRunning;
    // CRC labels: "0x" + four digits, or "" to empty them.
    std::function<void(const std::string&)> ShowProgramCrc;
    std::function<void(const std::string&)> ShowIntFlashCrc;
    std::function<void(const std::string&)> ShowExtFlashCrc;
    // The record the window must keep in its Functions (copied into every request it
    // makes): the download's exception and time-out handlers while a download runs, the
    // window's own (ModbusExceptionReply, ModbusTimeout) after it; reply handler none.
    std::function<void(const FunctionsStr&)> SetWindowFunctions;
    // The window's own handlers: the log lines "Exception: UnitID=" and "Timeout".
    TModbusReplyEvent ModbusExceptionReply;
    TModbusTimeoutEvent ModbusTimeout;
    // Ethernet pause: close the link, and open it again as Connect does. Empty: the
    // client's own Close() and Open().
    std::function<void()> CloseLink;
    std::function<void()> OpenLink;
};

class TFirmwareDownload {
public:
    TFirmwareDownload(platform::EventLoop& loop, TFirmwareDownloadHooks hooks);
    ~TFirmwareDownload();
    TFirmwareDownload(const TFirmwareDownload&) = delete;
    TFirmwareDownload& operator=(const TFirmwareDownload&) = delete;

    // The client requests go to, and whether it is the Ethernet (TCP) one.
    void SetClient(TModbusClient* client, bool ethernet);
    TModbusClient* Client() const { return FClient; }
    bool Ethernet() const { return FEthernet; }

    // Settings (defaults: unit 255, 3000 ms, 10 s pause, 3 connection attempts 10 s apart).
    std::uint8_t Unit = 255;
    std::uint32_t RequestTimeout = 3000;
    unsigned PauseMs = 10000;
    int ReconnectAttempts = 3;
    unsigned ReconnectWaitMs = 10000;

    // The load with its status lines, program CRC label and progress maximum; the image
    // or none. While a download runs the label and the maximum stay the download's.
    std::unique_ptr<TFlashImage> ReadHexFile(const std::string& path);
    // The same as a check: the image is freed at once. True when it loaded.
    bool CheckHexFile(const std::string& path);

    // Buttons of the Download page. Download returns false when nothing started (a
    // download or flash-CRC read is under way, or the file did not load).
    bool DownloadVrDemoButtonClick(const std::string& hexPath);
    void StopVrDemoButtonClick();
    void GetCrcVrDemoButtonClick();

    // Ends a download: "Download Stopped!", image freed, buttons and handlers back.
    void StopDownload();
    // The window's identification (ShowSoftwareVersion) reached the version reply: after
    // the Ethernet pause this resumes the download with the internal CRC check.
    void DeviceIdentified();
    // The operator disconnected: any download or flash-CRC read ends ("Download
    // Stopped!", Download and Get Flash CRC left disabled until the next identification);
    // progress 0.
    void OperatorDisconnect();

    // The download's exception-reply and time-out handlers (what the window's Functions
    // holds during a download, bound to that download).
    FunctionsStr DownloadFunctions() const;

    // State.
    TDownloadState State() const { return FState; }
    // A download runs, pause and internal CRC check included.
    bool Running() const { return FState != TDownloadState::Idle && FState != TDownloadState::FlashCrcRead; }
    // A download or a flash-CRC read.
    bool Busy() const { return FState != TDownloadState::Idle; }
    std::uint64_t DownloadId() const { return FDownloadId; }
    bool StopRequested() const { return FStopRequested; }
    bool HoldsImage() const { return FFlashImage != nullptr; }
    std::uint32_t DownloadOffset() const { return FDownloadOffset; }
    std::uint16_t PageNumber() const { return FPageNumber; }
    // Of the last good load (the running download's while one runs).
    std::uint32_t ImageLength() const { return FImageLength; }
    std::uint16_t ProgramCrc() const { return FProgramCrc; }
    int ProgressPosition() const { return FProgress; }
    int ProgressMax() const { return FProgressMax; }
    int ConnectionAttempts() const { return FAttempts; }

    // "0x" + offset as eight digits + "-0x" + (offset + 255) + "...".
    static std::string HalfPageLine(std::uint32_t offset);

private:
    using ReplyStep = void (TFirmwareDownload::*)(const std::uint8_t* pMsg, std::uint16_t length);

    // The chain.
    void SendPageFirstHalf();
    void SendPageSecondHalf();
    void CheckPageCrc();
    void ProgramPage();
    void SendPageCount();
    void CheckExternalFlashCrc();
    void StartInternalProgramming();
    void CheckInternalFlashCrc();
    void PageFirstHalfSent(const std::uint8_t* pMsg, std::uint16_t length);
    void PageSecondHalfSent(const std::uint8_t* pMsg, std::uint16_t length);
    void PageCrcRead(const std::uint8_t* pMsg, std::uint16_t length);
    void PageProgrammed(const std::uint8_t* pMsg, std::uint16_t length);
    void PageCountSent(const std::uint8_t* pMsg, std::uint16_t length);
    void ExternalFlashCrcRead(const std::uint8_t* pMsg, std::uint16_t length);
    void InternalProgrammingStarted(const std::uint8_t* pMsg, std::uint16_t length);
    void InternalFlashCrcRead(const std::uint8_t* pMsg, std::uint16_t length);
    void ShowFlashCrcs(const std::uint8_t* pMsg, std::uint16_t length);
    void DelayTimerTimer();
    void ReconnectTimerTimer();

    void DownloadException(std::uint64_t id, TModbusClient* sender, std::uint8_t unit, const std::uint8_t* pMsg,
                           std::uint16_t length);
    void DownloadTimeout(std::uint64_t id, TModbusClient* sender);
    void FlashCrcFailed(std::uint64_t token, const char* text);

    // A step's request: callbacks bound to this step of this download.
    FunctionsStr StepCallbacks(ReplyStep step);
    // Checks a request operation's result: a refused request ends the download.
    void Sent(bool accepted);
    bool StopIfRequested();
    void EndDownload();          // back to idle after the internal CRC check or a lost link
    void LeaveDownload();        // what every end of a download shares
    void AddLine(const std::string& text);
    void AppendStatus(const std::string& text);
    void SetProgress(int position);
    void SetButtons(bool stop, bool downloadAndCrc);
    void SetWindowHandlers(bool download);

    platform::EventLoop& FLoop;
    TFirmwareDownloadHooks FHooks;
    TModbusClient* FClient = nullptr;
    bool FEthernet = false;

    TDownloadState FState = TDownloadState::Idle;
    std::uint64_t FDownloadId = 0;   // identity of the running download (0: none yet)
    std::uint64_t FStepToken = 0;    // identity of the outstanding step's request
    std::unique_ptr<TFlashImage> FFlashImage;
    std::uint32_t FDownloadOffset = 0;
    std::uint16_t FPageNumber = 0;
    std::uint32_t FImageLength = 0;
    std::uint16_t FProgramCrc = 0;
    bool FStopRequested = false;
    int FProgress = 0;
    int FProgressMax = 131072;
    int FAttempts = 0;

    platform::Timer FDelayTimer;
    platform::Timer FReconnectTimer;
    // Replies that arrive after the engine is gone find this expired.
    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};

} // namespace pellix
