// The request log: every request as received, the queries tests assert with, and the
// line per request the command-line tool prints.

#include "sim/SimulatorImpl.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace sim {

namespace {

// Every transport that is not Tcp is named "RTU".
const char* transportName(Transport t) { return t == Transport::Tcp ? "TCP" : "RTU"; }

} // namespace

// --- RequestMatch / LoggedRequest / RequestLog ------------------------------------------

bool LoggedRequest::matches(const RequestMatch& m) const
{
    // A field left unset in the match accepts any value.
    if (m.unit && *m.unit != unit)
        return false;
    if (m.function && *m.function != function)
        return false;
    // The match succeeds when the address falls inside the range the request covers. A request at
    // 100 with count 4 matches 103 but not 104. With a count of 0 (a function describePdu did not
    // parse), only the exact address matches.
    if (m.address) {
        const std::uint32_t a = *m.address;
        if (count == 0) {
            if (a != address)
                return false;
        } else if (a < address || a >= std::uint32_t(address) + count) {
            return false;
        }
    }
    return true;
}

// Produces, for example, "RTU unit 1 fn 3 addr 100 count 2". Only one status is added: "not for
// us" comes before "no reply", which comes before the exception.
std::string LoggedRequest::describe() const
{
    std::ostringstream s;
    s << transportName(transport) << " unit " << int(unit) << " fn " << int(function) << " addr " << address
      << " count " << count;
    if (!values.empty()) {
        s << " values";
        for (auto v : values)
            s << ' ' << v;
    }
    if (!forUs)
        s << " (not for us)";
    else if (!answered)
        s << " (no reply)";
    else if (exception)
        s << " (exception " << int(exception) << ')';
    return s.str();
}

// Returns copies, oldest first.
std::vector<LoggedRequest> RequestLog::matching(const RequestMatch& m) const
{
    std::vector<LoggedRequest> out;
    for (const auto& e : FEntries)
        if (e.matches(m))
            out.push_back(e);
    return out;
}

std::size_t RequestLog::count(const RequestMatch& m) const
{
    return static_cast<std::size_t>(std::count_if(FEntries.begin(), FEntries.end(),
                                                  [&](const LoggedRequest& e) { return e.matches(m); }));
}

// Searches from the newest entry back.
std::optional<LoggedRequest> RequestLog::last(const RequestMatch& m) const
{
    for (auto it = FEntries.rbegin(); it != FEntries.rend(); ++it)
        if (it->matches(m))
            return *it;
    return std::nullopt;
}

// Counts only functions 6 and 16, not coil writes.
std::vector<LoggedRequest> RequestLog::writes(std::optional<std::uint8_t> unit) const
{
    std::vector<LoggedRequest> out;
    for (const auto& e : FEntries)
        if ((e.function == 6 || e.function == 16) && (!unit || *unit == e.unit))
            out.push_back(e);
    return out;
}

// Each write covering the address contributes its value there, oldest first. A function 16 write
// of {1,2,3} at address 10 gives 3 for address 12. The range uses the logged values, so a
// truncated write contributes only what was logged.
std::vector<std::uint16_t> RequestLog::writesTo(std::uint16_t address) const
{
    std::vector<std::uint16_t> out;
    for (const auto& e : FEntries) {
        if (e.function != 6 && e.function != 16)
            continue;
        if (address >= e.address && std::uint32_t(address) < std::uint32_t(e.address) + e.values.size())
            out.push_back(e.values[address - e.address]);
    }
    return out;
}

// Matches only reads that start exactly at the address, not reads that merely cover it.
std::size_t RequestLog::readsOf(std::uint16_t address, std::optional<std::uint16_t> count) const
{
    return static_cast<std::size_t>(std::count_if(FEntries.begin(), FEntries.end(), [&](const LoggedRequest& e) {
        return e.function == 3 && e.address == address && (!count || *count == e.count);
    }));
}

std::string RequestLog::describe() const
{
    std::string out;
    for (const auto& e : FEntries)
        out += e.describe() + '\n';
    return out;
}

// handleRequest calls this with the mutex held. A limit of 0 means no limit; otherwise the oldest
// entries are dropped first. The notify wakes waitForRequests.
void Simulator::Impl::finishLog(LoggedRequest entry)
{
    if (verbose)
        std::fprintf(stderr, "%s\n", entry.describe().c_str());
    log.push_back(std::move(entry));
    while (logLimit && log.size() > logLimit)
        log.pop_front();
    logChanged.notify_all();
}

// Returns a copy, so later requests do not change it.
RequestLog Simulator::log() const
{
    std::lock_guard lock(FImpl->mutex);
    return RequestLog(std::vector<LoggedRequest>(FImpl->log.begin(), FImpl->log.end()));
}

void Simulator::clearLog()
{
    std::lock_guard lock(FImpl->mutex);
    FImpl->log.clear();
}

std::size_t Simulator::requestCount(const RequestMatch& m) const
{
    std::lock_guard lock(FImpl->mutex);
    return static_cast<std::size_t>(std::count_if(FImpl->log.begin(), FImpl->log.end(),
                                                  [&](const LoggedRequest& e) { return e.matches(m); }));
}

// Counts the whole log, so entries made before the call count too. Entries trimmed by the log
// limit or removed by clearLog no longer count. Returns false if fewer than n match when the
// timeout ends.
bool Simulator::waitForRequests(std::size_t n, Millis timeoutMs, const RequestMatch& m) const
{
    std::unique_lock lock(FImpl->mutex);
    auto enough = [&] {
        return static_cast<std::size_t>(std::count_if(FImpl->log.begin(), FImpl->log.end(),
                                                      [&](const LoggedRequest& e) { return e.matches(m); })) >= n;
    };
    return FImpl->logChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs), enough);
}

// Trims at once; a limit of 0 removes the limit without trimming.
void Simulator::setLogLimit(std::size_t maxEntries)
{
    std::lock_guard lock(FImpl->mutex);
    FImpl->logLimit = maxEntries;
    while (maxEntries && FImpl->log.size() > maxEntries)
        FImpl->log.pop_front();
}

void Simulator::setVerbose(bool on)
{
    std::lock_guard lock(FImpl->mutex);
    FImpl->verbose = on;
}

} // namespace sim
