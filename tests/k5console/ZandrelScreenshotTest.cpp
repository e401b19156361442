// The Zandrel windows on Qt (offscreen), as a person meets them: the splash shown
// modally until it closes itself, then the main window connected to the K5 simulator
// (TCP on 127.0.0.160) showing its live pages. Each window has the frame and client
// size its form gives and nothing in it is clipped, cut off or too narrow; the
// pictures are saved as PNG files for a person to look at.

#include "ConsoleScreenshotFixture.h"
#include "k5console/UZandrel.h"
#include "sim/personalities/K5Board.h"

#include <QImage>

#include <filesystem>

#ifndef ZANDREL_SCREENSHOT_DIR
#define ZANDREL_SCREENSHOT_DIR "."
#endif

namespace {

using viewcheck::Frame;

class ZandrelScreenshot : public consoletest::ConsoleScreenshotFixture {
protected:
    ZandrelScreenshot() : ConsoleScreenshotFixture(ZANDREL_SCREENSHOT_DIR, "D5Urizaz.ini") {}

    // The twelve page tabs are wider than the page control beside the left column, so
    // its tab row scrolls (the page control's single row of tabs, as designed); the rest
    // of the window must show everything whole.
    void lookAt(QWidget* window, const std::string& picture, const zandrel::TForm1& form)
    {
        ConsoleScreenshotFixture::lookAt(window, picture, &form, "the tabs from \"Inputs && Outputs\" need");
    }

    // The main window shown without its splash, connected to the board and with one
    // poll's live values in: its Qt window, or nullptr when it could not be shown,
    // connected or polled.
    QWidget* showConnected(zandrel::TForm1& form)
    {
        app.destroyForm(*zandrel::Info);
        form.Show();
        QWidget* window = view.windowOf(form);
        form.ConnectVrButton.click();
        return window && loop.runUntil([&] { return form.Connected(); }, 5000) && livePolled(form) ? window : nullptr;
    }

    // Real time until a poll tick's replies are in (the board's identification in the
    // status bar, its states and clock in the live area), so that a picture shows what
    // an engineer sees rather than the window's start state.
    bool livePolled(zandrel::TForm1& form)
    {
        return loop.runUntil(
            [&] {
                return form.StatusBar.PanelText(1) != "Series:" && !form.RtStateAdvEdit.Text().empty() &&
                       form.ModbusClient()->StackCount() == 0;
            },
            5000);
    }
};

} // namespace

TEST_F(ZandrelScreenshot, SplashThenMainWindowWithLiveValues)
{
    sim::Simulator simulator;
    sim::K5Board& board = simulator.install<sim::K5Board>();
    // A stop cause, a warning and a sensor error, so the "Stop" page shows checked boxes.
    simulator.setRegister(311, 0x0104);
    simulator.setRegister(296, 0x0410);
    simulator.setRegister(312, 19);
    board.setClock(2024, 3, 7, 9, 5, 3, 5);
    serveTcp(simulator, 160);

    zandrel::TForm1& form = zandrel::CreateZandrelForms(app);
    const SplashLook splash = showLookingAtSplash(form, zandrel::Info, "zandrel_splash.png");
    // Dialog frame without icons, 712 x 481, the picture at (0, 0), on white below it.
    EXPECT_EQ(splash.frame, (Frame{.client = {712, 481}, .resizable = false, .maximizable = false,
                                   .minimizable = false, .closable = false}));
    EXPECT_EQ(splash.pictureGeometry, QRect(0, 0, 705, 401));
    const QImage splashImage = splash.picture.toImage();
    for (QPoint p : {QPoint(4, 470), QPoint(708, 200), QPoint(356, 440)})
        EXPECT_EQ(QColor(splashImage.pixel(p)), QColor(Qt::white)) << p.x() << "," << p.y();

    QWidget* window = view.windowOf(form);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(consoletest::onlyCurrentPagesVisible(window));
    // Single frame of 720 x 620 with system menu and minimise; never larger.
    EXPECT_EQ(viewcheck::frameOf(window), (Frame{.client = {720, 620}, .resizable = false, .maximizable = false}));
    // The window opens on the "Calibration" page.
    lookAt(window, "zandrel_opened.png", form);

    form.ConnectVrButton.click();
    ASSERT_TRUE(loop.runUntil([&] { return form.Connected(); }, 5000));
    ASSERT_TRUE(livePolled(form));
    EXPECT_EQ(form.InputR(1).Text(), "21.3");

    const std::pair<int, const char*> pages[] = {
        {0, "zandrel_main.png"}, {1, "zandrel_stop_page.png"}, {11, "zandrel_control_page.png"}};
    for (const auto& [page, picture] : pages) {
        form.MainPageControl.selectPage(page);
        lookAt(window, picture, form);
        EXPECT_TRUE(consoletest::onlyCurrentPagesVisible(window)) << picture;
        EXPECT_EQ(window->size(), QSize(720, 620)) << picture;
    }

    form.ConnectVrButton.click();
    loop.runUntil([&] { return form.ConnectVrButton.Caption() == "Connect"; }, 3000);
    EXPECT_TRUE(dialogs.empty());
    simulator.stop();
}

