// corvane-cli sky: the snapshot the backend would publish at one instant, as JSON.

#include <chrono>
#include <cmath>
#include <iostream>
#include <string>

#include "backend/sky/compute_sky.hpp"
#include "backend/sky/sky_json.hpp"
#include "backend/stars/star_catalog.hpp"
#include "command_args.hpp"
#include "commands.hpp"
#include "corvane/time.hpp"
#include "element_file.hpp"

namespace corvane::cli {
namespace {

using std::chrono::system_clock;

int read_digits(std::string_view s, std::size_t pos, std::size_t width) {
    int v = 0;
    for (std::size_t k = 0; k < width; ++k) v = v * 10 + (s[pos + k] - '0');
    return v;
}

// The exact instant of an RFC 3339 text that jd_from_rfc3339 has accepted, to the
// nanosecond, so the snapshot's stamp shows the instant as given.
system_clock::time_point instant_of_rfc3339(std::string_view s) {
    using namespace std::chrono;
    const int64_t day = days_from_civil(read_digits(s, 0, 4), read_digits(s, 5, 2), read_digits(s, 8, 2));
    int64_t ns = (day * 86400 + read_digits(s, 11, 2) * 3600 + read_digits(s, 14, 2) * 60 + read_digits(s, 17, 2)) *
                 1'000'000'000;
    std::size_t pos = 19;
    if (pos < s.size() && s[pos] == '.') {
        int64_t scale = 100'000'000;
        for (++pos; pos < s.size() && s[pos] >= '0' && s[pos] <= '9'; ++pos, scale /= 10) ns += (s[pos] - '0') * scale;
    }
    if (pos < s.size() && (s[pos] == '+' || s[pos] == '-')) {
        const int64_t offset_s = read_digits(s, pos + 1, 2) * 3600 + read_digits(s, pos + 4, 2) * 60;
        ns -= (s[pos] == '-' ? -offset_s : offset_s) * 1'000'000'000;
    }
    return system_clock::time_point(duration_cast<system_clock::duration>(nanoseconds(ns)));
}

// A Julian Date carries about 20 microseconds of precision at this epoch; the nearest
// microsecond keeps the stamp free of digits the input never had.
system_clock::time_point instant_of_jd(double jd) {
    using namespace std::chrono;
    const double us = std::round((jd - kUnixEpochJd) * 86400e6);
    return system_clock::time_point(duration_cast<system_clock::duration>(microseconds(static_cast<int64_t>(us))));
}

}  // namespace

int run_sky(const std::vector<std::string>& all_args) {
    std::vector<std::string> args = all_args;
    const bool sorted = take_switch(args, "--sorted");
    const auto given = read_command_args(args, {"--catalog", "--at", "--jd", {"--tle"}});
    if (!given) return bad_arguments("sky", given.error());
    const Flags& flags = given->flags;
    const system_clock::time_point instant =
        flags.has("--at") ? instant_of_rfc3339(*flags.text("--at")) : instant_of_jd(given->jd);

    const auto stars = read_star_catalog(given->file);
    if (!stars) {
        std::cerr << "corvane-cli sky: catalogue rejected: " << stars.error() << "\n";
        return kExitUnreadable;
    }
    ElementList sets;
    if (const auto tle_path = flags.text("--tle")) {
        auto read = read_element_file("sky", *tle_path);
        if (!read) return kExitUnreadable;
        sets = std::move(*read);
    }

    const auto sky = compute_sky(given->site, *stars, sets, SkyClock::fixed(instant));
    if (!sky) {
        std::cerr << "corvane-cli sky: " << sky.error() << "\n";
        return kExitUnreadable;
    }
    std::string out = sky_json(*sky, sorted ? KeyOrder::sorted : KeyOrder::declared);
    out += '\n';
    std::cout << out;
    return 0;
}

}  // namespace corvane::cli
