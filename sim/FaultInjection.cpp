// Fault injection: the faults applied to matching requests, the reply delay, and
// refused and dropped TCP connections.

#include "sim/SimulatorImpl.h"

#include <algorithm>

namespace sim {

// --- Fault ----------------------------------------------------------------------------------

Fault Fault::noReply() { Fault f; f.kind = Kind::NoReply; return f; }
Fault Fault::delayed(Millis ms) { Fault f; f.kind = Kind::Delay; f.delayMs = ms; return f; }
Fault Fault::exception(std::uint8_t code) { Fault f; f.kind = Kind::Exception; f.exceptionCode = code; return f; }
// The cut offsets are sorted ascending so they can be consumed in order; for example {8, 3}
// becomes {3, 8}.
Fault Fault::split(std::vector<std::size_t> cutOffsets, Millis gap)
{
    Fault f;
    f.kind = Kind::Split;
    std::sort(cutOffsets.begin(), cutOffsets.end());
    f.splitAt = std::move(cutOffsets);
    f.gapMs = gap;
    return f;
}
Fault Fault::badCrc() { Fault f; f.kind = Kind::BadCrc; return f; }
Fault Fault::wrongTransactionId() { Fault f; f.kind = Kind::WrongTransactionId; return f; }
Fault Fault::dropConnection(Millis refuseFor) { Fault f; f.kind = Kind::DropConnection; f.refuseMs = refuseFor; return f; }

// An explicit executes setting wins. Otherwise only NoReply, DropConnection and Exception keep the
// request from executing; Delay, Split, BadCrc and WrongTransactionId still let it run.
bool Fault::requestExecutes() const
{
    if (executes)
        return *executes;
    return !(kind == Kind::NoReply || kind == Kind::DropConnection || kind == Kind::Exception);
}

// Takes the first stored fault, in the order added, that has uses left and matches the request,
// and copies it out. A positive remaining count is decremented, and the entry is erased when it
// reaches zero; erasing invalidates the iterator, so the function returns at once. A negative
// count is never decremented, so that fault applies to every matching request.
bool Simulator::Impl::takeFault(const LoggedRequest& req, Fault& out)
{
    for (auto it = faults.begin(); it != faults.end(); ++it) {
        if (it->fault.remaining == 0 || !req.matches(it->fault.match))
            continue;
        out = it->fault;
        if (it->fault.remaining > 0 && --it->fault.remaining == 0)
            faults.erase(it);
        return true;
    }
    return false;
}

FaultId Simulator::addFault(Fault fault)
{
    std::lock_guard lock(FImpl->mutex);
    const FaultId id = FImpl->nextFaultId++;
    // A fault with zero uses could never match, so it is not stored, yet it still consumes an id.
    if (fault.remaining != 0)
        FImpl->faults.push_back({id, std::move(fault)});
    return id;
}

void Simulator::removeFault(FaultId id)
{
    std::lock_guard lock(FImpl->mutex);
    // An unknown id, or the id of a fault already used up, removes nothing.
    std::erase_if(FImpl->faults, [id](const Impl::ActiveFault& f) { return f.id == id; });
}

void Simulator::clearFaults()
{
    std::lock_guard lock(FImpl->mutex);
    FImpl->faults.clear();
}

std::size_t Simulator::pendingFaults() const
{
    std::lock_guard lock(FImpl->mutex);
    return FImpl->faults.size();
}

void Simulator::setReplyDelay(Millis ms)
{
    // Negative delays are clamped to zero.
    FImpl->replyDelay = ms < 0 ? 0 : ms;
}

void Simulator::refuseConnections(Millis duration)
{
    // The deadline is absolute on the steady clock: a duration of 5000 refuses until five seconds
    // from now.
    FImpl->refuseUntil = steadyNowMs() + duration;
    FImpl->askControl();
}

void Simulator::dropConnections()
{
    FImpl->dropAll = true;
    FImpl->askControl();
}

std::size_t Simulator::connectionCount() const { return FImpl->connectionCount; }

} // namespace sim
