#include "backend/stars/star_catalog.hpp"

#include <charconv>
#include <cmath>
#include <cstring>

#include "backend/text/utf8.hpp"
#include "corvane/text_codes.hpp"

namespace corvane {

namespace {

// Deeper nesting (only possible inside ignored values) is refused rather than risking the
// stack on a hostile file.
constexpr int kMaxDepth = 128;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A number token as written: its text and whether it has neither fraction nor exponent.
struct NumberToken {
    std::string_view text;
    bool integral;
};

// A string token: the bytes between the quotes, and whether they hold escapes.
struct StringToken {
    std::string_view raw;
    bool escaped;
};

enum class Field : unsigned { hip = 1, name = 2, ra = 4, dec = 8, mag = 16, other = 0 };
constexpr unsigned kRequired = 1 | 4 | 8 | 16;

Field field_of(std::string_view key) {
    if (key == "hip") return Field::hip;
    if (key == "name") return Field::name;
    if (key == "ra_deg") return Field::ra;
    if (key == "dec_deg") return Field::dec;
    if (key == "mag") return Field::mag;
    return Field::other;
}

// One pass over the text; stops at the first fault and keeps its message and offset.
class Parser {
public:
    explicit Parser(std::string_view text) : begin_(text.data()), p_(text.data()), end_(text.data() + text.size()) {}

    bool parse(std::vector<Star>& stars) {
        skip_ws();
        if (!consume('[')) return fail("expected '[' at the start");
        skip_ws();
        if (peek() == ']') {
            ++p_;
        } else {
            stars.reserve(static_cast<std::size_t>(end_ - begin_) / 64);
            for (;;) {
                Star& star = stars.emplace_back();
                skip_ws();
                if (peek() == '{') {
                    ++p_;
                    if (!star_object(star)) return false;
                } else if (peek() == '[') {
                    ++p_;
                    if (!star_array(star)) return false;
                } else {
                    return fail("a star must be an object or an array");
                }
                skip_ws();
                if (consume(',')) continue;
                if (consume(']')) break;
                return fail("expected ',' or ']' after a star");
            }
        }
        skip_ws();
        if (p_ != end_) return fail("text after the array");
        return true;
    }

    std::string error() const {
        return std::string(error_) + " at byte " + std::to_string(error_at_);
    }

private:
    const char* begin_;
    const char* p_;
    const char* end_;
    const char* error_ = "";
    std::size_t error_at_ = 0;
    std::string scratch_;

    bool fail(const char* message) {
        error_ = message;
        error_at_ = static_cast<std::size_t>(p_ - begin_);
        return false;
    }

    char peek() const { return p_ < end_ ? *p_ : '\0'; }

    bool consume(char c) {
        if (p_ < end_ && *p_ == c) {
            ++p_;
            return true;
        }
        return false;
    }

    void skip_ws() {
        while (p_ < end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
    }

    bool literal(std::string_view word) {
        if (static_cast<std::size_t>(end_ - p_) < word.size() || std::memcmp(p_, word.data(), word.size()) != 0)
            return fail("invalid literal");
        p_ += word.size();
        return true;
    }

    bool hex4(uint32_t& value) {
        if (end_ - p_ < 4) return fail("short \\u escape");
        value = 0;
        for (int k = 0; k < 4; ++k) {
            const int h = hex_value(p_[k]);
            if (h < 0) return fail("invalid \\u escape");
            value = value * 16 + static_cast<uint32_t>(h);
        }
        p_ += 4;
        return true;
    }

    // Expects p_ just after the opening quote; leaves it after the closing one. Escapes
    // and UTF-8 are checked here, so a string that is never decoded is still checked.
    bool string(StringToken& token) {
        const char* start = p_;
        token.escaped = false;
        for (;;) {
            while (p_ < end_) {
                const unsigned char c = static_cast<unsigned char>(*p_);
                if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80) break;
                ++p_;
            }
            if (p_ >= end_) return fail("unterminated string");
            const unsigned char c = static_cast<unsigned char>(*p_);
            if (c == '"') {
                token.raw = std::string_view(start, static_cast<std::size_t>(p_ - start));
                ++p_;
                return true;
            }
            if (c < 0x20) return fail("control character in a string");
            if (c >= 0x80) {
                const int len = utf8::sequence_length(std::string_view(p_, static_cast<std::size_t>(end_ - p_)), 0);
                if (len < 0) return fail("invalid UTF-8");
                p_ += len;
                continue;
            }
            token.escaped = true;
            ++p_;
            switch (peek()) {
                case '"': case '\\': case '/': case 'b': case 'f': case 'n': case 'r': case 't':
                    ++p_;
                    break;
                case 'u': {
                    ++p_;
                    uint32_t unit;
                    if (!hex4(unit)) return false;
                    if (unit >= 0xDC00 && unit <= 0xDFFF) return fail("lone low surrogate");
                    if (unit >= 0xD800 && unit <= 0xDBFF) {
                        uint32_t low;
                        if (!(consume('\\') && consume('u'))) return fail("lone high surrogate");
                        if (!hex4(low)) return false;
                        if (low < 0xDC00 || low > 0xDFFF) return fail("lone high surrogate");
                    }
                    break;
                }
                default:
                    return fail("invalid escape");
            }
        }
    }

