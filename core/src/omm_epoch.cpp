#include "omm_epoch.hpp"

#include <cstddef>
#include <utility>

#include "fixed_digits.hpp"

namespace corvane::detail {
namespace {

bool take(std::string_view s, std::size_t& pos, char c) {
    if (pos >= s.size() || s[pos] != c) return false;
    ++pos;
    return true;
}

bool is_digit_at(std::string_view s, std::size_t pos) {
    return pos < s.size() && s[pos] >= '0' && s[pos] <= '9';
}

}  // namespace

Result<OmmEpoch, std::string> read_omm_epoch(std::string_view text) {
    auto bad = [&](std::string_view why) {
        std::string message;
        message.reserve(text.size() + why.size() + 3);
        message += '\'';
        message += text;
        message += "' ";
        message += why;
        return fail(std::move(message));
    };
    std::size_t pos = 0;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!take_digits(text, pos, 4, year) || !take(text, pos, '-')) {
        return bad("is not a date-time such as 2022-06-15T23:35:23.889696");
    }
    // A calendar date has a second '-' after two digits; an ordinal date has three digits.
    const bool ordinal = is_digit_at(text, pos + 2);
    int day_of_year = 0;
    if (ordinal) {
        if (!take_digits(text, pos, 3, day_of_year)) return bad("is not a date-time");
    } else if (!take_digits(text, pos, 2, month) || !take(text, pos, '-') ||
               !take_digits(text, pos, 2, day)) {
        return bad("is not a date-time such as 2022-06-15T23:35:23.889696");
    }
    if (!take(text, pos, 'T') || !take_digits(text, pos, 2, hour) || !take(text, pos, ':') ||
        !take_digits(text, pos, 2, minute) || !take(text, pos, ':') ||
        !take_digits(text, pos, 2, second)) {
        return bad("is not a date-time such as 2022-06-15T23:35:23.889696");
    }
    int64_t nanosecond = 0;
    if (take(text, pos, '.')) {
        if (!is_digit_at(text, pos)) return bad("has no digits after its decimal point");
        int64_t scale = 100'000'000;
        for (; is_digit_at(text, pos); ++pos) {
            nanosecond += (text[pos] - '0') * scale;
            scale /= 10;
        }
    }
    take(text, pos, 'Z');
    if (pos != text.size()) return bad("has more after its time of day than a zone letter Z");

    if (year < 1957 || year > 2056) return bad("is outside the years 1957 to 2056");
    if (ordinal) {
        if (day_of_year < 1 || day_of_year > (is_leap_year(year) ? 366 : 365)) {
            return bad("names no day of its year");
        }
        // Calendar fields from the ordinal day: walk the months of this one year.
        int left = day_of_year - 1;
        for (month = 1; left >= days_in_month(year, month); ++month)
            left -= days_in_month(year, month);
        day = left + 1;
    } else {
        if (month < 1 || month > 12 || day < 1 || day > days_in_month(year, month)) {
            return bad("names no day of the calendar");
        }
        day_of_year =
            static_cast<int>(days_from_civil(year, month, day) - days_from_civil(year, 1, 1)) + 1;
    }
    if (hour > 23 || minute > 59 || second > 59) return bad("names no time of day");

    OmmEpoch epoch;
    epoch.date_time =
        UtcDateTime{year, month, day, hour, minute, second, static_cast<int32_t>(nanosecond)};
    epoch.seconds_since_2000 = whole_seconds_since_2000(epoch.date_time);
    epoch.year_two_digit = year % 100;
    const int64_t ns_of_day =
        (hour * 3600 + minute * 60 + second) * int64_t{1'000'000'000} + nanosecond;
    epoch.day_of_year = day_of_year + static_cast<double>(ns_of_day) / 86'400e9;
    return epoch;
}

}  // namespace corvane::detail
