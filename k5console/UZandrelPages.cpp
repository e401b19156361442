// The parameter pages' read plans: what MainPageControlChange reads for the page that
// is shown, and the walk of a read block over the binding rows that every page decoder
// makes. The page files add their plans and decoders (Build<Page>Page).

#include "k5console/UZandrel.h"

#include "boardconsole/ConsoleLink.h"

namespace zandrel {

std::vector<std::string> NumberItems(int first, int last)
{
    std::vector<std::string> items;
    for (int n = first; n <= last; ++n)
        items.push_back(std::to_string(n));
    return items;
}

std::vector<std::string> StopCodeItems()
{
    return {"STOP", "HEATER", "WATER", "FROST"};
}

std::vector<std::string> CorrectionItems()
{
    std::vector<std::string> items = NumberItems(-9, 9);
    return {items.rbegin(), items.rend()};
}

boardconsole::ConsoleLink TForm1::Link()
{
    return {[this] { return FModbusClient; }, [this] { return FSlaveAddress; }, [this] { return FRequestTimeout; },
            [this] { return FConnected; }, [this] { return FCallbacks; }};
}

void TForm1::MainPageControlChange()
{
    // "Inputs && Outputs", "Stop" and "Control" are filled by the poll; "Parameters"
    // reads nothing.
    const platform::TabSheet* page = MainPageControl.ActivePage();
    for (const PagePlan& plan : FPagePlans) {
        if (plan.Page != page)
            continue;
        if (plan.Before)
            plan.Before();
        if (!FConnected)
            return;
        for (const PageRead& read : plan.Reads)
            IssueRead(read);
        if (plan.After)
            plan.After();
        return;
    }
}

void TForm1::IssueRead(const PageRead& read)
{
    // The client copies the record into the request, so each read keeps its own
    // decoder; an exception handler given for this read stays with this read alone.
    FCallbacks.OnGoodReply = Decoder(read.OnReply);
    const TModbusReplyEvent exceptionReply = FCallbacks.OnExceptionReply;
    if (read.OnRejected)
        FCallbacks.OnExceptionReply = Decoder(read.OnRejected);
    FModbusClient->ReadHoldingRegisters(FSlaveAddress, read.First, read.Count, FRequestTimeout, &FCallbacks);
    FCallbacks.OnExceptionReply = exceptionReply;
}

bool TForm1::ApplyPageBlock(std::uint16_t first, std::uint16_t count, const std::uint8_t* pMsg, std::uint16_t Length)
{
    if (!boardconsole::ReplyHoldsRegisters(pMsg, Length, count))
        return false;
    const unsigned end = static_cast<unsigned>(first) + count;
    std::array<std::int16_t, boardconsole::MaxItemRegisters> values{};
    for (std::size_t row = 0; row < ParameterItemPlaces.size(); ++row) {
        const ParameterItemPlace& place = ParameterItemPlaces[row];
        if (place.FirstRegister < first || place.FirstRegister + static_cast<unsigned>(place.Registers) > end)
            continue;
        for (std::int32_t k = 0; k < place.Registers; ++k)
            values[static_cast<std::size_t>(k)] =
                boardconsole::ReplyRegister(pMsg, static_cast<unsigned>(place.FirstRegister - first + k));
        FParameterItems[row].Apply(values.data());
    }
    return true;
}

} // namespace zandrel
