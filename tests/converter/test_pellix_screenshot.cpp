// The converter manager on Qt (offscreen), as a person meets it: the info window shown
// modally until it closes itself, then the main window connected to a simulated VEXO
// (TCP on 127.0.0.78) whose configuration holds the longest values each field takes.
// Each window has the frame and client size its form gives, and no page shows anything
// clipped, cut off or overlapping. The pictures are saved as PNG files to look at.

#include "converter/UInfo.h"
#include "converter/UPellix.h"
#include "platform/qt/QtEventLoop.h"
#include "platform/qt/QtView.h"
#include "sim/Simulator.h"
#include "sim/personalities/Vexo.h"
#include "tests/platform_qt/ViewChecks.h"

#include <QApplication>
#include <QLabel>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#ifndef PELLIX_SCREENSHOT_DIR
#define PELLIX_SCREENSHOT_DIR "."
#endif

namespace {

class PellixScreenshot : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/pellix-qt-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        platform::setProgramFolder(dir.string() + "/");
        app.setTitle("Vexo Manager");
    }
    void TearDown() override {
        platform::setProgramFolder("");
        std::filesystem::remove_all(dir);
    }
    void settle(int ms = 100) {
        loop.runUntil([] { return false; }, ms);
        viewcheck::flush();
    }
    // Nothing clipped on the page shown now; its picture saved.
    void lookAt(pellix::TMainForm& form, const char* picture) {
        settle();
        QWidget* window = view.windowOf(form);
        ASSERT_NE(window, nullptr);
        for (const std::string& p : viewcheck::problems(window)) ADD_FAILURE() << picture << ": " << p;
        for (const std::string& p : viewcheck::narrowFields(view, form)) ADD_FAILURE() << picture << ": " << p;
        EXPECT_TRUE(window->grab().save(QString(PELLIX_SCREENSHOT_DIR "/") + picture)) << picture;
    }

    std::filesystem::path dir;
    platform::qt::QtEventLoop loop;
    platform::ScriptedDialogs dialogs;
    platform::Application app{loop, dialogs};
    platform::qt::QtView view{app};
};

} // namespace

