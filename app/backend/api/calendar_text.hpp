#pragma once
// The pieces of iCalendar text (RFC 5545): escaped values, folded content lines, UTC times.

#include <string>
#include <string_view>

namespace corvane {

// A TEXT value: backslash, semicolon and comma escaped with a backslash, a line feed as
// "\n" (a carriage return before it dropped), other control characters left out.
std::string ics_text(std::string_view text);

// Appends one content line and its CRLF. A line over 75 octets is folded: CRLF and a space
// before each further piece, every physical line at most 75 octets, and never a break inside
// a UTF-8 sequence.
void append_ics_line(std::string& out, std::string_view line);

// "20240305T070409Z" for the UTC text "2024-03-05T07:04:09Z" (or any RFC 3339 UTC text with
// whole seconds): the DATE-TIME form in UTC.
std::string ics_utc(std::string_view utc_text);

}  // namespace corvane
