/*
 * Decodes percent escapes in a single pass, so decoded output is never decoded again: "%2541"
 * gives "%41". The result may hold any byte, NUL and invalid UTF-8 included.
 */
#include "backend/text/percent.hpp"

#include "corvane/text_codes.hpp"

namespace corvane {

std::string percent_decode(std::string_view text, bool plus_is_space) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Both digits must lie within the text; a trailing "%4" is copied unchanged.
        if (c == '%' && i + 2 < text.size()) {
            const int hi = hex_value(text[i + 1]);
            const int lo = hex_value(text[i + 2]);
            if (hi >= 0 && lo >= 0) {
                // Appended directly, so an escaped plus (%2B) stays '+' even when plus_is_space is
                // set.
                out.push_back(static_cast<char>(hi * 16 + lo));
                i += 2;
                continue;
            }
        }
        out.push_back(plus_is_space && c == '+' ? ' ' : c);
    }
    return out;
}

}  // namespace corvane
