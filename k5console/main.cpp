// The Zandrel console program: the main window and the splash window on Qt. The
// communication components come from libcorvane.so, loaded when the program starts.

#include "k5console/UZandrel.h"
#include "platform/qt/QtView.h"

int main(int argc, char** argv)
{
    return platform::qt::runApplication(argc, argv, [](platform::Application& app) {
        // The serial port's warnings appear in the program's own message box.
        SetCommPortMessageBox([&app](const std::string& Text, const std::string& Caption) {
            app.MessageBox(Text, Caption, platform::MB_OK | platform::MB_ICONWARNING);
        });
        zandrel::CreateZandrelForms(app);
    });
}
