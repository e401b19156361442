// The Quorvel console program: the main window and the splash window on Qt.

#include "boardconsole/UQuorvel.h"
#include "platform/qt/QtView.h"

int main(int argc, char** argv)
{
    return platform::qt::runApplication(argc, argv, [](platform::Application& app) {
        quorvel::CreateQuorvelForms(app);
    });
}
