#pragma once
// The board kinds the command-line tool knows. Each kind adds one line to the table
// in Registry.cpp.

#include "sim/Personality.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sim {

struct BoardKind {
    std::string name;          // on the command line: "boardsim j7 --pty"
    std::string description;   // for --help
    // Builds the personality; returns nullptr and fills *error for bad options.
    std::function<std::unique_ptr<Personality>(const BoardOptions&, std::string* error)> make;
};

const std::vector<BoardKind>& boardKinds();
const BoardKind* findBoardKind(const std::string& name);

} // namespace sim
