// The chart window mechanics, through the Quorvel chart window: what each series gets
// per sample, the view that follows the newest point and the scroll bar that moves it
// back, Clear, the power button, "settings.ini", and the main window's Chart button.

#include "LinkFixture.h"

#include "boardconsole/UChart.h"
#include "boardconsole/UQuorvel.h"
#include "tests/platform_core/FailingDisk.h"

#include <optional>
#include <vector>

using namespace sharedtest;
using quorvel::ChartSample;
using quorvel::TChartForm;

namespace {

class ChartFixture : public TempDirFixture {
protected:
    void SetUp() override
    {
        TempDirFixture::SetUp();
        // The program's main window is another one; closing a chart window ends nothing.
        app.CreateForm<platform::Form>();
    }
    TChartForm& MakeWindow()
    {
        window = &app.CreateForm<TChartForm>();
        window->Show();
        return *window;
    }
    // Checks every box, then starts recording.
    TChartForm& RunningWindow()
    {
        TChartForm& w = MakeWindow();
        for (platform::Control* c : w.children())
            if (auto* row = dynamic_cast<platform::Row*>(c))
                for (platform::Control* g : row->children())
                    if (auto* box = dynamic_cast<platform::GroupBox*>(g))
                        for (platform::Control* b : box->children())
                            static_cast<platform::CheckBox*>(b)->setChecked(true);
        w.ChartVrPowerButton.click();
        return w;
    }
    static ChartSample Sample(float t)
    {
        ChartSample s;
        s.Tin = {t, t + 1, t + 2, t + 3};
        s.Tupd = t + 4;
        s.Tupt = t + 5;
        s.Ain = {1.5f, 2.5f};
        s.Rib = {3.5f, 4.5f};
        s.Out = {5, 6, 7, 8};
        return s;
    }
    void Append(TChartForm& w, int n)
    {
        for (int i = 0; i < n; ++i)
            w.AppendChartSample(Sample(static_cast<float>(i % 30)));
    }
    static std::optional<double> Last(const platform::LineSeries& s)
    {
        const auto& p = s.points().back();
        return p.isNull ? std::nullopt : std::optional<double>(p.y);
    }
    static std::vector<platform::Chart*> Charts(TChartForm& w)
    {
        return {&w.InputsChart, &w.AInputsChart, &w.AOutputsChart, &w.DOutputsChart};
    }
    void ExpectViews(TChartForm& w, double minimum)
    {
        for (platform::Chart* chart : Charts(w)) {
            EXPECT_EQ(chart->BottomAxis().Minimum(), minimum) << chart->Title();
            EXPECT_EQ(chart->BottomAxis().Maximum(), minimum + 100) << chart->Title();
        }
    }

    platform::VirtualEventLoop loop;
    platform::ScriptedDialogs dialogs;
    platform::Application app{loop, dialogs};
    TChartForm* window = nullptr;
};

} // namespace

TEST_F(ChartFixture, EachSeriesGetsItsValueItsLevelOrAGap)
{
    TChartForm& w = MakeWindow();
    // Without "settings.ini" nothing is checked, and stopped nothing is recorded.
    EXPECT_FALSE(w.Tin1dxfCheckBox.Checked());
    w.AppendChartSample(Sample(20));
    EXPECT_EQ(w.Series1.Count(), 0);
    w.ChartVrPowerButton.click();
    w.AppendChartSample(Sample(20));
    for (const auto& row : std::initializer_list<platform::LineSeries*>{&w.Series1, &w.LineSeries3, &w.Series13})
        EXPECT_EQ(Last(*row), std::nullopt);

    for (platform::CheckBox* box : {&w.Tin1dxfCheckBox, &w.Tin2dxfCheckBox, &w.TuptdxfCheckBox, &w.Ain2dxfCheckBox,
                                    &w.Rib1dxfCheckBox, &w.Out4dxfCheckBox, &w.Rel1dxfCheckBox, &w.Rel3dxfCheckBox,
                                    &w.Sim3dxfCheckBox})
        box->setChecked(true);
    ChartSample s = Sample(20);
    s.Tin[0] = -5000;   // the board says IN1 is invalid
    s.Tin[1] = 21.5f;
    s.Tupt = -5000;
    s.Ain[1] = -5000;
    s.Rib[0] = -5000;   // a stop level is always a value
    s.Out[3] = 9.25f;
    s.Relays = {true, true, false, false, false, false, true};
    w.AppendChartSample(s);
    struct Expect {
        const char* what;
        platform::LineSeries* series;
        std::optional<double> y;
    };
    const Expect on[] = {
        {"Tin1 invalid", &w.Series1, std::nullopt}, {"Tin2", &w.Series2, 21.5},
        {"Tin3 unchecked", &w.Series3, std::nullopt}, {"Tupt invalid", &w.Series6, std::nullopt},
        {"Ain6 invalid", &w.LineSeries2, std::nullopt}, {"Rib5", &w.LineSeries3, -5000},
        {"Out4", &w.LineSeries8, 9.25}, {"Rel1 on", &w.Series8, 69},
        {"Rel2 unchecked", &w.Series9, std::nullopt}, {"Rel3 off", &w.Series10, 41},
        {"Sim3 on", &w.Series13, 9},
    };
    for (const Expect& e : on)
        EXPECT_EQ(Last(*e.series), e.y) << e.what;
    s.Relays = {false, false, true, false, false, false, false};
    w.AppendChartSample(s);
    EXPECT_EQ(Last(w.Series8), 61);
    EXPECT_EQ(Last(w.Series10), 49);
    EXPECT_EQ(Last(w.Series13), 1);

    // Every series has one point per sample, at the same x.
    for (platform::Chart* chart : Charts(w))
        for (const platform::LineSeries* series : chart->series()) {
            ASSERT_EQ(series->Count(), 3) << series->Title();
            EXPECT_EQ(series->XValue(2), 2);
        }
}

