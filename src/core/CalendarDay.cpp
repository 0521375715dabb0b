/*
 * Formats a Day as "YYYY-MM-DD" and parses exactly that form back, both kept within
 * FirstFileDay..LastFileDay. Parsing checks a date by turning it into a Day and back through the
 * header's calendar functions.
 */
#include "core/CalendarDay.h"

#include <algorithm>

namespace velix::core {

namespace {

// The value of text's digits, or -1 when any byte is not a digit.
int digits(std::string_view text) {
    // Callers pass at most four digits, so the value stays below 10000 and cannot overflow.
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

} // namespace

std::string dayText(Day day) {
    const CivilDate date = dateFromDay(std::clamp(day, FirstFileDay, LastFileDay));
    std::string text = "0000-00-00";
    // Writes the value's digits right to left ending before end and leaves the template's zeros in
    // front: month 3 put at 7 gives "-03-".
    auto put = [&text](std::size_t end, unsigned value) {
        for (std::size_t at = end; value > 0; value /= 10)
            text[--at] = static_cast<char>('0' + value % 10);
    };
    put(4, static_cast<unsigned>(date.year));
    put(7, date.month);
    put(10, date.day);
    return text;
}

std::optional<Day> parseDayText(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return std::nullopt;
    const int year = digits(text.substr(0, 4));
    const int month = digits(text.substr(5, 2));
    const int day = digits(text.substr(8, 2));
    // Checking the month first keeps it in 1..12, which dayFromDate's month arithmetic assumes.
    if (year < 0 || month < 1 || month > 12 || day < 1 || day > 31)
        return std::nullopt;
    const CivilDate date{year, static_cast<unsigned>(month), static_cast<unsigned>(day)};
    const Day number = dayFromDate(date);
    // A day past the month's end comes back as another date.
    if (dateFromDay(number) != date || number < FirstFileDay || number > LastFileDay)
        return std::nullopt;
    return number;
}

} // namespace velix::core
