/*
 * Binds the Zandrel page controls to register writes. ItemEdits checks, when a row is added, that
 * some parameter item holds the row's register, and keeps the row in a deque so that the
 * references its handlers capture stay valid as more rows are added. An edit's exit, or Enter
 * through AdvEditKeyPress, checks the text with SettingEdits::Accept and then writes the word that
 * TForm1::CollectRegister gets from the register's item. A click or a change writes the same word
 * at once, unless the row's When refuses. FindItemRegister maps a register to its item and offset
 * through ParameterItemPlaces.
 */
#include "k5console/UZandrelEdits.h"

#include "k5console/UZandrel.h"
#include "platform/core/Numbers.h"

#include <stdexcept>
#include <string>

namespace zandrel {

using namespace boardconsole;

ItemEdits::ItemEdits(platform::Application& app, SettingEdits& edits, ItemRegisters items, KeyPress keyPress)
    : FApp(app), FEdits(edits), FItems(std::move(items)), FKeyPress(std::move(keyPress))
{
}

void ItemEdits::CheckHeld(std::uint16_t reg, const char* handler) const
{
    if (!FItems.Holds(reg))
        throw std::logic_error(std::string(handler) + ": no parameter item holds register " + std::to_string(reg));
}

const ItemNumberRow& ItemEdits::add(ItemNumberRow row)
{
    CheckHeld(row.Register, row.Handler);
    const ItemNumberRow& kept = FNumbers.emplace_back(std::move(row));
    // The handler captures kept by reference; emplace_back on a deque never moves existing
    // elements, and ItemEdits cannot be copied, so both kept and this stay valid.
    kept.Edit->OnExit = [this, &kept] { ItemNumberExit(kept); };
    kept.Edit->OnKeyPress = FKeyPress;
    return kept;
}

const ItemChangeRow& ItemEdits::add(ItemChangeRow row)
{
    CheckHeld(row.Register, row.Handler);
    const ItemChangeRow& kept = FChanges.emplace_back(std::move(row));
    for (platform::Control* control : kept.Controls) {
        // Every control of the row calls ItemChange with the same row; Sender tells When which
        // control fired.
        auto handler = [this, &kept](platform::Control& Sender) { ItemChange(kept, Sender); };
        // Check boxes bind OnClick and lists bind OnChange; any other control stops the build.
        if (auto* box = dynamic_cast<platform::CheckBox*>(control))
            box->OnClick = handler;
        else if (auto* list = dynamic_cast<platform::ComboBox*>(control))
            list->OnChange = handler;
        else
            throw std::logic_error(std::string(kept.Handler) + ": neither a check box nor a list");
    }
    return kept;
}

const NumberRow& ItemEdits::add(NumberRow row)
{
    const NumberRow& kept = FEdits.add(std::move(row));
    // Shared rows are stored by SettingEdits; here only their edits get the Enter handler, and
    // switch and list rows pass straight through.
    kept.Edit->OnKeyPress = FKeyPress;
    return kept;
}

const SwitchRow& ItemEdits::add(SwitchRow row)
{
    return FEdits.add(std::move(row));
}

const ListRow& ItemEdits::add(ListRow row)
{
    return FEdits.add(std::move(row));
}

const TimeRow& ItemEdits::add(TimeRow row)
{
    const TimeRow& kept = FEdits.add(std::move(row));
    kept.Edit->OnKeyPress = FKeyPress;
    return kept;
}

void ItemEdits::ItemNumberExit(const ItemNumberRow& row)
{
    // Only a text that the row's rule accepts reaches the write, so a refused entry leaves the
    // register unchanged.
    if (FEdits.Accept(NumberRow{row.Handler, row.Edit, row.Register, row.Check}))
        WriteCollected(row.Register);
}

void ItemEdits::ItemChange(const ItemChangeRow& row, platform::Control& Sender)
{
    // A row without When always writes.
    if (!row.When || row.When(Sender))
        WriteCollected(row.Register);
}

void ItemEdits::WriteCollected(std::uint16_t reg)
{
    std::int16_t word = 0;
    try {
        word = FItems.Collect(reg);
    } catch (const platform::EConvertError& error) {
        // A text the check let through but the item's encoding cannot read ("2.5" in a
        // whole-number item): the platform's message, nothing written.
        FApp.ShowException(error);
        return;
    }
    FEdits.Write(reg, RegisterWord(word));
}

// ---------------------------------------------------------------------------------

void TForm1::AdvEditKeyPress(platform::Control& Sender, char& Key)
{
    // Enter checks and writes as leaving the field would, and the focus stays.
    if (Key == platform::keys::Enter)
        Sender.OnExit(Sender);
}

std::optional<TForm1::ItemRegister> TForm1::FindItemRegister(std::uint16_t reg) const
{
    // Scans only as far as the shorter of the two tables, and the first place whose range covers
    // reg wins; a place starting at 578 with 3 registers covers 578 .. 580, so 580 gives index 2.
    for (std::size_t row = 0; row < ParameterItemPlaces.size() && row < FParameterItems.size(); ++row) {
        const ParameterItemPlace& place = ParameterItemPlaces[row];
        if (reg >= place.FirstRegister && reg < place.FirstRegister + static_cast<unsigned>(place.Registers))
            return ItemRegister{row, static_cast<std::size_t>(reg - place.FirstRegister)};
    }
    return std::nullopt;
}

std::int16_t TForm1::CollectRegister(std::uint16_t reg)
{
    const std::optional<ItemRegister> at = FindItemRegister(reg);
    if (!at)
        return 0;   // no row asks for one (ItemEdits checks when it is given the row)
    const ItemBinding& item = FParameterItems[at->Item];
    // An item with CollectAt makes the one word directly; any other item fills all its words into
    // a zeroed buffer, and the word at the register's index is picked.
    if (item.CollectAt)
        return item.CollectAt(at->Index, 0);
    std::array<std::int16_t, MaxItemRegisters> values{};
    item.Collect(values.data());
    return values[at->Index];
}

ItemRegisters TForm1::ParameterItemRegisters()
{
    // Both functions call back into this form, so the ItemRegisters returned here can be used only
    // while the form lives.
    return {[this](std::uint16_t reg) { return FindItemRegister(reg).has_value(); },
            [this](std::uint16_t reg) { return CollectRegister(reg); }};
}

} // namespace zandrel
