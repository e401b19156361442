#pragma once
// What the tests of the Quorvel setting tabs share: the window connected to the J7
// board simulator over Modbus TCP, a tab brought to the front with its replies in,
// the requests the board heard, and the operator's actions on the controls.

#include "OperatorActions.h"
#include "QuorvelSimSupport.h"

#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace quorveltest {

using Block = std::pair<std::uint16_t, std::uint16_t>;       // first register, count
using Written = std::pair<std::uint16_t, std::uint16_t>;     // register, value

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

class QuorvelTabs : public QuorvelSim {
protected:
    // The operator brings the tab to the front; the replies are in when this returns.
    void visit(platform::TabSheet& tab)
    {
        form->MainPageControl.setActivePage(&form->InputsOutputsTabSheet);
        form->MainPageControl.selectPage(tab);
        settle();
    }

    // One operator action from a clean start: the focus nowhere, the request log and
    // the dialogs cleared; the board has answered everything when it returns.
    void act(const std::function<void()>& action)
    {
        form->setActiveControl(nullptr);
        simulator.clearLog();
        dialogs.clear();
        action();
        settle();
    }
    // The action was refused with "Input range error!" and the focus is back in this
    // field; or, for no field, no box was shown at all.
    void expectRefusedIn(const platform::Control* field) const
    {
        if (!field) {
            EXPECT_TRUE(dialogs.empty()) << dialogs.last().text;
            return;
        }
        ASSERT_EQ(dialogs.messages().size(), 1u);
        EXPECT_EQ(dialogs.last().text, "Input range error!");
        EXPECT_EQ(dialogs.last().caption, "Warning");
        EXPECT_EQ(form->ActiveControl(), field);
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

    // Every write to the board's unit, as sent; each was taken (no exception).
    std::vector<WriteRequest> requestsLogged() const
    {
        std::vector<WriteRequest> writes;
        const std::vector<sim::LoggedRequest> logged = simulator.log().writes();
        for (const sim::LoggedRequest& r : logged) {
            EXPECT_EQ(r.unit, 1) << r.describe();
            EXPECT_EQ(r.exception, 0) << r.describe();
            writes.push_back({r.function, r.address, r.values});
        }
        return writes;
    }
};

// Operator actions.
using consoletest::choose;
using consoletest::clickTo;
using consoletest::enter;
using consoletest::stepFrom;

} // namespace quorveltest
