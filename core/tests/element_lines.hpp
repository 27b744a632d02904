#pragma once
// Test-only help with element lines: edited lines get their checksum recomputed here, with
// the rule written out independently of the parser's own.

#include <cstddef>
#include <string>

namespace corvane::testing {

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
