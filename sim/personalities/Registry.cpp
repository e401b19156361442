/*
 * Keeps the table of board kinds that the command-line tool can build and looks a kind up by name.
 * Each entry pairs a name and help text with the factory that turns parsed options into a
 * personality.
 */
#include "sim/personalities/Registry.h"

#include "sim/personalities/J7Board.h"
#include "sim/personalities/K5Board.h"
#include "sim/personalities/ConverterBoard.h"
#include "sim/personalities/Vexo.h"

namespace sim {

// The table is a function-local static, so it is built once on first use and lives for the rest of
// the program.
const std::vector<BoardKind>& boardKinds()
{
    // One line per board kind.
    static const std::vector<BoardKind> kinds = {
        {"j7", "J7 ventilation controller board", &makeJ7Board},
        {"k5", "K5 ventilation controller", &makeK5Board},
        {"vexo", "VEXO converter board (unit 255)", &makeVexoBoard},
        {"converter", "another network converter, shown as TINI (unit 255)", &makeConverterBoard},
    };
    return kinds;
}

// Searches the table in order and returns a pointer into it, which stays valid because the table
// is static. If two entries shared a name, the first would win; an unknown name gives nullptr.
const BoardKind* findBoardKind(const std::string& name)
{
    for (const BoardKind& k : boardKinds())
        if (k.name == name)
            return &k;
    return nullptr;
}

} // namespace sim
