#pragma once
// What the tests of the Zandrel window's commissioning controls share (the In/Out,
// Ventilation and Calibration pages, the board identification, the clock and
// Start/Stop): the window connected to the K5 simulator over Modbus TCP and a page
// brought to the front with its replies in; the tables of operator actions are the
// setting-page helpers both consoles share (ConsoleEditsSupport.h).

#include "ConsoleEditsSupport.h"
#include "ZandrelTestSupport.h"

#include <functional>
#include <string>
#include <vector>

namespace zandreltest {

using consoletest::checkOnly;
using consoletest::choose;
using consoletest::clickTo;
using consoletest::EditCase;
using consoletest::enter;
using consoletest::put;
using consoletest::Multiple;
using consoletest::Single;
using consoletest::WriteRequest;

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
};

inline std::vector<std::uint16_t> Words(std::size_t count, std::uint16_t value)
{
    return std::vector<std::uint16_t>(count, value);
}

} // namespace zandreltest
