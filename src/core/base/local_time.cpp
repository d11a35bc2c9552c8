/*
 * localTimeOf breaks a moment down by the system's time zone; the other functions only write the
 * parts as digits and do not check their ranges. The append functions add to what `out` already
 * holds, and those that return a string start from an empty one. appendDate serves both the full
 * date and time and the file stamp.
 */
#include "core/base/local_time.h"

#include <charconv>
#include <ctime>

namespace tablelink {

namespace {

// Meant for 0 to 99: 7 gives "07", while 123 would lose its first digit and give "23".
void appendTwoDigits(std::string& out, int value) {
    out += static_cast<char>('0' + value / 10 % 10);
    out += static_cast<char>('0' + value % 10);
}

void appendYear(std::string& out, int year) {
    char digits[16];
    // Sixteen characters hold any int, so `ec` needs no look. Short years are padded, 987 to
    // "0987"; longer ones are not cut.
    const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, year);
    for (auto length = end - digits; length < 4; ++length)
        out += '0';
    out.append(digits, end);
}

void appendDate(std::string& out, const LocalTime& time) {
    appendYear(out, time.year);
    out += '-';
    appendTwoDigits(out, time.month);
    out += '-';
    appendTwoDigits(out, time.day);
}

} // namespace

LocalTime localTimeOf(std::chrono::system_clock::time_point moment) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(moment);
    std::tm parts{};
    // Where the moment cannot be broken down, the defaults of LocalTime are returned: 1970-01-01
    // 00:00:00.
    if (!localtime_r(&seconds, &parts))
        return {};
    // tm_year counts from 1900 and tm_mon from 0, so 126 and 11 mean December 2026.
    return {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday,
            parts.tm_hour,        parts.tm_min,     parts.tm_sec};
}

void appendTimeStamp(std::string& out, const LocalTime& time, TimeStampStyle style) {
    if (style == TimeStampStyle::None)
        return;
    out += '[';
    appendTwoDigits(out, time.hour);
    out += ':';
    appendTwoDigits(out, time.minute);
    if (style == TimeStampStyle::Seconds) {
        out += ':';
        appendTwoDigits(out, time.second);
    }
    out += ']';
}

std::string timeStamp(const LocalTime& time, TimeStampStyle style) {
    std::string out;
    appendTimeStamp(out, time, style);
    return out;
}

void appendDateTime(std::string& out, const LocalTime& time) {
    appendDate(out, time);
    out += ' ';
    appendTwoDigits(out, time.hour);
    out += ':';
    appendTwoDigits(out, time.minute);
    out += ':';
    appendTwoDigits(out, time.second);
}

std::string dateTimeText(const LocalTime& time) {
    std::string out;
    appendDateTime(out, time);
    return out;
}

// There are no seconds in the stamp, so two moments within the same minute give the same text.
std::string fileStamp(const LocalTime& time) {
    std::string out;
    appendDate(out, time);
    out += '_';
    appendTwoDigits(out, time.hour);
    appendTwoDigits(out, time.minute);
    return out;
}

} // namespace tablelink
