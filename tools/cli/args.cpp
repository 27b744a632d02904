#include "args.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iostream>

#include "corvane/time.hpp"

namespace corvane::cli {

Result<Flags, ArgError> Flags::parse(const std::vector<std::string>& args,
                                     const std::vector<std::string_view>& known) {
    Flags flags;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string_view arg = args[i];
        if (arg.substr(0, 2) != "--") return fail(ArgError{"unexpected argument '" + args[i] + "'"});
        std::string name(arg), value;
        bool has_value = false;
        if (const auto eq = arg.find('='); eq != std::string_view::npos) {
            name = std::string(arg.substr(0, eq));
            value = std::string(arg.substr(eq + 1));
            has_value = true;
        }
        if (std::find(known.begin(), known.end(), name) == known.end()) {
            return fail(ArgError{"unknown option " + name});
        }
        if (!has_value) {
            // The next argument is the value even if it starts with '-' (western longitudes).
            if (i + 1 >= args.size()) return fail(ArgError{name + " needs a value"});
            value = args[++i];
        }
        if (flags.values_.count(name) != 0) return fail(ArgError{name + " is given twice"});
        flags.values_.emplace(name, value);
    }
    return flags;
}

bool Flags::has(std::string_view flag) const { return values_.find(flag) != values_.end(); }

std::optional<std::string> Flags::text(std::string_view flag) const {
    const auto it = values_.find(flag);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

Result<double, ArgError> Flags::number(std::string_view flag, double fallback) const {
    const auto value = text(flag);
    if (!value) return fallback;
    double x = 0;
    const char* first = value->data();
    const char* last = first + value->size();
    // from_chars takes no leading '+'; a number may still carry one.
    if (first != last && *first == '+') ++first;
    const auto [end, ec] = std::from_chars(first, last, x);
    if (value->empty() || ec != std::errc() || end != last) {
        return fail(ArgError{std::string(flag) + ": '" + *value + "' is not a number"});
    }
    return x;
}

Result<double, ArgError> Flags::finite_number(std::string_view flag, double fallback) const {
    auto x = number(flag, fallback);
    if (x.ok() && !std::isfinite(*x)) {
        return fail(ArgError{std::string(flag) + ": '" + *text(flag) + "' is not a finite number"});
    }
    return x;
}

Result<Observer, ArgError> observer_from(const Flags& flags) {
    Observer site = Observer::atlanta();
    const auto lat = flags.finite_number("--lat", site.latitude_deg);
    if (!lat) return fail(lat.error());
    if (*lat < -90 || *lat > 90) {
        return fail(ArgError{"--lat: " + *flags.text("--lat") + " is outside -90..90 degrees"});
    }
    const auto lon = flags.finite_number("--lon", site.longitude_deg);
    if (!lon) return fail(lon.error());
    const auto elev = flags.finite_number("--elev", site.elevation_m);
    if (!elev) return fail(elev.error());
    site.latitude_deg = *lat;
    site.longitude_deg = *lon;
    site.elevation_m = *elev;
    if (const auto name = flags.text("--observer-name")) site.name = *name;
    return site;
}

namespace {

// Reads exactly `width` digits at `pos`.
bool digits(std::string_view s, std::size_t& pos, std::size_t width, int& out) {
    if (pos + width > s.size()) return false;
    out = 0;
    for (std::size_t k = 0; k < width; ++k) {
        const char c = s[pos + k];
        if (c < '0' || c > '9') return false;
        out = out * 10 + (c - '0');
    }
    pos += width;
    return true;
}

bool expect(std::string_view s, std::size_t& pos, std::string_view one_of) {
    if (pos >= s.size() || one_of.find(s[pos]) == std::string_view::npos) return false;
    ++pos;
    return true;
}

}  // namespace

std::optional<double> jd_from_rfc3339(std::string_view s) {
    std::size_t pos = 0;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!digits(s, pos, 4, year) || !expect(s, pos, "-") || !digits(s, pos, 2, month) ||
        !expect(s, pos, "-") || !digits(s, pos, 2, day) || !expect(s, pos, "Tt ") ||
        !digits(s, pos, 2, hour) || !expect(s, pos, ":") || !digits(s, pos, 2, minute) ||
        !expect(s, pos, ":") || !digits(s, pos, 2, second)) {
        return std::nullopt;
    }
    double fraction_s = 0;
    if (pos < s.size() && s[pos] == '.') {
        double scale = 0.1;
        const std::size_t start = ++pos;
        for (; pos < s.size() && s[pos] >= '0' && s[pos] <= '9'; ++pos, scale /= 10) {
            fraction_s += (s[pos] - '0') * scale;
        }
        if (pos == start) return std::nullopt;
    }
    int offset_s = 0;
    if (pos < s.size() && (s[pos] == 'Z' || s[pos] == 'z')) {
        ++pos;
    } else if (pos < s.size() && (s[pos] == '+' || s[pos] == '-')) {
        const int sign = s[pos++] == '-' ? -1 : 1;
        int oh = 0, om = 0;
        if (!digits(s, pos, 2, oh) || !expect(s, pos, ":") || !digits(s, pos, 2, om)) {
            return std::nullopt;
        }
        if (oh > 23 || om > 59) return std::nullopt;
        offset_s = sign * (oh * 3600 + om * 60);
    } else {
        return std::nullopt;
    }
    if (pos != s.size()) return std::nullopt;
    const int month_days[12] = {31, is_leap_year(year) ? 29 : 28, 31, 30, 31, 30,
                                31, 31,                        30, 31, 30, 31};
    // Second 60 is a leap second; UTC days here have no room for it, so it is refused.
    if (month < 1 || month > 12 || day < 1 || day > month_days[month - 1] || hour > 23 ||
        minute > 59 || second > 59) {
        return std::nullopt;
    }
    const int64_t days = days_from_civil(year, month, day);
    const double second_of_day = hour * 3600 + minute * 60 + second - offset_s + fraction_s;
    return kUnixEpochJd + static_cast<double>(days) + second_of_day / 86400.0;
}

Result<double, ArgError> instant_from(const Flags& flags, std::string_view rfc3339_flag,
                                      std::string_view jd_flag) {
    const bool by_text = flags.has(rfc3339_flag), by_jd = flags.has(jd_flag);
    if (by_text == by_jd) {
        return fail(ArgError{"give exactly one of " + std::string(rfc3339_flag) + " and " +
                             std::string(jd_flag)});
    }
    if (by_jd) return flags.finite_number(jd_flag, 0);
    const std::string text = *flags.text(rfc3339_flag);
    const auto jd = jd_from_rfc3339(text);
    if (!jd) {
        return fail(ArgError{std::string(rfc3339_flag) + ": '" + text +
                             "' is not an RFC 3339 date-time such as 2022-06-16T04:00:00Z"});
    }
    return *jd;
}

int bad_arguments(std::string_view command, const ArgError& error) {
    std::cerr << "corvane-cli " << command << ": " << error.message << "\n"
              << "Try 'corvane-cli --help'.\n";
    return kExitBadArguments;
}

}  // namespace corvane::cli
