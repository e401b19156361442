// The converter manager's Info page (socket count, board information and identity),
// the debug read of the pages that are never shown, and the Download page's buttons
// (the download itself is TFirmwareDownload's).

#include "converter/UPellix.h"

#include "converter/IntelHex.h"

namespace pellix {

namespace {
// The converter's Modbus unit, used for every request on this page.
constexpr std::uint8_t Unit = ConverterUnit;
} // namespace

// ---- Info page --------------------------------------------------------------------------

void TMainForm::SocketdxfCheckBoxClick() {
    // Checking the box reads the count at once rather than waiting for the first tick, then
    // repeats every 2000 ms. Unchecking stops the timer and clears its interval.
    if (SocketdxfCheckBox.Checked()) {
        SocketTimerTimer();
        SocketTimer.setInterval(2000);
        SocketTimer.setEnabled(true);
    } else {
        SocketTimer.setEnabled(false);
        SocketTimer.setInterval(0);
    }
}

void TMainForm::SocketTimerTimer() {
    // Without an open link the tick sends nothing, and the next tick tries again.
    if (!FClient || !FClient->IsActive()) return;
    // Functions is the one reply table for this window's requests, and the download engine can
    // also replace it. So the reply handler is set just before the request it belongs to.
    Functions.OnGoodReply = [this](TModbusClient* s, std::uint8_t u, const std::uint8_t* p, std::uint16_t l) {
        ShowSocketCount(s, u, p, l);
    };
    FClient->ReadHoldingRegisters(Unit, reg::SocketCount, 1, RequestTimeout, &Functions);
}

void TMainForm::ShowSocketCount(TModbusClient*, std::uint8_t, const std::uint8_t* pMsg, std::uint16_t length) {
    ReplyRegisters r(pMsg, length);
    // The register is shown as signed 16-bit, so 0xFFFF reads as -1. A reply without the register
    // leaves the label as it was.
    if (r.has(1)) NoOfSocketsVrLabel.setCaption(std::to_string(static_cast<std::int16_t>(r.word(0))));
}

void TMainForm::ReadVrDemoButtonClick() {
    // Board information and identity are read only when IsVexo holds.
    if (!FClient || !IsVexo()) return;
    Functions.OnGoodReply = [this](TModbusClient* s, std::uint8_t u, const std::uint8_t* p, std::uint16_t l) {
        ShowBoardInfo(s, u, p, l);
    };
    FClient->ReadHoldingRegisters(Unit, reg::BoardInfo, reg::BoardInfoCount, RequestTimeout, &Functions);
    Functions.OnGoodReply = [this](TModbusClient* s, std::uint8_t u, const std::uint8_t* p, std::uint16_t l) {
        ShowDeviceIdentity(s, u, p, l);
    };
    FClient->ReadHoldingRegisters(Unit, reg::DeviceId, reg::DeviceIdentityCount, RequestTimeout, &Functions);
}

void TMainForm::ShowBoardInfo(TModbusClient*, std::uint8_t, const std::uint8_t* pMsg, std::uint16_t length) {
    auto b = DecodeBoardInfo(ReplyRegisters(pMsg, length));
    // A reply shorter than the board block decodes to nothing and leaves the page unchanged.
    if (!b) return;
    platform::CheckBox* boxes[] = {&Reset1dxfCheckBox, &Reset2dxfCheckBox, &Reset3dxfCheckBox,
                                   &Reset4dxfCheckBox, &Reset5dxfCheckBox, &Reset6dxfCheckBox};
    // Check box i shows bit i of the reset-cause register, for bits 0 to 5.
    for (int i = 0; i < 6; ++i) boxes[i]->setChecked(b->ResetCauses[i]);
    FlashStatusdxfLabel.setCaption(b->FlashStatus);
    OsTimedxfLabel.setCaption(b->OsTime);
    TasksdxfLabel.setCaption(b->Tasks);
    LinkSpeeddxfLabel.setCaption(b->LinkSpeed);
    LinkStatusdxfLabel.setCaption(b->LinkStatus);
    FlashManufacturerdxfLabel.setCaption(b->FlashManufacturer);
    FlashTypedxfLabel.setCaption(b->FlashType);
}

void TMainForm::ShowDeviceIdentity(TModbusClient*, std::uint8_t, const std::uint8_t* pMsg, std::uint16_t length) {
    auto d = DecodeDeviceIdentity(ReplyRegisters(pMsg, length));
    if (!d) return;
    // DeviceId is signed 32-bit, so a value with its top bit set shows as negative.
    DeviceIDAdvEdit.setText(std::to_string(d->DeviceId));
    DeviceNameAdvEdit.setText(d->DeviceName);
    CompilationAdvEdit.setText(d->Compilation);
}

// ---- debug read (pages never shown) ---------------------------------------------------

void TMainForm::ReaddxfCheckBoxClick() {
    // ReadTimerPeriod is multiplied by 1000 for the interval, so 2 gives 2000 ms between reads.
    // One read is made at once.
    if (ReaddxfCheckBox.Checked()) {
        ReadTimerTimer();
        ReadTimer.setInterval(static_cast<unsigned>(ReadTimerPeriod) * 1000u);
        ReadTimer.setEnabled(true);
    } else {
        ReadTimer.setEnabled(false);
        ReadTimer.setInterval(0);
    }
}

void TMainForm::PageControl1Change() {
    platform::TabSheet* page = PageControl1.ActivePage();
    if (!page) return;
    // Tag 1 marks the last page chosen other than the Log page. Moving to Log keeps that mark.
    if (page != &LogTabSheet) {
        for (int i = 0; i < PageControl1.PageCount(); ++i) PageControl1.Pages(i).setTag(0);
        page->setTag(1);
    }
    // Opening the Debug page reads at once instead of waiting for the timer.
    if (page == &DebugTabSheet) ReadTimerTimer();
}

void TMainForm::ReadTimerTimer() {
    if (!FClient) return;
    // The read goes ahead while the Debug page is shown. It also goes ahead while the Log page is
    // shown and Debug was the page chosen before it.
    if (PageControl1.ActivePage() != &DebugTabSheet && DebugTabSheet.Tag() != 1) return;
    Functions.OnGoodReply = [this](TModbusClient* s, std::uint8_t u, const std::uint8_t* p, std::uint16_t l) {
        ShowDebugVariables(s, u, p, l);
    };
    FClient->ReadHoldingRegisters(Unit, reg::DebugVariables, reg::DebugVariableCount, RequestTimeout, &Functions);
}

void TMainForm::ShowDebugVariables(TModbusClient*, std::uint8_t, const std::uint8_t* pMsg, std::uint16_t length) {
    ReplyRegisters r(pMsg, length);
    // The loop stops at the label rows or at the registers in the reply, whichever runs out first.
    // Rows past a short reply keep their last values.
    for (std::size_t n = 0; n < DVDStaticText.size() && r.has(n + 1); ++n) {
        DVDStaticText[n]->setCaption(DebugDecimalText(r.word(n)));
        DVHStaticText[n]->setCaption(DebugHexText(r.word(n)));
    }
}

// ---- Download page --------------------------------------------------------------------

void TMainForm::CodeButtonClick() {
    FileOpenDialog.setInitialDir(platform::extractFilePath(HexFilePath(ExeFolder, HexFileName)));
    if (!FileOpenDialog.Execute()) return;
    std::string path = FileOpenDialog.FileName();
    // A typed name for a file that is not there changes nothing.
    if (!platform::fileExists(path)) return;
    // A file in the program folder is kept by its name; one chosen elsewhere by its
    // whole path, so that it is read from where the operator chose it.
    HexFileName = platform::extractFilePath(path) == ExeFolder ? platform::extractFileName(path) : path;
    CodedxfLabel.setCaption(platform::extractFileName(path));
    // The label shows only the file name. The engine checks the file through the full path built
    // from ExeFolder and HexFileName.
    FDownload->CheckHexFile(HexFilePath(ExeFolder, HexFileName));
}

// The path is built the same way as in CodeButtonClick.
void TMainForm::DownloadVrDemoButtonClick() { FDownload->DownloadVrDemoButtonClick(HexFilePath(ExeFolder, HexFileName)); }

void TMainForm::StopVrDemoButtonClick() { FDownload->StopVrDemoButtonClick(); }

void TMainForm::GetCrcVrDemoButtonClick() { FDownload->GetCrcVrDemoButtonClick(); }

} // namespace pellix
