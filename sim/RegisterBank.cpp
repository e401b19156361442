// The register bank (which registers exist and their values), the unit ids answered,
// the hooks and function handlers, and the personalities that install them.

#include "sim/SimulatorImpl.h"

#include "sim/Personality.h"

namespace sim {

// Takes no lock, so the caller must already hold the mutex; both Simulator::existsAll and execute_
// call it that way. A range running past 65535 is false, so first 65535 with count 2 gives 65537 >
// 65536. A count of 0 is true.
bool Simulator::Impl::existsAll(std::uint32_t first, std::uint32_t count) const
{
    if (first + count > 65536)
        return false;
    for (std::uint32_t a = first; a < first + count; ++a)
        if (!present.test(a))
            return false;
    return true;
}

// Clamps at the end of the address space, so addRange(65530, 10) marks only 65530..65535. Marking
// an address that is already present has no effect.
void Simulator::addRange(std::uint16_t first, std::uint32_t count)
{
    std::lock_guard lock(FImpl->mutex);
    for (std::uint32_t a = first; a < std::uint32_t(first) + count && a < 65536; ++a)
        FImpl->present.set(a);
}

// Uses the same clamping as addRange. Clearing an absent address does nothing.
void Simulator::removeRange(std::uint16_t first, std::uint32_t count)
{
    std::lock_guard lock(FImpl->mutex);
    for (std::uint32_t a = first; a < std::uint32_t(first) + count && a < 65536; ++a)
        FImpl->present.reset(a);
}

bool Simulator::exists(std::uint16_t address) const
{
    std::lock_guard lock(FImpl->mutex);
    return FImpl->present.test(address);
}

bool Simulator::existsAll(std::uint16_t first, std::uint32_t count) const
{
    std::lock_guard lock(FImpl->mutex);
    return FImpl->existsAll(first, count);
}

// Stores the value in the libmodbus mapping without marking the address present. A value set on an
// absent address is kept, but execute_ refuses to read it with an illegal-address exception.
void Simulator::setRegister(std::uint16_t address, std::uint16_t value)
{
    std::lock_guard lock(FImpl->mutex);
    FImpl->mapping->tab_registers[address] = value;
}

// Stops at the last address, so first 65535 with three values writes only the first one.
void Simulator::setRegisters(std::uint16_t first, std::span<const std::uint16_t> values)
{
    std::lock_guard lock(FImpl->mutex);
    for (std::size_t i = 0; i < values.size() && first + i < 65536; ++i)
        FImpl->mapping->tab_registers[first + i] = values[i];
}

void Simulator::setRegisters(std::uint16_t first, std::initializer_list<std::uint16_t> values)
{
    setRegisters(first, std::span<const std::uint16_t>(values.begin(), values.size()));
}

// Stores the two's-complement bit pattern, so -1 becomes 0xFFFF; getSigned reverses this.
void Simulator::setSigned(std::uint16_t address, std::int16_t value)
{
    setRegister(address, static_cast<std::uint16_t>(value));
}

std::uint16_t Simulator::getRegister(std::uint16_t address) const
{
    std::lock_guard lock(FImpl->mutex);
    return FImpl->mapping->tab_registers[address];
}

std::int16_t Simulator::getSigned(std::uint16_t address) const
{
    return static_cast<std::int16_t>(getRegister(address));
}

// Returns fewer than count values when the range runs past 65535.
std::vector<std::uint16_t> Simulator::getRegisters(std::uint16_t first, std::uint32_t count) const
{
    std::lock_guard lock(FImpl->mutex);
    std::vector<std::uint16_t> out;
    for (std::uint32_t a = first; a < std::uint32_t(first) + count && a < 65536; ++a)
        out.push_back(FImpl->mapping->tab_registers[a]);
    return out;
}

// Replaces the whole set instead of merging into it.
void Simulator::setUnits(std::set<std::uint8_t> units)
{
    std::lock_guard lock(FImpl->mutex);
    FImpl->units = std::move(units);
}

void Simulator::addUnit(std::uint8_t unit)
{
    std::lock_guard lock(FImpl->mutex);
    FImpl->units.insert(unit);
}

void Simulator::removeUnit(std::uint8_t unit)
{
    std::lock_guard lock(FImpl->mutex);
    FImpl->units.erase(unit);
}

std::set<std::uint8_t> Simulator::units() const
{
    std::lock_guard lock(FImpl->mutex);
    return FImpl->units;
}

void Simulator::setAnswerAnyUnit(bool on)
{
    std::lock_guard lock(FImpl->mutex);
    FImpl->answerAny = on;
}

// Applies the same unit test that handleRequest uses, except for the RTU broadcast to unit 0,
// which only handleRequest accepts.
bool Simulator::answers(std::uint8_t unit) const
{
    std::lock_guard lock(FImpl->mutex);
    return FImpl->answerAny || FImpl->units.count(unit) > 0;
}

// All three kinds of hook share one list and one id counter, so ids differ across kinds. An entry
// has only the member for its kind set, and the others stay empty.
HookId Simulator::addWriteCheck(std::uint16_t first, std::uint32_t count, WriteCheck check)
{
    std::lock_guard lock(FImpl->mutex);
    const HookId id = FImpl->nextHookId++;
    FImpl->hooks.push_back({id, first, count, std::move(check), {}, {}});
    return id;
}

HookId Simulator::addWriteHook(std::uint16_t first, std::uint32_t count, WriteHook hook)
{
    std::lock_guard lock(FImpl->mutex);
    const HookId id = FImpl->nextHookId++;
    FImpl->hooks.push_back({id, first, count, {}, std::move(hook), {}});
    return id;
}

HookId Simulator::addReadHook(std::uint16_t first, std::uint32_t count, ReadHook hook)
{
    std::lock_guard lock(FImpl->mutex);
    const HookId id = FImpl->nextHookId++;
    FImpl->hooks.push_back({id, first, count, {}, {}, std::move(hook)});
    return id;
}

// Removes every hook with this id; an unknown id is a no-op. execute_ walks a copy of the list, so
// removing a hook from inside a hook takes effect from the next request on.
void Simulator::removeHook(HookId id)
{
    std::lock_guard lock(FImpl->mutex);
    std::erase_if(FImpl->hooks, [id](const Impl::Hook& h) { return h.id == id; });
}

// An empty handler removes the registration, so the function code falls back to execute_'s
// built-in handling.
void Simulator::setFunctionHandler(std::uint8_t function, FunctionHandler handler)
{
    std::lock_guard lock(FImpl->mutex);
    if (handler)
        FImpl->functionHandlers[function] = std::move(handler);
    else
        FImpl->functionHandlers.erase(function);
}

// The reference is taken before the move empties the unique_ptr. The personality is stored before
// its install() runs, so the simulator already owns it while hooks capture it.
Personality& Simulator::install(std::unique_ptr<Personality> personality)
{
    std::lock_guard lock(FImpl->mutex);
    Personality& ref = *personality;
    FImpl->personalities.push_back(std::move(personality));
    ref.install(*this);
    return ref;
}

// Returns the most recently installed personality, or null if none has been installed.
Personality* Simulator::personality() const
{
    std::lock_guard lock(FImpl->mutex);
    return FImpl->personalities.empty() ? nullptr : FImpl->personalities.back().get();
}

} // namespace sim
