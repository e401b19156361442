/*
 * Runs a console's parameter page: it keeps two copies of the definition items, FBoardItems for
 * what is read from the board and FFileItems for what is loaded from a configuration file, and
 * moves them between the board, the page's controls and files. Reads and writes to the board run
 * as a chain of Modbus requests, one item at a time in order, where each good reply starts the
 * next request and the last one runs a "done" step. Every chain start, finish or failure bumps
 * FChain, so replies that arrive for an earlier chain, or while none runs, are dropped. The four
 * buttons combine these pieces: Save reads the board (or collects from the controls) and writes a
 * file; Load reads a file and writes it to the board (or shows it); Verify and Compare read the
 * board and compare it with the file's set.
 */
#include "boardconsole/ParameterTransfer.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace boardconsole {

namespace {

// Put into both dialogs as their starting file name, so the name box opens with the pattern.
const char* const DialogFileName = "*.cnf";
const char* const DialogExt = "cnf";
const char* const DialogFilter = "Configuration Parameters (*.cnf)|*.cnf";

const char* DirectionText(TransferDirection direction)
{
    return direction == TransferDirection::Read ? "read" : "write";
}

// Names beyond this many make the line of missing keys end in "and N more".
constexpr std::size_t MissingNamesShown = 12;

// The keys of the first `count` items that a configuration file lacked, by section:
// "[Heating] Stage1; [Fan] Speed, Mode". An item without any of its keys is named by
// its key range ("Times0..41") when it has several registers.
std::string MissingKeysText(const ParameterItems& items, const std::vector<std::vector<std::string>>& missing,
                            std::size_t count)
{
    // Sections in order of first appearance, each with its keys in item and register order; names
    // counts every key, including the ones that will not be shown.
    std::vector<std::pair<std::string, std::vector<std::string>>> sections;
    std::size_t names = 0;
    for (std::size_t i = 0; i < count && i < missing.size() && i < items.size(); ++i) {
        const TParamDataStr& item = items[i];
        if (missing[i].empty())
            continue;
        std::vector<std::string> keys = missing[i];
        // An item with Registers 42 that lacks all 42 keys is shown as "Times0..41" and counts as
        // one name; a single-register item always keeps its one key.
        if (item.Registers > 1 && static_cast<std::int32_t>(keys.size()) == item.Registers)
            keys = {item.Ident + "0.." + std::to_string(item.Registers - 1)};
        auto section = std::find_if(sections.begin(), sections.end(),
                                    [&](const auto& s) { return s.first == item.Section; });
        if (section == sections.end())
            section = sections.insert(sections.end(), {item.Section, {}});
        for (std::string& key : keys) {
            section->second.push_back(std::move(key));
            ++names;
        }
    }
    std::string text;
    std::size_t shown = 0;
    for (const auto& [section, keys] : sections) {
        if (shown == MissingNamesShown)
            break;
        // Stops in the middle of a section once 12 names are shown; with 15 names in all the text
        // ends in " and 3 more".
        text += (text.empty() ? "[" : "; [") + section + "]";
        for (std::size_t k = 0; k < keys.size() && shown < MissingNamesShown; ++k, ++shown)
            text += (k == 0 ? " " : ", ") + keys[k];
    }
    if (shown < names)
        text += " and " + std::to_string(names - shown) + " more";
    return text;
}

} // namespace

// Sets up the dialogs, the look of the page and the button handlers; the handlers capture this, so
// the controls must not outlive the object.
TParameterTransfer::TParameterTransfer(platform::Form& form, ParametersPageControls controls, ConsoleLink link)
    : SaveDialog(form), OpenDialog(form), FForm(form), FControls(controls), FLink(std::move(link))
{
    SaveDialog.setTitle("Save Configuration Parameters");
    SaveDialog.setOverwritePrompt(true);
    OpenDialog.setTitle("Load Configuration Parameters");
    OpenDialog.setFileMustExist(true);
    for (platform::FileDialog* dialog : {static_cast<platform::FileDialog*>(&SaveDialog),
                                         static_cast<platform::FileDialog*>(&OpenDialog)}) {
        dialog->setDefaultExt(DialogExt);
        dialog->setFileName(DialogFileName);
        dialog->setFilter(DialogFilter);
    }
    // The page's design: each step appends a line the operator only reads; the bar
    // counts to 100 and shows the percentage.
    for (platform::Button* button :
         {FControls.SaveButton, FControls.LoadButton, FControls.VerifyButton, FControls.CompareButton})
        button->setWidth(80);
    FControls.ParametersMemo->setReadOnly(true);
    FControls.WritedxfProgressBar->setMin(0);
    FControls.WritedxfProgressBar->setMax(100);
    FControls.WritedxfProgressBar->setShowPercentage(true);
    FControls.SaveButton->OnClick = [this] { SaveButtonClick(); };
    FControls.LoadButton->OnClick = [this] { LoadButtonClick(); };
    FControls.VerifyButton->OnClick = [this] { VerifyButtonClick(); };
    FControls.CompareButton->OnClick = [this] { CompareButtonClick(); };
}

