#pragma once
// What the tests of the Quorvel setting tabs share: the window connected to the J7
// board simulator over Modbus TCP, a tab brought to the front with its replies in,
// the requests the board heard, and the operator's actions on the controls.

#include "ConsoleEditsSupport.h"
#include "QuorvelSimSupport.h"

#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace quorveltest {

using Block = std::pair<std::uint16_t, std::uint16_t>;       // first register, count
using Written = std::pair<std::uint16_t, std::uint16_t>;     // register, value

using consoletest::choose;
using consoletest::clickTo;
using consoletest::enter;
using consoletest::Single;
using consoletest::stepFrom;
using consoletest::WriteRequest;

class QuorvelTabs : public consoletest::ConsoleEdits<QuorvelSim> {
protected:
    // The operator brings the tab to the front; the replies are in when this returns.
    void visit(platform::TabSheet& tab)
    {
        form->MainPageControl.setActivePage(&form->InputsOutputsTabSheet);
        form->MainPageControl.selectPage(tab);
        settle();
    }

    std::vector<Block> readsLogged() const
    {
        std::vector<Block> blocks;
        const sim::RequestLog log = simulator.log();
        for (const sim::LoggedRequest& r : log.entries()) {
            EXPECT_EQ(r.function, 3) << r.describe();
            EXPECT_EQ(r.unit, 1) << r.describe();
            blocks.emplace_back(r.address, r.count);
        }
        return blocks;
    }

    // Function 6 writes, register by register.
    std::vector<Written> writesLogged() const
    {
        std::vector<Written> writes;
        for (const WriteRequest& r : requestsLogged()) {
            EXPECT_EQ(r.function, 6) << r;
            for (std::size_t i = 0; i < r.values.size(); ++i)
                writes.emplace_back(static_cast<std::uint16_t>(r.first + i), r.values[i]);
        }
        return writes;
    }
};

} // namespace quorveltest
