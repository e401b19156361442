#include "comm/LogFile.h"

#include "comm/ModbusHelpers.h"
#include "platform/core/Files.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace comm {

namespace {

// Days since 1970-01-01 of a calendar date (proleptic Gregorian).
long DayNumber(int y, unsigned m, unsigned d)
{
    y -= m <= 2;
    const long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long>(doe) - 719468;
}

long LocalDayNumber(time_t t)
{
    std::tm tm{};
    localtime_r(&t, &tm);
    return DayNumber(tm.tm_year + 1900, static_cast<unsigned>(tm.tm_mon + 1), static_cast<unsigned>(tm.tm_mday));
}

bool IsDailyLogName(const char* name)
{
    // dddd-dd-dd.log
    static const char pattern[] = "0000-00-00.log";
    for (std::size_t i = 0; i < sizeof pattern - 1; ++i) {
        const char c = name[i];
        if (pattern[i] == '0') {
            if (c < '0' || c > '9')
                return false;
        } else if (c != pattern[i]) {
            return false;
        }
    }
    return name[sizeof pattern - 1] == '\0';
}

} // namespace

std::string DailyLogFile::ResolveFolder(const std::string& folder)
{
    std::string resolved = folder.empty() ? ProgramFolder() : folder;
    if (resolved.back() != '/')
        resolved += '/';
    return resolved;
}

std::string DailyLogFile::FileNameFor(const std::string& folder, const std::string& date)
{
    return ResolveFolder(folder) + date + ".log";
}

void DailyLogFile::append(const std::string& folder, int existDays, const std::string& text)
{
    const std::string stamp = FormatDateTime(WallNow());  // "yyyy-mm-dd hh:nn:ss.zzz "
    const std::string name = FileNameFor(folder, stamp.substr(0, 10));

    // Only a plain file, never opened in a way that waits: a pipe, a socket, a device or
    // a folder at today's name is skipped like a file that cannot be opened, since the
    // line is written on the window's thread. So is another user's link there when the
    // folder is a shared sticky one (a log folder in /tmp): a program run as root would
    // append to whatever file the link names. A file made here by root in another
    // user's folder is that user's, who will run the program without root afterwards.
    bool created = false;
    const int fd = platform::openPlainFileToAppend(name, 0644, &created);
    if (created)
        deleteOld(folder, existDays);
    if (fd < 0)
        return;
    const std::string line = stamp + text + "\r\n";
    // One write per line, appended atomically: lines of clients sharing the file never mix.
    const ssize_t written = ::write(fd, line.data(), line.size());
    (void)written;  // a lost log line is not worth a message
    ::close(fd);
}

void DailyLogFile::deleteOld(const std::string& folder, int existDays)
{
    // A negative keep time would delete the file being written today, and with it
    // every later line of the day.
    existDays = std::max(existDays, 0);
    const std::string dir = ResolveFolder(folder);
    const auto wallNow = WallNow();
    const auto now = std::chrono::system_clock::to_time_t(wallNow);
    const long today = LocalDayNumber(now);
    const std::string todaysName = FormatDateTime(wallNow).substr(0, 10) + ".log";
    DIR* d = ::opendir(dir.c_str());
    if (!d)
        return;
    while (dirent* entry = ::readdir(d)) {
        if (!IsDailyLogName(entry->d_name) || todaysName == entry->d_name)
            continue;
        const std::string path = dir + entry->d_name;
        struct stat st{};
        if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        if (today - LocalDayNumber(st.st_mtime) > existDays)
            ::unlink(path.c_str());
    }
    ::closedir(d);
}

} // namespace comm
