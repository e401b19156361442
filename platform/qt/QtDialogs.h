#pragma once
// Message boxes, the exception box and file dialogs through Qt (modal).

#include "platform/controls/Dialogs.h"

namespace platform::qt {

class QtDialogs : public Dialogs {
public:
    ModalResult messageBox(const std::string& text, const std::string& caption, MsgIcon icon,
                           MsgButtons buttons) override;
    void exceptionBox(const std::string& message, const std::string& caption) override;
    std::optional<std::string> openFile(const FileDialogRequest& request) override;
    std::optional<std::string> saveFile(const FileDialogRequest& request) override;
};

// "Config (*.cnf)|*.cnf|All files (*.*)|*.*" -> {"Config (*.cnf)", "All files (*.*)"} as
// Qt name filters (a description without a pattern in brackets gets it appended).
std::vector<std::string> qtNameFilters(const std::string& filter);

} // namespace platform::qt
