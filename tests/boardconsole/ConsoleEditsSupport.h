#pragma once
// What the tests of a console's setting pages share, whichever console: the writes a
// board heard, one operator action from a clean start, the refusal box with the focus
// kept, and a table of such actions (the actions themselves: OperatorActions.h).
//
// Base is a console's simulator fixture (consoletest::ConsoleSimFixture<...>): it
// provides form, dialogs, simulator and settle().

#include "OperatorActions.h"
#include "platform/controls/Controls.h"
#include "sim/Simulator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <ostream>
#include <span>
#include <string>
#include <vector>

namespace consoletest {

// One write as the board heard it: function, first register, values.
struct WriteRequest {
    int function;
    std::uint16_t first;
    std::vector<std::uint16_t> values;
    bool operator==(const WriteRequest&) const = default;
};
inline std::ostream& operator<<(std::ostream& out, const WriteRequest& w)
{
    out << "f" << w.function << " " << w.first << " =";
    for (std::uint16_t v : w.values)
        out << " " << v;
    return out;
}
// Function 6 to one register.
inline WriteRequest Single(std::uint16_t reg, std::uint16_t value)
{
    return {6, reg, {value}};
}
// Function 16 from `first`.
inline WriteRequest Multiple(std::uint16_t first, std::vector<std::uint16_t> values)
{
    return {16, first, std::move(values)};
}

// One operator action and what the board hears of it: the writes, in order, or
// nothing and the "Input range error!" box with the focus back in refusedIn; then
// anything else to look at.
struct EditCase {
    const char* what;
    std::function<void()> act;
    std::vector<WriteRequest> writes;
    platform::Control* refusedIn = nullptr;
    std::function<void()> after = {};
};

template <class Base>
class ConsoleEdits : public Base {
protected:
    // Each case as one action from a clean start, its writes and refusal checked.
    void run(std::span<const EditCase> cases)
    {
        for (const EditCase& c : cases) {
            SCOPED_TRACE(c.what);
            act(c.act);
            EXPECT_EQ(requestsLogged(), c.writes);
            expectRefusedIn(c.refusedIn);
            if (c.after)
                c.after();
        }
    }

    // One operator action from a clean start: the focus nowhere, the request log and
    // the dialogs cleared; the board has answered everything when it returns.
    void act(const std::function<void()>& action)
    {
        this->form->setActiveControl(nullptr);
        this->simulator.clearLog();
        this->dialogs.clear();
        action();
        this->settle();
    }

    // The action was refused with "Input range error!" and the focus is back in this
    // field; or, for no field, no box was shown at all.
    void expectRefusedIn(const platform::Control* field) const
    {
        if (!field) {
            EXPECT_TRUE(this->dialogs.empty()) << this->dialogs.last().text;
            return;
        }
        ASSERT_EQ(this->dialogs.messages().size(), 1u);
        EXPECT_EQ(this->dialogs.last().text, "Input range error!");
        EXPECT_EQ(this->dialogs.last().caption, "Warning");
        EXPECT_EQ(this->form->ActiveControl(), field);
    }

    // The calibration code typed into a code edit and sent by an arrow, for every output
    // of the window (its "Calibration" page in front and the link up): a code within the
    // chosen output's own range goes to firstCodeRegister + output (a 15-bit code
    // doubled) and the step is made; any other code is refused with nothing sent, no
    // step, and the text left as typed. The first two outputs take 12-bit codes
    // (0 .. 4095), the others 15-bit codes (0 .. 32767).
    void expectTypedCodesCheckedPerOutput(std::uint16_t firstCodeRegister)
    {
        auto& f = *this->form;
        const int outputs = static_cast<int>(f.OutputRadioGroup.Items().size());
        for (int output = 0; output < outputs; ++output) {
            const bool twelveBit = output < 2;
            const int top = twelveBit ? 4095 : 32767;
            const int factor = twelveBit ? 1 : 2;
            f.OutputRadioGroup.selectItem(output);
            const struct {
                std::string typed;
                int code;   // -1: refused
            } entries[] = {
                {"0", 0},
                {std::to_string(top), top},
                {std::to_string(top + 1), -1},
                {"9999", twelveBit ? -1 : 9999},
                {"65535", -1},
            };
            const struct {
                const char* name;
                platform::UpDown* upDown;
                int step;
            } arrows[] = {{"low code, up", &f.LoCodeUpDown, +1}, {"high code, down", &f.HiCodeUpDown, -1}};
            for (const auto& entry : entries) {
                for (const auto& arrow : arrows) {
                    SCOPED_TRACE("AOUT" + std::to_string(output + 1) + " " + arrow.name + " from " + entry.typed);
                    platform::Edit& edit = *arrow.upDown->Associate();
                    std::string shown;
                    act([&] {
                        edit.focus();
                        edit.type(entry.typed);
                        shown = edit.Text();
                        if (arrow.step > 0)
                            arrow.upDown->stepUp();
                        else
                            arrow.upDown->stepDown();
                    });
                    if (entry.code < 0) {
                        EXPECT_TRUE(this->simulator.log().empty()) << this->simulator.log().describe();
                        expectRefusedIn(&edit);
                        EXPECT_EQ(edit.Text(), shown);
                        continue;
                    }
                    const auto reg = static_cast<std::uint16_t>(firstCodeRegister + output);
                    EXPECT_EQ(requestsLogged(),
                              (std::vector<WriteRequest>{Single(reg, static_cast<std::uint16_t>(entry.code * factor))}));
                    expectRefusedIn(nullptr);
                    EXPECT_EQ(edit.Text(), std::to_string(std::clamp(entry.code + arrow.step, 0, top)));
                }
            }
        }
    }

    // Every write to the board's unit, as sent; each was taken (no exception).
    std::vector<WriteRequest> requestsLogged(std::uint8_t unit = 1) const
    {
        std::vector<WriteRequest> writes;
        const std::vector<sim::LoggedRequest> logged = this->simulator.log().writes();
        for (const sim::LoggedRequest& r : logged) {
            EXPECT_EQ(r.unit, unit) << r.describe();
            EXPECT_EQ(r.exception, 0) << r.describe();
            writes.push_back({r.function, r.address, r.values});
        }
        return writes;
    }
};

// Exactly these boxes of the column checked (from code, as a read would leave them).
inline void checkOnly(const std::vector<platform::CheckBox*>& column, std::initializer_list<platform::CheckBox*> checked)
{
    for (platform::CheckBox* box : column)
        box->setChecked(false);
    for (platform::CheckBox* box : checked)
        box->setChecked(true);
}

} // namespace consoletest
