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

// The manual values' bounds by the edit's Tag: inputs in °C (1 .. 4), V (5 .. 8) and %
// (9, 10), sent in hundredths; outputs in V (1 .. 5, hundredths) and % (6 .. 8, tenths).
constexpr std::array<double, 10> AnalogInputMin = {-30, -30, -30, -30, 0, 0, 0, 0, 0, 0};
constexpr std::array<double, 10> AnalogInputMax = {75, 75, 75, 75, 10, 10, 10, 10, 100, 100};
constexpr std::array<double, 8> AnalogOutputMin = {0, 0, 0, 0, 0, 0, 0, 0};
constexpr std::array<double, 8> AnalogOutputMax = {10, 10, 10, 10, 10, 100, 100, 100};
constexpr int OutputScale(std::size_t tag)
{
    return tag <= 4 ? 100 : 10;
}

template <std::size_t N>
std::vector<platform::CheckBox*> Boxes(const std::array<platform::CheckBox*, N>& boxes)
{
    return {boxes.begin(), boxes.end()};
}

template <std::size_t N>
std::vector<platform::Control*> Controls(const std::array<platform::CheckBox*, N>& boxes)
{
    return {boxes.begin(), boxes.end()};
}

// Both boxes of every A/M pair of a column: a click on either writes the column.
template <std::size_t N>
std::vector<platform::Control*> Pairs(const std::array<platform::CheckBox*, N>& a,
                                      const std::array<platform::CheckBox*, N>& m)
{
    std::vector<platform::Control*> boxes = Controls(a);
    boxes.insert(boxes.end(), m.begin(), m.end());
    return boxes;
}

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
    // Manual values: a value written does not switch its channel to manual (the M box does).
    for (std::size_t tag = 0; tag < FIAnalogEdits.size(); ++tag)
        FItemEdits.add(NumberRow{"IAnalogAdvEditExit", FIAnalogEdits[tag], static_cast<std::uint16_t>(785 + tag),
                                 Decimal(AnalogInputMin[tag], AnalogInputMax[tag], 100)});
    for (std::size_t tag = 0; tag < FOAnalogEdits.size(); ++tag)
        FItemEdits.add(NumberRow{"OAnalogAdvEditExit", FOAnalogEdits[tag], static_cast<std::uint16_t>(805 + tag),
                                 Decimal(AnalogOutputMin[tag], AnalogOutputMax[tag], OutputScale(tag))});
    // Seconds, written in tenths: 6000 s is 60000.
    for (platform::Edit* time : {&SimT1AdvEdit, &SimT2AdvEdit, &SimT3AdvEdit})
        FItemEdits.add(NumberRow{"SimTAdvEditExit", time, static_cast<std::uint16_t>(827 + time->Tag()),
                                 Whole(10, 60000, 10)});

    // An analog channel's A/M word: 0 automatic, 1 manual; the A and M buttons write
    // their column in one block.
    FEdits.add(ModeColumn{"IAnalogAdxfCheckBoxClick", "IAnalogMdxfCheckBoxClick", Boxes(FIAnalogABoxes),
                          Boxes(FIAnalogMBoxes), 795, "IAnalogAButtonClick", &IAnalogAButton, "IAnalogMButtonClick",
                          &IAnalogMButton});
    FEdits.add(ModeColumn{"OAnalogAdxfCheckBoxClick", "OAnalogMdxfCheckBoxClick", Boxes(FOAnalogABoxes),
                          Boxes(FOAnalogMBoxes), 813, "OAnalogAButtonClick", &OAnalogAButton, "OAnalogMButtonClick",
                          &OAnalogMButton});

    // Digital words, the simulation modes and the alarm output: their item's word, at
    // once (the bits of a column are its boxes' Tags; an A/M bit is set while its
    // channel is automatic, a mode bit while its timer is in PWM; alarm output item "0"
    // is none, -1).
    FItemEdits.add({
        ItemChangeRow{"IDigitaldxfCheckBoxClick", Controls(FIDigitalBoxes), 822},
        ItemChangeRow{"ODigitaldxfCheckBoxClick", Controls(FODigitalBoxes), 825},
        ItemChangeRow{"SimModedxfCheckBoxClick",
                      {&Sim1OnOffdxfCheckBox, &Sim1PwmdxfCheckBox, &Sim2OnOffdxfCheckBox, &Sim2PwmdxfCheckBox,
                       &Sim3OnOffdxfCheckBox, &Sim3PwmdxfCheckBox},
                      830},
        ItemChangeRow{"AlarmOutputColumnComboBoxChange", {&AlarmOutputColumnComboBox}, 831},
    });
    const ItemChangeRow& inputInversion =
        FItemEdits.add(ItemChangeRow{"IDigitalIdxfCheckBoxClick", Controls(FIDigitalIBoxes), 821});
    const ItemChangeRow& outputInversion =
        FItemEdits.add(ItemChangeRow{"ODigitalIdxfCheckBoxClick", Controls(FODigitalIBoxes), 824});
    const ItemChangeRow& inputModes = FItemEdits.add(
        ItemChangeRow{"IDigitalAMdxfCheckBoxClick", Pairs(FIDigitalABoxes, FIDigitalMBoxes), 823});
    const ItemChangeRow& outputModes = FItemEdits.add(
        ItemChangeRow{"ODigitalAMdxfCheckBoxClick", Pairs(FODigitalABoxes, FODigitalMBoxes), 826});

    // The digital columns' buttons set their boxes from code (no box writes on its
    // own), then write the column's word once, as a click on one of its boxes would.
    auto word = [this](const ItemChangeRow& row, platform::Button& button) {
        return [this, &row, &button] { FItemEdits.ItemChange(row, button); };
    };
    FEdits.add({
        ColumnButton{"IDigitalIButtonClick", &IDigitalIButton, Boxes(FIDigitalIBoxes), ColumnAction::Invert,
                     word(inputInversion, IDigitalIButton)},
        ColumnButton{"IDigitalAButtonClick", &IDigitalAButton, Boxes(FIDigitalABoxes), ColumnAction::Check,
                     word(inputModes, IDigitalAButton)},
        ColumnButton{"IDigitalMButtonClick", &IDigitalMButton, Boxes(FIDigitalMBoxes), ColumnAction::Check,
                     word(inputModes, IDigitalMButton)},
        ColumnButton{"ODigitalIButtonClick", &ODigitalIButton, Boxes(FODigitalIBoxes), ColumnAction::Invert,
                     word(outputInversion, ODigitalIButton)},
        ColumnButton{"ODigitalAButtonClick", &ODigitalAButton, Boxes(FODigitalABoxes), ColumnAction::Check,
                     word(outputModes, ODigitalAButton)},
        ColumnButton{"ODigitalMButtonClick", &ODigitalMButton, Boxes(FODigitalMBoxes), ColumnAction::Check,
                     word(outputModes, ODigitalMButton)},
    });
}

} // namespace zandrel