// Marks the object dead for callbacks of requests still queued in the client, which hold only a
// weak pointer to this flag.
TParameterTransfer::~TParameterTransfer()
{
    *FAlive = false;
}

// --- items ---------------------------------------------------------------------------

bool TParameterTransfer::ReadDefinitionFile(const std::string& path, std::span<const ParameterBinding> bindings)
{
    // The chain would go on with items that no longer exist.
    FailChain(TransferFailureKind::Cancelled);
    // FBindings is set even when the file is refused, and both item sets are then cleared, so
    // ItemCount() is 0 and every button stops at ReportUnavailable.
    DefinitionFile definition = boardconsole::ReadDefinitionFile(path, bindings);
    FBindings = bindings;
    FUnavailable.clear();
    if (!definition.Refusal.empty()) {
        AddLine(definition.Refusal);
        FUnavailable = path.empty() ? "Parameter set unavailable: " + definition.Reason
                                    : "Parameter set unavailable: definition file " + path + " refused, " +
                                          definition.Reason;
    }
    // Both sets start as the definition's items with all values zero, so Verify before any Load
    // compares the board with zeros.
    FBoardItems = definition.Items;
    FFileItems = std::move(definition.Items);
    FActiveItemCount = ItemCount();
    return definition.Refusal.empty();
}

void TParameterTransfer::FreeParameterItems()
{
    FailChain(TransferFailureKind::Cancelled);
    FFileItems.clear();
    FBoardItems.clear();
    FActiveItemCount = 0;
    // Takes the place of a definition's refusal reason so ReportUnavailable still names a cause.
    FUnavailable = "Parameter set unavailable: no definition file read";
}

void TParameterTransfer::SetActiveCount(int count)
{
    // Keeps the active count inside 0 .. ItemCount(); every chain and Apply/Collect loop relies on
    // it never exceeding the item vectors.
    FActiveItemCount = std::clamp(count, 0, ItemCount());
}

int TParameterTransfer::CountForFile() const
{
    // Without a ForFile rule every item takes part.
    return CountRules.ForFile ? CountRules.ForFile(ItemCount()) : ItemCount();
}

void TParameterTransfer::ApplyParameters(const ParameterItems& items)
{
    // Rows beyond the active count, the given items or the binding table are skipped; a row
    // without an Apply function is left as shown.
    const std::size_t rows = std::min({static_cast<std::size_t>(FActiveItemCount), items.size(), FBindings.size()});
    for (std::size_t i = 0; i < rows; ++i)
        if (FBindings[i].Apply)
            FBindings[i].Apply(items[i].Values.data());
}

void TParameterTransfer::CollectParameters(ParameterItems& items)
{
    const std::size_t rows = std::min({static_cast<std::size_t>(FActiveItemCount), items.size(), FBindings.size()});
    for (std::size_t i = 0; i < rows; ++i)
        if (FBindings[i].Collect)
            FBindings[i].Collect(items[i].Values.data());
}

bool TParameterTransfer::SaveConfigurationFile(const std::string& name)
{
    std::string error;
    // Saves what FBoardItems holds, so callers fill it first, from the board or from the controls.
    if (boardconsole::SaveConfigurationFile(name, FBoardItems, FActiveItemCount, &error))
        return true;
    AddLine(error);
    AddLine(ErrorText);
    return false;
}

