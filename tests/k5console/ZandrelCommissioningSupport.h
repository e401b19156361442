#pragma once
// What the tests of the Zandrel window's commissioning controls share (the In/Out,
// Ventilation and Calibration pages, the board identification, the clock and
// Start/Stop): the window connected to the K5 simulator over Modbus TCP, a page
// brought to the front with its replies in, and a table of operator actions each with
// the writes the controller must hear (or the field that refuses it).

#include "ConsoleEditsSupport.h"
#include "ZandrelTestSupport.h"

#include <functional>
#include <span>
#include <string>
#include <vector>

namespace zandreltest {

using consoletest::choose;
using consoletest::clickTo;
using consoletest::enter;
using consoletest::Multiple;
using consoletest::Single;
using consoletest::WriteRequest;

// One operator action and what the controller hears of it: the writes, in order, or
// nothing and the "Input range error!" box with the focus back in refusedIn; then
// anything else to look at.
struct EditCase {
    const char* what;
    std::function<void()> act;
    std::vector<WriteRequest> writes;
    platform::Control* refusedIn = nullptr;
    std::function<void()> after = {};
};

class ZandrelCommissioning : public consoletest::ConsoleEdits<ZandrelSimFixture> {
protected:
    TestForm& connectTo(const std::string& address, sim::K5Options options = {})
    {
        startBoard(Link::Tcp, address, options);
        TestForm& f = startConnected();
        settle();
        return f;
    }

    // The operator brings the page to the front; its replies are in when this returns.
    void show(platform::TabSheet& page)
    {
        form->MainPageControl.setActivePage(&form->InputsOutputsTabSheet);
        form->MainPageControl.selectPage(page);
        settle();
    }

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

    // Text put into a field as it is left: what typing cannot give (a sign in an
    // unsigned field, more characters than the field takes), as pasted text would.
    static void paste(platform::Edit& edit, const std::string& text)
    {
        edit.focus();
        edit.setText(text);
        edit.leave();
    }
};

inline std::vector<std::uint16_t> Words(std::size_t count, std::uint16_t value)
{
    return std::vector<std::uint16_t>(count, value);
}

} // namespace zandreltest
