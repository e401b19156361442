#pragma once
// Daily log file of the Modbus clients: one file per calendar day named "yyyy-mm-dd.log"
// in a folder; every line is "yyyy-mm-dd hh:nn:ss.zzz " + text + CR LF, written with a
// single write() so that two clients sharing a folder never interleave within a line.
// When a day's file is created, files of that form older than ExistTime days are deleted
// (by full path: the process's current directory is never changed).

#include <string>

namespace comm {

class DailyLogFile {
public:
    // folder: empty means the program folder. A missing trailing '/' is added.
    static std::string FileNameFor(const std::string& folder, const std::string& date);
    // Appends one line; creates the file (and then runs deleteOld) when it does not
    // exist yet. A file that cannot be opened or created is skipped silently, and so is
    // anything at the name that is not a plain file (a pipe, a socket, a device, a
    // folder), which is never opened in a way that could wait.
    static void append(const std::string& folder, int existDays, const std::string& text);
    // Deletes daily log files in folder whose last modification lies more than
    // existDays whole calendar days before today (below 0 counts as 0); today's file
    // is never deleted. Files that cannot be deleted stay.
    static void deleteOld(const std::string& folder, int existDays);
    // The folder actually used for a given LogFilePath (empty -> program folder).
    static std::string ResolveFolder(const std::string& folder);
};

} // namespace comm
