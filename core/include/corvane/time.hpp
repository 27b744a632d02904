#pragma once
// Instants as Julian Dates on the UTC scale, and UTC calendar fields.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace corvane {

// Julian Date of 2000-01-01 12:00:00 UTC.
inline constexpr double kJ2000Jd = 2451545.0;
// Julian Date of the Unix epoch, 1970-01-01 00:00:00 UTC.
inline constexpr double kUnixEpochJd = 2440587.5;

struct Time {
    double jd_utc;  // Julian Date in days, UTC scale

    // The Julian Date of a system-clock instant (leap seconds are not counted, as in UTC days).
    static Time from_epoch(std::chrono::system_clock::time_point instant);
};

// A UTC calendar date and time of day, without time zone.
struct UtcDateTime {
    int year = 2000;
    int month = 1;       // 1..12
    int day = 1;         // 1..31
    int hour = 0;        // 0..23
    int minute = 0;      // 0..59
    int second = 0;      // 0..59
    int32_t nanosecond = 0;  // 0..999'999'999

    friend bool operator==(const UtcDateTime&, const UtcDateTime&) = default;
};

// Days from 1970-01-01 to the given proleptic Gregorian date (negative before).
int64_t days_from_civil(int year, int month, int day);
bool is_leap_year(int year);
// Days in a month (1 to 12) of a proleptic Gregorian year.
int days_in_month(int year, int month);

// Signed whole seconds from 2000-01-01 00:00:00 to the date-time, truncated toward zero.
int64_t whole_seconds_since_2000(const UtcDateTime& t);

// Calendar fields of the instant that a Julian Date (UTC days) names.
UtcDateTime utc_from_jd(double jd_utc);

// "2024-03-05T07:04:09Z": seconds truncated, never rounded.
std::string utc_text_seconds(double jd_utc);

// Julian Date (UTC) of an RFC 3339 date-time such as "2022-06-16T04:00:00Z" or
// "2022-06-16T06:00:00.5+02:00"; nothing for any other text, a leap second included.
std::optional<double> jd_from_rfc3339(std::string_view text);

// An instant to the nanosecond: whole seconds since 1970-01-01 00:00:00 UTC (negative
// before) and the nanoseconds after them.
struct UnixInstant {
    int64_t seconds;
    int32_t nanoseconds;  // 0..999'999'999
};

// The same texts as jd_from_rfc3339, read exactly; digits of the fraction beyond the ninth
// are dropped.
std::optional<UnixInstant> unix_instant_from_rfc3339(std::string_view text);

}  // namespace corvane
