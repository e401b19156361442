// The converter manager on Qt (offscreen): the info window is shown modally and closes
// itself, then the main window connects to a simulated VEXO (TCP on 127.0.0.78), is
// identified and reads the configuration; both windows are saved as PNG pictures.

#include "converter/UInfo.h"
#include "converter/UPellix.h"
#include "platform/qt/QtEventLoop.h"
#include "platform/qt/QtView.h"
#include "sim/Simulator.h"
#include "sim/personalities/Vexo.h"

#include <QApplication>
#include <QPixmap>
#include <QTabWidget>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#ifndef PELLIX_SCREENSHOT_DIR
#define PELLIX_SCREENSHOT_DIR "."
#endif

TEST(PellixScreenshot, InfoWindowThenIdentifiedMainWindow) {
    char pattern[] = "/tmp/pellix-qt-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    std::filesystem::path dir = pattern;
    platform::setProgramFolder(dir.string() + "/");
    std::ofstream(dir / "VexoManager.ini") << "[Connection]\nMode=0\nIP1=127\nIP2=0\nIP3=0\nIP4=78\n";

    sim::Simulator simulator;
    sim::VexoOptions options;
    options.converter.version = 107;
    simulator.install<sim::VexoBoard>(options);
    std::string error;
    ASSERT_TRUE(simulator.startTcp("127.0.0.78", 502, &error)) << error;

    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (!std::getenv("XDG_RUNTIME_DIR")) setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
    int argc = 1;
    char name[] = "test_pellix_screenshot";
    char* argv[] = {name, nullptr};
    QApplication qapp(argc, argv);
    {
        platform::qt::QtEventLoop loop;
        platform::ScriptedDialogs dialogs;
        platform::Application app(loop, dialogs);
        platform::qt::QtView view(app);
        app.setTitle("Vexo Manager");
        auto& form = app.CreateForm<pellix::TMainForm>();
        auto& info = app.CreateForm<pellix::TInfo>();

        QPixmap infoPicture;
        QTimer::singleShot(700, [&] {
            if (QWidget* w = view.windowOf(info)) infoPicture = w->grab();
        });
        form.Show();   // returns once the info window has closed itself (4 s)
        ASSERT_FALSE(infoPicture.isNull());
        EXPECT_GE(infoPicture.width(), 420);
        EXPECT_GE(infoPicture.height(), 420);
        EXPECT_TRUE(infoPicture.save(PELLIX_SCREENSHOT_DIR "/pellix_info.png"));

        QWidget* window = view.windowOf(form);
        ASSERT_NE(window, nullptr);
        auto hideBackPages = [&] {
            for (QTabWidget* tabs : window->findChildren<QTabWidget*>())
                for (int i = 0; i < tabs->count(); ++i) tabs->widget(i)->setVisible(i == tabs->currentIndex());
        };
        form.ConnectVrButton.click();
        ASSERT_TRUE(loop.runUntil([&] { return form.Caption() == "Vexo Manager v1.01 [VEXO]"; }, 5000));
        form.TINIReadVrDemoButton.click();
        ASSERT_TRUE(loop.runUntil([&] { return form.TCPTimeoutAdvEdit.Text() == "60"; }, 5000));
        loop.runUntil([] { return false; }, 200);   // let the view repaint
        hideBackPages();
        const QPixmap picture = window->grab();
        EXPECT_GE(picture.width(), 600);
        EXPECT_GE(picture.height(), 350);
        EXPECT_TRUE(picture.save(PELLIX_SCREENSHOT_DIR "/pellix_main.png"));

        form.ConnectVrButton.click();
        loop.runUntil([&] { return form.SerialdxfCheckBox.Enabled(); }, 3000);
        EXPECT_TRUE(dialogs.empty());
    }
    simulator.stop();
    platform::setProgramFolder("");
    std::filesystem::remove_all(dir);
}