TEST_F(ChartFixture, ViewFollowsTheNewestPointAfter101Samples)
{
    TChartForm& w = RunningWindow();
    Append(w, 100);
    EXPECT_FALSE(w.ChartScrollBar.Enabled());
    Append(w, 1);   // the view is exactly full: the bar becomes usable, nothing moves yet
    EXPECT_TRUE(w.ChartScrollBar.Enabled());
    EXPECT_EQ(w.ChartScrollBar.Position(), 0);
    ExpectViews(w, 0);
    Append(w, 1);
    ExpectViews(w, 1);
    EXPECT_EQ(w.ChartScrollBar.Position(), 100);
    Append(w, 48);
    ExpectViews(w, 49);
    EXPECT_EQ(w.Series1.LastValueIndex(), 149);
    EXPECT_EQ(w.ChartScrollBar.Position(), 100);
}

TEST_F(ChartFixture, ScrollBarMovesTheViewsBackAndForth)
{
    TChartForm& w = RunningWindow();
    Append(w, 150);   // views 49 .. 149, 49 points hidden on the left
    w.ChartVrPowerButton.click();

    // One arrow step: one point, the bar follows the view.
    w.ChartScrollBar.scroll(platform::ScrollCode::LineUp);
    ExpectViews(w, 48);
    EXPECT_EQ(w.ChartScrollBar.Position(), 48 * 100 / 49);
    w.ChartScrollBar.scroll(platform::ScrollCode::LineDown);
    ExpectViews(w, 49);
    EXPECT_EQ(w.ChartScrollBar.Position(), 100);
    // Beyond the newest point there is nothing to show.
    w.ChartScrollBar.scroll(platform::ScrollCode::LineDown);
    ExpectViews(w, 49);

    // Dragging: the view lands at the bar's share of the hidden points, but only after
    // the bar travelled more than 5 positions since the last such move.
    w.ChartScrollBar.scroll(platform::ScrollCode::Track, 50);
    ExpectViews(w, 24);
    w.ChartScrollBar.scroll(platform::ScrollCode::Track, 55);
    ExpectViews(w, 24);
    w.ChartScrollBar.scroll(platform::ScrollCode::Track, 56);
    ExpectViews(w, 27);
    w.ChartScrollBar.scroll(platform::ScrollCode::PageUp);   // 56 - 10
    ExpectViews(w, 22);
    w.ChartScrollBar.scroll(platform::ScrollCode::Track, 0);
    ExpectViews(w, 0);
    // End of a drag, the ends, end of scroll: nothing.
    for (platform::ScrollCode code : {platform::ScrollCode::Position, platform::ScrollCode::Bottom,
                                      platform::ScrollCode::EndScroll})
        w.ChartScrollBar.scroll(code);
    ExpectViews(w, 0);

    // Zoomed out while stopped, every point is shown: the bar's position has nothing
    // to be computed from, and it stays where the operator put it.
    w.InputsChart.zoom(0, 300, -20, 50);
    w.ChartScrollBar.setPosition(40);
    w.ChartScrollBar.scroll(platform::ScrollCode::LineDown);
    EXPECT_EQ(w.ChartScrollBar.Position(), 41);
}

TEST_F(ChartFixture, ZoomOnlyWhileStoppedAndClearStartsAgainAtZero)
{
    TChartForm& w = RunningWindow();
    for (platform::Chart* chart : Charts(w))
        EXPECT_FALSE(chart->AllowZoom());
    Append(w, 150);
    w.ChartVrPowerButton.click();
    for (platform::Chart* chart : Charts(w))
        EXPECT_TRUE(chart->AllowZoom());
    Append(w, 5);   // stopped: nothing recorded
    EXPECT_EQ(w.Series1.Count(), 150);
    w.ChartVrPowerButton.click();

    w.ClearButton.click();
    for (platform::Chart* chart : Charts(w))
        for (const platform::LineSeries* series : chart->series())
            EXPECT_EQ(series->Count(), 0);
    ExpectViews(w, 0);
    EXPECT_FALSE(w.ChartScrollBar.Enabled());
    EXPECT_EQ(w.ChartScrollBar.Position(), 0);
    Append(w, 1);
    EXPECT_EQ(w.Series1.XValue(0), 0);
}