    // The decoded text of an already checked string token.
    static void decode(const StringToken& token, std::string& out) {
        out.clear();
        const std::string_view s = token.raw;
        if (!token.escaped) {
            out.assign(s);
            return;
        }
        std::size_t i = 0;
        while (i < s.size()) {
            const char c = s[i];
            if (c != '\\') {
                out += c;
                ++i;
                continue;
            }
            const char e = s[i + 1];
            i += 2;
            switch (e) {
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                case 'u': {
                    const auto unit = [&](std::size_t at) {
                        uint32_t v = 0;
                        for (std::size_t k = 0; k < 4; ++k) v = v * 16 + static_cast<uint32_t>(hex_value(s[at + k]));
                        return v;
                    };
                    uint32_t cp = unit(i);
                    i += 4;
                    if (cp >= 0xD800 && cp <= 0xDBFF) {
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (unit(i + 2) - 0xDC00);
                        i += 6;
                    }
                    append_utf8(out, cp);
                    break;
                }
                default: out += e; break;  // " \ /
            }
        }
    }

    bool number(NumberToken& token) {
        const char* start = p_;
        token.integral = true;
        consume('-');
        if (consume('0')) {
        } else if (p_ < end_ && *p_ >= '1' && *p_ <= '9') {
            while (p_ < end_ && is_digit(*p_)) ++p_;
        } else {
            return fail("invalid number");
        }
        if (consume('.')) {
            token.integral = false;
            if (!(p_ < end_ && is_digit(*p_))) return fail("invalid number");
            while (p_ < end_ && is_digit(*p_)) ++p_;
        }
        if (p_ < end_ && (*p_ == 'e' || *p_ == 'E')) {
            token.integral = false;
            ++p_;
            if (!consume('+')) consume('-');
            if (!(p_ < end_ && is_digit(*p_))) return fail("invalid number");
            while (p_ < end_ && is_digit(*p_)) ++p_;
        }
        token.text = std::string_view(start, static_cast<std::size_t>(p_ - start));
        return true;
    }

    bool number_value(double& value) {
        if (!(peek() == '-' || is_digit(peek()))) return fail("expected a number");
        NumberToken token;
        if (!number(token)) return false;
        const char* first = token.text.data();
        const char* last = first + token.text.size();
        const auto res = std::from_chars(first, last, value);
        if (res.ec == std::errc::result_out_of_range) {
            // Too small to represent reads as zero; too large is refused.
            if (!underflows(token.text)) return fail("number out of range");
            value = token.text.front() == '-' ? -0.0 : 0.0;
        } else if (res.ec != std::errc() || res.ptr != last) {
            return fail("invalid number");
        }
        return true;
    }

    // Whether a number that could not be represented is tiny (rather than huge).
    static bool underflows(std::string_view text) {
        long long point = 0;  // decimal position of the first significant digit
        bool seen_point = false, seen_digit = false;
        long long exponent = 0;
        std::size_t i = text.front() == '-' ? 1 : 0;
        for (; i < text.size() && text[i] != 'e' && text[i] != 'E'; ++i) {
            if (text[i] == '.') {
                seen_point = true;
            } else if (!seen_digit && text[i] == '0') {
                if (seen_point) --point;
            } else {
                seen_digit = true;
                if (!seen_point) ++point;
            }
        }
        if (i < text.size()) {
            const char* e = text.data() + i + 1;
            if (*e == '+') ++e;
            const auto res = std::from_chars(e, text.data() + text.size(), exponent);
            // An exponent too long to read is beyond any double either way.
            if (res.ec != std::errc()) return *e == '-';
        }
        // point + exponent < 0, written so that an exponent near the 64-bit limits cannot
        // overflow (the position is bounded by the length of the text).
        return exponent < -point;
    }

    bool hip_value(int32_t& hip) {
        if (!(peek() == '-' || is_digit(peek()))) return fail("\"hip\" must be a number");
        NumberToken token;
        if (!number(token)) return false;
        if (!token.integral) return fail("\"hip\" must be an integer");
        const char* last = token.text.data() + token.text.size();
        const auto res = std::from_chars(token.text.data(), last, hip);
        if (res.ec != std::errc() || res.ptr != last) return fail("\"hip\" out of range");
        return true;
    }

