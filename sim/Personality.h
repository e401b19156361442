#pragma once
// A board personality: what one kind of board looks like on the wire. install()
// declares the registers that exist, sets plausible defaults and the unit ids, and
// adds the hooks that model the board's behaviour (clock, command registers, mirrors).
//
// Personalities are owned by the Simulator (Simulator::install) so their hooks may
// capture `this`. A personality's own setters, if any, lock sim.mutex() themselves.

#include <map>
#include <memory>
#include <string>

namespace sim {

class Simulator;

// Options of the command line: "--set key=value" pairs, plus "unit" from "--unit N".
using BoardOptions = std::map<std::string, std::string>;

class Personality {
public:
    virtual ~Personality() = default;
    // The kind's name on the command line, e.g. "j7".
    virtual std::string kind() const = 0;
    // Called once by Simulator::install, before or after the simulator started.
    virtual void install(Simulator& sim) = 0;
    // One line for the command-line tool's banner (address, version...).
    virtual std::string summary() const { return kind(); }
};

} // namespace sim