TEST_F(ChartFixture, SettingsAreReadAtCreationAndWrittenAtClose)
{
    WriteText("settings.ini", "[Chart]\nTin1=1\nRel3=1\nOut2=0\nTssp=1\n[Other]\nKeep=1\n");
    TChartForm& first = MakeWindow();
    EXPECT_TRUE(first.Tin1dxfCheckBox.Checked());
    EXPECT_TRUE(first.Rel3dxfCheckBox.Checked());
    EXPECT_FALSE(first.Out2dxfCheckBox.Checked());
    EXPECT_FALSE(first.Sim3dxfCheckBox.Checked());

    first.Tin1dxfCheckBox.click();
    first.Rib2dxfCheckBox.click();
    first.Sim3dxfCheckBox.click();
    first.Close();
    EXPECT_FALSE(first.Shown());   // hidden, not freed
    EXPECT_EQ(ReadText(dir / "settings.ini"),
              "[Chart]\nTin1=0\nRel3=1\nOut2=0\nTssp=1\nTin2=0\nTin3=0\nTin4=0\nTupd=0\nTupt=0\nAin5=0\nAin6=0\n"
              "Rib5=0\nRib6=1\nOut1=0\nOut3=0\nOut4=0\nRel1=0\nRel2=0\nRel4=0\nSim1=0\nSim2=0\nSim3=1\n"
              "[Other]\nKeep=1\n");

    // The next window starts from the saved choices, empty and stopped.
    TChartForm& second = MakeWindow();
    EXPECT_TRUE(second.Rib2dxfCheckBox.Checked());
    EXPECT_TRUE(second.Sim3dxfCheckBox.Checked());
    EXPECT_FALSE(second.Tin1dxfCheckBox.Checked());
    EXPECT_FALSE(second.ChartVrPowerButton.Active());
    EXPECT_EQ(second.Series1.Count(), 0);
}

// A "settings.ini" that cannot be written is told as the program ini is, the window
// still closes, and the old file stays as it was.
TEST_F(ChartFixture, SettingsThatCannotBeWrittenAreTold)
{
    const std::string before = "[Chart]\nTin1=1\n";
    const std::string path = (dir / "settings.ini").string();
    struct Case {
        const char* what;
        std::optional<coretest::DiskFailure> disk;
        bool folderInPlace;
        std::string reason;
    };
    const Case cases[] = {
        {"a folder of that name", std::nullopt, true, "Is a directory"},
        {"no permission", coretest::DiskFailure::FolderNotWritable, false, "Permission denied"},
        {"a full disk", coretest::DiskFailure::FullAtFlush, false, "No space left on device"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(path);
        if (c.folderInPlace)
            std::filesystem::create_directories(path);
        else
            WriteText("settings.ini", before);
        dialogs.clear();
        TChartForm& w = MakeWindow();
        w.Tin2dxfCheckBox.click();
        {
            std::optional<coretest::FailingDisk> disk;
            if (c.disk)
                disk.emplace(*c.disk);
            w.Close();
        }
        EXPECT_FALSE(w.Shown());
        ASSERT_EQ(dialogs.messages().size(), 1u);
        const auto box = dialogs.messages().front();
        EXPECT_EQ(box.text, "The settings could not be saved: cannot write " + path + ": " + c.reason);
        EXPECT_EQ(box.caption, "Warning");
        EXPECT_EQ(box.icon, platform::MsgIcon::Warning);
        if (!c.folderInPlace) {
            EXPECT_EQ(ReadText(path), before);
        }
    }
}

TEST_F(ChartFixture, ChartButtonOpensANewWindowAndOnlyTheNewestIsFed)
{
    {
        quorvel::TForm1& main = app.CreateForm<quorvel::TForm1>();
        main.ChartVrButton.click();
        TChartForm* older = quorvel::ChartForm;
        ASSERT_NE(older, nullptr);
        EXPECT_TRUE(older->Shown());
        older->ChartVrPowerButton.click();
        main.ChartVrButton.click();
        TChartForm* newer = quorvel::ChartForm;
        ASSERT_NE(newer, older);

        quorvel::FeedChartWindow();   // the newest is stopped: nothing
        EXPECT_EQ(newer->Series1.Count(), 0);
        newer->ChartVrPowerButton.click();
        quorvel::FeedChartWindow();
        EXPECT_EQ(newer->Series1.Count(), 1);
        EXPECT_EQ(older->Series1.Count(), 0);
        // No value yet: the main window's temperatures start as -5000.
        newer->Tin1dxfCheckBox.setChecked(true);
        quorvel::FeedChartWindow();
        EXPECT_TRUE(newer->Series1.IsNull(1));
        // Closed (hidden), it is fed no more.
        newer->Close();
        quorvel::FeedChartWindow();
        EXPECT_EQ(newer->Series1.Count(), 2);
    }
}