    bool name_value(std::optional<std::string>& name) {
        if (peek() == 'n') {
            name.reset();
            return literal("null");
        }
        if (!consume('"')) return fail("\"name\" must be a string or null");
        StringToken token;
        if (!string(token)) return false;
        name.emplace();
        decode(token, *name);
        return true;
    }

    bool star_object(Star& star) {
        unsigned seen = 0;
        std::vector<std::string> other_keys;
        skip_ws();
        if (!consume('}')) {
            for (;;) {
                skip_ws();
                if (!consume('"')) return fail("expected a key");
                StringToken key;
                if (!string(key)) return false;
                std::string_view key_text = key.raw;
                if (key.escaped) {
                    decode(key, scratch_);
                    key_text = scratch_;
                }
                const Field field = field_of(key_text);
                if (field == Field::other) {
                    for (const std::string& k : other_keys)
                        if (k == key_text) return fail("duplicate key");
                    other_keys.emplace_back(key_text);
                } else {
                    if (seen & static_cast<unsigned>(field)) return fail("duplicate key");
                    seen |= static_cast<unsigned>(field);
                }
                skip_ws();
                if (!consume(':')) return fail("expected ':'");
                skip_ws();
                bool ok = true;
                switch (field) {
                    case Field::hip: ok = hip_value(star.hip); break;
                    case Field::name: ok = name_value(star.name); break;
                    case Field::ra: ok = number_value(star.ra_deg); break;
                    case Field::dec: ok = number_value(star.dec_deg); break;
                    case Field::mag: ok = number_value(star.mag); break;
                    case Field::other: ok = skip_value(1); break;
                }
                if (!ok) return false;
                skip_ws();
                if (consume(',')) continue;
                if (consume('}')) break;
                return fail("expected ',' or '}'");
            }
        }
        if ((seen & kRequired) != kRequired) return fail("a star lacks \"hip\", \"ra_deg\", \"dec_deg\" or \"mag\"");
        return true;
    }

    bool star_array(Star& star) {
        const auto separator = [&]() {
            skip_ws();
            if (consume(',')) {
                skip_ws();
                return true;
            }
            return fail("a star array must have five elements");
        };
        skip_ws();
        if (!hip_value(star.hip)) return false;
        if (!separator() || !name_value(star.name)) return false;
        if (!separator() || !number_value(star.ra_deg)) return false;
        if (!separator() || !number_value(star.dec_deg)) return false;
        if (!separator() || !number_value(star.mag)) return false;
        skip_ws();
        if (!consume(']')) return fail("a star array must have five elements");
        return true;
    }

    // Any JSON value that is not read, checked as strictly as the rest.
    bool skip_value(int depth) {
        if (depth > kMaxDepth) return fail("nesting too deep");
        switch (peek()) {
            case '"': {
                ++p_;
                StringToken token;
                return string(token);
            }
            case 't': return literal("true");
            case 'f': return literal("false");
            case 'n': return literal("null");
            case '[': {
                ++p_;
                skip_ws();
                if (consume(']')) return true;
                for (;;) {
                    skip_ws();
                    if (!skip_value(depth + 1)) return false;
                    skip_ws();
                    if (consume(',')) continue;
                    if (consume(']')) return true;
                    return fail("expected ',' or ']'");
                }
            }
            case '{': {
                ++p_;
                std::vector<std::string> keys;
                skip_ws();
                if (consume('}')) return true;
                for (;;) {
                    skip_ws();
                    if (!consume('"')) return fail("expected a key");
                    StringToken key;
                    if (!string(key)) return false;
                    decode(key, scratch_);
                    for (const std::string& k : keys)
                        if (k == scratch_) return fail("duplicate key");
                    keys.push_back(scratch_);
                    skip_ws();
                    if (!consume(':')) return fail("expected ':'");
                    skip_ws();
                    if (!skip_value(depth + 1)) return false;
                    skip_ws();
                    if (consume(',')) continue;
                    if (consume('}')) return true;
                    return fail("expected ',' or '}'");
                }
            }
            default: {
                NumberToken token;
                if (!(peek() == '-' || is_digit(peek()))) return fail("expected a value");
                return number(token);
            }
        }
    }
};

}  // namespace

Result<std::vector<Star>, std::string> parse_star_catalog(std::string_view text) {
    std::vector<Star> stars;
    Parser parser(text);
    if (!parser.parse(stars)) return fail(parser.error());
    return stars;
}

}  // namespace corvane
