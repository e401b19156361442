#pragma once
// The headless window layer: include this one header in a form.
//
// A FORM is a class derived from platform::Form that owns its controls as data
// members, each constructed with its parent container (declare a parent before its
// children; the declaration order is the layout order and the tab order):
//
//     class TForm1 : public platform::Form {
//     public:
//         explicit TForm1(platform::Application& app) : Form(app) {
//             setCaption("Ventilation");
//             setClientSize(720, 540);
//             setKeyPreview(true);
//             SerialdxfCheckBox.setGroupIndex(1);  SerialdxfCheckBox.setChecked(true);
//             EthernetdxfCheckBox.setGroupIndex(1);
//             PeriodAdvEdit.setType(platform::EditType::Numeric);
//             PeriodAdvEdit.setMaxLength(3);
//             ConnectVrButton.OnClick = [this](platform::Control& s) { ConnectVrButtonClick(s); };
//             PeriodAdvEdit.OnExit = [this](platform::Control& s) { PeriodAdvEditExit(s); };
//             PeriodAdvEdit.OnKeyPress = [this](platform::Control& s, char& key) {
//                 if (key == 13) PeriodAdvEditExit(s); };
//             OnCreate = [this] { FormCreate(); };
//             OnKeyDown = [this](platform::Control&, int& key, unsigned) { FormKeyDown(key); };
//             created();                    // runs OnCreate once, at the end of the constructor
//         }
//     private:
//         platform::Row Top{*this};                       // containers lay controls out
//         platform::GroupBox ConnectiondxfGroupBox{Top, " Connection "};
//         platform::Led ConnectionVrUserLed{ConnectiondxfGroupBox};
//         platform::Button ConnectVrButton{ConnectiondxfGroupBox, "Connect",
//                                          platform::Button::Kind::Graphic};
//         platform::CheckBox SerialdxfCheckBox{ConnectiondxfGroupBox, "Serial"};
//         platform::CheckBox EthernetdxfCheckBox{ConnectiondxfGroupBox, "Ethernet"};
//         platform::Edit PeriodAdvEdit{ConnectiondxfGroupBox, "T"};   // label "T"
//         platform::PageControl MainPageControl{*this};
//         platform::TabSheet SettingsTab{MainPageControl, "Settings"};
//         platform::Grid SettingsGrid{SettingsTab, 2};               // 2 columns, row by row
//         platform::StatusBar StatusBar{*this};
//         platform::Timer ReadTimer{loop()};                       // platform/core/Timer.h
//     };
//
// Containers: Form (a column), Row, Column, Grid(columns), Panel(layout), GroupBox
// (caption, column by default), PageControl with TabSheets, Spacer (stretch).
// A width or height given (setWidth/setHeight) is kept; the view lays the rest out with
// fixed metrics (listed at the top of platform/qt/QtView.cpp). setBounds places a control
// at a fixed point of its parent instead.
//
// EVENTS are public members named as the VCL names them (OnClick, OnChange, OnExit,
// OnKeyPress, OnChanging, OnChangingEx, OnScroll, OnCreate, OnShow, OnClose,
// OnKeyDown); a handler may take (Sender, args...), (args...) or (). An exception that
// escapes a handler ends that handler and is shown in the application's exception
// box. Timers: platform::Timer; wrap its handler with platform::guard(...) to get the
// same treatment.
//
// CODE vs OPERATOR: setters (setText, setChecked, setItemIndex, setPosition,
// setActivePage, ...) never raise click/change/exit events. Operator actions are
// methods: click(), type(text), pressKey(key), leave(), focus(), selectItem(i),
// stepUp()/stepDown(), selectPage(i), scroll(code[, pos]), Form::pressKey(key),
// Form::closeBox(). A disabled or hidden control (or one inside a disabled or hidden
// container) ignores them. The focus is form.ActiveControl(): leaving a field runs
// its OnExit, and a handler that calls SetFocus() on the field keeps the focus there.
// Typing into an edit takes the focus first (running the previous field's OnExit)
// and selects the whole text, so edit.type("25") replaces the text with "25".
// A standard Button takes the focus when clicked (the field's OnExit runs first);
// a Button::Kind::Graphic button, a CheckBox click... see StdControls.h per kind.
//
// APPLICATION and DIALOGS: platform::Application(loop, dialogs) owns the forms created
// through it (app.CreateForm<TChartForm>()), runs the loop (Run()) and shows message
// boxes (form.dialogs().messageBox(...) or app.MessageBox(text, caption, MB_OK |
// MB_ICONWARNING)) and the exception box (app.ShowException(e)). Form::ShowModal()
// runs the loop until the form closes. Close() with CloseAction::Free destroys an
// application-owned form later from the loop.
//
// TESTS drive forms without a screen:
//
//     platform::VirtualEventLoop loop;
//     platform::ScriptedDialogs dialogs;            // records boxes, answers from queues
//     platform::Application app(loop, dialogs);
//     TForm1 form(app);
//     form.Show();
//     form.PeriodAdvEdit.type("600");  form.PeriodAdvEdit.leave();
//     EXPECT_TRUE(dialogs.shown("Input range error!"));
//     EXPECT_EQ(form.ActiveControl(), &form.PeriodAdvEdit);
//     loop.advance(5000);                           // timers in virtual time
//
// PROGRAMS show forms with Qt (only main() includes Qt):
//
//     #include "platform/qt/QtView.h"
//     int main(int argc, char** argv) {
//         return platform::qt::runApplication(argc, argv, [](platform::Application& app) {
//             app.setTitle("Vexo Manager");
//             app.CreateForm<TMainForm>();          // the first form is the main form
//         });
//     }

#include "platform/controls/Chart.h"
#include "platform/controls/Control.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/Event.h"
#include "platform/controls/Form.h"
#include "platform/controls/StdControls.h"
#include "platform/core/EventLoop.h"
#include "platform/core/IniFile.h"
#include "platform/core/Numbers.h"
#include "platform/core/Paths.h"
#include "platform/core/Timer.h"
