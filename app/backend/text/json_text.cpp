/*
 * Appends JSON values to a string that the caller owns, without building a document tree; commas
 * and brackets are left to the caller. Numbers are formatted in stack buffers by to_chars, which
 * ignores the locale, and append_number then rearranges the digits into plain or exponent
 * notation. append_string copies runs of harmless bytes in one go and breaks a run only for an
 * escape or an invalid sequence.
 */
#include "backend/text/json_text.hpp"

#include <charconv>
#include <cmath>
#include <cstring>

#include "backend/text/utf8.hpp"

namespace corvane::json_text {

namespace {

// Plain notation is used while the decimal point stands within these limits (nlohmann's
// kMinExp and kMaxExp); beyond them the exponent form.
constexpr int kMinPoint = -4;
constexpr int kMaxPoint = 15;

// Writes the sign and digits of e at p and returns the position after them. Three digits are
// enough, since the decimal exponents of doubles run from -324 to 308.
char* write_exponent(char* p, int e) {
    *p++ = e < 0 ? '-' : '+';
    unsigned k = static_cast<unsigned>(e < 0 ? -e : e);
    // At least two digits, as printf("%g") writes them.
    if (k < 10) {
        *p++ = '0';
        *p++ = static_cast<char>('0' + k);
    } else if (k < 100) {
        *p++ = static_cast<char>('0' + k / 10);
        *p++ = static_cast<char>('0' + k % 10);
    } else {
        *p++ = static_cast<char>('0' + k / 100);
        *p++ = static_cast<char>('0' + k / 10 % 10);
        *p++ = static_cast<char>('0' + k % 10);
    }
    return p;
}

}  // namespace

void append_number(std::string& out, double value) {
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    char buf[64];
    char* p = buf;
    if (std::signbit(value)) {
        *p++ = '-';
        // The sign is already written, so the digits taken from to_chars below contain no '-'.
        // Testing signbit rather than value < 0 is what keeps the sign of -0.0.
        value = -value;
    }
    if (value == 0) {
        std::memcpy(p, "0.0", 3);
        out.append(buf, p + 3);
        return;
    }

    // Shortest digits and decimal exponent: d.ddde±x.
    char sci[32];
    const auto res = std::to_chars(sci, sci + sizeof sci, value, std::chars_format::scientific);
    // to_chars writes no terminating NUL, so the search is bounded by res.ptr.
    const char* e_pos = static_cast<const char*>(std::memchr(sci, 'e', static_cast<std::size_t>(res.ptr - sci)));
    char digits[24];
    int k = 0;
    for (const char* q = sci; q < e_pos; ++q)
        if (*q != '.') digits[k++] = *q;
    int exponent = 0;
    // from_chars rejects a leading '+', so it is skipped; a '-' is left for it to read.
    std::from_chars(e_pos + (e_pos[1] == '+' ? 2 : 1), res.ptr, exponent);
    // The decimal point stands after n digits: value = 0.digits * 10^n.
    const int n = exponent + 1;

    // The cases depend on k digits and point position n. 320 gives digits 32, k = 2, n = 3, hence
    // one zero and "320.0". 0.0001 gives n = -3, hence three zeros after "0.". 1e-05 gives n = -4,
    // which is no longer above kMinPoint, and 1e+16 gives n = 17, above kMaxPoint, so both take
    // the exponent form.
    if (k <= n && n <= kMaxPoint) {
        // digits[000].0
        std::memcpy(p, digits, static_cast<std::size_t>(k));
        p += k;
        std::memset(p, '0', static_cast<std::size_t>(n - k));
        p += n - k;
        *p++ = '.';
        *p++ = '0';
    } else if (0 < n && n <= kMaxPoint) {
        // dig.its
        std::memcpy(p, digits, static_cast<std::size_t>(n));
        p += n;
        *p++ = '.';
        std::memcpy(p, digits + n, static_cast<std::size_t>(k - n));
        p += k - n;
    } else if (kMinPoint < n && n <= 0) {
        // 0.[000]digits
        *p++ = '0';
        *p++ = '.';
        std::memset(p, '0', static_cast<std::size_t>(-n));
        p += -n;
        std::memcpy(p, digits, static_cast<std::size_t>(k));
        p += k;
    } else {
        // d.igitse±xx
        *p++ = digits[0];
        // A single digit gets no decimal point: 1e+16, not 1.e+16.
        if (k > 1) {
            *p++ = '.';
            std::memcpy(p, digits + 1, static_cast<std::size_t>(k - 1));
            p += k - 1;
        }
        *p++ = 'e';
        p = write_exponent(p, n - 1);
    }
    out.append(buf, p);
}

void append_integer(std::string& out, int64_t value) {
    // The longest 64-bit value takes 20 characters, sign included, so to_chars cannot run out of
    // room here or in append_unsigned.
    char buf[24];
    const auto res = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, res.ptr);
}

void append_unsigned(std::string& out, uint64_t value) {
    char buf[24];
    const auto res = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, res.ptr);
}

void append_bool(std::string& out, bool value) { out += value ? "true" : "false"; }

void append_null(std::string& out) { out += "null"; }

void append_string(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    std::size_t run_start = 0;
    std::size_t i = 0;
    // Copies the pending bytes from run_start up to i. It must run before i moves past the byte
    // being replaced, and run_start must be set again afterwards, or that byte would be copied as
    // well.
    const auto flush = [&] { out.append(text.data() + run_start, i - run_start); };
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c != '"' && c != '\\' && c < 0x80) {
            ++i;
            continue;
        }
        if (c >= 0x80) {
            // A negative length counts the bytes that one U+FFFD replaces. For E2 82 followed by
            // 'A' it is -2: both bytes go, and 'A' is read again as ordinary text.
            const int len = utf8::sequence_length(text, i);
            if (len > 0) {
                i += static_cast<std::size_t>(len);
                continue;
            }
            flush();
            out += "\xEF\xBF\xBD";
            i += static_cast<std::size_t>(-len);
            run_start = i;
            continue;
        }
        flush();
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default: {
                const char esc[6] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 0xF]};
                out.append(esc, sizeof esc);
            }
        }
        ++i;
        run_start = i;
    }
    flush();
    out += '"';
}

}  // namespace corvane::json_text
