#pragma once
// What the parameter-set tests of the Zandrel window share: the definition file as the
// build puts it beside the program, copied into a test's program folder, and a
// parameter set of all 140 items in which every encoding of the binding rows meets a
// value that matters.

#include "ParametersPageSupport.h"
#include "k5console/UZandrel.h"
#include "platform/core/IniFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#ifndef ZANDREL_DEFFILES_DIR
#error "ZANDREL_DEFFILES_DIR names the build's deffiles folder"
#endif

namespace zandreltest {

// The shipped definition file into <programFolder>/deffiles.
inline void installDefinitionFile(const std::filesystem::path& programFolder)
{
    consoletest::InstallDefinitionFiles(ZANDREL_DEFFILES_DIR, programFolder, {"k5_0parameters.def"});
}

using consoletest::ItemValues;

// Values each of which comes back unchanged through Apply and Collect, at the edges of
// their encoding: negative hundredths, unsigned values above 32767 (-36 is 65500, -1 is
// 65535), a "none" output (-1), every kind of bit word, the last of each list.
inline const std::vector<ItemValues>& SampleSet()
{
    static const std::vector<ItemValues> set = [] {
        const std::vector<std::int16_t> times = consoletest::SampleWeekTimes(300, 13, 200);   // up to 22:58
        const std::vector<std::int16_t> levels = consoletest::SampleWeekLevels(5, 2);
        return std::vector<ItemValues>{
            // "Settings"
            {"SupplySP", {2150}},
            {"SupplySensor", {3}},
            {"OutdoorSensor", {0}},
            {"ExhaustSensor", {2}},
            {"AntiFreezingTemp", {-250}},
            {"AntiFreezingSensor", {-1}},
            {"AnRotorOutput", {4}},
            {"DiRotorOutput", {-1}},
            {"RotorTime", {6}},
            {"RotorPeriod", {255}},
            {"RotorSPW", {99}},
            {"RotorKp", {2000}},
            {"RotorKi", {-36}},
            {"Timers", {0, 200, 300}},
            {"ActiveControl", {10}},
            {"WaterPump", {0}},
            {"Din", {0xA5}},
            {"Ain", {0x301}},
            {"Mode", {1}},
            {"SeasonMode", {2}},
            {"HeaterControl", {1}},
            {"HeaterControlInv", {0}},
            {"HeaterControlInput", {7}},
            {"StopControl", {1, 0, 1, 0}},
            {"StopControlInv", {0, 1, 0, 1}},
            {"StopControlUin", {4, 5, 6, 7}},
            {"StopControlValue", {0, -36, 1, 500}},
            {"StopControlCode", {25, 26, 27, 28}},
            {"OutputControl", {0, 0, 1, 1}},
            {"OutputControlInv", {1, 1, 0, 0}},
            {"OutputControlInput", {7, 6, 5, 4}},
            {"OutputControlValue", {1000, 0, -36, 5}},
            {"OutputControlOutput", {0, 5, 10, 3}},
            // "Heating"
            {"WHMode", {1}},
            {"WHPeriod", {1}},
            {"WHOutput", {4}},
            {"UOff", {1000}},
            {"WHPISPW", {100}},
            {"WHPIKp", {1}},
            {"WHPIKi", {30000}},
            {"EHMode", {3}},
            {"EHPeriod", {255}},
            {"EHPISPW", {0}},
            {"EHPIKp", {2000}},
            {"EHPIKi", {-1}},
            {"Stage", {3}},
            {"Power", {0, 50, 100}},
            {"AnOutput", {0, 7, 3}},
            {"DigOutput", {10, 0}},
            {"HeatingSequence", {1}},
            // "Cooling"
            {"WCMode", {0}},
            {"WCPeriod", {128}},
            {"WCOutput", {2}},
            {"WCPISPW", {37}},
            {"WCPIKp", {1999}},
            {"WCPIKi", {12345}},
            {"ECMode", {1}},
            {"ECOutput", {0, -1}},
            {"ECTime", {99}},
            // "Cascade"
            {"RegulationMode", {2}},
            {"RegulationTempDiff", {5}},
            {"RoomAir", {5500}},
            {"RoomSensorNo", {1}},
            {"SupplyAirMinLimit", {1000}},
            {"SupplyAirMaxLimit", {5500}},
            {"MaximumDiff", {3000}},
            {"WCCascPeriod", {120}},
            {"WCCascSPW", {50}},
            {"WCCascKp", {150}},
            {"WCCascKi", {-36}},
            {"RcEnabled", {1}},
            {"RcStopFan", {0}},
            {"RcStopRotor", {1}},
            {"RecycleActive", {1}},
            {"RecycleStart", {450}},
            {"RecycleStop", {1439}},
            // "In/Out"
            {"IAnalog", {-3000, 7500, -1250, 0, 1, 1000, 500, 999, 10000, 5000}},
            {"IAnalogAM", {1, 0, 1, 0, 0, 0, 1, 1, 0, 1}},
            {"OAnalog", {1000, 0, 500, 250, 1000, 1000, 999, 1}},
            {"OAnalogAM", {0, 1, 0, 1, 0, 1, 0, 1}},
            {"IDigitalI", {0x05}},
            {"IDigital", {0xF0}},
            {"IDigitalAM", {0x05}},
            {"ODigitalI", {0x401}},
            {"ODigital", {0x7FF}},
            {"ODigitalAM", {0x2AA}},
            {"SimT", {10, -5536, 600}},   // 60000 as the controller holds it
            {"SimMode", {6}},
            {"AlarmOutput", {-1}},
            // "Timers"
            {"ScheduleTimes", times},
            {"ScheduleLevels", levels},
            {"TCorValue", {-9}},
            {"TCorStart", {390}},
            {"TCorStop", {1439}},
            {"SerialNo", {-1}},
            // The controller's own address: another one would move it away mid-Load.
            {"BoardAddr", {1}},
            // "Ventilation"
            {"FanMode", {3}},
            {"VentOutput", {-1, 0, 10, 5, 4, 3}},
            {"SFanOutput", {4}},
            {"EFanOutput", {0}},
            {"CorOn", {1}},
            {"CorrectionMode", {1}},
            {"CorInput", {6}},
            {"CorKp", {-10000}},
            {"Value", {125}},
            {"Influence", {1}},
            {"SPControlInput", {9}},
            {"EPControlInput", {8}},
            {"SPControlSPW", {50}},
            {"SPControlPeriod", {255}},
            {"SPControlKp", {2000}},
            {"SPControlKi", {-36}},
            {"EPControlSPW", {100}},
            {"EPControlPeriod", {1}},
            {"EPControlKp", {0}},
            {"EPControlKi", {100}},
            {"Speed", {3}},
            {"VIS", {20, 70, 120}},
            {"VIE", {120, 70, 20}},
            {"HearthValue", {-50}},
            {"HearthTime", {99}},
            {"AVMode", {1}},
            {"SInput", {4}},
            {"SSPW", {50}},
            {"SPeriod", {10}},
            {"SKp", {100}},
            {"SKi", {3000}},
            {"SU100", {1000}},
            {"EInput", {7}},
            {"ESPW", {60}},
            {"EPeriod", {20}},
            {"EKp", {200}},
            {"EKi", {-36}},
            {"EU100", {950}},
            {"RemoteControl", {1}},
            {"VIS4", {120}},
            {"VIE4", {20}},
            // "Calibration"
            {"Plim", {0, 10000}},
            {"Pmax", {-1, 2000}},
            {"Coef", {1, 1233}},
        };
    }();
    return set;
}

inline const std::vector<std::int16_t>& SampleValues(std::string_view item)
{
    return consoletest::ValuesOf(SampleSet(), item);
}

// The items of the definition, holding the sample set.
inline boardconsole::ParameterItems SampleItems(boardconsole::ParameterItems items)
{
    for (boardconsole::TParamDataStr& item : items)
        item.Values = SampleValues(item.Ident);
    return items;
}

// The first `count` items of the sample set as a configuration file keeps them.
inline void writeSampleFile(const std::string& path, const boardconsole::ParameterItems& items, std::size_t count)
{
    const boardconsole::ParameterItems sample = SampleItems(items);
    std::string error;
    ASSERT_TRUE(boardconsole::SaveConfigurationFile(path, sample, static_cast<int>(std::min(count, sample.size())),
                                                    &error))
        << error;
}

// Row of the binding table by its item's name.
inline std::size_t RowOf(std::string_view item)
{
    for (std::size_t i = 0; i < zandrel::ParameterItemPlaces.size(); ++i)
        if (item == zandrel::ParameterItemPlaces[i].Name)
            return i;
    ADD_FAILURE() << "no item " << item;
    return 0;
}

} // namespace zandreltest
