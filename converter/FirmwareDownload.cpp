/*
 * Drives a firmware download over Modbus as a chain of asynchronous requests. Each step sends one
 * request with callbacks from StepCallbacks, and its good reply calls the next step. Each page
 * goes as two 64-register halves, then a page CRC read and a page-number write. The page count, an
 * external CRC check, an internal-programming command, a pause and an internal CRC check follow;
 * on Ethernet the pause is followed by a reconnect loop that DeviceIdentified resumes.
 * FDownloadId, FStepToken and the FAlive weak pointer make callbacks for ended or superseded steps
 * do nothing. Get Flash CRC uses the same token scheme for one two-register read.
 */
#include "converter/FirmwareDownload.h"

#include <cstdio>

namespace pellix {

namespace {

constexpr std::uint16_t HalfPageRegisters = 64;
constexpr std::uint32_t HalfPageBytes = 128;
constexpr std::uint16_t LastPage = FlashPageCount - 1;   // 767, the trailer page

// Register k of a function-3 reply (pMsg at the function code), when the reply holds it.
bool ReplyRegister(const std::uint8_t* pMsg, std::uint16_t length, unsigned k, std::uint16_t& value)
{
    // The reply must hold at least the function code and the byte count.
    if (!pMsg || length < 2)
        return false;
    const unsigned byteCount = pMsg[1];
    // Register k follows the function code and byte count. For k = 1, at is 4, so the byte count
    // must be at least 4 and length at least 6.
    const unsigned at = 2 + 2 * k;
    if (2 * k + 2 > byteCount || at + 2 > length)
        return false;
    // Registers are big-endian.
    value = static_cast<std::uint16_t>((pMsg[at] << 8) | pMsg[at + 1]);
    return true;
}

} // namespace

TFirmwareDownload::TFirmwareDownload(platform::EventLoop& loop, TFirmwareDownloadHooks hooks)
    : FLoop(loop), FHooks(std::move(hooks)), FDelayTimer(loop), FReconnectTimer(loop)
{
    FDelayTimer.setEnabled(false);
    FDelayTimer.setInterval(0);
    FReconnectTimer.setEnabled(false);
    FReconnectTimer.setInterval(0);
    // Only the reconnect timer gets its handler here; the delay timer's handler is set when
    // internal programming starts.
    FReconnectTimer.setOnTimer([this] { ReconnectTimerTimer(); });
}

TFirmwareDownload::~TFirmwareDownload() = default;

void TFirmwareDownload::SetClient(TModbusClient* client, bool ethernet)
{
    // The client is not owned here. ethernet decides whether the pause after internal programming
    // closes and reopens the link.
    FClient = client;
    FEthernet = ethernet;
}

std::string TFirmwareDownload::HalfPageLine(std::uint32_t offset)
{
    char text[32];
    // The label spans offset to offset+255; offset 256 gives "0x00000100-0x000001FF...".
    std::snprintf(text, sizeof text, "0x%08X-0x%08X...", static_cast<unsigned>(offset),
                  static_cast<unsigned>(offset + 255));
    return text;
}

// ---- memo, progress, buttons --------------------------------------------------------

void TFirmwareDownload::AddLine(const std::string& text)
{
    if (FHooks.Status.AddLine)
        FHooks.Status.AddLine(text);
}

void TFirmwareDownload::AppendStatus(const std::string& text)
{
    if (FHooks.Status.Append)
        FHooks.Status.Append(text);
}

void TFirmwareDownload::SetProgress(int position)
{
    // Kept so that step handlers can add 50 to the last position shown.
    FProgress = position;
    if (FHooks.SetProgressPosition)
        FHooks.SetProgressPosition(position);
}

void TFirmwareDownload::SetButtons(bool stop, bool downloadAndCrc)
{
    if (FHooks.SetButtons)
        FHooks.SetButtons(stop, downloadAndCrc);
}

void TFirmwareDownload::SetWindowHandlers(bool download)
{
    if (!FHooks.SetWindowFunctions)
        return;
    if (download) {
        FHooks.SetWindowFunctions(DownloadFunctions());
    } else {
        FunctionsStr f;
        f.OnExceptionReply = FHooks.ModbusExceptionReply;
        f.OnReplyTimeout = FHooks.ModbusTimeout;
        FHooks.SetWindowFunctions(f);
    }
}

FunctionsStr TFirmwareDownload::DownloadFunctions() const
{
    FunctionsStr f;
    // The raw self is used only while the weak copy of FAlive has not expired. The captured id
    // makes DownloadException and DownloadTimeout ignore replies once this download has ended.
    std::weak_ptr<bool> alive = FAlive;
    auto* self = const_cast<TFirmwareDownload*>(this);
    const std::uint64_t id = FDownloadId;
    f.OnExceptionReply = [self, alive, id](TModbusClient* sender, std::uint8_t unit, const std::uint8_t* pMsg,
                                           std::uint16_t length) {
        if (!alive.expired())
            self->DownloadException(id, sender, unit, pMsg, length);
    };
    f.OnReplyTimeout = [self, alive, id](TModbusClient* sender) {
        if (!alive.expired())
            self->DownloadTimeout(id, sender);
    };
    return f;
}

FunctionsStr TFirmwareDownload::StepCallbacks(ReplyStep step)
{
    FunctionsStr f = DownloadFunctions();
    std::weak_ptr<bool> alive = FAlive;
    // Each call bumps the token, so only the newest step's good reply proceeds. A late reply to an
    // earlier step is dropped even while the download still runs.
    const std::uint64_t token = ++FStepToken;
    f.OnGoodReply = [this, alive, token, step](TModbusClient*, std::uint8_t, const std::uint8_t* pMsg,
                                               std::uint16_t length) {
        // A reply to a step of an ended download (or to a step that a later one
        // replaced) must not move anything.
        if (alive.expired() || token != FStepToken || !Busy())
            return;
        (this->*step)(pMsg, length);
    };
    return f;
}

void TFirmwareDownload::Sent(bool accepted)
{
    // The client refused the request (link down, queue full) and said why through its
    // OnError: no reply will ever continue the chain.
    if (!accepted && Running())
        StopDownload();
}

// ---- loading ----------------------------------------------------------------------

std::unique_ptr<TFlashImage> TFirmwareDownload::ReadHexFile(const std::string& path)
{
    auto image = pellix::ReadHexFile(path, FHooks.Status);
    if (Running())
        return image;   // the label and maximum belong to the running download
    if (image) {
        FImageLength = image->ImageLength;
        FProgramCrc = image->ProgramCrc;
        FProgressMax = DownloadProgressMax(image->ImageLength);
        if (FHooks.ShowProgramCrc)
            FHooks.ShowProgramCrc(ProgramCrcText(FProgramCrc));
        if (FHooks.SetProgressMax)
            FHooks.SetProgressMax(FProgressMax);
    } else if (FHooks.ShowProgramCrc) {
        // A failed read clears the shown CRC but leaves the previous FImageLength and FProgramCrc
        // in place.
        FHooks.ShowProgramCrc("");
    }
    return image;
}

bool TFirmwareDownload::CheckHexFile(const std::string& path)
{
    return ReadHexFile(path) != nullptr;
}

// ---- start, stop ------------------------------------------------------------------

bool TFirmwareDownload::DownloadVrDemoButtonClick(const std::string& hexPath)
{
    // While Busy() the click changes nothing and returns false.
    if (Busy())
        return false;
    // A Stop pressed before this click is forgotten; it only acts on a running download.
    FStopRequested = false;
    if (FHooks.ShowIntFlashCrc)
        FHooks.ShowIntFlashCrc("");
    if (FHooks.ShowExtFlashCrc)
        FHooks.ShowExtFlashCrc("");

    // Called before the state becomes SendingPages, so it still updates FImageLength, FProgramCrc
    // and the progress maximum used by this download.
    auto image = ReadHexFile(hexPath);
    if (!image)
        return false;
    FFlashImage = std::move(image);

    FDownloadOffset = 0;
    FPageNumber = 0;
    FAttempts = 0;
    SetProgress(0);
    if (FHooks.StopwatchReset)
        FHooks.StopwatchReset();
    if (FHooks.StopwatchStart)
        FHooks.StopwatchStart();

    // A new id makes the exception and timeout handlers of earlier downloads inert.
    ++FDownloadId;
    FState = TDownloadState::SendingPages;
    SetButtons(true, false);
    if (FHooks.SetDownloadRunning)
        FHooks.SetDownloadRunning(true);
    SetWindowHandlers(true);
    // Only the first request is sent here; every later one is sent from the previous reply.
    SendPageFirstHalf();
    return true;
}

void TFirmwareDownload::StopVrDemoButtonClick()
{
    // Stop only sets a flag. The next step checks it before sending, so the request in flight
    // still completes and its reply ends the download.
    FStopRequested = true;
    // Download and Get Flash CRC are disabled whenever Stop can be pressed.
    if (Busy())
        SetButtons(false, false);
}

bool TFirmwareDownload::StopIfRequested()
{
    if (!FStopRequested)
        return false;
    StopDownload();
    return true;
}

void TFirmwareDownload::LeaveDownload()
{
    // Read before the state becomes Idle, so SetDownloadRunning(false) is reported only if a
    // download was running.
    const bool wasRunning = Running();
    FFlashImage.reset();
    FDelayTimer.setEnabled(false);
    FDelayTimer.setInterval(0);
    FReconnectTimer.setEnabled(false);
    FState = TDownloadState::Idle;
    // Whatever is still outstanding now belongs to an ended download.
    ++FStepToken;
    ++FDownloadId;
    if (FHooks.StopwatchStop)
        FHooks.StopwatchStop();
    SetWindowHandlers(false);
    if (wasRunning && FHooks.SetDownloadRunning)
        FHooks.SetDownloadRunning(false);
}

void TFirmwareDownload::StopDownload()
{
    LeaveDownload();
    SetButtons(false, true);
    AddLine("Download Stopped!");
}

void TFirmwareDownload::EndDownload()
{
    LeaveDownload();
    SetButtons(false, true);
}

void TFirmwareDownload::OperatorDisconnect()
{
    if (Busy()) {
        StopDownload();
        // The link is down: Download and Get Flash CRC wait for the next identification,
        // as after any disconnection.
        SetButtons(false, false);
    }
    // Progress is cleared even when nothing was running.
    SetProgress(0);
}

void TFirmwareDownload::DownloadException(std::uint64_t id, TModbusClient* sender, std::uint8_t unit,
                                          const std::uint8_t* pMsg, std::uint16_t length)
{
    if (FHooks.ModbusExceptionReply)
        FHooks.ModbusExceptionReply(sender, unit, pMsg, length);
    // The window's hook sees every exception, but only one that belongs to the running download
    // stops it.
    if (id != FDownloadId || !Running())
        return;
    AppendStatus("MB EXCEPTION!");
    StopDownload();
}

void TFirmwareDownload::DownloadTimeout(std::uint64_t id, TModbusClient* sender)
{
    if (FHooks.ModbusTimeout)
        FHooks.ModbusTimeout(sender);
    if (id != FDownloadId || !Running())
        return;
    AppendStatus("MB TIMEOUT!");
    StopDownload();
}

// ---- the page loop ----------------------------------------------------------------

void TFirmwareDownload::SendPageFirstHalf()
{
    if (StopIfRequested())
        return;
    AddLine(HalfPageLine(FDownloadOffset));
    const FunctionsStr f = StepCallbacks(&TFirmwareDownload::PageFirstHalfSent);
    Sent(FClient && FClient->WriteMultipleRegisters(Unit, download_reg::FirstHalf, HalfPageRegisters,
                                                    FFlashImage->Bytes.data() + FDownloadOffset,
                                                    RequestTimeout, &f));
}

void TFirmwareDownload::PageFirstHalfSent(const std::uint8_t*, std::uint16_t)
{
    // The offset advances only on a good reply. After both halves it sits at the end of the page,
    // which PageCrcRead relies on.
    FDownloadOffset += HalfPageBytes;
    SetProgress(FProgress + 50);
    SendPageSecondHalf();
}

void TFirmwareDownload::SendPageSecondHalf()
{
    if (StopIfRequested())
        return;
    const FunctionsStr f = StepCallbacks(&TFirmwareDownload::PageSecondHalfSent);
    Sent(FClient && FClient->WriteMultipleRegisters(Unit, download_reg::SecondHalf, HalfPageRegisters,
                                                    FFlashImage->Bytes.data() + FDownloadOffset,
                                                    RequestTimeout, &f));
}

void TFirmwareDownload::PageSecondHalfSent(const std::uint8_t*, std::uint16_t)
{
    FDownloadOffset += HalfPageBytes;
    SetProgress(FProgress + 50);
    CheckPageCrc();
}

void TFirmwareDownload::CheckPageCrc()
{
    if (StopIfRequested())
        return;
    AddLine("Checking FLASH Page CRC...");
    const FunctionsStr f = StepCallbacks(&TFirmwareDownload::PageCrcRead);
    Sent(FClient && FClient->ReadHoldingRegisters(Unit, download_reg::PageCrc, 1, RequestTimeout, &f));
}

void TFirmwareDownload::PageCrcRead(const std::uint8_t* pMsg, std::uint16_t length)
{
    std::uint16_t crc = 0;
    // The page starts FlashPageSize bytes before the offset both halves advanced.
    const std::uint8_t* page = FFlashImage->Bytes.data() + FDownloadOffset - FlashPageSize;
    // A short reply or a CRC mismatch stops the download; the page is not retried.
    if (ReplyRegister(pMsg, length, 0, crc) && crc == CalcCrc16(page, FlashPageSize)) {
        AppendStatus("OK!");
        ProgramPage();
    } else {
        StopDownload();
    }
}

void TFirmwareDownload::ProgramPage()
{
    if (StopIfRequested())
        return;
    AddLine("Programming FLASH Page...");
    const FunctionsStr f = StepCallbacks(&TFirmwareDownload::PageProgrammed);
    Sent(FClient && FClient->WriteSingleRegister(Unit, download_reg::PageNumber, FPageNumber, RequestTimeout, &f));
}

void TFirmwareDownload::PageProgrammed(const std::uint8_t*, std::uint16_t)
{
    AppendStatus("OK!");
    ++FPageNumber;
    // More image remains: send the next page. The image is done but the offset is below
    // FlashImageSize: send the trailer as page LastPage from TrailerPageOffset. Otherwise the
    // pages are done.
    if (FDownloadOffset < FImageLength) {
        SendPageFirstHalf();
    } else if (FDownloadOffset < FlashImageSize) {
        FPageNumber = LastPage;
        FDownloadOffset = TrailerPageOffset;
        SendPageFirstHalf();
    } else {
        // Later steps compare against FProgramCrc and FImageLength, so the image is no longer
        // needed.
        FFlashImage.reset();
        FState = TDownloadState::Finishing;
        SendPageCount();
    }
}

// ---- after the pages --------------------------------------------------------------

void TFirmwareDownload::SendPageCount()
{
    if (StopIfRequested())
        return;
    AddLine("Sending FLASH Pages...");
    const FunctionsStr f = StepCallbacks(&TFirmwareDownload::PageCountSent);
    Sent(FClient && FClient->WriteSingleRegister(Unit, download_reg::PageCount,
                                                 static_cast<std::uint16_t>(FImageLength / FlashPageSize),
                                                 RequestTimeout, &f));
}

void TFirmwareDownload::PageCountSent(const std::uint8_t*, std::uint16_t)
{
    AppendStatus("OK!");
    CheckExternalFlashCrc();
}

void TFirmwareDownload::CheckExternalFlashCrc()
{
    if (StopIfRequested())
        return;
    AddLine("Checking External FLASH CRC...");
    const FunctionsStr f = StepCallbacks(&TFirmwareDownload::ExternalFlashCrcRead);
    Sent(FClient && FClient->ReadHoldingRegisters(Unit, download_reg::ExternalCrc, 1, RequestTimeout, &f));
}

void TFirmwareDownload::ExternalFlashCrcRead(const std::uint8_t* pMsg, std::uint16_t length)
{
    std::uint16_t crc = 0;
    const bool read = ReplyRegister(pMsg, length, 0, crc);
    if (read && FHooks.ShowExtFlashCrc)
        FHooks.ShowExtFlashCrc(ProgramCrcText(crc));
    // A reply without the register counts as a failure, just like a mismatch.
    if (read && crc == FProgramCrc) {
        AppendStatus("OK!");
        StartInternalProgramming();
    } else {
        AppendStatus("FAIL!");
        AddLine("FLASH Programming ERROR!");
        StopDownload();
    }
}

void TFirmwareDownload::StartInternalProgramming()
{
    if (StopIfRequested())
        return;
    AddLine("Programming Internal FLASH...");
    const FunctionsStr f = StepCallbacks(&TFirmwareDownload::InternalProgrammingStarted);
    Sent(FClient && FClient->WriteSingleRegister(Unit, download_reg::Command, InternalProgramCommand,
                                                 RequestTimeout, &f));
}

void TFirmwareDownload::InternalProgrammingStarted(const std::uint8_t*, std::uint16_t)
{
    AppendStatus("OK!");
    AddLine("Waiting...");
    // The handler is installed here because the delay timer runs only for this pause.
    FDelayTimer.setOnTimer([this] { DelayTimerTimer(); });
    FDelayTimer.setInterval(PauseMs);
    FDelayTimer.setEnabled(true);
    // On Ethernet the pause ends by reconnecting. On serial it goes straight to the internal CRC
    // check.
    if (FEthernet) {
        // The converter restarts after programming; the link is opened again after
        // the pause and the identification resumes the download.
        FState = TDownloadState::PauseEthernet;
        SetButtons(false, false);
        if (FHooks.CloseLink)
            FHooks.CloseLink();
        else if (FClient)
            FClient->Close();
    } else {
        FState = TDownloadState::PauseSerial;
    }
}

void TFirmwareDownload::DelayTimerTimer()
{
    AppendStatus("OK!");
    FDelayTimer.setEnabled(false);
    FDelayTimer.setInterval(0);
    if (FState == TDownloadState::PauseEthernet) {
        FState = TDownloadState::Reconnecting;
        // The open just below counts as the first attempt.
        FAttempts = 1;
        FReconnectTimer.setInterval(ReconnectWaitMs);
        FReconnectTimer.setEnabled(true);
        if (FHooks.OpenLink)
            FHooks.OpenLink();
        else if (FClient)
            FClient->Open();
    } else if (FState == TDownloadState::PauseSerial) {
        CheckInternalFlashCrc();
    }
}

void TFirmwareDownload::ReconnectTimerTimer()
{
    // A reconnect that ended, through DeviceIdentified or a stop, turns the timer off at its next
    // tick.
    if (FState != TDownloadState::Reconnecting) {
        FReconnectTimer.setEnabled(false);
        return;
    }
    // After ReconnectAttempts periods without identification the download is abandoned and the
    // link closed.
    if (FAttempts >= ReconnectAttempts) {
        FReconnectTimer.setEnabled(false);
        AddLine("Reconnecting...");
        AppendStatus("FAIL!");
        if (FHooks.CloseLink)
            FHooks.CloseLink();
        else if (FClient)
            FClient->Close();
        // The link is down: Download and Get Flash CRC wait for the next identification.
        LeaveDownload();
        SetButtons(false, false);
        return;
    }
    ++FAttempts;
    // A link that is up is busy with the identification (whose own time-out ends the
    // download if the converter does not answer): it is given the next period too.
    if (FClient && FClient->IsActive())
        return;
    if (FHooks.CloseLink)
        FHooks.CloseLink();
    else if (FClient)
        FClient->Close();
    if (FHooks.OpenLink)
        FHooks.OpenLink();
    else if (FClient)
        FClient->Open();
}

void TFirmwareDownload::DeviceIdentified()
{
    // Identifications outside a reconnect, such as the first connection, are ignored here.
    if (FState != TDownloadState::Reconnecting)
        return;
    FReconnectTimer.setEnabled(false);
    // The identification enabled the window's buttons; the download still runs. Stop
    // stays as the pause left it (disabled): the internal CRC check is the last step and
    // ends the download with its reply, so there is nothing left for Stop to stop.
    SetButtons(false, false);
    CheckInternalFlashCrc();
}

void TFirmwareDownload::CheckInternalFlashCrc()
{
    if (StopIfRequested())
        return;
    FState = TDownloadState::InternalCrcCheck;
    AddLine("Checking Internal FLASH CRC...");
    const FunctionsStr f = StepCallbacks(&TFirmwareDownload::InternalFlashCrcRead);
    Sent(FClient && FClient->ReadHoldingRegisters(Unit, download_reg::InternalCrc, 1, RequestTimeout, &f));
}

void TFirmwareDownload::InternalFlashCrcRead(const std::uint8_t* pMsg, std::uint16_t length)
{
    std::uint16_t crc = 0;
    const bool read = ReplyRegister(pMsg, length, 0, crc);
    if (read && FHooks.ShowIntFlashCrc)
        FHooks.ShowIntFlashCrc(ProgramCrcText(crc));
    if (read && crc == FProgramCrc) {
        AppendStatus("OK!");
        AddLine("Download Complete!");
    } else {
        AppendStatus("FAIL!");
    }
    // The download ends either way; a failed check leaves nothing to retry.
    EndDownload();
}

// ---- Get Flash CRC ----------------------------------------------------------------

void TFirmwareDownload::GetCrcVrDemoButtonClick()
{
    if (Busy())
        return;
    AddLine("Getting Flash CRC...");
    SetButtons(true, false);
    // Sets FlashCrcRead so the callbacks below, and FlashCrcFailed, act only while this read is
    // current.
    FState = TDownloadState::FlashCrcRead;

    // Outside a download the window's own handlers write the log line; the read also
    // reports its failure on its status line and gives the buttons back.
    FunctionsStr f;
    std::weak_ptr<bool> alive = FAlive;
    const std::uint64_t token = ++FStepToken;
    f.OnGoodReply = [this, alive, token](TModbusClient*, std::uint8_t, const std::uint8_t* pMsg,
                                         std::uint16_t length) {
        // A reply is shown only if the read is still current and no later token replaced it.
        if (!alive.expired() && token == FStepToken && FState == TDownloadState::FlashCrcRead)
            ShowFlashCrcs(pMsg, length);
    };
    f.OnExceptionReply = [this, alive, token](TModbusClient* sender, std::uint8_t unit, const std::uint8_t* pMsg,
                                              std::uint16_t length) {
        if (alive.expired())
            return;
        if (FHooks.ModbusExceptionReply)
            FHooks.ModbusExceptionReply(sender, unit, pMsg, length);
        FlashCrcFailed(token, "MB EXCEPTION!");
    };
    f.OnReplyTimeout = [this, alive, token](TModbusClient* sender) {
        if (alive.expired())
            return;
        if (FHooks.ModbusTimeout)
            FHooks.ModbusTimeout(sender);
        FlashCrcFailed(token, "MB TIMEOUT!");
    };
    // A request the client refuses fails at once, through the same path as a timeout.
    if (!FClient || !FClient->ReadHoldingRegisters(Unit, download_reg::ExternalCrc, 2, RequestTimeout, &f))
        FlashCrcFailed(token, "FAIL!");
}

void TFirmwareDownload::FlashCrcFailed(std::uint64_t token, const char* text)
{
    // The token and state checks make this act at most once per read. After it or ShowFlashCrcs
    // bumps the token, late callbacks do nothing.
    if (token != FStepToken || FState != TDownloadState::FlashCrcRead)
        return;
    AppendStatus(text);
    FState = TDownloadState::Idle;
    ++FStepToken;
    SetButtons(false, true);
}

void TFirmwareDownload::ShowFlashCrcs(const std::uint8_t* pMsg, std::uint16_t length)
{
    std::uint16_t external = 0, internal = 0;
    // Both registers are needed. A reply whose byte count is 2 holds only register 0, so the read
    // fails.
    if (!ReplyRegister(pMsg, length, 0, external) || !ReplyRegister(pMsg, length, 1, internal)) {
        FlashCrcFailed(FStepToken, "FAIL!");
        return;
    }
    AppendStatus("OK!");
    if (FHooks.ShowExtFlashCrc)
        FHooks.ShowExtFlashCrc(ProgramCrcText(external));
    if (FHooks.ShowIntFlashCrc)
        FHooks.ShowIntFlashCrc(ProgramCrcText(internal));
    FState = TDownloadState::Idle;
    // Bumping the token makes any later exception or timeout for this read a no-op.
    ++FStepToken;
    SetButtons(false, true);
}

} // namespace pellix
