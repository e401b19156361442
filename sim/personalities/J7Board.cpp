#include "sim/personalities/J7Board.h"

#include "sim/Simulator.h"

namespace sim {

J7Board::J7Board(J7Options options) : FOptions(options) {}

void J7Board::install(Simulator& sim)
{
    FSim = &sim;
    sim.addRange(0, 300);
    sim.setUnits({FOptions.address, 254});
    sim.setRegister(208, FOptions.address);
    sim.setRegister(248, FOptions.version);
    sim.setRegister(249, FOptions.serial);
}

std::string J7Board::summary() const
{
    return "J7 board, address " + std::to_string(address());
}

std::uint8_t J7Board::address() const
{
    return FSim ? static_cast<std::uint8_t>(FSim->getRegister(208)) : FOptions.address;
}

void J7Board::setClock(int, int, int, int, int, int, int) {}

long long J7Board::clockOffsetSeconds() const { return FClockOffset; }

void J7Board::refreshClock(Simulator&) {}

std::unique_ptr<Personality> makeJ7Board(const BoardOptions&, std::string*)
{
    return std::make_unique<J7Board>();
}

} // namespace sim
