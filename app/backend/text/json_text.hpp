#pragma once
// Writers for compact JSON text, appended to a string. The output is byte for byte what
// nlohmann::json's dump() gives for the same value, except that a double always takes its
// shortest round-trip digits.

#include <cstdint>
#include <string>
#include <string_view>

namespace corvane::json_text {

// Shortest digits that read back to the same double, laid out as nlohmann::json lays them
// out (320.0, 0.0001, 1e-05, 1e+16, -0.0); "null" for NaN and infinities.
void append_number(std::string& out, double value);
void append_integer(std::string& out, int64_t value);
void append_unsigned(std::string& out, uint64_t value);
void append_bool(std::string& out, bool value);
void append_null(std::string& out);

// A quoted string: \" \\ \b \f \n \r \t, other control characters as \u00xx (lower-case
// hex), everything else as is (no escaping of '/' or of non-ASCII). Bytes that are not
// valid UTF-8 are replaced by U+FFFD, one per maximal invalid subsequence, as
// nlohmann::json does with error_handler_t::replace.
void append_string(std::string& out, std::string_view text);

// "key": for keys known to need no escaping (plain ASCII letters, digits, '_').
inline void append_key(std::string& out, std::string_view key) {
    out += '"';
    out += key;
    out += "\":";
}

}  // namespace corvane::json_text
