// The Quorvel windows on Qt (offscreen), as a person meets them: the splash shown
// modally until it closes itself, the main window connected to the J7 simulator (TCP on
// 127.0.0.56, .57 and .61) showing live values, every setting tab after a read and the
// Parameters tab during and after a transfer, the communication-error window over it. Each window has the frame and client size its form
// gives, nothing in it is clipped, cut off or overlapping, and a poll repaints only what
// changed. The pictures are saved as PNG files for a person to look at.

#include "ConsoleScreenshotFixture.h"
#include "QuorvelParametersSupport.h"

#include "boardconsole/UChart.h"
#include "boardconsole/UQuorvel.h"
#include "platform/qt/QtEventLoop.h"
#include "platform/qt/QtView.h"
#include "sim/Simulator.h"
#include "sim/personalities/J7Board.h"
#include "tests/platform_core/FileOwners.h"
#include "tests/platform_core/PipeGuard.h"
#include "tests/platform_qt/ViewChecks.h"

#include <QApplication>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QTabWidget>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <utility>
#include <vector>

#ifndef QUORVEL_SCREENSHOT_DIR
#define QUORVEL_SCREENSHOT_DIR "."
#endif

namespace {

using viewcheck::Frame;

using consoletest::onlyCurrentPagesVisible;

class QuorvelScreenshot : public consoletest::ConsoleScreenshotFixture {
protected:
    QuorvelScreenshot() : ConsoleScreenshotFixture(QUORVEL_SCREENSHOT_DIR, "Quorvel.ini") {}

    // A J7 board on TCP at 127.0.0.<last>, and the ini that points the window at it.
    void startBoard(sim::Simulator& simulator, int last, sim::J7Options options = {}, const std::string& more = "")
    {
        simulator.install<sim::J7Board>(options);
        serveTcp(simulator, last, more);
    }
    // Nothing clipped on what the window shows now; its picture saved.
    void lookAt(QWidget* window, const std::string& picture)
    {
        ConsoleScreenshotFixture::lookAt(window, picture, quorvel::Form1);
    }

    // The main window shown as the program shows it, without waiting two seconds
    // for a splash that another test looks at.
    quorvel::TForm1& showWithoutSplash()
    {
        quorvel::TForm1& form = quorvel::CreateQuorvelForms(app);
        app.destroyForm(*quorvel::Info);
        form.Show();
        settle();
        return form;
    }
};

// A live-block reply (function 3, 28 registers) as the board sends it.
std::vector<std::uint8_t> liveReply(const std::array<std::int16_t, quorvel::LiveRegisterCount>& regs)
{
    std::vector<std::uint8_t> reply{3, static_cast<std::uint8_t>(2 * regs.size())};
    for (std::int16_t r : regs) {
        reply.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(r) >> 8));
        reply.push_back(static_cast<std::uint8_t>(r & 0xFF));
    }
    return reply;
}

} // namespace

TEST_F(QuorvelScreenshot, SplashThenMainWindowWithLiveValues)
{
    sim::Simulator simulator;
    startBoard(simulator, 56);

    quorvel::TForm1& form = quorvel::CreateQuorvelForms(app);
    const SplashLook splash = showLookingAtSplash(form, quorvel::Info, "quorvel_splash.png");
    // Dialog frame without icons, 497 x 223, the picture at (8, 32), on white.
    EXPECT_EQ(splash.frame, (Frame{.client = {497, 223}, .resizable = false, .maximizable = false,
                                   .minimizable = false, .closable = false}));
    EXPECT_EQ(splash.pictureGeometry, QRect(8, 32, 489, 129));
    const QImage splashImage = splash.picture.toImage();
    for (QPoint p : {QPoint(2, 2), QPoint(4, 200), QPoint(250, 20), QPoint(494, 180)})
        EXPECT_EQ(QColor(splashImage.pixel(p)), QColor(Qt::white)) << p.x() << "," << p.y();

    QWidget* window = view.windowOf(form);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(onlyCurrentPagesVisible(window));
    // Single frame of 720 x 540 with system menu and minimise (a help button shows only
    // without minimise); never larger.
    EXPECT_EQ(viewcheck::frameOf(window), (Frame{.client = {720, 540}, .resizable = false, .maximizable = false}));

    form.ConnectVrButton.click();
    ASSERT_TRUE(loop.runUntil([&] { return form.Connected(); }, 5000));
    ASSERT_TRUE(loop.runUntil([&] { return form.StatusBar.PanelText(3) != "Version:"; }, 5000));
    settle(200);
    EXPECT_EQ(form.IN1AdvEdit.Text(), "21.55");
    EXPECT_EQ(window->size(), QSize(720, 540));

    for (int page : {0, 1}) {
        form.MainPageControl.selectPage(page);
        lookAt(window, page == 0 ? "quorvel_main.png" : "quorvel_stop_tab.png");
        EXPECT_TRUE(onlyCurrentPagesVisible(window));
    }

    form.ConnectVrButton.click();
    loop.runUntil([&] { return form.ConnectVrButton.Caption() == "Connect"; }, 3000);
    EXPECT_TRUE(dialogs.empty());
    simulator.stop();
}

