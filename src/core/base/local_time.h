#pragma once
// A moment of the station's local wall-clock time, broken down once when it is taken so that a
// log line is stamped the same way in the window, the log file and an export.

#include <chrono>
#include <string>

namespace tablelink {

struct LocalTime {
    int year = 1970;
    int month = 1; // 1 to 12
    int day = 1;   // 1 to 31
    int hour = 0;
    int minute = 0;
    int second = 0;
    bool operator==(const LocalTime&) const = default;
};

// The stamp before a line in the log view: off, "[21:04]" or "[21:04:07]".
enum class TimeStampStyle { None, Minutes, Seconds };

LocalTime localTimeOf(std::chrono::system_clock::time_point moment);

// "" / "[21:04]" / "[21:04:07]"
std::string timeStamp(const LocalTime& time, TimeStampStyle style);
void appendTimeStamp(std::string& out, const LocalTime& time, TimeStampStyle style);
// "2026-12-22 21:04:07"
std::string dateTimeText(const LocalTime& time);
void appendDateTime(std::string& out, const LocalTime& time);
// "2026-12-22_2104", the start of a log file's name.
std::string fileStamp(const LocalTime& time);

} // namespace tablelink
