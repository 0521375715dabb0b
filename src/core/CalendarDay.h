#pragma once
// A calendar day as a plain number: days since 1970-01-01. Learning works in
// whole local days, and the core never reads the clock: the caller turns the
// user's local date into a Day (a QDate's toJulianDay() minus
// JulianDayOfEpoch), so that every decision about due dates is a function of
// its arguments and a test can put "today" anywhere.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velix::core {

using Day = std::int32_t;

// The Julian day number of 1970-01-01: Day = Julian day - this.
inline constexpr std::int64_t JulianDayOfEpoch = 2440588;

struct CivilDate {
    int year = 1970;
    unsigned month = 1; // 1..12
    unsigned day = 1;   // 1..31

    bool operator==(const CivilDate&) const = default;
};

// The proleptic Gregorian calendar both ways (Howard Hinnant's algorithms:
// exact for every date, no table, no library).
constexpr Day dayFromDate(CivilDate date) {
    const int y = date.year - (date.month <= 2 ? 1 : 0);
    const int era = (y >= 0 ? y : y - 399) / 400;
    const auto yearOfEra = static_cast<unsigned>(y - era * 400);
    const unsigned monthFromMarch = date.month > 2 ? date.month - 3 : date.month + 9;
    const unsigned dayOfYear = (153 * monthFromMarch + 2) / 5 + date.day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return static_cast<Day>(era * 146097 + static_cast<int>(dayOfEra) - 719468);
}

constexpr CivilDate dateFromDay(Day day) {
    const int z = day + 719468;
    const int era = (z >= 0 ? z : z - 146096) / 146097;
    const auto dayOfEra = static_cast<unsigned>(z - era * 146097);
    const unsigned yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const unsigned monthFromMarch = (5 * dayOfYear + 2) / 153;
    const unsigned dayOfMonth = dayOfYear - (153 * monthFromMarch + 2) / 5 + 1;
    const unsigned month = monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9;
    const int year = static_cast<int>(yearOfEra) + era * 400 + (month <= 2 ? 1 : 0);
    return {year, month, dayOfMonth};
}

// The days a file may name: a wrong clock can say 1970, and nothing needs
// more than four digits of year.
inline constexpr Day FirstFileDay = dayFromDate({1970, 1, 1});
inline constexpr Day LastFileDay = dayFromDate({9999, 12, 31});

// "2025-03-16"; a day outside FirstFileDay..LastFileDay is brought to the
// nearer end.
std::string dayText(Day day);
// Exactly "YYYY-MM-DD" naming a real date from FirstFileDay to LastFileDay;
// nullopt for anything else ("2025-02-30", "2025-3-16", " 2025-03-16").
std::optional<Day> parseDayText(std::string_view text);

} // namespace velix::core