bool TParameterTransfer::LoadConfigurationFile(const std::string& name)
{
    // Read into a copy: a refused file leaves the set of the last good one, which
    // Verify still compares with.
    ParameterItems items = FFileItems;
    // Reads every item of the definition, not only the active ones, so the count rules below can
    // look at the whole file.
    const ConfigurationFileRead read = boardconsole::LoadConfigurationFile(name, items, ItemCount());
    if (!read.Refusal.empty()) {
        AddLine(ConfigurationFileRefusal(name, read.Refusal));
        return false;
    }
    // A rule's answer outside 0 .. ItemCount() is clamped, so the held test never reaches past the
    // items.
    const int count =
        std::clamp(CountRules.ForFileItems ? CountRules.ForFileItems(ItemCount(), items) : ItemCount(), 0, ItemCount());
    int held = 0;
    // An item counts as held when the file has at least one of its keys: with count 10, held 6
    // passes and held 5 is refused.
    for (int i = 0; i < count && i < static_cast<int>(read.MissingKeys.size()); ++i)
        if (static_cast<std::int32_t>(read.MissingKeys[static_cast<std::size_t>(i)].size()) <
            items[static_cast<std::size_t>(i)].Registers)
            ++held;
    // Every key of a file that is not a set of this board reads 0: written to the
    // board, that would stop it. A set holds most of its items' keys; another board's
    // set, a list or an empty file holds few or none.
    if (held * 2 <= count) {
        AddLine(ConfigurationFileRefusal(name, "not a parameter set of this board (keys of " + std::to_string(held) +
                                                   " of its " + std::to_string(count) + " items)"));
        return false;
    }
    // Only now is the file's set accepted; FileLoaded may adjust it before the active count is
    // taken for it.
    FFileItems = std::move(items);
    if (CountRules.FileLoaded)
        CountRules.FileLoaded(FFileItems);
    SetActiveCount(CountForFile());
    const std::string missing =
        MissingKeysText(FFileItems, read.MissingKeys, static_cast<std::size_t>(FActiveItemCount));
    if (!missing.empty())
        AddLine("Missing in the file, read as 0: " + missing);
    return true;
}

bool TParameterTransfer::ReportUnavailable()
{
    // With items, the page goes on; without, it writes a line and callers return.
    if (ItemCount() > 0)
        return false;
    AddLine(FUnavailable.empty() ? "Parameter set unavailable" : FUnavailable);
    return true;
}

int TParameterTransfer::WriteOrderItem(int position) const
{
    // A WriteLastItem outside 0 .. active-1 leaves the order as it is.
    const int last = WriteLastItem;
    if (last < 0 || last >= FActiveItemCount || position < last)
        return position;
    // Moves item WriteLastItem to the end: with 5 active items and WriteLastItem 1, positions 0..4
    // write items 0, 2, 3, 4, 1.
    return position == FActiveItemCount - 1 ? last : position + 1;
}

// --- chains ----------------------------------------------------------------------------

void TParameterTransfer::StartChain(TransferDirection direction, std::function<void()> done)
{
    // A chain still running is failed as cancelled (with its memo lines and OnChainFailed) before
    // the new one takes its state.
    FailChain(TransferFailureKind::Cancelled);
    FDirection = direction;
    FTransferIndex = 0;
    if (direction == TransferDirection::Read)
        FReadAllDone = std::move(done);
    else
        FWriteAllDone = std::move(done);
    FRunning = true;
    // The new number makes every handler made for an earlier chain ignore its replies.
    ++FChain;
}

void TParameterTransfer::ReadAllParameters(std::function<void()> done)
{
    StartChain(TransferDirection::Read, std::move(done));
    ReadNextParameterItem();
}

void TParameterTransfer::WriteAllParameters(std::function<void()> done)
{
    StartChain(TransferDirection::Write, std::move(done));
    WriteNextParameterItem();
}

