#pragma once
// The Parameters page of both consoles: Save reads every parameter item from the board
// (offline: collects it from the window's controls) into a configuration file, Load
// writes a configuration file to the board (offline: shows it in the controls), Verify
// compares the board with the file loaded last, Compare loads a file and compares the
// board with it. The page's controls belong to the console; this controller runs them.
//
// Transfers are chains: each item's request goes out from the reply handler of the one
// before. Every chain carries its own number in its requests' callbacks, so a reply
// that comes after its chain has ended (a TCP client sends a timed-out request again
// once it has reconnected) is ignored. A chain that meets an exception reply, a final
// time-out, a refused request or a closed link ends: a line that names the item and
// "ERROR!" in the memo, the four buttons enabled again, progress 0, then OnChainFailed.
//
// How a console uses it:
//
//     boardconsole::TParameterTransfer FTransfer{*this,
//         {&SaveButton, &LoadButton, &VerifyButton, &CompareButton, &ParametersMemo,
//          &WritedxfProgressBar},
//         link};                                             // ConsoleLink.h
//     // at creation and after a board-type change (unless FTransfer.ChainRunning()):
//     FTransfer.FreeParameterItems();
//     FTransfer.ReadDefinitionFile(FDefinitionPath, ParameterBindingTables[FBoardType]);
//     // in the disconnect handlers (TCP OnDisconnect, serial OnDisconnect, Disconnect):
//     FTransfer.LinkLost();
//
// The controller designs the page's controls (button widths, a read-only memo, a bar of
// 0 .. 100 with its percentage) and binds the four buttons' OnClick itself. A console that transfers only
// part of its items (the K5 base set) sets CountRules; the other console keeps the
// defaults (every item). A console whose board moves away when one item is written
// (the K5 controller's own unit address) sets WriteLastItem and follows the board in
// OnItemWritten.
//
// Files are checked before anything is sent or shown: a definition file that cannot be
// read or does not fit the table leaves the page without a set (each button then says
// so), and a configuration file that cannot be read, is not text or is not a set of
// this board is refused with a line that names it.

#include "boardconsole/ConsoleLink.h"
#include "boardconsole/ParameterFiles.h"
#include "platform/controls/Controls.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

namespace boardconsole {

// The page's controls, owned by the console's window.
struct ParametersPageControls {
    platform::Button* SaveButton = nullptr;       // "Save"
    platform::Button* LoadButton = nullptr;       // "Load"
    platform::Button* VerifyButton = nullptr;     // "Verify"
    platform::Button* CompareButton = nullptr;    // "Compare"
    platform::Memo* ParametersMemo = nullptr;
    platform::ProgressBar* WritedxfProgressBar = nullptr;   // 0 .. 100
};

// How many items the next transfer, apply, collect and compare use (FActiveItemCount).
// Each rule gets the definition's item count; the result is kept within 0 .. that count.
struct TransferCountRules {
    // Save, right after the dialog and before the link test. Default: every item.
    std::function<int(int itemCount)> ForSave;
    // The count that a configuration file just read would use (Load, Compare), given
    // its items, before it is taken: the file is judged over these items. Default:
    // every item.
    std::function<int(int itemCount, const ParameterItems& fileItems)> ForFileItems;
    // A configuration file has been taken into the file items (Load, Compare): the
    // console may note what it holds (whether it has the extended set) for ForFile.
    // A refused file never gets here.
    std::function<void(const ParameterItems& fileItems)> FileLoaded;
    // After FileLoaded, and for Verify, which compares with the file loaded last.
    // Default: every item.
    std::function<int(int itemCount)> ForFile;
};

enum class TransferDirection { Read, Write };
enum class TransferFailureKind {
    NoReply,     // the request's final time-out
    Exception,   // the board answered with an exception
    Refused,     // the client refused the request (link closed, queue full)
    LinkLost,    // the link closed while the chain ran
    BadReply,    // a reply too short for the item
    Cancelled,   // the items were replaced or freed, or another chain started
};
struct TransferFailure {
    TransferDirection Direction = TransferDirection::Read;
    TransferFailureKind Kind = TransferFailureKind::NoReply;
    int Item = 0;                    // index of the item in transfer (its definition index)
    std::uint8_t ExceptionCode = 0;  // Exception only
};

// The memo texts of the page.
inline constexpr const char* ReadFromBoardText = "Read Configuration From Board...";
inline constexpr const char* WriteToBoardText = "Write Configuration To Board...";
inline constexpr const char* SaveToFileText = "Save Configuration To File: ";
inline constexpr const char* LoadFromFileText = "Load Configuration From File: ";
inline constexpr const char* CompareOkText = "OK!";
inline constexpr const char* ErrorText = "ERROR!";

class TParameterTransfer {
public:
    TParameterTransfer(platform::Form& form, ParametersPageControls controls, ConsoleLink link);
    ~TParameterTransfer();
    TParameterTransfer(const TParameterTransfer&) = delete;
    TParameterTransfer& operator=(const TParameterTransfer&) = delete;

