#pragma once
// The standard controls. See Controls.h for how forms use them. Each family has its own
// header; this one includes them all:
//   DisplayControls.h    Label, Led, Memo, ProgressBar, Stopwatch, StatusBar, Image
//   ButtonControls.h     Button, PowerButton, CheckBox, RadioGroup, ComboBox
//   EditControls.h       Edit, MaskEdit, IPEdit, UpDown
//   ScrollBar.h          ScrollBar
//   ContainerControls.h  GroupBox, TabSheet, PageControl

#include "platform/controls/ButtonControls.h"
#include "platform/controls/ContainerControls.h"
#include "platform/controls/DisplayControls.h"
#include "platform/controls/EditControls.h"
#include "platform/controls/ScrollBar.h"
