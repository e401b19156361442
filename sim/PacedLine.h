#pragma once
// A serial line that takes as long as a real one. A pseudo-terminal hands bytes over
// at once, so a poll cycle or a firmware download over it says nothing about the time
// the same exchange takes on a 19200 baud wire. PacedLine relays between a device (the
// far end: a simulator's pseudo-terminal) and a pseudo-terminal of its own (the near
// end, which the program under test opens as its serial port), and lets each byte
// through only when a wire would have delivered it: one character time after the line
// was free to send it, in both directions independently.
//
//   sim::Simulator sim;
//   sim.startPty(&err);
//   sim::PacedLine line;
//   line.start(sim.slavePath(), &err);
//   ::setenv("COM4", line.slavePath().c_str(), 1);   // the program opens the paced end
//
// Parity is not simulated (a pseudo-terminal drops it); it only counts in the
// character time: 19200 baud 8E1 is 11 bits a character, 0.573 ms.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace sim {

using Nanos = std::chrono::nanoseconds;

// How long one character occupies the wire, rounded up to the nanosecond so that a
// paced line is never faster than the wire it stands for.
Nanos characterTime(unsigned baud, unsigned bitsPerCharacter);

// One direction of the line, on any clock: bytes handed to the line at some time
// arrive at the far end one character time after the line is free for them.
class LinePacer {
public:
    explicit LinePacer(Nanos charTime) : FCharTime(charTime) {}

    // Bytes that the sender wrote at `now`.
    void push(const std::uint8_t* data, std::size_t size, Nanos now);
    // Appends to `out` every byte that has arrived by `now`; returns how many.
    std::size_t takeArrived(Nanos now, std::vector<std::uint8_t>& out);
    // When the next byte arrives (meaningful only when not empty()).
    Nanos nextArrival() const { return FInFlight.front().arrival; }
    bool empty() const { return FInFlight.empty(); }
    std::size_t size() const { return FInFlight.size(); }

private:
    struct Byte {
        std::uint8_t value;
        Nanos arrival;
    };
    Nanos FCharTime;
    Nanos FLineFree{0};   // when the last byte pushed has left the wire
    std::deque<Byte> FInFlight;
};

struct LineSettings {
    unsigned baud = 19200;
    unsigned bitsPerCharacter = 11;   // start, 8 data, parity, stop
};

class PacedLine {
public:
    PacedLine();
    ~PacedLine();   // stops the relay
    PacedLine(const PacedLine&) = delete;
    PacedLine& operator=(const PacedLine&) = delete;

    // Opens `farDevice`, makes the near pseudo-terminal and starts relaying on a
    // thread of its own. False with the reason in `error` when either end fails.
    bool start(const std::string& farDevice, std::string* error, LineSettings settings = {});
    void stop();
    // The device the program under test opens; empty before start().
    std::string slavePath() const;

private:
    struct Impl;
    std::unique_ptr<Impl> FImpl;
};

} // namespace sim