    // --- items -----------------------------------------------------------------------
    // Reads the definition file at path for this binding table into both item arrays
    // (replacing what they held). A file that cannot be read or does not fit the table
    // is refused whole: no items, a line in the memo that names it and says why, and
    // false returned; the four buttons then only say that the parameter set is
    // unavailable. The active count becomes the item count. A console does not call it
    // while a chain runs (see ChainRunning); if it does, the chain ends.
    bool ReadDefinitionFile(const std::string& path, std::span<const ParameterBinding> bindings);
    // Frees both item arrays. A chain still running is ended first (as failed).
    void FreeParameterItems();
    int ItemCount() const { return static_cast<int>(FBoardItems.size()); }
    int ActiveItemCount() const { return FActiveItemCount; }
    const ParameterItems& FileItems() const { return FFileItems; }
    const ParameterItems& BoardItems() const { return FBoardItems; }
    ParameterItems& FileItems() { return FFileItems; }
    ParameterItems& BoardItems() { return FBoardItems; }
    std::span<const ParameterBinding> Bindings() const { return FBindings; }

    // Rows 0 .. ActiveItemCount - 1 of the binding table over these items.
    void ApplyParameters(const ParameterItems& items);
    // Collect may throw platform::EConvertError; the items keep what was collected before.
    void CollectParameters(ParameterItems& items);

    // The first ActiveItemCount board items into a file; false (and a memo line) when
    // the file could not be written.
    bool SaveConfigurationFile(const std::string& name);
    // Every file item from a file; then CountRules.FileLoaded and the active count by
    // CountRules.ForFile. A file that cannot be read, is not text, or is not this
    // board's set (it holds no key of half or more of the items the operation uses:
    // the other console's set shares a few names with this one) is refused: a memo
    // line names it and the reason, the file items and the active count stay as they
    // were, and false is returned. Items of an accepted file whose keys it lacks are
    // named in a memo line (they read 0).
    bool LoadConfigurationFile(const std::string& name);

    // --- chains ----------------------------------------------------------------------
    // Reads board items 0 .. ActiveItemCount - 1, then calls done.
    void ReadAllParameters(std::function<void()> done);
    // Writes file items 0 .. ActiveItemCount - 1 (function 6 for one register, 16 for
    // more), then calls done.
    void WriteAllParameters(std::function<void()> done);
    // An item that the write chain sends after all the others, or -1: the K5
    // controller's own unit address, which moves the controller once it is written.
    int WriteLastItem = -1;
    // After the board's reply to the write of an item (its definition index), before
    // the chain goes on.
    std::function<void(int item)> OnItemWritten;
    // A chain is running: the consoles refuse a board-type change (F1/F2) meanwhile.
    bool ChainRunning() const { return FRunning; }
    int TransferIndex() const { return FTransferIndex; }
    // The item (definition index) whose write is on its way while a write chain runs;
    // -1 otherwise.
    int ItemBeingWritten() const
    {
        return FRunning && FDirection == TransferDirection::Write ? WriteOrderItem(FTransferIndex) : -1;
    }
    // The console's link went down: a running chain ends as failed.
    void LinkLost();

    // --- the page ----------------------------------------------------------------------
    void SaveButtonClick();
    void LoadButtonClick();
    void VerifyButtonClick();
    void CompareButtonClick();
    // Completions of the chains.
    void OnBoardReadForSave();
    void OnBoardWritten();
    void CompareParameterSets();

    TransferCountRules CountRules;
    // After a failed chain has written its lines and given the buttons back.
    std::function<void(const TransferFailure&)> OnChainFailed;

    // "Save Configuration Parameters" / "Load Configuration Parameters", "*.cnf".
    platform::SaveDialog SaveDialog;
    platform::OpenDialog OpenDialog;

private:
    void StartChain(TransferDirection direction, std::function<void()> done);
    void ReadNextParameterItem();
    void WriteNextParameterItem();
    void OnParameterItemRead(std::uint64_t chain, const std::uint8_t* pMsg, std::uint16_t Length);
    void OnParameterItemWritten(std::uint64_t chain);
    FunctionsStr ChainCallbacks(std::uint64_t chain);
    void FinishChain();
    void FailChain(TransferFailureKind kind, std::uint8_t exceptionCode = 0);
    // Progress 0, the buttons disabled, the chain's memo line, then the chain.
    void BeginChain(TransferDirection direction, std::function<void()> done);
    // The end of every operation that disabled the page: buttons enabled, progress 0.
    void GiveBackPage();
    void SetButtonsEnabled(bool enabled);
    void SetProgress(int position);
    void AddLine(const std::string& line);
    // The open dialog; an existing file chosen is named in the memo and read into the
    // file items. False when cancelled, missing or refused (then nothing changed).
    bool LoadChosenFile();
    void SetActiveCount(int count);
    int CountForFile() const;
    // The definition index of the item at place `position` of the write order.
    int WriteOrderItem(int position) const;
    // Without items (no usable definition file): says so in the memo and returns true;
    // the button then does nothing else.
    bool ReportUnavailable();
    // Runs a completion; an exception it throws is shown, and the page is given back.
    void RunGuarded(const std::function<void()>& step);

    platform::Form& FForm;
    ParametersPageControls FControls;
    ConsoleLink FLink;
    std::span<const ParameterBinding> FBindings;
    ParameterItems FFileItems;
    ParameterItems FBoardItems;
    int FActiveItemCount = 0;
    int FTransferIndex = 0;
    std::function<void()> FReadAllDone;
    std::function<void()> FWriteAllDone;
    std::string FSaveFileName;
    // Why there is no parameter set (the definition file was refused), as a memo line.
    std::string FUnavailable;
    TransferDirection FDirection = TransferDirection::Read;
    bool FRunning = false;
    // Number of the running chain (or of the last one); a callback of another is stale.
    std::uint64_t FChain = 0;
    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};

} // namespace boardconsole
