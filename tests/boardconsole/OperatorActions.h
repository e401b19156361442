#pragma once
// What an operator does to the setting controls of a console window, for the tests of
// both consoles: each action runs the handlers the real action would.

#include "platform/controls/Controls.h"

#include <string>

namespace consoletest {

// Into the field, typing (the field's filter and length apply), out of it.
inline void enter(platform::Edit& edit, const std::string& text)
{
    edit.focus();
    edit.type(text);
    edit.leave();
}
// Into the field, a text no typing could give (longer than the field, or with a sign it
// refuses) as a decoder or a paste could leave it, out of it.
inline void put(platform::Edit& edit, const std::string& text)
{
    edit.focus();
    edit.setText(text);
    edit.leave();
}
// One step up or down from a position.
inline void stepFrom(platform::UpDown& upDown, int position, bool up)
{
    upDown.setPosition(position);
    if (up)
        upDown.stepUp();
    else
        upDown.stepDown();
}
// A click on a box that was checked or not before it.
inline void clickTo(platform::CheckBox& box, bool before)
{
    box.setChecked(before);
    box.click();
}
// The item chosen from another one, so that the list changes.
inline void choose(platform::ComboBox& list, int item)
{
    list.setItemIndex(item == 0 ? 1 : 0);
    list.selectItem(item);
}

} // namespace consoletest