TEST_F(PellixScreenshot, InfoWindowThenEveryPageWithTheLongestValues) {
    std::ofstream(dir / "VexoManager.ini") << "[Connection]\nMode=0\nIP1=127\nIP2=0\nIP3=0\nIP4=78\n";
    sim::Simulator simulator;
    sim::VexoOptions options;
    options.converter.version = 107;
    options.converter.hardwareVersion = 65535;
    options.converter.serialNumber = 65535;
    options.converter.socketTimeoutMs = 71582u * 60000u;   // the most minutes 32 bits of ms hold
    options.converter.tcpTimeout = -32768;
    options.converter.ip = {255, 255, 255, 255};
    options.converter.subnet = {255, 255, 255, 255};
    options.converter.gateway = {255, 255, 255, 255};
    options.mac = 0xDDDDDDDDDDDDULL;
    options.minAddress = 253;
    options.maxAddress = 253;
    simulator.install<sim::VexoBoard>(options);
    std::string error;
    ASSERT_TRUE(simulator.startTcp("127.0.0.78", 502, &error)) << error;

    auto& form = app.CreateForm<pellix::TMainForm>();
    auto& info = app.CreateForm<pellix::TInfo>();
    QPixmap infoPicture;
    viewcheck::Frame infoFrame;
    QTimer::singleShot(700, [&] {
        if (QWidget* w = view.windowOf(info); w && w->isVisible()) {
            infoFrame = viewcheck::frameOf(w);
            infoPicture = w->grab();
            for (const std::string& p : viewcheck::problems(w)) ADD_FAILURE() << "info window: " << p;
        }
    });
    form.Show();   // returns once the info window has closed itself (4 s)
    ASSERT_FALSE(infoPicture.isNull());
    EXPECT_TRUE(infoPicture.save(PELLIX_SCREENSHOT_DIR "/pellix_info.png"));
    // Dialog frame without icons, its form's client size.
    EXPECT_EQ(infoFrame, (viewcheck::Frame{.client = {info.ClientWidth(), info.ClientHeight()}, .resizable = false,
                                           .maximizable = false, .minimizable = false, .closable = false}));

    QWidget* window = view.windowOf(form);
    ASSERT_NE(window, nullptr);
    // Single frame of 641 x 396 with the system menu and minimise only.
    EXPECT_EQ(viewcheck::frameOf(window),
              (viewcheck::Frame{.client = {641, 396}, .resizable = false, .maximizable = false}));

    form.ConnectVrButton.click();
    ASSERT_TRUE(loop.runUntil([&] { return form.Caption() == "Vexo Manager v1.01 [VEXO]"; }, 5000));
    form.TINIReadVrDemoButton.click();
    ASSERT_TRUE(loop.runUntil([&] { return form.TCPTimeoutAdvEdit.Text() == "-32768"; }, 5000));
    ASSERT_TRUE(loop.runUntil([&] { return form.MaxAddressAdvEdit.Text() == "253"; }, 5000));
    EXPECT_EQ(form.SocketTimeoutAdvEdit.Text(), "71582");
    EXPECT_EQ(form.HardwareVersionAdvEdit.Text(), "65535");
    EXPECT_EQ(form.MacAddressAdvEdit.Text(), "DDDDDDDDDDDD");
    // Counts of a long session in the status bar.
    form.ClientRequest(form.Client(), 999999);
    form.ClientResponse(form.Client(), 999999);
    form.ClientException(form.Client(), 999999);
    lookAt(form, "pellix_main.png");

    // Every counter shows its whole count: one more digit would change the picture
    // only if there were room for it.
    QWidget* bar = view.widgetOf(form.MainStatusBar);
    ASSERT_NE(bar, nullptr);
    int left = 0;
    for (int panel = 0; panel < form.MainStatusBar.PanelCount(); ++panel) {
        const int width = form.MainStatusBar.Panels()[static_cast<std::size_t>(panel)].Width;
        const QRect area(left, 0, panel + 1 == form.MainStatusBar.PanelCount() ? bar->width() - left : width,
                         bar->height());
        left += width;
        if (panel == 0) continue;
        const std::string text = form.MainStatusBar.PanelText(panel);
        settle(20);
        const QImage shown = bar->grab(area).toImage();
        form.MainStatusBar.setPanelText(panel, text + "8");
        settle(20);
        EXPECT_NE(bar->grab(area).toImage(), shown) << text << " is cut";
        form.MainStatusBar.setPanelText(panel, text);
    }

    form.PageControl1.selectPage(form.SocketTabSheet);
    form.ReadVrDemoButton.click();
    ASSERT_TRUE(loop.runUntil([&] { return !form.CompilationAdvEdit.Text().empty(); }, 5000));
    lookAt(form, "pellix_info_page.png");

    // A file with a long name: the window stays as it is, the label shortens the name.
    const std::string longName = "vexo_firmware_release_candidate_2026_01_12_build_4711_signed.hex";
    std::ofstream(dir / longName) << ":00000001FF\n";
    dialogs.queueFileName((dir / longName).string());
    form.PageControl1.selectPage(form.DownloadTabSheet);
    form.CodeButton.click();
    ASSERT_EQ(form.HexFileName, longName);
    lookAt(form, "pellix_download_page.png");
    EXPECT_EQ(window->size(), QSize(641, 396));
    auto* fileName = qobject_cast<QLabel*>(view.widgetOf(form.CodedxfLabel));
    ASSERT_NE(fileName, nullptr);
    EXPECT_TRUE(fileName->text().startsWith("vexo_firmware")) << fileName->text().toStdString();
    EXPECT_TRUE(fileName->text().endsWith("signed.hex")) << fileName->text().toStdString();

    form.PageControl1.selectPage(form.LogTabSheet);
    lookAt(form, "pellix_log_page.png");

    form.ConnectVrButton.click();
    loop.runUntil([&] { return form.SerialdxfCheckBox.Enabled(); }, 3000);
    EXPECT_EQ(dialogs.count(platform::ScriptedDialogs::Kind::Message), 0u);
    simulator.stop();
}
