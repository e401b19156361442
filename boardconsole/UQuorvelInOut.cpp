// The "In/Out" tab: manual values and automatic/manual switches of the board's inputs
// and outputs, input inversion, the simulated outputs and the alarm output. Every
// control writes its register as the operator uses it (rows of FEdits).

#include "boardconsole/UQuorvel.h"

namespace quorvel {

using namespace boardconsole;

namespace {

// Pairs of exclusive boxes, one group per row (group index = row number), the first
// box of each pair checked at design; both boxes of row k get Tag k, or bit k.
template <std::size_t N>
void DesignPairs(const std::array<platform::CheckBox*, N>& checkedAtDesign,
                 const std::array<platform::CheckBox*, N>& others, bool bitTags)
{
    // Row k gets group index k + 1, giving each row its own group, so a pair's two boxes exclude
    // only each other.
    for (std::size_t k = 0; k < N; ++k) {
        // With bitTags set, row 3 gets Tag 8 (1 << 3), the bit its mode mask uses. Without
        // bitTags, it gets Tag 3.
        const int tag = bitTags ? 1 << k : static_cast<int>(k);
        for (platform::CheckBox* box : {checkedAtDesign[k], others[k]}) {
            box->setGroupIndex(static_cast<int>(k) + 1);
            box->setAllowAllUp(false);
            box->setTag(tag);
        }
        // The box from the first array starts checked, and its partner is left unchecked.
        checkedAtDesign[k]->setChecked(true);
    }
}

// Copies the array's pointers, in order, into the vector form that the FEdits rows take.
template <std::size_t N>
std::vector<platform::CheckBox*> Boxes(const std::array<platform::CheckBox*, N>& boxes)
{
    return {boxes.begin(), boxes.end()};
}

} // namespace

// Designs every In/Out control and sets the Tags the write rows depend on. It then builds one read
// plan with a decoder per control and adds the write rows. Values, modes and masks are written to
// the same registers they are read from.
void TForm1::BuildInOutTab()
{
    // Analog input k uses value register 181 + k and mode register 187 + k.
    const std::array<platform::Edit*, 6> analogIn = {&IAnalog1AdvEdit, &IAnalog2AdvEdit, &IAnalog3AdvEdit,
                                                     &IAnalog4AdvEdit, &IAnalog5AdvEdit, &IAnalog6AdvEdit};
    const std::array<platform::CheckBox*, 6> analogInA = {&IAnalogA1dxfCheckBox, &IAnalogA2dxfCheckBox,
                                                          &IAnalogA3dxfCheckBox, &IAnalogA4dxfCheckBox,
                                                          &IAnalogA5dxfCheckBox, &IAnalogA6dxfCheckBox};
    const std::array<platform::CheckBox*, 6> analogInM = {&IAnalogM1dxfCheckBox, &IAnalogM2dxfCheckBox,
                                                          &IAnalogM3dxfCheckBox, &IAnalogM4dxfCheckBox,
                                                          &IAnalogM5dxfCheckBox, &IAnalogM6dxfCheckBox};
    // Digital input k is bit k of register 202 for its value, 203 for its mode and 207 for its
    // inversion.
    const std::array<platform::CheckBox*, 8> digitalIn = {&IDigital1dxfCheckBox, &IDigital2dxfCheckBox,
                                                          &IDigital3dxfCheckBox, &IDigital4dxfCheckBox,
                                                          &IDigital5dxfCheckBox, &IDigital6dxfCheckBox,
                                                          &IDigital7dxfCheckBox, &IDigital8dxfCheckBox};
    const std::array<platform::CheckBox*, 8> digitalInA = {&IDigitalA1dxfCheckBox, &IDigitalA2dxfCheckBox,
                                                           &IDigitalA3dxfCheckBox, &IDigitalA4dxfCheckBox,
                                                           &IDigitalA5dxfCheckBox, &IDigitalA6dxfCheckBox,
                                                           &IDigitalA7dxfCheckBox, &IDigitalA8dxfCheckBox};
    const std::array<platform::CheckBox*, 8> digitalInM = {&IDigitalM1dxfCheckBox, &IDigitalM2dxfCheckBox,
                                                           &IDigitalM3dxfCheckBox, &IDigitalM4dxfCheckBox,
                                                           &IDigitalM5dxfCheckBox, &IDigitalM6dxfCheckBox,
                                                           &IDigitalM7dxfCheckBox, &IDigitalM8dxfCheckBox};
    const std::array<platform::CheckBox*, 8> inversion = {&Inv1dxfCheckBox, &Inv2dxfCheckBox, &Inv3dxfCheckBox,
                                                          &Inv4dxfCheckBox, &Inv5dxfCheckBox, &Inv6dxfCheckBox,
                                                          &Inv7dxfCheckBox, &Inv8dxfCheckBox};
    // Analog output k uses value register 162 + k and mode register 155 + k. The first four are
    // volts, and the last three are triac percentages.
    const std::array<platform::Edit*, 7> analogOut = {&OAnalog1AdvEdit, &OAnalog2AdvEdit, &OAnalog3AdvEdit,
                                                      &OAnalog4AdvEdit, &OAnalog5AdvEdit, &OAnalog6AdvEdit,
                                                      &OAnalog7AdvEdit};
    const std::array<platform::CheckBox*, 7> analogOutA = {&OAnalogA1dxfCheckBox, &OAnalogA2dxfCheckBox,
                                                           &OAnalogA3dxfCheckBox, &OAnalogA4dxfCheckBox,
                                                           &OAnalogA5dxfCheckBox, &OAnalogA6dxfCheckBox,
                                                           &OAnalogA7dxfCheckBox};
    const std::array<platform::CheckBox*, 7> analogOutM = {&OAnalogM1dxfCheckBox, &OAnalogM2dxfCheckBox,
                                                           &OAnalogM3dxfCheckBox, &OAnalogM4dxfCheckBox,
                                                           &OAnalogM5dxfCheckBox, &OAnalogM6dxfCheckBox,
                                                           &OAnalogM7dxfCheckBox};
    // Digital output k is bit k of register 205 for its value and 204 for its mode.
    const std::array<platform::CheckBox*, 7> digitalOut = {&ODigital1dxfCheckBox, &ODigital2dxfCheckBox,
                                                           &ODigital3dxfCheckBox, &ODigital4dxfCheckBox,
                                                           &ODigital5dxfCheckBox, &ODigital6dxfCheckBox,
                                                           &ODigital7dxfCheckBox};
    const std::array<platform::CheckBox*, 7> digitalOutA = {&ODigitalA1dxfCheckBox, &ODigitalA2dxfCheckBox,
                                                            &ODigitalA3dxfCheckBox, &ODigitalA4dxfCheckBox,
                                                            &ODigitalA5dxfCheckBox, &ODigitalA6dxfCheckBox,
                                                            &ODigitalA7dxfCheckBox};
    const std::array<platform::CheckBox*, 7> digitalOutM = {&ODigitalM1dxfCheckBox, &ODigitalM2dxfCheckBox,
                                                            &ODigitalM3dxfCheckBox, &ODigitalM4dxfCheckBox,
                                                            &ODigitalM5dxfCheckBox, &ODigitalM6dxfCheckBox,
                                                            &ODigitalM7dxfCheckBox};
    // Simulated output k keeps its time in register 152 + k. Bit k of register 36 chooses between
    // its PWM and ON/OFF boxes.
    const std::array<platform::Edit*, 3> simTimes = {&SimT1AdvEdit, &SimT2AdvEdit, &SimT3AdvEdit};
    const std::array<platform::CheckBox*, 3> simPwm = {&Sim1PwmdxfCheckBox, &Sim2PwmdxfCheckBox, &Sim3PwmdxfCheckBox};
    const std::array<platform::CheckBox*, 3> simOnOff = {&Sim1OnOffdxfCheckBox, &Sim2OnOffdxfCheckBox,
                                                         &Sim3OnOffdxfCheckBox};

    AnalogInputsGroupBox.setColumns(4);
    DigitalInputsGroupBox.setColumns(4);
    AnalogOutputsGroupBox.setColumns(4);
    DigitalOutputsGroupBox.setColumns(3);
    SimGroupBox.setColumns(2);
    for (platform::Button* b : {&IAnalogAButton, &IAnalogMButton, &IDigitalAButton, &IDigitalMButton, &OAnalogAButton,
                                &OAnalogMButton, &ODigitalAButton, &ODigitalMButton})
        b->setWidth(24);
    AlarmOutputColumnComboBox.setLabelCaption("Alarm Output");

    // The first four inputs take -30.00 .. 75.00, so they are designed apart from the 0 .. 10.00
    // edits.
    DesignDecimalEdits({&IAnalog1AdvEdit, &IAnalog2AdvEdit, &IAnalog3AdvEdit, &IAnalog4AdvEdit}, 5);
    DesignDecimalEdits({&IAnalog5AdvEdit, &IAnalog6AdvEdit, &OAnalog1AdvEdit, &OAnalog2AdvEdit, &OAnalog3AdvEdit,
                        &OAnalog4AdvEdit},
                       4);
    DesignDecimalEdits({&OAnalog5AdvEdit, &OAnalog6AdvEdit, &OAnalog7AdvEdit}, 5);
    // Only the four inputs whose write rows allow -30 are made signed.
    for (std::size_t k = 0; k < 4; ++k)
        analogIn[k]->setSigned(true);
    DesignWholeEdits({&SimT1AdvEdit, &SimT2AdvEdit, &SimT3AdvEdit}, 4);
    // Value edits get Tag k, their row number.
    for (std::size_t k = 0; k < analogIn.size(); ++k)
        analogIn[k]->setTag(static_cast<int>(k));
    for (std::size_t k = 0; k < analogOut.size(); ++k)
        analogOut[k]->setTag(static_cast<int>(k));
    for (std::size_t k = 0; k < simTimes.size(); ++k)
        simTimes[k]->setTag(static_cast<int>(k));
    // Digital value and inversion boxes get Tag 1 << k, so input 4 carries 8, the bit that TagBits
    // puts in the mask.
    for (std::size_t k = 0; k < digitalIn.size(); ++k) {
        digitalIn[k]->setTag(1 << k);
        inversion[k]->setTag(1 << k);
    }
    for (std::size_t k = 0; k < digitalOut.size(); ++k)
        digitalOut[k]->setTag(1 << k);
    // Every "A" box checked at design; each "PWM" box pairs with the "ON/OFF" box of
    // its output, "ON/OFF" checked at design.
    DesignPairs(analogInA, analogInM, false);
    // Digital A/M pairs take bit Tags for the mode masks, while the analog pairs take plain row
    // numbers.
    DesignPairs(digitalInA, digitalInM, true);
    DesignPairs(analogOutA, analogOutM, false);
    DesignPairs(digitalOutA, digitalOutM, true);
    // ON/OFF is passed as the first array, so it starts checked, and each PWM box is its partner.
    DesignPairs(simOnOff, simPwm, true);

    std::vector<RegisterShown> analogInValues, analogInModes, digitalInValues, inputInversion, digitalInModes,
        analogOutValues, analogOutModes, digitalOutValues, digitalOutModes, simulationTimes, simulationModes;
    // Each mode decoder gets the row's M and A boxes with mask 0xFF. Only the register's low byte
    // decides which of the two boxes is checked.
    for (std::size_t k = 0; k < 6; ++k) {
        const auto reg = static_cast<std::uint16_t>(k);
        // 2150 in register 183 shows 21.50 in IAnalog3AdvEdit.
        analogInValues.push_back({static_cast<std::uint16_t>(181 + reg), ShowScaled(*analogIn[k], 100)});
        analogInModes.push_back({static_cast<std::uint16_t>(187 + reg), ShowPair(*analogInM[k], *analogInA[k], 0xFF)});
    }
    for (std::size_t k = 0; k < 8; ++k) {
        const auto bit = static_cast<std::uint16_t>(1u << k);
        // All eight decoders read register 202, and each tests its own bit. For example, 0x05
        // checks inputs 1 and 3.
        digitalInValues.push_back({202, ShowChecked(*digitalIn[k], bit)});
        inputInversion.push_back({207, ShowChecked(*inversion[k], bit)});
        digitalInModes.push_back({203, ShowPair(*digitalInM[k], *digitalInA[k], bit)});
    }
    for (std::size_t k = 0; k < 7; ++k) {
        const auto reg = static_cast<std::uint16_t>(k);
        const auto bit = static_cast<std::uint16_t>(1u << k);
        // Volts in hundredths, the triac outputs in tenths of a percent.
        analogOutValues.push_back({static_cast<std::uint16_t>(162 + reg), ShowScaled(*analogOut[k], k < 4 ? 100 : 10)});
        analogOutModes.push_back({static_cast<std::uint16_t>(155 + reg), ShowPair(*analogOutM[k], *analogOutA[k], 0xFF)});
        digitalOutValues.push_back({205, ShowChecked(*digitalOut[k], bit)});
        digitalOutModes.push_back({204, ShowPair(*digitalOutM[k], *digitalOutA[k], bit)});
    }
    for (std::size_t k = 0; k < 3; ++k) {
        // Tenths of a second, unsigned: 60000 shows 6000.
        simulationTimes.push_back({static_cast<std::uint16_t>(152 + k), ShowUnsigned(*simTimes[k], 10)});
        // Every simulated output decodes the same register 36, through its own bit.
        simulationModes.push_back({36, ShowPair(*simPwm[k], *simOnOff[k], static_cast<std::uint16_t>(1u << k))});
    }
    // The low byte as a signed number: 0xFF (none) selects "0", outputs 0 .. 6 "1" .. "7".
    auto alarmOutput = [this](std::int16_t v) {
        // The high byte is dropped, so 0x1203 keeps 0x03 and selects item 4.
        AlarmOutputColumnComboBox.setItemIndex(static_cast<std::int8_t>(v & 0xFF) + 1);
    };

    // Each entry reads its count of registers from its start and hands them to its decoders. The
    // single-register masks 202, 207, 203, 205, 204 and 36 each feed several boxes from one read.
    FTabPlans.push_back({&InOutTabSheet,
                         {
                             {"DecodeAnalogInputValues", 181, 6, std::move(analogInValues)},
                             {"DecodeAnalogInputModes", 187, 6, std::move(analogInModes)},
                             {"DecodeDigitalInputValues", 202, 1, std::move(digitalInValues)},
                             {"DecodeInputInversion", 207, 1, std::move(inputInversion)},
                             {"DecodeDigitalInputModes", 203, 1, std::move(digitalInModes)},
                             {"DecodeAnalogOutputValues", 162, 7, std::move(analogOutValues)},
                             {"DecodeAnalogOutputModes", 155, 7, std::move(analogOutModes)},
                             {"DecodeDigitalOutputValues", 205, 1, std::move(digitalOutValues)},
                             {"DecodeDigitalOutputModes", 204, 1, std::move(digitalOutModes)},
                             {"DecodeSimulationTimes", 152, 3, std::move(simulationTimes)},
                             {"DecodeSimulationModes", 36, 1, std::move(simulationModes)},
                             {"DecodeAlarmOutput", 264, 1, {{264, alarmOutput}}},
                         },
                         nullptr});

    // --- the write side ---
    // Manual values: inputs in 0.01 °C or 0.01 V, outputs in 0.01 V or 0.1 %.
    for (std::size_t k = 0; k < analogIn.size(); ++k) {
        // Input k writes register 181 + k in hundredths, so 21.50 becomes 2150. The first four
        // inputs allow -30.00 .. 75.00, and the last two allow 0 .. 10.00.
        const auto reg = static_cast<std::uint16_t>(181 + k);
        FEdits.add(NumberRow{"IAnalogAdvEditExit", analogIn[k], reg,
                             k < 4 ? Decimal(-30, 75, 100) : Decimal(0, 10, 100)});
    }
    for (std::size_t k = 0; k < analogOut.size(); ++k) {
        const auto reg = static_cast<std::uint16_t>(162 + k);
        // Output k writes register 162 + k. Volts 0 .. 10.00 go out as hundredths, and triac
        // percentages 0 .. 100.0 as tenths, so 55.5 % is written as 555.
        FEdits.add(NumberRow{"OAnalogAdvEditExit", analogOut[k], reg,
                             k < 4 ? Decimal(0, 10, 100) : Decimal(0, 100, 10)});
    }
    // Seconds, written in tenths: 6000 s is 60000.
    for (std::size_t k = 0; k < simTimes.size(); ++k)
        FEdits.add(NumberRow{"SimTAdvEditExit", simTimes[k], static_cast<std::uint16_t>(152 + k), Whole(10, 60000, 10)});

    // The automatic/manual pairs of the analog rows with their "A"/"M" buttons.
    FEdits.add(ModeColumn{"IAnalogAdxfCheckBoxClick", "IAnalogMdxfCheckBoxClick", Boxes(analogInA), Boxes(analogInM),
                          187, "IAnalogAButtonClick", &IAnalogAButton, "IAnalogMButtonClick", &IAnalogMButton});
    // The output column's pairs write their mode from base 155, just as the input column above
    // writes from 187.
    FEdits.add(ModeColumn{"OAnalogAdxfCheckBoxClick", "OAnalogMdxfCheckBoxClick", Boxes(analogOutA),
                          Boxes(analogOutM), 155, "OAnalogAButtonClick", &OAnalogAButton, "OAnalogMButtonClick",
                          &OAnalogMButton});

    // Digital rows and inversion: one bit each (the boxes' Tags), the whole mask
    // written; a mode bit is set when the row's "A" box is not checked (manual).
    auto both = [](const auto& a, const auto& m) {
        // A mode mask row lists the group's A boxes followed by its M boxes, so a click on either
        // box of a pair rewrites the mask.
        std::vector<platform::CheckBox*> out(a.begin(), a.end());
        out.insert(out.end(), m.begin(), m.end());
        return out;
    };
    // A value mask sets the Tag bits of the checked boxes. For example, inputs 1 and 3 checked
    // write 0x05 to register 202.
    FEdits.add(MaskRow{"IDigitaldxfCheckBoxClick", Boxes(digitalIn), 202, TagBits(digitalIn)});
    FEdits.add(MaskRow{"InvdxfCheckBoxClick", Boxes(inversion), 207, TagBits(inversion)});
    FEdits.add(MaskRow{"ODigitaldxfCheckBoxClick", Boxes(digitalOut), 205, TagBits(digitalOut)});
    // TagBits(..., false) sets a bit for each A box that is unchecked, so input 2 alone on manual
    // writes 0x02 to register 203. The row is kept by reference for the column buttons below.
    const MaskRow& digitalInModeMask =
        FEdits.add(MaskRow{"IDigitalAMdxfCheckBoxClick", both(digitalInA, digitalInM), 203, TagBits(digitalInA, false)});
    const MaskRow& digitalOutModeMask =
        FEdits.add(MaskRow{"ODigitalAMdxfCheckBoxClick", both(digitalOutA, digitalOutM), 204, TagBits(digitalOutA, false)});

    // The PWM mask of the simulated outputs: "PWM" checked, or its "ON/OFF" partner not.
    FEdits.add(MaskRow{"SimPdxfCheckBoxClick", Boxes(simPwm), 36, TagBits(simPwm)});
    // Both rows write the whole of register 36 from their own boxes. Because each pair is
    // exclusive, PWM checked and ON/OFF unchecked give the same bit. For example, simulated output
    // 2 on PWM writes 0x02.
    FEdits.add(MaskRow{"SimOdxfCheckBoxClick", Boxes(simOnOff), 36, TagBits(simOnOff, false)});
    // Item "0" is no alarm output (-1); item n is output n - 1.
    FEdits.add(ListRow{"AlarmOutputColumnComboBoxChange", &AlarmOutputColumnComboBox, 264, {}, -1});

    // The digital groups' "A"/"M" buttons check their column's boxes from code (no box
    // writes on its own), then write the mode mask once.
    auto digitalModes = [this](const MaskRow* mask) { return [this, mask] { FEdits.MaskClick(*mask); }; };
    // Each button checks its whole column, which unchecks the partner boxes, then calls MaskClick
    // on the column's mode mask. This writes register 203 or 204 once. For example, M on all eight
    // inputs writes 0xFF.
    FEdits.add({
        ColumnButton{"IDigitalAButtonClick", &IDigitalAButton, Boxes(digitalInA), ColumnAction::Check,
                     digitalModes(&digitalInModeMask)},
        ColumnButton{"IDigitalMButtonClick", &IDigitalMButton, Boxes(digitalInM), ColumnAction::Check,
                     digitalModes(&digitalInModeMask)},
        ColumnButton{"ODigitalAButtonClick", &ODigitalAButton, Boxes(digitalOutA), ColumnAction::Check,
                     digitalModes(&digitalOutModeMask)},
        ColumnButton{"ODigitalMButtonClick", &ODigitalMButton, Boxes(digitalOutM), ColumnAction::Check,
                     digitalModes(&digitalOutModeMask)},
    });
}

} // namespace quorvel
