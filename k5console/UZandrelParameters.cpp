// The "Parameters" page: whole parameter sets between the controller and configuration
// files (Save, Load, Verify, Compare) on the shared transfer, with the K5 rules for the
// base set of 132 items and the extended set of 140 that newer firmware holds.

#include "k5console/UZandrel.h"

#include "platform/core/Paths.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace zandrel {

using namespace boardconsole;

namespace {

// Without the extended set, a transfer covers the base items (all of a definition that
// has fewer).
int ActiveCount(bool extended, int itemCount)
{
    return extended ? itemCount : std::min(BaseItemCount, itemCount);
}

// The last item, the input coefficients, is never 0 on a controller that has it: a
// file without its keys reads 0 there and holds the base set.
bool HoldsExtendedSet(const ParameterItems& items)
{
    return !items.empty() && !items.back().Values.empty() && items.back().Values[0] != 0;
}

// The item that sets the controller's own unit address.
int BoardAddressItem()
{
    for (std::size_t i = 0; i < ParameterItemPlaces.size(); ++i)
        if (std::string_view(ParameterItemPlaces[i].Name) == "BoardAddr")
            return static_cast<int>(i);
    return -1;
}

} // namespace

void TForm1::BuildParametersPage()
{
    // Save covers the extended items when the controller holds them; Load, Compare and
    // Verify when the controller and the file loaded last both do.
    FTransfer.CountRules.ForSave = [this](int itemCount) { return ActiveCount(FExtendedSupported, itemCount); };
    FTransfer.CountRules.ForFileItems = [this](int itemCount, const ParameterItems& items) {
        return ActiveCount(HoldsExtendedSet(items) && FExtendedSupported, itemCount);
    };
    FTransfer.CountRules.FileLoaded = [this](const ParameterItems& items) { FExtendedInFile = HoldsExtendedSet(items); };
    FTransfer.CountRules.ForFile = [this](int itemCount) {
        return ActiveCount(FExtendedInFile && FExtendedSupported, itemCount);
    };
    // Once the controller has taken a new address it no longer answers at the old one:
    // its address goes last, and the console follows it there.
    const int address = BoardAddressItem();
    FTransfer.WriteLastItem = address;
    FTransfer.OnItemWritten = [this, address](int item) {
        if (item == address)
            FollowControllerAddress(FTransfer.FileItems()[static_cast<std::size_t>(item)].Values[0]);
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

void TForm1::FollowControllerAddress(std::int16_t address)
{
    // The controller accepts 1 .. 247; it refuses anything else, and then nothing moved.
    if (address < 1 || address > 247 || address == FSlaveAddress)
        return;
    FSlaveAddress = static_cast<std::uint8_t>(address);
    // The address edit is what the program ini keeps at close.
    AddressAdvEdit.setText(platform::IntToStr(address));
    ParametersMemo.addLine("The controller now answers at unit " + std::to_string(address) +
                           ": the console follows it there");
}

bool TForm1::ControllerAddressMoving() const
{
    const int item = FTransfer.ItemBeingWritten();
    if (item < 0 || item != FTransfer.WriteLastItem)
        return false;
    const auto& values = FTransfer.FileItems()[static_cast<std::size_t>(item)].Values;
    return !values.empty() && values[0] != FSlaveAddress;
}

void TForm1::OnParameterItemRejected(const TransferFailure&)
{
    // The memo already names the item the controller refused; the pages show the file
    // the operator chose to write, as after a complete Load.
    FTransfer.ApplyParameters(FTransfer.FileItems());
}

} // namespace zandrel
