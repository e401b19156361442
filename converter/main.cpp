// Pellix, the converter manager ("Vexo Manager"): the main window and the info window.
#include "converter/UInfo.h"
#include "converter/UPellix.h"
#include "platform/qt/QtView.h"

int main(int argc, char** argv) {
    return platform::qt::runApplication(argc, argv, [](platform::Application& app) {
        app.setHelpFile("");
        app.setTitle("Vexo Manager");
        app.CreateForm<pellix::TMainForm>();
        app.CreateForm<pellix::TInfo>();
    });
}
