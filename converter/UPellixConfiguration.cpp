// The converter manager's identification of the converter (its name and software
// version after every connect) and its Configuration page: reading, writing and
// making the static settings current.

#include "converter/UPellix.h"

namespace pellix {

using platform::Control;

namespace {
// Every request in this file goes to this unit, except the TCP timeout follow-up, which goes to
// the unit that answered the configuration read.
constexpr std::uint8_t Unit = ConverterUnit;
} // namespace

// ---- identification -------------------------------------------------------------------

void TMainForm::IdentifyDevice() {
    // Without a client nothing is queued, and DeviceName keeps its earlier value.
    if (!FClient) return;
    // Cleared first, so that the name of a previously connected device does not remain once the
    // new name reply arrives.
    DeviceName.clear();
    Functions.OnGoodReply = [this](TModbusClient* s, std::uint8_t u, const std::uint8_t* p, std::uint16_t l) {
        ShowDeviceName(s, u, p, l);
    };
    // Reads reg::DeviceNameCount registers starting at reg::DeviceName. ShowDeviceName turns them
    // into text.
    FClient->ReadHoldingRegisters(Unit, reg::DeviceName, reg::DeviceNameCount, RequestTimeout, &Functions);
    Functions.OnGoodReply = [this](TModbusClient* s, std::uint8_t u, const std::uint8_t* p, std::uint16_t l) {
        ShowSoftwareVersion(s, u, p, l);
    };
    // A single register, the software version, handled by ShowSoftwareVersion.
    FClient->ReadHoldingRegisters(Unit, reg::SwVersion, 1, RequestTimeout, &Functions);
}

void TMainForm::ShowDeviceName(TModbusClient*, std::uint8_t, const std::uint8_t* pMsg, std::uint16_t length) {
    ReplyRegisters r(pMsg, length);
    DeviceName = r.text(0, reg::DeviceNameCount);
    AppendTitleSuffix(DeviceName);
    // While a download runs its own buttons stay as the download sets them.
    if (!FDownload->Busy()) {
        DownloadVrDemoButton.setEnabled(true);
        GetCrcVrDemoButton.setEnabled(true);
    }
    ReadVrDemoButton.setEnabled(true);
}

void TMainForm::ShowSoftwareVersion(TModbusClient*, std::uint8_t, const std::uint8_t* pMsg, std::uint16_t length) {
    ReplyRegisters r(pMsg, length);
    // A reply without one full register is dropped. SwVersion and the pages then keep their
    // previous state, and the download is not told the device is back.
    if (!r.has(1)) return;
    // The register is stored as a signed 16-bit value, and the comparison with 107 in
    // ShowConfiguration uses that signed value.
    SwVersion = static_cast<std::int16_t>(r.word(0));
    MainStatusBar.setPanelText(0, SwVersionPanelText(r.word(0)));
    // After the Ethernet pause of a download this resumes it with the internal CRC check.
    FDownload->DeviceIdentified();
    // For example, a VEXO name shows the MAC, address range, Info group and Download tab and hides
    // both prefix fields. Any other name does the reverse and adds "TINI" to the caption.
    bool vexo = IsVexo();
    MacAddressAdvEdit.setVisible(vexo);
    CurrentMacAddressAdvEdit.setVisible(vexo);
    MinAddressAdvEdit.setVisible(vexo);
    MaxAddressAdvEdit.setVisible(vexo);
    InfodxfGroupBox.setVisible(vexo);
    DownloadTabSheet.setTabVisible(vexo);
    StaticPrefixAdvEdit.setVisible(!vexo);
    CurrentPrefixAdvEdit.setVisible(!vexo);
    if (!vexo) AppendTitleSuffix("TINI");
}

// ---- Configuration page -----------------------------------------------------------------

void TMainForm::TINIReadVrDemoButtonClick() {
    if (!FClient) return;
    Functions.OnGoodReply = [this](TModbusClient* s, std::uint8_t u, const std::uint8_t* p, std::uint16_t l) {
        ShowConfiguration(s, u, p, l);
    };
    // Reads 21 registers starting at the software version. DecodeConfiguration splits them into
    // versions, serial number, static and current addresses, DHCP and socket timeout.
    FClient->ReadHoldingRegisters(Unit, reg::SwVersion, 21, RequestTimeout, &Functions);
    if (IsVexo()) {
        Functions.OnGoodReply = [this](TModbusClient* s, std::uint8_t u, const std::uint8_t* p, std::uint16_t l) {
            ShowMacAndAddresses(s, u, p, l);
        };
        // The MAC addresses and the address limits, eight registers, are read only from a VEXO.
        FClient->ReadHoldingRegisters(Unit, reg::MacAddress, 8, RequestTimeout, &Functions);
    } else {
        // On a non-VEXO the hidden MAC field gets a fixed twelve-digit placeholder, which is what
        // CollectConfiguration then reads from it.
        MacAddressAdvEdit.setText("000000000000");
    }
}

namespace {
// Copies the four decoded octets into an IP edit.
void ShowOctets(platform::IPEdit& edit, const std::array<int, 4>& o) { edit.setOctets(o[0], o[1], o[2], o[3]); }
} // namespace

void TMainForm::ShowConfiguration(TModbusClient*, std::uint8_t unit, const std::uint8_t* pMsg, std::uint16_t length) {
    // The number is the Modbus function code of the read that answered.
    LogLine("On Good Reply 3");
    auto c = DecodeConfiguration(ReplyRegisters(pMsg, length));
    // A reply that does not decode leaves every field as it was, and no TCP timeout read follows.
    if (!c) return;
    SwVersion = static_cast<std::int16_t>(c->SwVersion);
    MainStatusBar.setPanelText(0, SwVersionPanelText(c->SwVersion));
    HardwareVersionAdvEdit.setText(std::to_string(c->HardwareVersion));
    SerialNumberAdvEdit.setText(std::to_string(c->SerialNumber));
    ShowOctets(StaticIPumIPEdit, c->StaticIP);
    ShowOctets(StaticSubnetumIPEdit, c->StaticSubnet);
    ShowOctets(StaticGateumIPEdit, c->StaticGate);
    StaticPrefixAdvEdit.setText(std::to_string(c->StaticPrefix));
    ShowOctets(CurrentIPumIPEdit, c->CurrentIP);
    ShowOctets(CurrentSubnetumIPEdit, c->CurrentSubnet);
    ShowOctets(CurrentGateumIPEdit, c->CurrentGate);
    CurrentPrefixAdvEdit.setText(std::to_string(c->CurrentPrefix));
    DHCPdxfCheckBox.setChecked(c->Dhcp);
    SocketTimeoutAdvEdit.setText(std::to_string(c->SocketTimeoutMinutes));
    // For example, a non-VEXO board at version 106 gets a disabled TCP field and no read, while at
    // version 107 it gets a follow-up read of reg::TcpTimeout.
    if (IsVexo() || SwVersion >= 107) {
        TCPTimeoutAdvEdit.setEnabled(true);
        Functions.OnGoodReply = [this](TModbusClient* s, std::uint8_t u, const std::uint8_t* p, std::uint16_t l) {
            ShowTCPTimeout(s, u, p, l);
        };
        if (FClient) FClient->ReadHoldingRegisters(unit, reg::TcpTimeout, 1, RequestTimeout, &Functions);
    } else {
        TCPTimeoutAdvEdit.setEnabled(false);
    }
}

void TMainForm::ShowTCPTimeout(TModbusClient*, std::uint8_t, const std::uint8_t* pMsg, std::uint16_t length) {
    ReplyRegisters r(pMsg, length);
    // The value is shown as a signed 16-bit number, and a short reply leaves the field unchanged.
    if (r.has(1)) TCPTimeoutAdvEdit.setText(std::to_string(static_cast<std::int16_t>(r.word(0))));
}

void TMainForm::ShowMacAndAddresses(TModbusClient*, std::uint8_t, const std::uint8_t* pMsg, std::uint16_t length) {
    // Eight registers decode into the static MAC, the current MAC and the two address limits. A
    // failed decode changes nothing.
    auto m = DecodeMacAndAddresses(ReplyRegisters(pMsg, length));
    if (!m) return;
    MacAddressAdvEdit.setText(m->StaticMac);
    CurrentMacAddressAdvEdit.setText(m->CurrentMac);
    MinAddressAdvEdit.setText(std::to_string(m->MinAddress));
    MaxAddressAdvEdit.setText(std::to_string(m->MaxAddress));
}

// Only copies: field text goes in unparsed, and IsVexo and SwVersion are included so the plan can
// choose the fields that apply.
ConfigurationInput TMainForm::CollectConfiguration() const {
    ConfigurationInput in;
    in.Vexo = IsVexo();
    in.SwVersion = SwVersion;
    in.HardwareVersion = HardwareVersionAdvEdit.Text();
    in.SerialNumber = SerialNumberAdvEdit.Text();
    auto octets = [](const platform::IPEdit& e) {
        return std::array<int, 4>{e.Octet(0), e.Octet(1), e.Octet(2), e.Octet(3)};
    };
    in.StaticIP = octets(StaticIPumIPEdit);
    in.StaticSubnet = octets(StaticSubnetumIPEdit);
    in.StaticGate = octets(StaticGateumIPEdit);
    in.StaticPrefix = StaticPrefixAdvEdit.Text();
    in.Dhcp = DHCPdxfCheckBox.Checked();
    in.SocketTimeoutMinutes = SocketTimeoutAdvEdit.Text();
    in.MacAddress = MacAddressAdvEdit.Text();
    in.TcpTimeout = TCPTimeoutAdvEdit.Text();
    in.MinAddress = MinAddressAdvEdit.Text();
    in.MaxAddress = MaxAddressAdvEdit.Text();
    return in;
}

Control* TMainForm::FieldControl(ConfigField field) {
    switch (field) {
    case ConfigField::HardwareVersion: return &HardwareVersionAdvEdit;
    case ConfigField::SerialNumber: return &SerialNumberAdvEdit;
    case ConfigField::StaticIP: return &StaticIPumIPEdit;
    case ConfigField::StaticSubnet: return &StaticSubnetumIPEdit;
    case ConfigField::StaticGate: return &StaticGateumIPEdit;
    case ConfigField::StaticPrefix: return &StaticPrefixAdvEdit;
    case ConfigField::SocketTimeout: return &SocketTimeoutAdvEdit;
    case ConfigField::MacAddress: return &MacAddressAdvEdit;
    case ConfigField::TcpTimeout: return &TCPTimeoutAdvEdit;
    case ConfigField::MinAddress: return &MinAddressAdvEdit;
    case ConfigField::MaxAddress: return &MaxAddressAdvEdit;
    case ConfigField::None: break;
    }
    return nullptr;
}

void TMainForm::TINIWriteVrDemoButtonClick() {
    if (!FClient) return;
    // Every field is checked before the first write is queued: a field that does not
    // fit its registers must not leave half a configuration on the board.
    ConfigField bad = ConfigField::None;
    // On failure the plan is empty and bad names the first field that did not fit.
    auto plan = PlanConfigurationWrite(CollectConfiguration(), &bad);
    if (!plan) {
        app().MessageBox("Input range error!", "Warning", platform::MB_OK | platform::MB_ICONWARNING);
        // A hidden field (the prefix of a VEXO) cannot take the focus; SetFocus ignores it.
        if (Control* field = FieldControl(bad)) field->SetFocus();
        return;
    }
    Functions.OnGoodReply = [this](TModbusClient* s, std::uint8_t u, const std::uint8_t* p, std::uint16_t l) {
        MultipleWriteReply(s, u, p, l);
    };
    // Writes are queued in plan order. Function 16 sends all of the entry's values as one multiple
    // write, and any other function sends a single write of the entry's first value, which at()
    // requires to exist.
    for (const RegisterWrite& w : *plan) {
        if (w.Function == 16)
            FClient->WriteMultipleRegisters(Unit, w.Address, static_cast<std::uint16_t>(w.Values.size()),
                                            w.Values.data(), RequestTimeout, &Functions);
        else
            FClient->WriteSingleRegister(Unit, w.Address, w.Values.at(0), RequestTimeout, &Functions);
    }
}

// The write reply carries nothing to show, so it is only logged with its function code.
void TMainForm::MultipleWriteReply(TModbusClient*, std::uint8_t, const std::uint8_t*, std::uint16_t) {
    LogLine("On Good Reply 16");
}

void TMainForm::SetStaticConfigVrDemoButtonClick() {
    if (!FClient) return;
    Functions.OnGoodReply = [this](TModbusClient* s, std::uint8_t u, const std::uint8_t* p, std::uint16_t l) {
        SingleWriteReply(s, u, p, l);
    };
    // Writes 1 to reg::SetStaticConfig, which tells the board to adopt its static settings. The
    // reply is only logged.
    FClient->WriteSingleRegister(Unit, reg::SetStaticConfig, 1, RequestTimeout, &Functions);
}

void TMainForm::SingleWriteReply(TModbusClient*, std::uint8_t, const std::uint8_t*, std::uint16_t) {
    LogLine("On Good Reply 6");
}

} // namespace pellix
