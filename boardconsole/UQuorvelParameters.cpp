// The "Parameters" tab: whole parameter sets between the board and configuration files
// (Save, Load, Verify, Compare) on the shared transfer, and the definition file of the
// board type that says which items a set holds.

#include "boardconsole/UQuorvel.h"

namespace quorvel {

void TForm1::ReadDefinitionFile()
{
    // A board type outside 0 .. 3 has no table; its definition path stays empty as well.
    const bool known = FBoardType >= 0 && FBoardType < static_cast<int>(ParameterBindingTables.size());
    FTransfer.ReadDefinitionFile(FDefinitionPath,
                                 known ? ParameterBindingTables[static_cast<std::size_t>(FBoardType)]
                                       : std::span<const boardconsole::ParameterBinding>{});
}

void TForm1::FreeParameterItems()
{
    FTransfer.FreeParameterItems();
}

} // namespace quorvel
