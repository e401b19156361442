// Connecting and disconnecting, the clients' events, the communication-error window
// latch and the unit address edit.

#include "boardconsole/UQuorvel.h"

namespace quorvel {

void TForm1::SerialdxfCheckBoxClick()
{
    if (SerialdxfCheckBox.Checked()) {
        IPumIPEdit.setEnabled(false);
        COMPortColumnComboBox.setEnabled(true);
    }
}

void TForm1::EthernetdxfCheckBoxClick()
{
    if (EthernetdxfCheckBox.Checked()) {
        IPumIPEdit.setEnabled(true);
        COMPortColumnComboBox.setEnabled(false);
    }
}

std::string TForm1::IPumIPEditAddress() const
{
    // The address as the edit's four fields show it. The raw text would go to the
    // resolver, which reads "010" as octal and "10.5" as 10.0.0.5: another board than
    // the one shown and saved in the ini.
    std::string address;
    for (int i = 0; i < 4; ++i)
        address += (i ? "." : "") + std::to_string(IPumIPEdit.Octet(i));
    return address;
}

void TForm1::IPumIPEditExit()
{
    TCPModbusClient.SetServerAddress(IPumIPEditAddress());
}

void TForm1::IPumIPEditKeyPress(char& Key)
{
    if (Key == platform::keys::Enter)
        IPumIPEditExit();
}

void TForm1::ConnectVrButtonClick()
{
    if (ConnectVrButton.Caption() == "Connect") {
#if QUORVEL_HAS_SERIAL
        if (SerialdxfCheckBox.Checked()) {
            SerialModbusClient.SetCommNumber(COMPortColumnComboBox.ItemIndex() + 1);
            FModbusClient = &SerialModbusClient;
        } else
#endif
        {
            TCPModbusClient.SetServerAddress(IPumIPEditAddress());
            FModbusClient = &TCPModbusClient;
        }
        // The serial client reports the open link from inside Open and the connect
        // handler reads the visible tab at once: the time-out callback and the log
        // folder must be in place before, or the first reads' time-outs go unseen.
        FModbusClient->SetLogFilePath(platform::programFolder());
        FCallbacks.OnExceptionReply = nullptr;
        FCallbacks.OnReplyTimeout = [this](TModbusClient* Sender) { OnRequestTimeout(Sender); };
        FModbusClient->Open();   // success arrives as the client's OnConnect
        FModbusClient->ClearCounters();
#if QUORVEL_HAS_SERIAL
        // On Linux COMn is a device of our own choosing: when it cannot be opened, say
        // which device and why (the window stays idle, as without the message).
        if (FModbusClient == &SerialModbusClient && !SerialModbusClient.IsActive())
            app().MessageBox(SerialOpenFailureMessage(SerialModbusClient.GetCommNumber(),
                                                      SerialModbusClient.LastOpenDevice(),
                                                      SerialModbusClient.LastOpenError()),
                             "Warning", platform::MB_OK | platform::MB_ICONWARNING);
#endif
    } else {
        FConnected = false;
        FModbusClient->Close();
    }
}

void TForm1::SetConnectionControlsEnabled(bool enabled)
{
    SerialdxfCheckBox.setEnabled(enabled);
    EthernetdxfCheckBox.setEnabled(enabled);
    IPumIPEdit.setEnabled(enabled && EthernetdxfCheckBox.Checked());
    COMPortColumnComboBox.setEnabled(enabled && SerialdxfCheckBox.Checked());
    PeriodAdvEdit.setEnabled(enabled);
    AddressAdvEdit.setEnabled(enabled);
}

void TForm1::ConnectedState()
{
    FConnected = true;
    ConnectionVrUserLed.setActive(true);
    SetConnectionControlsEnabled(false);
    ConnectVrButton.setCaption("Disconnect");
}

void TForm1::CloseErrorForm()
{
    if (ErrorForm) {
        TErrorForm* window = ErrorForm;
        ErrorForm = nullptr;
        window->Close();   // it frees itself
    }
}

void TForm1::TCPModbusClientConnect()
{
    ConnectedState();
    CloseErrorForm();
    FCommOk = true;
    FVersionCountdown = 1;
    MainPageControlChange();
}

void TForm1::SerialModbusClientConnect()
{
    // Unlike a TCP reconnect, an error window that is still open stays open.
    ConnectedState();
    FCommOk = true;
    FVersionCountdown = 1;
    MainPageControlChange();
}

void TForm1::TCPModbusClientDisconnect()
{
    // The caption stays: the client may be reconnecting by itself, and the poll
    // pauses until it does.
    FConnected = false;
    ConnectionVrUserLed.setActive(false);
}

void TForm1::TCPModbusClientClose()
{
    SetConnectionControlsEnabled(true);
    ConnectVrButton.setCaption("Connect");
}

void TForm1::SerialModbusClientDisconnect()
{
    FConnected = false;
    ConnectionVrUserLed.setActive(false);
    TCPModbusClientClose();
}

void TForm1::TCPModbusClientResponse(TModbusClient*, std::uint32_t)
{
    if (!FCommOk) {
        FCommOk = true;
        CloseErrorForm();
    }
}

void TForm1::OnRequestTimeout(TModbusClient*)
{
    if (!FCommOk)
        return;
    FCommOk = false;
    try {
        std::weak_ptr<bool> alive = FAlive;
        auto setOk = [this, alive] {
            if (auto a = alive.lock(); a && *a)
                SetConnectionOk();
        };
        ErrorForm = &app().CreateForm<TErrorForm>(std::function<void()>(setOk), ErrorForm);
        ErrorForm->Show();
    } catch (...) {
        // A window that cannot be shown must not stop the requests behind this one.
    }
}

void TForm1::SetConnectionOk()
{
    FCommOk = true;
}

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
