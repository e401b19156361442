#include "boardconsole/ParameterTransfer.h"

#include <algorithm>

namespace boardconsole {

namespace {

const char* const DialogFileName = "*.cnf";
const char* const DialogExt = "cnf";
const char* const DialogFilter = "Configuration Parameters (*.cnf)|*.cnf";

const char* DirectionText(TransferDirection direction)
{
    return direction == TransferDirection::Read ? "read" : "write";
}

} // namespace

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

TParameterTransfer::~TParameterTransfer()
{
    *FAlive = false;
}

// --- items ---------------------------------------------------------------------------

bool TParameterTransfer::ReadDefinitionFile(const std::string& path, std::span<const ParameterBinding> bindings)
{
    // The chain would go on with items that no longer exist.
    FailChain(TransferFailureKind::Cancelled);
    DefinitionFile definition = boardconsole::ReadDefinitionFile(path, bindings);
    FBindings = bindings;
    if (!definition.Refusal.empty())
        AddLine(definition.Refusal);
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
}

void TParameterTransfer::SetActiveCount(int count)
{
    FActiveItemCount = std::clamp(count, 0, ItemCount());
}

int TParameterTransfer::CountForFile() const
{
    return CountRules.ForFile ? CountRules.ForFile(ItemCount()) : ItemCount();
}

void TParameterTransfer::ApplyParameters(const ParameterItems& items)
{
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
    if (boardconsole::SaveConfigurationFile(name, FBoardItems, FActiveItemCount, &error))
        return true;
    AddLine(error);
    AddLine(ErrorText);
    return false;
}

void TParameterTransfer::LoadConfigurationFile(const std::string& name)
{
    boardconsole::LoadConfigurationFile(name, FFileItems, ItemCount());
    if (CountRules.FileLoaded)
        CountRules.FileLoaded(FFileItems);
    SetActiveCount(CountForFile());
}

// --- chains ----------------------------------------------------------------------------

void TParameterTransfer::StartChain(TransferDirection direction, std::function<void()> done)
{
    FailChain(TransferFailureKind::Cancelled);
    FDirection = direction;
    FTransferIndex = 0;
    if (direction == TransferDirection::Read)
        FReadAllDone = std::move(done);
    else
        FWriteAllDone = std::move(done);
    FRunning = true;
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
    std::weak_ptr<bool> alive = FAlive;
    // Only the chain's own requests carry its handlers; the window's record is left
    // as it is for the poll and the page reads.
    callbacks.OnGoodReply = [this, alive, chain](TModbusClient*, std::uint8_t, const std::uint8_t* pMsg,
                                                 std::uint16_t Length) {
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
    if (!client || !client->ReadHoldingRegisters(FLink.SlaveAddress(), item.FirstRegister,
                                                 static_cast<std::uint16_t>(item.Registers), FLink.RequestTimeout(),
                                                 &callbacks))
        FailChain(TransferFailureKind::Refused);
}

void TParameterTransfer::OnParameterItemRead(std::uint64_t, const std::uint8_t* pMsg, std::uint16_t Length)
{
    TParamDataStr& item = FBoardItems[static_cast<std::size_t>(FTransferIndex)];
    if (!ReplyHoldsRegisters(pMsg, Length, static_cast<unsigned>(item.Registers))) {
        FailChain(TransferFailureKind::BadReply);
        return;
    }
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
    const TParamDataStr& item = FFileItems[static_cast<std::size_t>(FTransferIndex)];
    const FunctionsStr callbacks = ChainCallbacks(FChain);
    TModbusClient* client = FLink.Client();
    bool queued = false;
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

void TParameterTransfer::OnParameterItemWritten(std::uint64_t)
{
    ++FTransferIndex;
    SetProgress(FTransferIndex * 100 / FActiveItemCount);
    WriteNextParameterItem();
}

void TParameterTransfer::FinishChain()
{
    FRunning = false;
    ++FChain;
    std::function<void()> done =
        FDirection == TransferDirection::Read ? std::move(FReadAllDone) : std::move(FWriteAllDone);
    FReadAllDone = nullptr;
    FWriteAllDone = nullptr;
    if (done)
        RunGuarded(done);
}

void TParameterTransfer::FailChain(TransferFailureKind kind, std::uint8_t exceptionCode)
{
    if (!FRunning)
        return;
    const TransferFailure failure{FDirection, kind, FTransferIndex, exceptionCode};
    FRunning = false;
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
        FForm.app().handleException(std::current_exception());
        GiveBackPage();
    }
}

// --- the page ------------------------------------------------------------------------------

void TParameterTransfer::BeginChain(TransferDirection direction, std::function<void()> done)
{
    SetProgress(0);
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
    if (!platform::fileExists(name))
        return false;
    AddLine(LoadFromFileText + name);
    LoadConfigurationFile(name);
    return true;
}

void TParameterTransfer::SaveButtonClick()
{
    if (FRunning)
        return;
    SaveDialog.setInitialDir(platform::currentDirectory());
    if (!SaveDialog.Execute())
        return;
    FSaveFileName = SaveDialog.FileName();
    SetActiveCount(CountRules.ForSave ? CountRules.ForSave(ItemCount()) : ItemCount());
    if (FLink.Connected()) {
        BeginChain(TransferDirection::Read, [this] { OnBoardReadForSave(); });
        return;
    }
    // A text that is not a number stops here: the operator sees the conversion error,
    // and neither a memo line nor a file is written.
    try {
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
    if (FRunning)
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
    if (FRunning || !FLink.Connected())
        return;
    SetActiveCount(CountForFile());
    BeginChain(TransferDirection::Read, [this] { CompareParameterSets(); });
}

void TParameterTransfer::CompareButtonClick()
{
    if (FRunning || !FLink.Connected())
        return;
    if (!LoadChosenFile())
        return;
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
    const std::size_t n = std::min({static_cast<std::size_t>(FActiveItemCount), FBoardItems.size(), FFileItems.size()});
    bool same = true;
    for (std::size_t i = 0; i < n && same; ++i)
        same = FBoardItems[i].Values == FFileItems[i].Values;
    AddLine(same ? CompareOkText : ErrorText);
    GiveBackPage();
}

} // namespace boardconsole
