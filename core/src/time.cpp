/*
 * Converts between system clock instants, Julian Dates, calendar date-times and RFC 3339 text.
 * Calendar work passes through a count of days from 1970-01-01, made by days_from_civil and undone
 * by civil_from_days, with kUnixEpochJd linking it to Julian Dates. Text is checked field by field
 * in read_rfc3339 before either public parser combines it: jd_from_rfc3339 into a double,
 * unix_instant_from_rfc3339 into integers that keep nanoseconds exact. Days are 86400 seconds long
 * throughout.
 */
#include "corvane/time.hpp"

#include <cmath>
#include <cstdio>

#include "fixed_digits.hpp"

namespace corvane {

Time Time::from_epoch(std::chrono::system_clock::time_point instant) {
    using namespace std::chrono;
    // Whole days and the rest apart, so the fraction keeps its precision.
    const auto since_unix = duration_cast<nanoseconds>(instant.time_since_epoch());
    // floor rounds towards the past, so the remainder is never negative: one second before 1970
    // gives day -1 and 86399 seconds.
    const auto days_part = floor<days>(since_unix);
    const double day_fraction = duration<double>(since_unix - days_part).count() / 86400.0;
    return Time{kUnixEpochJd + static_cast<double>(days_part.count()) + day_fraction};
}

bool is_leap_year(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// month indexes the table directly and must be 1 to 12; read_rfc3339 tests it before calling.
int days_in_month(int year, int month) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return kDays[month - 1] + (month == 2 && is_leap_year(year) ? 1 : 0);
}

int64_t days_from_civil(int year, int month, int day) {
    // Proleptic Gregorian day count (H. Hinnant's algorithm).
    const int64_t y = static_cast<int64_t>(year) - (month <= 2 ? 1 : 0);
    // Years start in March here, which puts the leap day last. Subtracting 399 makes the division
    // round down for negative years: y = -1 gives era -1 and yoe 399.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t mp = (month + 9) % 12;
    // (153 * mp + 2) / 5 is the number of days before the month, counted from March: April has mp
    // = 1 and gives 31.
    const int64_t doy = (153 * mp + 2) / 5 + day - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era of 400 years has 146097 days. For 1970-01-01, era 4 and doe 135080 sum to 719468, so
    // the result is 0.
    return era * 146097 + doe - 719468;
}

// For 1999-12-31T23:59:59.5 the whole fields give -1, and the remaining half second raises it to
// 0.
int64_t whole_seconds_since_2000(const UtcDateTime& t) {
    const int64_t days = days_from_civil(t.year, t.month, t.day) - days_from_civil(2000, 1, 1);
    int64_t seconds = days * 86400 + t.hour * 3600 + t.minute * 60 + t.second;
    // Truncate toward zero: before 2000 a fraction of a second moves the count up by one.
    if (seconds < 0 && t.nanosecond > 0) seconds += 1;
    return seconds;
}

namespace {

void civil_from_days(int64_t z, int& year, int& month, int& day) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    // The corrections remove leap days before dividing. On day 1460, the leap day closing the
    // fourth year, (1460 - 1) / 365 gives year 3, where a plain division would give 4.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February belong to the March-based year before, so they need one added.
    year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
}

}  // namespace

UtcDateTime utc_from_jd(double jd_utc) {
    // Split the Julian Date at midnight first, then count nanoseconds within the day.
    const double from_unix_days = jd_utc - kUnixEpochJd;
    const double whole_days = std::floor(from_unix_days);
    // A double near 2.46 million days resolves only about 40 microseconds, so the finer digits of
    // the nanosecond field carry no meaning.
    int64_t ns_of_day = static_cast<int64_t>(std::floor((from_unix_days - whole_days) * 86400e9));
    int64_t day_number = static_cast<int64_t>(whole_days);
    // If rounding brings the product up to a full day, carrying it over keeps the hour below 24.
    if (ns_of_day >= 86400'000'000'000LL) {
        ns_of_day -= 86400'000'000'000LL;
        day_number += 1;
    }
    if (ns_of_day < 0) ns_of_day = 0;
    UtcDateTime t;
    civil_from_days(day_number, t.year, t.month, t.day);
    const int64_t seconds = ns_of_day / 1'000'000'000;
    t.nanosecond = static_cast<int32_t>(ns_of_day % 1'000'000'000);
    t.hour = static_cast<int>(seconds / 3600);
    t.minute = static_cast<int>(seconds / 60 % 60);
    t.second = static_cast<int>(seconds % 60);
    return t;
}

// The fraction is cut off, not rounded, so 59.9 seconds prints as 59.
std::string utc_text_seconds(double jd_utc) {
    const UtcDateTime t = utc_from_jd(jd_utc);
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", t.year, t.month, t.day, t.hour,
                  t.minute, t.second);
    return text;
}

