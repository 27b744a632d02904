#include "backend/api/calendar_text.hpp"

#include <algorithm>

namespace corvane {

namespace {

constexpr std::size_t kMaxLineOctets = 75;

bool continuation_byte(char c) { return (static_cast<unsigned char>(c) & 0xC0u) == 0x80u; }

}  // namespace

std::string ics_text(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        switch (c) {
            case '\\': out += "\\\\"; break;
            case ';': out += "\\;"; break;
            case ',': out += "\\,"; break;
            case '\n': out += "\\n"; break;
            case '\r':
                // "\r\n" is one line break; a lone carriage return becomes one too.
                if (i + 1 >= text.size() || text[i + 1] != '\n') out += "\\n";
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) break;  // not allowed in TEXT
                out += c;
        }
    }
    return out;
}

void append_ics_line(std::string& out, std::string_view line) {
    std::size_t room = kMaxLineOctets;
    bool first = true;
    while (!line.empty()) {
        std::size_t take = std::min(room, line.size());
        // Back off to the start of a UTF-8 sequence; a line then runs a little short.
        if (take < line.size()) {
            while (take > 0 && continuation_byte(line[take])) --take;
            if (take == 0) take = std::min(room, line.size());  // not UTF-8: break anywhere
        }
        if (!first) out += "\r\n ";
        out.append(line.substr(0, take));
        line.remove_prefix(take);
        first = false;
        room = kMaxLineOctets - 1;  // the leading space counts
    }
    out += "\r\n";
}

std::string ics_utc(std::string_view utc_text) {
    std::string out;
    for (const char c : utc_text) {
        if (c == '-' || c == ':') continue;
        out += c;
    }
    return out;
}

}  // namespace corvane