TEST_F(ZandrelScreenshot, EveryParameterPageAfterARead)
{
    std::filesystem::create_directories(dir / "deffiles");
    std::filesystem::copy_file(std::filesystem::path(ZANDREL_DEFFILES_DIR) / "k5_0parameters.def",
                               dir / "deffiles" / "k5_0parameters.def");
    sim::Simulator simulator;
    simulator.install<sim::K5Board>();
    serveTcp(simulator, 160);

    zandrel::TForm1& form = zandrel::CreateZandrelForms(app);
    QWidget* window = showConnected(form);
    ASSERT_NE(window, nullptr);

    const std::pair<platform::TabSheet*, const char*> pages[] = {
        {&form.SettingsTabSheet, "zandrel_settings_page.png"},
        {&form.HeatingTabSheet, "zandrel_heating_page.png"},
        {&form.CoolingTabSheet, "zandrel_cooling_page.png"},
        {&form.CascadeTabSheet, "zandrel_cascade_page.png"},
        {&form.InOutTabSheet, "zandrel_inout_page.png"},
        {&form.TimersTabSheet, "zandrel_timers_page.png"},
        {&form.VentilationTabSheet, "zandrel_ventilation_page.png"},
        {&form.CalibrationTabSheet, "zandrel_calibration_page.png"},
        {&form.ParametersTabSheet, "zandrel_parameters_page.png"},
    };
    for (const auto& [page, picture] : pages) {
        form.MainPageControl.selectPage(*page);
        ASSERT_TRUE(loop.runUntil([&] { return form.ModbusClient()->StackCount() == 0; }, 5000)) << picture;
        lookAt(window, picture, form);
        EXPECT_TRUE(consoletest::onlyCurrentPagesVisible(window)) << picture;
        EXPECT_EQ(window->size(), QSize(720, 620)) << picture;
    }

    // The Parameters page after a Save, and after a Load the controller refused.
    const std::string saved = (dir / "unit.cnf").string();
    dialogs.queueFileName(saved);
    form.SaveButton.click();
    ASSERT_TRUE(loop.runUntil([&] { return !form.Transfer().ChainRunning(); }, 5000));
    simulator.addFault(sim::Fault::exception(3).onFunction(6).onAddress(585));
    dialogs.queueFileName(saved);
    form.LoadButton.click();
    ASSERT_TRUE(loop.runUntil([&] { return !form.Transfer().ChainRunning(); }, 5000));
    EXPECT_EQ(form.ParametersMemo.LineCount(), 6);
    lookAt(window, "zandrel_parameters_refused.png", form);

    form.ConnectVrButton.click();
    loop.runUntil([&] { return form.ConnectVrButton.Caption() == "Connect"; }, 3000);
    EXPECT_TRUE(dialogs.messages().empty());
    simulator.stop();
}

TEST_F(ZandrelScreenshot, CommissioningControlsInUse)
{
    // A board without the remote-control registers: the Ventilation page shows those
    // controls disabled; the Calibration page with a 15-bit output chosen and a code
    // stepped; the In/Out page with channels in manual.
    sim::Simulator simulator;
    simulator.install<sim::K5Board>(sim::K5Options{.version = 2010});
    serveTcp(simulator, 160);

    zandrel::TForm1& form = zandrel::CreateZandrelForms(app);
    QWidget* window = showConnected(form);
    ASSERT_NE(window, nullptr);
    auto settled = [&] { return loop.runUntil([&] { return form.ModbusClient()->StackCount() == 0; }, 5000); };

    form.MainPageControl.selectPage(form.VentilationTabSheet);
    ASSERT_TRUE(settled());
    EXPECT_FALSE(form.KitchenHooddxfCheckBox.Enabled());
    lookAt(window, "zandrel_ventilation_without_remote.png", form);

    form.MainPageControl.selectPage(form.CalibrationTabSheet);
    ASSERT_TRUE(settled());
    form.OutputRadioGroup.selectItem(3);
    form.HiVoltageAdvEdit.focus();
    form.HiVoltageAdvEdit.type("10000");
    form.HiVoltageAdvEdit.leave();
    form.HiCodeUpDown.stepDown();
    ASSERT_TRUE(settled());
    EXPECT_EQ(form.HiCodeAdvEdit.Text(), "32766");
    lookAt(window, "zandrel_calibration_aout4.png", form);

    form.MainPageControl.selectPage(form.InOutTabSheet);
    ASSERT_TRUE(settled());
    form.IAnalogMButton.click();
    form.ODigitalIButton.click();
    ASSERT_TRUE(settled());
    lookAt(window, "zandrel_inout_manual.png", form);

    form.ConnectVrButton.click();
    loop.runUntil([&] { return form.ConnectVrButton.Caption() == "Connect"; }, 3000);
    EXPECT_TRUE(dialogs.messages().empty());
    simulator.stop();
}
