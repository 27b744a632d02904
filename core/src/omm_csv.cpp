// OMM CSV: a header row naming the columns, then one row per object (RFC 4180 quoting).

#include <optional>
#include <string>
#include <vector>

#include "corvane/omm.hpp"
#include "omm_entry.hpp"
#include "utf8_text.hpp"

namespace corvane {
namespace {

using detail::OmmEntry;
using detail::OmmKey;

struct CsvRecord {
    std::vector<std::string> fields;
    std::size_t line = 0;  // 1-based line where the record begins
    std::string error;     // why the record's quoting is broken, if it is
    bool blank = false;    // a line of nothing but spaces and tabs
};

bool only_blanks(std::string_view s) {
    return s.find_first_not_of(" \t") == std::string_view::npos;
}

// Splits the text into records. Line breaks inside quotes belong to the field; a quote
// inside an unquoted field is an ordinary character.
class CsvScanner {
public:
    explicit CsvScanner(std::string_view text) : text_(text) {}

    bool next(CsvRecord& record) {
        if (pos_ >= text_.size()) return false;
        record = CsvRecord{};
        record.line = line_;
        bool any_quoted = false;
        while (true) {
            std::string field;
            if (peek() == '"') {
                any_quoted = true;
                read_quoted(field, record);
            } else {
                while (pos_ < text_.size() && peek() != ',' && !at_line_end())
                    field += text_[pos_++];
            }
            record.fields.push_back(std::move(field));
            if (peek() == ',') {
                ++pos_;
                continue;
            }
            skip_line_end();
            break;
        }
        record.blank = !any_quoted && record.fields.size() == 1 && only_blanks(record.fields[0]);
        return true;
    }

private:
    char peek() const { return pos_ < text_.size() ? text_[pos_] : '\0'; }

    bool at_line_end() const {
        if (peek() == '\n') return true;
        return peek() == '\r' && (pos_ + 1 == text_.size() || text_[pos_ + 1] == '\n');
    }

    void skip_line_end() {
        if (peek() == '\r') ++pos_;
        if (peek() == '\n') {
            ++pos_;
            ++line_;
        }
    }

    void read_quoted(std::string& field, CsvRecord& record) {
        ++pos_;  // the opening quote
        while (true) {
            if (pos_ >= text_.size()) {
                record.error = "a quoted field is not closed before the end of the text";
                return;
            }
            const char c = text_[pos_++];
            if (c == '"') {
                if (peek() != '"') break;
                ++pos_;
            } else if (c == '\n') {
                ++line_;
            }
            field += c;
        }
        // Only a comma or the end of the line may follow the closing quote.
        if (pos_ < text_.size() && peek() != ',' && !at_line_end()) {
            if (record.error.empty()) record.error = "text follows a closing quote";
            while (pos_ < text_.size() && peek() != ',' && !at_line_end()) field += text_[pos_++];
        }
    }

    std::string_view text_;
    std::size_t pos_ = 0;
    std::size_t line_ = 1;
};

// Around a CSV field: spaces and tabs.
std::string_view trim_spaces_and_tabs(std::string_view s) {
    const std::size_t begin = s.find_first_not_of(" \t");
    if (begin == std::string_view::npos) return {};
    return s.substr(begin, s.find_last_not_of(" \t") - begin + 1);
}

std::string joined(const std::vector<std::string_view>& names) {
    std::string out;
    for (std::size_t i = 0; i < names.size(); ++i)
        out += (i > 0 ? ", " : "") + std::string(names[i]);
    return out;
}

}  // namespace

Result<ElementParse, std::string> parse_omm_csv(std::string_view bytes) {
    std::string text = detail::decode_utf8_lossy(bytes);
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
    CsvScanner scanner(text);

    CsvRecord header;
    do {
        if (!scanner.next(header)) return fail(std::string("the CSV text has no header row"));
    } while (header.blank);
    if (!header.error.empty()) return fail("the CSV header row is broken: " + header.error);

    // Which known key each column holds.
    std::vector<std::optional<OmmKey>> column_keys;
    std::vector<bool> seen(detail::kOmmKeyCount, false);
    for (const std::string& name : header.fields) {
        const auto key = detail::omm_key_named(trim_spaces_and_tabs(name));
        if (key) {
            const auto k = static_cast<std::size_t>(*key);
            if (seen[k])
                return fail("the CSV header names the column " +
                            std::string(detail::omm_key_name(*key)) + " twice");
            seen[k] = true;
        }
        column_keys.push_back(key);
    }
    std::vector<std::string_view> missing;
    for (std::size_t k = 0; k < detail::kOmmKeyCount; ++k) {
        const auto key = static_cast<OmmKey>(k);
        if (detail::omm_key_required(key) && !seen[k]) missing.push_back(detail::omm_key_name(key));
    }
    if (!missing.empty()) {
        return fail("the CSV header lacks the required column" +
                    std::string(missing.size() > 1 ? "s " : " ") + joined(missing));
    }

    ElementParse result;
    result.format = ElementFormat::omm_csv;
    CsvRecord row;
    while (scanner.next(row)) {
        if (row.blank) continue;
        OmmEntry entry;
        for (std::size_t c = 0; c < row.fields.size() && c < column_keys.size(); ++c) {
            if (column_keys[c] && !trim_spaces_and_tabs(row.fields[c]).empty()) {
                entry[*column_keys[c]] = std::move(row.fields[c]);
            }
        }
        auto skip = [&](std::string reason) {
            result.skipped.push_back(
                {row.line, std::nullopt, detail::omm_entry_name(entry), std::move(reason)});
        };
        if (!row.error.empty()) {
            // Broken quoting leaves no telling where the name ends.
            result.skipped.push_back({row.line, std::nullopt, std::string(), row.error});
            continue;
        }
        if (row.fields.size() != column_keys.size()) {
            skip("the row has " + std::to_string(row.fields.size()) + " fields, the header " +
                 std::to_string(column_keys.size()));
            continue;
        }
        auto set = detail::element_set_from_omm(entry);
        if (!set) {
            skip(std::move(set.error()));
            continue;
        }
        result.sets.push_back(std::move(set).value());
    }
    return result;
}

}  // namespace corvane