TEST_F(QuorvelScreenshot, ErrorWindowStaysOnTopCentredOnTheMainWindow)
{
    quorvel::TForm1& form = showWithoutSplash();
    QWidget* main = view.windowOf(form);
    ASSERT_NE(main, nullptr);
    main->move(140, 90);
    form.SetConnectionOk();
    form.OnRequestTimeout(nullptr);   // what a request's final time-out runs
    ASSERT_NE(quorvel::ErrorForm, nullptr);
    settle();
    QWidget* error = view.windowOf(*quorvel::ErrorForm);
    ASSERT_NE(error, nullptr);
    ASSERT_TRUE(error->isVisible());

    // Dialog frame with a close box only, on top, 271 x 94, centred on the main window.
    EXPECT_EQ(viewcheck::frameOf(error), (Frame{.client = {271, 94}, .resizable = false, .maximizable = false,
                                               .minimizable = false, .onTop = true}));
    const QPointF offCentre = error->frameGeometry().toRectF().center() - main->frameGeometry().toRectF().center();
    EXPECT_LE(std::abs(offCentre.x()), 1.5);
    EXPECT_LE(std::abs(offCentre.y()), 1.5);
    for (const std::string& p : viewcheck::problems(error))
        ADD_FAILURE() << "error window: " << p;

    // "Communication error!" in red, 19 px high, from (40, 32) on (widened for its text
    // around its centre).
    QWidget* label = view.widgetOf(quorvel::ErrorForm->ErrorLabel);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->geometry().top(), 32);
    EXPECT_EQ(label->geometry().center().x(), 40 + 182 / 2);
    EXPECT_EQ(label->font().pixelSize(), 19);
    const QImage image = error->grab().toImage();
    int red = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c(image.pixel(x, y));
            if (c.red() > 200 && c.green() < 80 && c.blue() < 80) {
                ++red;
                EXPECT_TRUE(label->geometry().contains(x, y)) << x << "," << y;
            }
        }
    EXPECT_GT(red, 200);

    // The picture: the error window over the main window where the screen shows it
    // (the offscreen platform draws no frames: a thin one marks the window's edge).
    QPixmap both(main->size());
    {
        QPainter p(&both);
        p.drawPixmap(0, 0, main->grab());
        const QPoint at = error->frameGeometry().topLeft() - main->frameGeometry().topLeft();
        p.drawPixmap(at, error->grab());
        p.setPen(Qt::darkGray);
        p.drawRect(QRect(at, error->size()).adjusted(-1, -1, 0, 0));
    }
    save(both, "quorvel_error_over_main.png");

    quorvel::ErrorForm->closeBox();
    EXPECT_EQ(quorvel::ErrorForm, nullptr);
}

// A poll tick whose reply changes one value repaints that value's field and nothing
// else, and lays nothing out again.
TEST_F(QuorvelScreenshot, APollThatChangesOneValueRepaintsThatFieldOnly)
{
    quorvel::TForm1& form = showWithoutSplash();
    std::array<std::int16_t, quorvel::LiveRegisterCount> regs{};
    regs[0] = 2024;
    regs[1] = 3 * 256 + 7;
    regs[2] = 9 * 256 + 5;
    regs[3] = 3 * 256 + 4;
    regs[4] = 2155;
    regs[5] = -520;
    regs[10] = 450;
    regs[17] = 0x05;
    regs[18] = 0x03;
    regs[19] = 2;
    regs[25] = 3;
    regs[26] = 1;
    auto tick = [&] {
        const auto reply = liveReply(regs);
        form.DecodeLiveValues(&form.TCPModbusClient, 1, reply.data(), static_cast<std::uint16_t>(reply.size()));
        viewcheck::flush();
    };
    tick();
    settle();
    ASSERT_EQ(form.IN1AdvEdit.Text(), "21.55");

    viewcheck::PaintCounter counter;
    tick();   // the same values again
    EXPECT_TRUE(counter.paints.empty()) << ::testing::PrintToString(counter.paintedWidgets());
    EXPECT_EQ(counter.layoutRequests, 0);

    regs[4] = 2160;
    tick();
    EXPECT_EQ(form.IN1AdvEdit.Text(), "21.6");
    ASSERT_EQ(counter.paints.size(), 1u) << ::testing::PrintToString(counter.paintedWidgets());
    EXPECT_EQ(counter.paints.begin()->first, view.widgetOf(form.IN1AdvEdit));
    EXPECT_EQ(counter.layoutRequests, 0);

    // The seconds of the board clock: its label alone.
    counter.reset();
    regs[3] = 4 * 256 + 4;
    tick();
    ASSERT_EQ(counter.paints.size(), 1u) << ::testing::PrintToString(counter.paintedWidgets());
    EXPECT_EQ(counter.paints.begin()->first, view.widgetOf(form.TimeStaticText));
    EXPECT_EQ(counter.layoutRequests, 0);
}

