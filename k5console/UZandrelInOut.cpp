// The "In/Out" page: manual values and automatic/manual switches of the ten analog
// inputs and eight analog outputs, the eight digital inputs and eleven digital outputs
// with their inversions, the three simulation timers and the alarm output (registers
// 785 .. 831). The channels' controls are made here, one grid row each.

#include "k5console/UZandrel.h"

namespace zandrel {

using namespace boardconsole;

namespace {

const char* const InputUnits[10] = {DegreesCelsius, DegreesCelsius, DegreesCelsius, DegreesCelsius, "V", "V", "V", "V",
                                    "%", "%"};
const char* const OutputUnits[8] = {"V", "V", "V", "V", "V", "%", "%", "%"};

} // namespace

void TForm1::BuildInOutPage()
{
    for (platform::GroupBox* g : {&AnalogInputsGroupBox, &AnalogOutputsGroupBox, &InOutDigitalInputsGroupBox,
                                  &InOutDigitalOutputsGroupBox})
        g->setColumns(4);
    SimGroupBox.setColumns(2);

    // Each channel's A and M boxes are one exclusive pair (group index = channel),
    // automatic at first; the Tag is the channel's index (analog) or bit (digital).
    auto pair = [this](platform::Container& grid, int channel, int tag, const std::string& a, const std::string& m) {
        auto& boxA = make<platform::CheckBox>(grid);
        auto& boxM = make<platform::CheckBox>(grid);
        boxA.setName(a);
        boxM.setName(m);
        for (platform::CheckBox* b : {&boxA, &boxM}) {
            b->setGroupIndex(channel);
            b->setTag(tag);
        }
        boxA.setChecked(true);
        return std::pair<platform::CheckBox*, platform::CheckBox*>{&boxA, &boxM};
    };
    auto analogColumn = [&](platform::Container& grid, const char* prefix, const char* const* units, auto& edits,
                            auto& aBoxes, auto& mBoxes, int signedCount, int signedLength, int length) {
        for (std::size_t i = 0; i < edits.size(); ++i) {
            const int k = static_cast<int>(i) + 1;
            const std::string n = std::to_string(k);
            auto& edit = make<platform::Edit>(grid, "A" + n, platform::EditType::Float);
            edit.setName(prefix + n + "AdvEdit");
            DesignDecimalEdits({&edit}, k <= signedCount ? signedLength : length);
            edit.setSigned(k <= signedCount);
            edit.setTag(static_cast<int>(i));
            make<platform::Label>(grid, units[i]);
            std::tie(aBoxes[i], mBoxes[i]) =
                pair(grid, k, static_cast<int>(i), prefix + std::string("A") + n + "dxfCheckBox",
                     prefix + std::string("M") + n + "dxfCheckBox");
            edits[i] = &edit;
        }
    };
    analogColumn(AnalogInputsGroupBox, "IAnalog", InputUnits, FIAnalogEdits, FIAnalogABoxes, FIAnalogMBoxes, 5, 5, 4);
    // Outputs 1 .. 4 take four characters, 5 .. 8 five; none is signed.
    analogColumn(AnalogOutputsGroupBox, "OAnalog", OutputUnits, FOAnalogEdits, FOAnalogABoxes, FOAnalogMBoxes, 0, 0,
                 4);
    for (std::size_t i = 4; i < FOAnalogEdits.size(); ++i)
        FOAnalogEdits[i]->setMaxLength(5);

    auto digitalColumn = [&](platform::Container& grid, const char* prefix, const char* caption, auto& values,
                             auto& aBoxes, auto& mBoxes, auto& inversions) {
        for (std::size_t i = 0; i < values.size(); ++i) {
            const int k = static_cast<int>(i) + 1;
            const std::string n = std::to_string(k);
            const int bit = 1 << i;
            auto& value = make<platform::CheckBox>(grid, caption + n);
            value.setName(prefix + n + "dxfCheckBox");
            value.setTag(bit);
            std::tie(aBoxes[i], mBoxes[i]) = pair(grid, k, bit, prefix + std::string("A") + n + "dxfCheckBox",
                                                  prefix + std::string("M") + n + "dxfCheckBox");
            auto& inversion = make<platform::CheckBox>(grid);
            inversion.setName(prefix + std::string("I") + n + "dxfCheckBox");
            inversion.setTag(bit);
            values[i] = &value;
            inversions[i] = &inversion;
        }
    };
    digitalColumn(InOutDigitalInputsGroupBox, "IDigital", "IN", FIDigitalBoxes, FIDigitalABoxes, FIDigitalMBoxes,
                  FIDigitalIBoxes);
    digitalColumn(InOutDigitalOutputsGroupBox, "ODigital", "OUT", FODigitalBoxes, FODigitalABoxes, FODigitalMBoxes,
                  FODigitalIBoxes);

    for (platform::Button* b : {&IAnalogAButton, &IAnalogMButton, &OAnalogAButton, &OAnalogMButton, &IDigitalAButton,
                                &IDigitalMButton, &IDigitalIButton, &ODigitalAButton, &ODigitalMButton,
                                &ODigitalIButton})
        b->setWidth(b->Caption().size() > 1 ? 30 : 21);

    DesignWholeEdits({&SimT1AdvEdit, &SimT2AdvEdit, &SimT3AdvEdit}, 4);
    SetTags({&SimT1AdvEdit, &SimT2AdvEdit, &SimT3AdvEdit});
    const std::pair<platform::CheckBox*, platform::CheckBox*> simModes[] = {
        {&Sim1OnOffdxfCheckBox, &Sim1PwmdxfCheckBox},
        {&Sim2OnOffdxfCheckBox, &Sim2PwmdxfCheckBox},
        {&Sim3OnOffdxfCheckBox, &Sim3PwmdxfCheckBox}};
    int group = 1;
    for (const auto& [onOff, pwm] : simModes) {
        onOff->setGroupIndex(group);
        pwm->setGroupIndex(group++);
        onOff->setChecked(true);
    }
    // The PWM boxes carry their bit of the simulation mode.
    SetTags({&Sim1PwmdxfCheckBox, &Sim2PwmdxfCheckBox}, 1);
    Sim3PwmdxfCheckBox.setTag(4);
    AlarmOutputColumnComboBox.setLabelCaption("Alarm Output");
    AlarmOutputColumnComboBox.setItemIndex(0);

    FPagePlans.push_back({&InOutTabSheet, nullptr, {{"DecodeInOutPage", 785, 47, &TForm1::DecodeInOutPage}}});
}

void TForm1::DecodeInOutPage(TModbusClient*, std::uint8_t, const std::uint8_t* pMsg, std::uint16_t Length)
{
    ApplyPageBlock(785, 47, pMsg, Length);
}

void TForm1::BuildInOutEdits()
{
    // The page's writes: rows of FEdits (boardconsole/SettingEdits.h), one per control
    // or family, each with its register, check and encoding.
}

} // namespace zandrel
