// The "Parameters" page: whole parameter sets between the controller and configuration
// files (Save, Load, Verify, Compare) on the shared transfer, with the K5 rules for the
// base set of 132 items and the extended set of 140 that newer firmware holds.

#include "k5console/UZandrel.h"

#include "platform/core/Paths.h"

#include <algorithm>

namespace zandrel {

using namespace boardconsole;

namespace {

// Without the extended set, a transfer covers the base items (all of a definition that
// has fewer).
int ActiveCount(bool extended, int itemCount)
{
    return extended ? itemCount : std::min(BaseItemCount, itemCount);
}

} // namespace

void TForm1::BuildParametersPage()
{
    // Save covers the extended items when the controller holds them; Load, Compare and
    // Verify when the controller and the file loaded last both do.
    FTransfer.CountRules.ForSave = [this](int itemCount) { return ActiveCount(FExtendedSupported, itemCount); };
    FTransfer.CountRules.FileLoaded = [this](const ParameterItems& items) {
        // The last item, the input coefficients, is never 0 on a controller that has
        // it: a file without its keys reads 0 there and holds the base set.
        FExtendedInFile = !items.empty() && !items.back().Values.empty() && items.back().Values[0] != 0;
    };
    FTransfer.CountRules.ForFile = [this](int itemCount) {
        return ActiveCount(FExtendedInFile && FExtendedSupported, itemCount);
    };
    FTransfer.OnChainFailed = [this](const TransferFailure& failure) {
        if (failure.Direction == TransferDirection::Write && failure.Kind == TransferFailureKind::Exception)
            OnParameterItemRejected(failure);
    };
    // The page's design and its button handlers are the controller's (FTransfer).
}

void TForm1::ReadDefinitionFile()
{
    FDefinitionPath = platform::joinPath(platform::joinPath(platform::programFolder(), "deffiles"), "k5_0parameters.def");
    // Every board type has the one table.
    const bool known = FBoardType >= 0 && FBoardType < static_cast<int>(ParameterBindingTables.size());
    FTransfer.ReadDefinitionFile(FDefinitionPath,
                                 ParameterBindingTables[known ? static_cast<std::size_t>(FBoardType) : 0]);
    FExtendedSupported = true;
    FExtendedInFile = true;
}

void TForm1::OnParameterItemRejected(const TransferFailure&)
{
    // The memo already names the item the controller refused; the pages show the file
    // the operator chose to write, as after a complete Load.
    FTransfer.ApplyParameters(FTransfer.FileItems());
}

} // namespace zandrel