TEST_F(QuorvelScreenshot, SettingTabsAfterAReadFromTheBoard)
{
    // A board with temperature correction and the calibration status, so the Timers
    // and Calibration tabs show all they can; a few inputs and outputs in manual.
    sim::Simulator simulator;
    startBoard(simulator, 61, {.version = 1000, .boardType = 1}, "[BoardType]\nBoardTypeIndex=1\n");
    simulator.setRegisters(187, {0, 1, 0, 0, 0, 0});
    simulator.setRegister(202, 0x05);
    simulator.setRegister(203, 0x05);
    simulator.setRegister(207, 0x80);
    simulator.setRegister(36, 0x02);
    simulator.setRegister(204, 0x41);
    simulator.setRegister(205, 0x01);
    simulator.setRegisters(250, {0, 0, 1, 0, 0, 0, 0, 0, 1, 0});
    quorvel::TForm1& form = showWithoutSplash();
    QWidget* window = view.windowOf(form);
    ASSERT_NE(window, nullptr);
    form.ConnectVrButton.click();
    ASSERT_TRUE(loop.runUntil([&] { return form.Connected(); }, 5000));
    // The first poll tick reads the firmware version, which the calibration status needs.
    ASSERT_TRUE(loop.runUntil([&] { return form.FirmwareVersion() == 1000; }, 5000));

    const struct {
        platform::TabSheet& tab;
        const char* file;
    } tabs[] = {
        {form.SettingsTabSheet, "quorvel_settings_tab.png"}, {form.HeatingTabSheet, "quorvel_heating_tab.png"},
        {form.CoolingTabSheet, "quorvel_cooling_tab.png"},   {form.CascadeTabSheet, "quorvel_cascade_tab.png"},
        {form.InOutTabSheet, "quorvel_inout_tab.png"},       {form.TimersTabSheet, "quorvel_timers_tab.png"},
        {form.CalibrationTabSheet, "quorvel_calibration_tab.png"},
    };
    for (const auto& t : tabs) {
        const std::size_t before = simulator.requestCount();
        form.MainPageControl.selectPage(t.tab);
        // The tab's reads are answered; then the view repaints.
        ASSERT_TRUE(loop.runUntil(
            [&] { return simulator.requestCount() > before && form.ModbusClient()->StackCount() == 0; }, 5000))
            << t.file;
        lookAt(window, t.file);
        EXPECT_TRUE(onlyCurrentPagesVisible(window));
    }
    // What the board holds reached the tabs.
    EXPECT_EQ(form.SupplyAirAdvEdit.Text(), "20");
    EXPECT_EQ(form.TCorStartAdvMaskEdit.Text(), " 8:00");
    EXPECT_EQ(form.Int11AdvMaskEdit.Text(), " 8:00");
    EXPECT_TRUE(form.IAnalogM2dxfCheckBox.Checked());
    EXPECT_FALSE(form.Ain3VrUserLed.Active());

    form.ConnectVrButton.click();
    loop.runUntil([&] { return form.ConnectVrButton.Caption() == "Connect"; }, 3000);
    EXPECT_TRUE(dialogs.empty());
    simulator.stop();
}

TEST_F(QuorvelScreenshot, ParametersTabDuringASaveAndAfterACompare)
{
    quorveltest::installDefinitionFiles(dir);
    sim::Simulator simulator;
    startBoard(simulator, 57);
    quorvel::TForm1& form = showWithoutSplash();
    QWidget* window = view.windowOf(form);
    ASSERT_NE(window, nullptr);
    form.ConnectVrButton.click();
    ASSERT_TRUE(loop.runUntil([&] { return form.Connected(); }, 5000));
    form.MainPageControl.selectPage(form.ParametersTabSheet);

    // Half-way through a save: the buttons wait, the bar shows how far it is.
    simulator.setReplyDelay(20);
    const std::string saved = (dir / "unit 1.cnf").string();
    dialogs.queueFileName(saved);
    form.SaveButton.click();
    ASSERT_TRUE(loop.runUntil([&] { return form.WritedxfProgressBar.Position() >= 40; }, 5000));
    EXPECT_FALSE(form.SaveButton.Enabled());
    save(window->grab(), "quorvel_parameters_saving.png");
    simulator.setReplyDelay(0);
    ASSERT_TRUE(loop.runUntil([&] { return !form.Transfer().ChainRunning(); }, 5000));

    dialogs.queueFileName(saved);
    form.CompareButton.click();
    ASSERT_TRUE(loop.runUntil([&] { return !form.Transfer().ChainRunning(); }, 5000));
    EXPECT_EQ(form.ParametersMemo.Lines().back(), "OK!");
    lookAt(window, "quorvel_parameters_tab.png");
    EXPECT_TRUE(onlyCurrentPagesVisible(window));

    form.ConnectVrButton.click();
    loop.runUntil([&] { return form.ConnectVrButton.Caption() == "Connect"; }, 3000);
    EXPECT_TRUE(dialogs.messages().empty());
    simulator.stop();
}