namespace {

using detail::take_digits;

// Consumes one character if it is in one_of; on failure pos stays where it was.
bool expect(std::string_view s, std::size_t& pos, std::string_view one_of) {
    if (pos >= s.size() || one_of.find(s[pos]) == std::string_view::npos) return false;
    ++pos;
    return true;
}

// The fields of an RFC 3339 date-time, checked but not yet combined.
struct Rfc3339Fields {
    int year, month, day, hour, minute, second;
    std::string_view fraction_digits;  // after the full stop; empty without one
    int offset_s;                      // east of UTC positive
};

std::optional<Rfc3339Fields> read_rfc3339(std::string_view s) {
    std::size_t pos = 0;
    Rfc3339Fields f{};
    if (!take_digits(s, pos, 4, f.year) || !expect(s, pos, "-") || !take_digits(s, pos, 2, f.month) ||
        !expect(s, pos, "-") || !take_digits(s, pos, 2, f.day) || !expect(s, pos, "Tt ") ||
        !take_digits(s, pos, 2, f.hour) || !expect(s, pos, ":") || !take_digits(s, pos, 2, f.minute) ||
        !expect(s, pos, ":") || !take_digits(s, pos, 2, f.second)) {
        return std::nullopt;
    }
    if (pos < s.size() && s[pos] == '.') {
        const std::size_t start = ++pos;
        while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') ++pos;
        if (pos == start) return std::nullopt;
        f.fraction_digits = s.substr(start, pos - start);
    }
    if (pos < s.size() && (s[pos] == 'Z' || s[pos] == 'z')) {
        ++pos;
    } else if (pos < s.size() && (s[pos] == '+' || s[pos] == '-')) {
        // The sign applies to hours and minutes alike: -05:30 becomes -19800 seconds.
        const int sign = s[pos++] == '-' ? -1 : 1;
        int oh = 0, om = 0;
        if (!take_digits(s, pos, 2, oh) || !expect(s, pos, ":") || !take_digits(s, pos, 2, om)) {
            return std::nullopt;
        }
        if (oh > 23 || om > 59) return std::nullopt;
        f.offset_s = sign * (oh * 3600 + om * 60);
    } else {
        return std::nullopt;
    }
    // An offset or Z is required and nothing may follow it.
    if (pos != s.size()) return std::nullopt;
    // Second 60 is a leap second; UTC days here have no room for it, so it is refused.
    if (f.month < 1 || f.month > 12 || f.day < 1 || f.day > days_in_month(f.year, f.month) || f.hour > 23 ||
        f.minute > 59 || f.second > 59) {
        return std::nullopt;
    }
    return f;
}

}  // namespace

std::optional<double> jd_from_rfc3339(std::string_view s) {
    const auto f = read_rfc3339(s);
    if (!f) return std::nullopt;
    double fraction_s = 0;
    double scale = 0.1;
    for (const char c : f->fraction_digits) {
        fraction_s += (c - '0') * scale;
        scale /= 10;
    }
    const int64_t days = days_from_civil(f->year, f->month, f->day);
    // Subtracting the offset may leave the range of one day, which the sum below absorbs: 00:30 at
    // +01:00 gives -1800 seconds, falling on the previous UTC day.
    const double second_of_day = f->hour * 3600 + f->minute * 60 + f->second - f->offset_s + fraction_s;
    return kUnixEpochJd + static_cast<double>(days) + second_of_day / 86400.0;
}

std::optional<UnixInstant> unix_instant_from_rfc3339(std::string_view s) {
    const auto f = read_rfc3339(s);
    if (!f) return std::nullopt;
    int32_t nanoseconds = 0;
    // Starts at the weight of the first decimal, so "5" gives 500,000,000. After nine digits it
    // reaches zero and further digits are dropped, which keeps the result below one second.
    int32_t scale = 100'000'000;
    for (const char c : f->fraction_digits) {
        nanoseconds += (c - '0') * scale;
        scale /= 10;
    }
    const int64_t days = days_from_civil(f->year, f->month, f->day);
    // Nanoseconds count forward from this second even before 1970: 1969-12-31T23:59:59.5Z gives -1
    // and 500,000,000.
    const int64_t seconds = days * 86400 + f->hour * 3600 + f->minute * 60 + f->second - f->offset_s;
    return UnixInstant{seconds, nanoseconds};
}

}  // namespace corvane