FunctionsStr TParameterTransfer::ChainCallbacks(std::uint64_t chain)
{
    const FunctionsStr window = FLink.Callbacks();
    FunctionsStr callbacks;
    // A weak pointer, so a callback that runs after the object is gone does nothing.
    std::weak_ptr<bool> alive = FAlive;
    // Only the chain's own requests carry its handlers; the window's record is left
    // as it is for the poll and the page reads.
    callbacks.OnGoodReply = [this, alive, chain](TModbusClient*, std::uint8_t, const std::uint8_t* pMsg,
                                                 std::uint16_t Length) {
        // A good reply counts only for the chain that sent it and only while it runs; the
        // direction decides whether it is taken as a read or a write acknowledgment.
        if (!alive.lock() || chain != FChain || !FRunning)
            return;
        if (FDirection == TransferDirection::Read)
            OnParameterItemRead(chain, pMsg, Length);
        else
            OnParameterItemWritten(chain);
    };
    callbacks.OnExceptionReply = [this, alive, chain, next = window.OnExceptionReply](
                                     TModbusClient* Sender, std::uint8_t Unit, const std::uint8_t* pMsg,
                                     std::uint16_t Length) {
        if (next)
            next(Sender, Unit, pMsg, Length);
        // The exception code is the message's second byte, or 0 when the message is shorter; the
        // window's handler has already run.
        if (alive.lock() && chain == FChain)
            FailChain(TransferFailureKind::Exception, pMsg && Length >= 2 ? pMsg[1] : 0);
    };
    // The window's time-out handler (the communication-error window) runs first.
    callbacks.OnReplyTimeout = [this, alive, chain, next = window.OnReplyTimeout](TModbusClient* Sender) {
        if (next)
            next(Sender);
        if (alive.lock() && chain == FChain)
            FailChain(TransferFailureKind::NoReply);
    };
    return callbacks;
}

void TParameterTransfer::ReadNextParameterItem()
{
    // Reaching the active count ends the chain; with no active items the chain finishes at once.
    if (FTransferIndex >= FActiveItemCount) {
        FinishChain();
        return;
    }
    if (!FLink.Connected()) {
        FailChain(TransferFailureKind::LinkLost);
        return;
    }
    const TParamDataStr& item = FBoardItems[static_cast<std::size_t>(FTransferIndex)];
    const FunctionsStr callbacks = ChainCallbacks(FChain);
    TModbusClient* client = FLink.Client();
    // A missing client or a request the client will not queue fails the chain at once, since no
    // reply would ever come.
    if (!client || !client->ReadHoldingRegisters(FLink.SlaveAddress(), item.FirstRegister,
                                                 static_cast<std::uint16_t>(item.Registers), FLink.RequestTimeout(),
                                                 &callbacks))
        FailChain(TransferFailureKind::Refused);
}

void TParameterTransfer::OnParameterItemRead(std::uint64_t, const std::uint8_t* pMsg, std::uint16_t Length)
{
    TParamDataStr& item = FBoardItems[static_cast<std::size_t>(FTransferIndex)];
    // A reply that does not hold the item's register count stops the chain before any value is
    // changed.
    if (!ReplyHoldsRegisters(pMsg, Length, static_cast<unsigned>(item.Registers))) {
        FailChain(TransferFailureKind::BadReply);
        return;
    }
    // Progress after the item: with 4 active items, item 0 gives 25 and item 3 gives 100.
    SetProgress((FTransferIndex * 100 + 100) / FActiveItemCount);
    for (std::int32_t k = 0; k < item.Registers; ++k)
        item.Values[static_cast<std::size_t>(k)] = ReplyRegister(pMsg, static_cast<unsigned>(k));
    ++FTransferIndex;
    ReadNextParameterItem();
}

void TParameterTransfer::WriteNextParameterItem()
{
    if (FTransferIndex >= FActiveItemCount) {
        FinishChain();
        return;
    }
    // Items are written in WriteOrderItem order, taken from the file's set.
    const TParamDataStr& item = FFileItems[static_cast<std::size_t>(WriteOrderItem(FTransferIndex))];
    const FunctionsStr callbacks = ChainCallbacks(FChain);
    TModbusClient* client = FLink.Client();
    bool queued = false;
    // A one-register item goes as a single-register write, a larger one as a multiple-register
    // write; both send each value's 16-bit pattern unchanged.
    if (client && item.Registers == 1) {
        queued = client->WriteSingleRegister(FLink.SlaveAddress(), item.FirstRegister,
                                             static_cast<std::uint16_t>(item.Values[0]), FLink.RequestTimeout(),
                                             &callbacks);
    } else if (client) {
        std::vector<std::uint16_t> values(item.Values.begin(), item.Values.end());
        queued = client->WriteMultipleRegisters(FLink.SlaveAddress(), item.FirstRegister,
                                                static_cast<std::uint16_t>(item.Registers), values.data(),
                                                FLink.RequestTimeout(), &callbacks);
    }
    if (!queued)
        FailChain(TransferFailureKind::Refused);
}

