#pragma once
// What the parameter-set tests of the Quorvel window share: the definition files as
// the build puts them beside the program, copied into a test's program folder, and a
// parameter set in which every encoding of the binding rows meets a value that matters.

#include "ParametersPageSupport.h"
#include "boardconsole/UQuorvel.h"
#include "platform/core/IniFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#ifndef QUORVEL_DEFFILES_DIR
#error "QUORVEL_DEFFILES_DIR names the build's deffiles folder"
#endif

namespace quorveltest {

// The shipped definition files into <programFolder>/deffiles.
inline void installDefinitionFiles(const std::filesystem::path& programFolder)
{
    consoletest::InstallDefinitionFiles(QUORVEL_DEFFILES_DIR, programFolder, {"j7_0parameters.def", "j7_1parameters.def"});
}

using consoletest::ItemValues;

// Values each of which comes back unchanged through Apply and Collect, chosen at the
// edges of their encoding (negative and extreme hundredths, the unsigned simulation
// time 60000, a "none" output, every bit pattern kind).
inline const std::vector<ItemValues>& SampleSet()
{
    static const std::vector<ItemValues> set = [] {
        const std::vector<std::int16_t> times = consoletest::SampleWeekTimes(300, 20, 180);   // up to 22:00
        const std::vector<std::int16_t> levels = consoletest::SampleWeekLevels(7, 1);
        return std::vector<ItemValues>{
            {"AutoMode", {0}},
            {"SupplyAir", {-2047}},
            {"SensorNo", {3}},
            {"ReturnSN", {0}},
            {"AntiFreezing", {2150}},
            {"AntiFreezingSN", {-1}},
            {"TimerValues", {30, 5, 3540, 60, 120, 300, 900, 960, 300, 360, 420, 1800}},
            {"TZone", {5}},
            {"OutNo", {6}},
            {"DeltaU", {200}},
            {"DeltaT", {-1}},
            {"THiLim", {32767}},
            {"TLoLim", {-32768}},
            {"CascadeOn", {1}},
            {"Speed", {3}},
            {"FanOutNo", {2}},
            // Bit 14: AIN5 shows "STOP" (below); bit 15 clear: AIN6 does not.
            {"InputMask", {0x42A5}},
            {"Ain5Function", {0x81}},
            {"Ain6Function", {6}},
            {"StopAin5", {1000}},
            {"StopAin6", {1}},
            {"WHMode", {1}},
            {"WHPeriod", {999}},
            {"WHOutput", {3}},
            {"UOff", {1000}},
            {"WHPISPW", {50}},
            {"WHPIKp", {2000}},
            {"WHPIKi", {25000}},
            {"EHMode", {2}},
            {"EH3XPWM", {1}},
            {"EHPeriod", {30}},
            {"EHOutput", {6}},
            {"EHPISPW", {99}},
            {"EHPIKp", {1}},
            {"EHPIKi", {12345}},
            {"Stages", {3}},
            {"StageOutputs", {4, 5, 6}},
            {"StagePowers", {33, 33, 34}},
            {"WCMode", {1}},
            {"WCPeriod", {60}},
            {"WCOutput", {0}},
            {"WCPISPW", {50}},
            {"WCPIKp", {150}},
            {"WCPIKi", {9000}},
            {"ECMode", {1}},
            {"ECOutput", {3}},
            {"RoomAir", {2100}},
            {"RoomSensorNo", {3}},
            {"SupplyAirMaxLimit", {3500}},
            {"SupplyAirMinLimit", {1500}},
            {"MaximumDiff", {1000}},
            {"DiffSupplyAirRoom", {-500}},
            {"WCCascPeriod", {120}},
            {"WCCascSPW", {50}},
            {"WCCascKp", {150}},
            {"WCCascKi", {6000}},
            {"Season", {1}},
            {"AnalogInputValues", {2000, -520, 0, 1, 500, 1000}},
            {"AnalogInputModes", {1, 0, 1, 0, 0, 1}},
            {"InputInversion", {0xA5}},
            {"DigitalInputValues", {0x81}},
            {"DigitalInputModes", {0x3C}},
            {"AnalogOutputValues", {500, 0, -1, 1000, 1000, 5, 999}},
            {"AnalogOutputModes", {0, 1, 0, 1, 0, 1, 1}},
            {"DigitalOutputValues", {0x55}},
            {"DigitalOutputModes", {0x2A}},
            {"SimulationTimes", {600, -5536, 0}},   // 60000 as the board holds it
            {"SimulationModes", {5}},
            {"ScheduleTimes", times},
            {"ScheduleLevels", levels},
            {"TCorValue", {-9}},
            {"TCorStart", {390}},
            {"TCorStop", {1439}},
            {"FanSpeeds", {200, 500, 1000}},
            {"ActiveControl", {-1}},
            {"AFHeater", {6}},
            {"WaterPump", {0}},
        };
    }();
    return set;
}

inline const std::vector<std::int16_t>& SampleValues(std::string_view item)
{
    return consoletest::ValuesOf(SampleSet(), item);
}

// The sample set as a configuration file keeps it (keys as the definition file names them).
inline void writeSampleFile(const std::string& path, const boardconsole::ParameterItems& items)
{
    platform::IniFile ini(path);
    ini.beginUpdate();
    for (const boardconsole::TParamDataStr& item : items) {
        const std::vector<std::int16_t>& values = SampleValues(item.Ident);
        for (std::int32_t k = 0; k < item.Registers && k < static_cast<std::int32_t>(values.size()); ++k)
            ini.WriteInteger(item.Section, boardconsole::ConfigurationKey(item, k), values[static_cast<std::size_t>(k)]);
    }
    ASSERT_TRUE(ini.endUpdate()) << ini.lastError();
}

} // namespace quorveltest
