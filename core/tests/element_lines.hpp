#pragma once
// Test-only help with element lines: edited lines get their checksum recomputed here, with
// the rule written out independently of the parser's own.

#include <cstddef>
#include <string>

namespace corvane::testing {

// The ISS's element lines of 2019-12-09 (epoch day 343.69), the set several suites start from.
inline const std::string kIss1 = "1 25544U 98067A   19343.69339541  .00001764  00000-0  38792-4 0  9991";
inline const std::string kIss2 = "2 25544  51.6439 211.2001 0007417  17.6667  85.6398 15.50103472202482";

// Rewrites the last column (digits count their value, a minus counts 1, modulo 10).
inline std::string with_checksum(std::string line) {
    int sum = 0;
    for (std::size_t i = 0; i + 1 < line.size(); ++i) {
        if (line[i] >= '0' && line[i] <= '9') sum += line[i] - '0';
        else if (line[i] == '-') sum += 1;
    }
    line.back() = static_cast<char>('0' + sum % 10);
    return line;
}

}  // namespace corvane::testing
