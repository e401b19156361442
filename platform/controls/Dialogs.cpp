/*
 * Implements the scripted dialog service used by tests and the two file dialog components forms
 * own. ScriptedDialogs appends a Record for every box before calling onShow. Message boxes are
 * answered from FAnswers, or else with the first button of the set. File dialogs are answered from
 * FFileNames, or else with nullopt. OpenDialog and SaveDialog send their FileDialogRequest through
 * the owner form's dialogs() service and store the chosen name back into the request, with the
 * default extension added.
 */
#include "platform/controls/Dialogs.h"

#include "platform/controls/Form.h"
#include "platform/core/Paths.h"

namespace platform {

namespace {
// The answer used when none is queued is the leftmost button of the set: YesNoCancel gives mrYes,
// and OK and OKCancel fall to mrOk.
ModalResult firstButton(MsgButtons buttons) {
    switch (buttons) {
    case MsgButtons::YesNo:
    case MsgButtons::YesNoCancel: return mrYes;
    case MsgButtons::RetryCancel: return mrRetry;
    case MsgButtons::AbortRetryIgnore: return mrAbort;
    default: return mrOk;
    }
}

// Appends ".ext" only when both strings are non-empty and extractFileExt finds no extension:
// "setup" with "cnf" gives "setup.cnf", while "setup.txt" is left unchanged.
std::string withDefaultExt(std::string name, const std::string& defaultExt) {
    if (defaultExt.empty() || name.empty()) return name;
    if (!extractFileExt(name).empty()) return name;
    return name + "." + defaultExt;
}
} // namespace

ModalResult ScriptedDialogs::messageBox(const std::string& text, const std::string& caption,
                                        MsgIcon icon, MsgButtons buttons) {
    Record r;
    r.kind = Kind::Message;
    r.text = text;
    r.caption = caption;
    r.icon = icon;
    r.buttons = buttons;
    // Queued answers are used up one per box, in order, so a test must queue them in the same
    // order the boxes appear.
    if (!FAnswers.empty()) {
        r.answer = FAnswers.front();
        FAnswers.pop_front();
    } else {
        r.answer = firstButton(buttons);
    }
    FRecords.push_back(r);
    // The record is already in FRecords, so an onShow handler can read last() while the box counts
    // as open.
    if (onShow) onShow(r);
    return r.answer;
}

void ScriptedDialogs::exceptionBox(const std::string& message, const std::string& caption) {
    Record r;
    r.kind = Kind::Exception;
    r.text = message;
    r.caption = caption;
    r.icon = MsgIcon::Error;
    r.answer = mrOk;
    FRecords.push_back(r);
    if (onShow) onShow(r);
}

std::optional<std::string> ScriptedDialogs::answerFileDialog(Kind kind, const FileDialogRequest& request) {
    Record r;
    r.kind = kind;
    r.caption = request.Title;
    r.request = request;
    // When the queue is empty, fileName stays nullopt, which Execute treats as Cancel.
    if (!FFileNames.empty()) {
        r.fileName = FFileNames.front();
        FFileNames.pop_front();
    }
    FRecords.push_back(r);
    if (onShow) onShow(r);
    return r.fileName;
}

std::optional<std::string> ScriptedDialogs::openFile(const FileDialogRequest& request) {
    return answerFileDialog(Kind::Open, request);
}

std::optional<std::string> ScriptedDialogs::saveFile(const FileDialogRequest& request) {
    return answerFileDialog(Kind::Save, request);
}

std::vector<ScriptedDialogs::Record> ScriptedDialogs::messages() const {
    std::vector<Record> out;
    for (const auto& r : FRecords)
        if (r.kind == Kind::Message || r.kind == Kind::Exception) out.push_back(r);
    return out;
}

std::size_t ScriptedDialogs::count(Kind kind) const {
    std::size_t n = 0;
    for (const auto& r : FRecords) n += r.kind == kind ? 1 : 0;
    return n;
}

bool ScriptedDialogs::shown(const std::string& text) const {
    for (const auto& r : FRecords)
        if ((r.kind == Kind::Message || r.kind == Kind::Exception) && r.text == text) return true;
    return false;
}

bool OpenDialog::Execute() {
    auto name = FOwner.dialogs().openFile(FRequest);
    // An empty name also counts as Cancel, and FileName then keeps its previous value.
    if (!name || name->empty()) return false;
    FRequest.FileName = withDefaultExt(*name, FRequest.DefaultExt);
    return true;
}

bool SaveDialog::Execute() {
    auto name = FOwner.dialogs().saveFile(FRequest);
    if (!name || name->empty()) return false;
    FRequest.FileName = withDefaultExt(*name, FRequest.DefaultExt);
    return true;
}

} // namespace platform
