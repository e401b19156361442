/*
 * Qt versions of the program's message, error and file dialogs. Each one is modal, is parented to
 * the application's active window and is run with exec. Message boxes map the program's icon and
 * button choices onto Qt's standard ones, and map the pressed button back onto a modal result.
 * File dialogs turn a request into Qt settings, with qtNameFilters converting its bar-separated
 * filter string, and return the first chosen path or nothing.
 */
#include "platform/qt/QtDialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QStringList>

namespace platform::qt {

namespace {
QString q(const std::string& s) { return QString::fromStdString(s); }

QWidget* activeWindow() { return QApplication::activeWindow(); }
} // namespace

// Splits on '|' into description and pattern pairs, and drops a final part with no partner. "Text
// (*.txt)|*.txt;*.log|All|*" gives "Text (*.txt *.log)" and "All (*)". An empty string gives one
// part and so no filters.
std::vector<std::string> qtNameFilters(const std::string& filter) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    // The <= lets a trailing bar produce a final empty part.
    while (start <= filter.size()) {
        std::size_t bar = filter.find('|', start);
        parts.push_back(filter.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    std::vector<std::string> out;
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
        std::string description = parts[i];
        std::string patterns = parts[i + 1];
        // Qt separates patterns with spaces.
        for (char& c : patterns)
            if (c == ';') c = ' ';
        if (description.find('(') == std::string::npos) description += " (" + patterns + ")";
        else {
            // Qt reads the patterns from the brackets: make sure they are the real ones.
            std::size_t open = description.rfind('(');
            // Everything from the last '(' onward is replaced.
            description = description.substr(0, open) + "(" + patterns + ")";
        }
        out.push_back(description);
    }
    return out;
}

ModalResult QtDialogs::messageBox(const std::string& text, const std::string& caption, MsgIcon icon,
                                  MsgButtons buttons) {
    QMessageBox box(activeWindow());
    box.setWindowTitle(q(caption));
    box.setText(q(text));
    switch (icon) {
    case MsgIcon::Error: box.setIcon(QMessageBox::Critical); break;
    case MsgIcon::Question: box.setIcon(QMessageBox::Question); break;
    case MsgIcon::Warning: box.setIcon(QMessageBox::Warning); break;
    case MsgIcon::Information: box.setIcon(QMessageBox::Information); break;
    default: box.setIcon(QMessageBox::NoIcon); break;
    }
    QMessageBox::StandardButtons set;
    switch (buttons) {
    case MsgButtons::OK: set = QMessageBox::Ok; break;
    case MsgButtons::OKCancel: set = QMessageBox::Ok | QMessageBox::Cancel; break;
    case MsgButtons::YesNo: set = QMessageBox::Yes | QMessageBox::No; break;
    case MsgButtons::YesNoCancel: set = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel; break;
    case MsgButtons::RetryCancel: set = QMessageBox::Retry | QMessageBox::Cancel; break;
    case MsgButtons::AbortRetryIgnore: set = QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore; break;
    }
    box.setStandardButtons(set);
    // Any result not listed here comes back as mrCancel.
    switch (box.exec()) {
    case QMessageBox::Ok: return mrOk;
    case QMessageBox::Cancel: return mrCancel;
    case QMessageBox::Yes: return mrYes;
    case QMessageBox::No: return mrNo;
    case QMessageBox::Retry: return mrRetry;
    case QMessageBox::Abort: return mrAbort;
    case QMessageBox::Ignore: return mrIgnore;
    default: return mrCancel;
    }
}

void QtDialogs::exceptionBox(const std::string& message, const std::string& caption) {
    QMessageBox box(activeWindow());
    // Without a title of its own the program's name stands in.
    box.setWindowTitle(caption.empty() ? QApplication::applicationName() : q(caption));
    box.setText(q(message));
    box.setIcon(QMessageBox::Critical);
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
}

namespace {
std::optional<std::string> runFileDialog(const FileDialogRequest& request, bool save) {
    QFileDialog dialog(activeWindow(), q(request.Title));
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Open dialogs insist on an existing file only when FileMustExist is set; save dialogs take
    // any name.
    dialog.setFileMode(save ? QFileDialog::AnyFile
                            : (request.FileMustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile));
    if (save && !request.OverwritePrompt) dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    if (!request.DefaultExt.empty()) dialog.setDefaultSuffix(q(request.DefaultExt));
    QStringList filters;
    for (const auto& f : qtNameFilters(request.Filter)) filters << q(f);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        // FilterIndex counts from 1. A value out of range leaves Qt's default filter selected.
        int index = request.FilterIndex - 1;
        if (index >= 0 && index < filters.size()) dialog.selectNameFilter(filters[index]);
    }
    if (!request.InitialDir.empty()) dialog.setDirectory(q(request.InitialDir));
    if (!request.FileName.empty()) dialog.selectFile(q(request.FileName));
    // Cancelling or selecting nothing gives nullopt, and only the first selected file is returned.
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty()) return std::nullopt;
    return files.front().toStdString();
}
} // namespace

std::optional<std::string> QtDialogs::openFile(const FileDialogRequest& request) {
    return runFileDialog(request, false);
}

std::optional<std::string> QtDialogs::saveFile(const FileDialogRequest& request) {
    return runFileDialog(request, true);
}

} // namespace platform::qt
