// The unit address edit and the page reads. Connecting, the clients' events and the
// communication-error window are the shared frame's (boardconsole/ConsoleForm.cpp).

#include "boardconsole/UQuorvel.h"

namespace quorvel {

void TForm1::AddressAdvEditExit()
{
    const int address = platform::StrToInt(AddressAdvEdit.Text());
    if (address < 1 || address > 255) {
        app().MessageBox("Input range error!", "Warning", platform::MB_OK | platform::MB_ICONWARNING);
        AddressAdvEdit.SetFocus();
        return;
    }
    FSlaveAddress = static_cast<std::uint8_t>(address);
}

void TForm1::AddressAdvEditKeyPress(char& Key)
{
    if (Key == platform::keys::Enter)
        AddressAdvEditExit();
}

} // namespace quorvel
