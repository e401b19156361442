#pragma once
// Shows platform::Form objects as real Qt windows. Only a program's main() and this
// folder include Qt; forms never do.

#include "platform/controls/Form.h"

#include <functional>
#include <memory>

class QWidget;

namespace platform::qt {

// Runs a program: creates the QApplication, a QtEventLoop, QtDialogs, an Application
// with the Qt view installed, calls setup(app) (which creates the forms; the first
// one created through app.CreateForm becomes the main form), shows the main form and
// runs until it closes. An exception escaping setup is shown in the exception box.
// Returns the process exit code.
int runApplication(int argc, char** argv, const std::function<void(Application&)>& setup);

class QtViewImpl;

// The view: installs itself as app.view(), creates a window for each form when it
// is shown, keeps every widget in step with its control, and turns a person's clicks,
// keys and focus changes into the controls' operator actions.
class QtView : public FormView {
public:
    explicit QtView(Application& app);
    ~QtView() override;
    QtView(const QtView&) = delete;
    QtView& operator=(const QtView&) = delete;

    void formShown(Form& form) override;
    void formHidden(Form& form) override;
    void formDestroyed(Form& form) override;

    // The top-level QWidget of a shown form (nullptr if not shown); tests use it to
    // grab a PNG and to send Qt events.
    QWidget* windowOf(const Form& form) const;
    // The QWidget that shows a control (nullptr if none).
    QWidget* widgetOf(const Control& control) const;

private:
    std::unique_ptr<QtViewImpl> FImpl;
};

} // namespace platform::qt