// What the program ini and "settings.ini" are, instead of files that can be read.
struct UnreadableSettings {
    const char* name;     // of the case and, as quorvel_settings_<name>.png, of its picture
    bool pipes;           // named pipes; otherwise files of a terabyte, over the ini reader's bound
    const char* reason;   // why neither can be written, after "cannot write <path>: "
};

void PrintTo(const UnreadableSettings& c, std::ostream* out) { *out << c.name; }

class QuorvelUnreadableSettings : public QuorvelScreenshot, public ::testing::WithParamInterface<UnreadableSettings> {};

// Nothing waits for a pipe's writer that never comes, and nothing reads a terabyte into
// memory or throws on the way: the window comes up at once with the settings' defaults,
// the chart window opens with its own, and each closes saying that its settings could not
// be saved, leaving its file as it was. The large files begin with settings that differ
// from the defaults, so a window that read them would show it.
TEST_P(QuorvelUnreadableSettings, WindowsComeUpWithTheDefaultsAndCloseWithAWarning)
{
    const UnreadableSettings& c = GetParam();
    const std::string ini = (dir / "Quorvel.ini").string();
    const std::string settings = (dir / "settings.ini").string();
    std::optional<coretest::PipeGuard> guard;
    if (c.pipes) {
        guard.emplace(std::vector<std::string>{ini, settings});
    } else {
        coretest::MakeSparseFile(ini, std::uint64_t{1} << 40, "[Connection]\nReadPeriod=7\nAddress=9\n");
        coretest::MakeSparseFile(settings, std::uint64_t{1} << 40, "[Chart]\nTin1=1\nOut1=1\n");
    }
    const coretest::Stamp iniStamp = coretest::StampOf(ini);
    const coretest::Stamp settingsStamp = coretest::StampOf(settings);

    quorvel::TForm1& form = showWithoutSplash();
    QWidget* window = view.windowOf(form);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(form.AddressAdvEdit.Text(), "1");
    EXPECT_EQ(form.PeriodAdvEdit.Text(), "1");
    lookAt(window, std::string("quorvel_settings_") + c.name + ".png");

    form.ChartVrButton.click();
    settle();
    ASSERT_NE(quorvel::ChartForm, nullptr);
    QWidget* chart = view.windowOf(*quorvel::ChartForm);
    ASSERT_NE(chart, nullptr);
    EXPECT_TRUE(chart->isVisible());
    EXPECT_FALSE(quorvel::ChartForm->Tin1dxfCheckBox.Checked());
    EXPECT_FALSE(quorvel::ChartForm->Out1dxfCheckBox.Checked());
    quorvel::ChartForm->closeBox();
    settle();
    form.closeBox();
    settle();
    EXPECT_FALSE(window->isVisible());

    // Every box the windows showed, an exception's among them.
    std::vector<std::string> warnings;
    for (const auto& m : dialogs.messages())
        warnings.push_back(m.caption + ": " + m.text);
    EXPECT_EQ(warnings,
              (std::vector<std::string>{
                  "Warning: The settings could not be saved: cannot write " + settings + ": " + c.reason,
                  "Warning: The settings could not be saved: cannot write " + ini + ": " + c.reason}));
    for (const auto& [path, stamp] : {std::pair{ini, iniStamp}, std::pair{settings, settingsStamp}}) {
        EXPECT_EQ(std::filesystem::is_fifo(path), c.pipes) << path;
        EXPECT_TRUE(coretest::StampOf(path) == stamp) << path << " changed";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, QuorvelUnreadableSettings,
    ::testing::Values(UnreadableSettings{"pipes", true, "not a file"},
                      UnreadableSettings{"too_large", false, "too large, 1099511627776 bytes; at most 16777216 are read"}),
    [](const ::testing::TestParamInfo<UnreadableSettings>& i) { return std::string(i.param.name); });
