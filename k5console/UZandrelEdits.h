#pragma once
// The edit families of the Zandrel parameter pages, on the shared rows of
// boardconsole/SettingEdits.h. Most K5 fields write the word that their parameter
// item's Collect makes of the controls (UZandrelBindings.cpp), so a typed entry and a
// parameter set turn one control into one register value. A page adds its rows in
// Build<Page>Edits(), one row per control, keyed by the handler's name:
//
//   T  a number checked as typed, then written as its item's Collect word:
//        FItemEdits.add(ItemNumberRow{"SupplySPAdvEditExit", &SupplySPAdvEdit, 512, Number(10, 55)});
//   W  the same for a whole number, checked as typed before anything is cut to 16 bits:
//        ItemNumberRow{"RotorTimeAdvEditExit", &RotorTimeAdvEdit, 520, WholeNumber(1, 6)}
//      An unbounded field still refuses what its register cannot hold: FitsSignedWord(100).
//   I  a click or a change that writes the item's Collect word at once (an optional
//      When decides first, e.g. the heater stage rule):
//        FItemEdits.add(ItemChangeRow{"DindxfCheckBoxClick", {&Din1dxfCheckBox, ...}, 530});
//   G  a group edit that scales by itself: boardconsole::NumberRow with Decimal or Whole
//   D  the control's own state: boardconsole::SwitchRow, or boardconsole::ListRow with
//      its Offset (item index + 4)
//   and time-of-day edits: boardconsole::TimeRow.
// The shared rows go through FItemEdits.add as well, so that every edit of the pages
// takes Enter through TForm1::AdvEditKeyPress: the check and the write run while the
// focus stays in the field. A refused entry gives "Input range error!" ("Warning"),
// the focus back in the field and no write; text that is no number gives the
// platform's conversion message and no write.

#include "boardconsole/ParameterFields.h"
#include "boardconsole/SettingEdits.h"
#include "platform/controls/Controls.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <limits>
#include <vector>

namespace zandrel {

// The number typed, within min .. max inclusive, in the units the field shows.
constexpr boardconsole::NumberRule Number(double min, double max) { return boardconsole::Decimal(min, max, 1); }
// The whole number typed, within min .. max: 70000 is refused, never taken as the 4464
// of its low 16 bits.
constexpr boardconsole::NumberRule WholeNumber(double min, double max) { return boardconsole::Whole(min, max); }
// Any number whose value x scale fits a signed 16-bit register (-327.68 .. 327.67 at 100).
constexpr boardconsole::NumberRule FitsSignedWord(int scale)
{
    return boardconsole::Decimal(static_cast<double>(std::numeric_limits<std::int16_t>::min()) / scale,
                                 static_cast<double>(std::numeric_limits<std::int16_t>::max()) / scale, scale);
}

// An edit of the families T and W: its text is checked by Check, then the register's
// word is what its parameter item's Collect makes of the edit.
struct ItemNumberRow {
    const char* Handler;   // e.g. "SupplySPAdvEditExit"
    platform::Edit* Edit;
    std::uint16_t Register;
    boardconsole::NumberRule Check;
};

// Controls of the family I (check boxes: click; lists: change) that write their
// register's Collect word; When, if given, runs first with the control that raised the
// event and says whether to write.
struct ItemChangeRow {
    const char* Handler;   // e.g. "SupplySensorColumnComboBoxChange"
    std::vector<platform::Control*> Controls;
    std::uint16_t Register;
    std::function<bool(platform::Control& Sender)> When = {};
};

// Where the registers of the parameter items are, for the rows above.
struct ItemRegisters {
    // A parameter item holds the register.
    std::function<bool(std::uint16_t reg)> Holds;
    // The register's word from the controls, as its item's Collect gives it; a text
    // that is no number throws platform::EConvertError.
    std::function<std::int16_t(std::uint16_t reg)> Collect;
};

class ItemEdits {
public:
    using KeyPress = std::function<void(platform::Control& Sender, char& Key)>;

    // keyPress becomes the OnKeyPress of every edit added here.
    ItemEdits(platform::Application& app, boardconsole::SettingEdits& edits, ItemRegisters items, KeyPress keyPress);
    ItemEdits(const ItemEdits&) = delete;
    ItemEdits& operator=(const ItemEdits&) = delete;

    // Keeps the row and binds its controls; a register that no parameter item holds, or
    // a control that is neither a check box nor a list, is a fault of the program and
    // throws std::logic_error.
    const ItemNumberRow& add(ItemNumberRow row);
    const ItemChangeRow& add(ItemChangeRow row);
    // The shared rows, added to SettingEdits; their edits take Enter as above.
    const boardconsole::NumberRow& add(boardconsole::NumberRow row);
    const boardconsole::SwitchRow& add(boardconsole::SwitchRow row);
    const boardconsole::ListRow& add(boardconsole::ListRow row);
    const boardconsole::TimeRow& add(boardconsole::TimeRow row);
    template <class Row>
    void add(std::initializer_list<Row> rows)
    {
        for (const Row& row : rows)
            add(row);
    }

    void ItemNumberExit(const ItemNumberRow& row);
    void ItemChange(const ItemChangeRow& row, platform::Control& Sender);

private:
    void WriteCollected(std::uint16_t reg);
    void CheckHeld(std::uint16_t reg, const char* handler) const;

    platform::Application& FApp;
    boardconsole::SettingEdits& FEdits;
    ItemRegisters FItems;
    KeyPress FKeyPress;
    std::deque<ItemNumberRow> FNumbers;
    std::deque<ItemChangeRow> FChanges;
};

} // namespace zandrel