void TParameterTransfer::OnParameterItemWritten(std::uint64_t chain)
{
    if (OnItemWritten) {
        OnItemWritten(WriteOrderItem(FTransferIndex));
        // OnItemWritten may fail or restart the chain; then this chain's state belongs to another
        // and must not be advanced.
        if (chain != FChain || !FRunning)
            return;   // the console ended the chain
    }
    ++FTransferIndex;
    SetProgress(FTransferIndex * 100 / FActiveItemCount);
    WriteNextParameterItem();
}

void TParameterTransfer::FinishChain()
{
    FRunning = false;
    // Bumped before the done step runs, so late replies are dropped and done may start a new chain
    // without meeting this one's handlers.
    ++FChain;
    std::function<void()> done =
        FDirection == TransferDirection::Read ? std::move(FReadAllDone) : std::move(FWriteAllDone);
    FReadAllDone = nullptr;
    FWriteAllDone = nullptr;
    // Finishing does not give the page back; each done step of the buttons does, and RunGuarded
    // does when a step throws.
    if (done)
        RunGuarded(done);
}

void TParameterTransfer::FailChain(TransferFailureKind kind, std::uint8_t exceptionCode)
{
    if (!FRunning)
        return;
    // A write failure reports the item in write order, the one actually being sent.
    const int item = FDirection == TransferDirection::Write ? WriteOrderItem(FTransferIndex) : FTransferIndex;
    const TransferFailure failure{FDirection, kind, item, exceptionCode};
    FRunning = false;
    // From here on, handlers of this chain ignore their replies, and its done step is dropped and
    // never runs.
    ++FChain;
    FReadAllDone = nullptr;
    FWriteAllDone = nullptr;

    std::string subject = "item " + std::to_string(failure.Item);
    if (failure.Item >= 0 && failure.Item < ItemCount()) {
        const TParamDataStr& item = FBoardItems[static_cast<std::size_t>(failure.Item)];
        subject += " (" + item.Section + " " + item.Ident + ")";
    }
    const std::string what = std::string(DirectionText(failure.Direction)) + " of " + subject;
    switch (kind) {
    case TransferFailureKind::NoReply: AddLine("No reply to the " + what); break;
    case TransferFailureKind::Exception:
        AddLine("The board refused the " + what + " (exception " + std::to_string(exceptionCode) + ")");
        break;
    case TransferFailureKind::Refused: AddLine("The " + what + " could not be sent"); break;
    case TransferFailureKind::LinkLost: AddLine("The link closed before the " + what); break;
    case TransferFailureKind::BadReply: AddLine("Short reply to the " + what); break;
    case TransferFailureKind::Cancelled: AddLine("Transfer stopped at the " + what); break;
    }
    AddLine(ErrorText);
    // Re-enables the buttons that BeginChain disabled, since no done step will run.
    GiveBackPage();
    if (OnChainFailed)
        OnChainFailed(failure);
}

void TParameterTransfer::LinkLost()
{
    FailChain(TransferFailureKind::LinkLost);
}

void TParameterTransfer::RunGuarded(const std::function<void()>& step)
{
    try {
        step();
    } catch (...) {
        // An exception from a done step is reported by the application and the page is given back;
        // it does not leave the buttons disabled.
        FForm.app().handleException(std::current_exception());
        GiveBackPage();
    }
}

// --- the page ------------------------------------------------------------------------------

void TParameterTransfer::BeginChain(TransferDirection direction, std::function<void()> done)
{
    SetProgress(0);
    // The buttons stay disabled until a done step, a failure or RunGuarded calls GiveBackPage.
    SetButtonsEnabled(false);
    if (direction == TransferDirection::Read) {
        AddLine(ReadFromBoardText);
        ReadAllParameters(std::move(done));
    } else {
        AddLine(WriteToBoardText);
        WriteAllParameters(std::move(done));
    }
}

void TParameterTransfer::GiveBackPage()
{
    SetButtonsEnabled(true);
    SetProgress(0);
}

void TParameterTransfer::SetButtonsEnabled(bool enabled)
{
    for (platform::Button* button :
         {FControls.SaveButton, FControls.LoadButton, FControls.VerifyButton, FControls.CompareButton})
        button->setEnabled(enabled);
}

