#pragma once
// Message boxes and file dialogs as a service the application provides.
// The program installs QtDialogs (platform/qt); tests install ScriptedDialogs, which
// records every box and answers from queues, so nothing ever blocks in a test.
// Forms reach the service through form.dialogs() (= their Application's), or
// through the components OpenDialog / SaveDialog below.

#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class Form;

// Results of message boxes and modal forms (the values of the Windows IDOK...).
using ModalResult = int;
constexpr ModalResult mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4,
                      mrIgnore = 5, mrYes = 6, mrNo = 7;

enum class MsgIcon { None, Error, Question, Warning, Information };
enum class MsgButtons { OK, OKCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };

// Message box flags as the Windows message box takes them (Application::MessageBox).
constexpr unsigned MB_OK = 0x00, MB_OKCANCEL = 0x01, MB_ABORTRETRYIGNORE = 0x02,
                   MB_YESNOCANCEL = 0x03, MB_YESNO = 0x04, MB_RETRYCANCEL = 0x05,
                   MB_ICONERROR = 0x10, MB_ICONQUESTION = 0x20, MB_ICONWARNING = 0x30,
                   MB_ICONINFORMATION = 0x40;

struct FileDialogRequest {
    std::string Title;
    std::string DefaultExt;     // without the dot: "cnf"; added when the name has none
    std::string Filter;         // "Config files (*.cnf)|*.cnf|All files (*.*)|*.*"
    int FilterIndex = 1;        // 1-based, as the filter pairs are counted
    std::string InitialDir;
    std::string FileName;       // proposed name
    bool OverwritePrompt = false;   // save: ask before replacing an existing file
    bool FileMustExist = false;     // open: refuse a name that does not exist
};

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // Modal message box; returns the button chosen (mrOk, mrYes, ...).
    virtual ModalResult messageBox(const std::string& text, const std::string& caption,
                                   MsgIcon icon, MsgButtons buttons) = 0;
    // The application's exception box: the error's message with the application's
    // title as caption and the error icon, an OK button.
    virtual void exceptionBox(const std::string& message, const std::string& caption) = 0;
    // File dialogs: the chosen full path, or nullopt when cancelled.
    virtual std::optional<std::string> openFile(const FileDialogRequest& request) = 0;
    virtual std::optional<std::string> saveFile(const FileDialogRequest& request) = 0;
};

// Records every box; answers message boxes from a queue (default: the first button,
// mrOk / mrYes / mrRetry / mrAbort) and file dialogs from a queue of names
// (default: cancelled). onShow runs while a box is "open", after it was recorded.
class ScriptedDialogs : public Dialogs {
public:
    enum class Kind { Message, Exception, Open, Save };
    struct Record {
        Kind kind = Kind::Message;
        std::string text;          // message text or exception message
        std::string caption;       // box caption (file dialogs: Title)
        MsgIcon icon = MsgIcon::None;
        MsgButtons buttons = MsgButtons::OK;
        FileDialogRequest request; // file dialogs
        ModalResult answer = mrNone;
        std::optional<std::string> fileName;   // the file dialog's answer
    };

    ModalResult messageBox(const std::string& text, const std::string& caption,
                           MsgIcon icon, MsgButtons buttons) override;
    void exceptionBox(const std::string& message, const std::string& caption) override;
    std::optional<std::string> openFile(const FileDialogRequest& request) override;
    std::optional<std::string> saveFile(const FileDialogRequest& request) override;

    // Answers for the next message boxes, in order.
    void queueAnswer(ModalResult answer) { FAnswers.push_back(answer); }
    // Answers for the next file dialogs, in order (nullopt = Cancel).
    void queueFileName(std::optional<std::string> name) { FFileNames.push_back(std::move(name)); }

    const std::vector<Record>& records() const { return FRecords; }
    // Message and exception boxes only, in order.
    std::vector<Record> messages() const;
    std::size_t count(Kind kind) const;
    // True if any message or exception box showed exactly this text.
    bool shown(const std::string& text) const;
    const Record& last() const { return FRecords.back(); }
    bool empty() const { return FRecords.empty(); }
    void clear() { FRecords.clear(); }

    std::function<void(const Record&)> onShow;

private:
    std::optional<std::string> answerFileDialog(Kind kind, const FileDialogRequest& request);

    std::vector<Record> FRecords;
    std::deque<ModalResult> FAnswers;
    std::deque<std::optional<std::string>> FFileNames;
};

// The VCL-style dialog components a form owns (FileOpenDialog, SaveDialog1, ...).
class FileDialog {
public:
    explicit FileDialog(Form& owner) : FOwner(owner) {}
    virtual ~FileDialog() = default;
    FileDialog(const FileDialog&) = delete;
    FileDialog& operator=(const FileDialog&) = delete;

    const std::string& Title() const { return FRequest.Title; }
    void setTitle(std::string v) { FRequest.Title = std::move(v); }
    const std::string& DefaultExt() const { return FRequest.DefaultExt; }
    void setDefaultExt(std::string v) { FRequest.DefaultExt = std::move(v); }
    const std::string& Filter() const { return FRequest.Filter; }
    void setFilter(std::string v) { FRequest.Filter = std::move(v); }
    int FilterIndex() const { return FRequest.FilterIndex; }
    void setFilterIndex(int v) { FRequest.FilterIndex = v; }
    const std::string& InitialDir() const { return FRequest.InitialDir; }
    void setInitialDir(std::string v) { FRequest.InitialDir = std::move(v); }
    const std::string& FileName() const { return FRequest.FileName; }
    void setFileName(std::string v) { FRequest.FileName = std::move(v); }
    bool OverwritePrompt() const { return FRequest.OverwritePrompt; }
    void setOverwritePrompt(bool v) { FRequest.OverwritePrompt = v; }
    bool FileMustExist() const { return FRequest.FileMustExist; }
    void setFileMustExist(bool v) { FRequest.FileMustExist = v; }

    // Shows the dialog; true and FileName() set when the operator chose a file.
    virtual bool Execute() = 0;

protected:
    Form& FOwner;
    FileDialogRequest FRequest;
};

class OpenDialog : public FileDialog {
public:
    using FileDialog::FileDialog;
    bool Execute() override;
};

class SaveDialog : public FileDialog {
public:
    using FileDialog::FileDialog;
    bool Execute() override;
};

} // namespace platform
