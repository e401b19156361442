#pragma once
// The weekday names both consoles show, at 0 = Sunday .. 6 = Saturday. A board that
// counts its weekday from Sunday = 1 shows weekday w as entry w - 1.

#include <array>
#include <string>

namespace boardconsole {

inline const std::array<std::string, 7> WeekdayNames = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                        "Thursday", "Friday", "Saturday"};

} // namespace boardconsole