void TParameterTransfer::SetProgress(int position)
{
    FControls.WritedxfProgressBar->setPosition(position);
}

void TParameterTransfer::AddLine(const std::string& line)
{
    FControls.ParametersMemo->addLine(line);
}

bool TParameterTransfer::LoadChosenFile()
{
    OpenDialog.setInitialDir(platform::currentDirectory());
    if (!OpenDialog.Execute())
        return false;
    const std::string name = OpenDialog.FileName();
    // Anything that exists goes on to be read, so that a folder or a device chosen as
    // the file is refused with its reason rather than in silence.
    std::error_code error;
    // A name that does not exist is dropped in silence; anything else goes to
    // LoadConfigurationFile, which refuses what it cannot read.
    if (!std::filesystem::exists(name, error))
        return false;
    AddLine(LoadFromFileText + name);
    return LoadConfigurationFile(name);
}

void TParameterTransfer::SaveButtonClick()
{
    if (FRunning || ReportUnavailable())
        return;
    SaveDialog.setInitialDir(platform::currentDirectory());
    if (!SaveDialog.Execute())
        return;
    FSaveFileName = SaveDialog.FileName();
    // A file that Load would refuse stays as it is: a set saved into it could not be
    // loaded again. Refused before the board is read, so the engineer does not wait for
    // a set that has nowhere to go.
    if (const std::string reason = SaveTargetRefusal(FSaveFileName); !reason.empty()) {
        AddLine(ConfigurationFileRefusal(FSaveFileName, reason));
        return;
    }
    // Without a ForSave rule every item is saved.
    SetActiveCount(CountRules.ForSave ? CountRules.ForSave(ItemCount()) : ItemCount());
    if (FLink.Connected()) {
        BeginChain(TransferDirection::Read, [this] { OnBoardReadForSave(); });
        return;
    }
    // A text that is not a number stops here: the operator sees the conversion error,
    // and neither a memo line nor a file is written.
    try {
        // The controls are the source when no board is connected; Collect may throw for a text
        // that is not a number.
        CollectParameters(FBoardItems);
    } catch (...) {
        FForm.app().handleException(std::current_exception());
        return;
    }
    AddLine(SaveToFileText + FSaveFileName);
    SaveConfigurationFile(FSaveFileName);
}

void TParameterTransfer::LoadButtonClick()
{
    if (FRunning || ReportUnavailable())
        return;
    if (!LoadChosenFile())
        return;
    if (FLink.Connected()) {
        BeginChain(TransferDirection::Write, [this] { OnBoardWritten(); });
        return;
    }
    ApplyParameters(FFileItems);
}

void TParameterTransfer::VerifyButtonClick()
{
    if (FRunning || ReportUnavailable() || !FLink.Connected())
        return;
    // Verify compares the set last loaded with the same number of items that Load used for it.
    SetActiveCount(CountForFile());
    BeginChain(TransferDirection::Read, [this] { CompareParameterSets(); });
}

void TParameterTransfer::CompareButtonClick()
{
    if (FRunning || ReportUnavailable() || !FLink.Connected())
        return;
    if (!LoadChosenFile())
        return;
    // The active count is the one LoadConfigurationFile just set for the chosen file.
    BeginChain(TransferDirection::Read, [this] { CompareParameterSets(); });
}

void TParameterTransfer::OnBoardReadForSave()
{
    // The pages show what the board holds.
    ApplyParameters(FBoardItems);
    AddLine(SaveToFileText + FSaveFileName);
    SaveConfigurationFile(FSaveFileName);
    GiveBackPage();
}

void TParameterTransfer::OnBoardWritten()
{
    ApplyParameters(FFileItems);
    GiveBackPage();
}

void TParameterTransfer::CompareParameterSets()
{
    // Items are compared only up to the active count; the first difference ends the loop and gives
    // ErrorText.
    const std::size_t n = std::min({static_cast<std::size_t>(FActiveItemCount), FBoardItems.size(), FFileItems.size()});
    bool same = true;
    for (std::size_t i = 0; i < n && same; ++i)
        same = FBoardItems[i].Values == FFileItems[i].Values;
    AddLine(same ? CompareOkText : ErrorText);
    GiveBackPage();
}

} // namespace boardconsole
