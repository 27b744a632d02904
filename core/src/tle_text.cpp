#include "corvane/tle_text.hpp"

#include <string>
#include <vector>

#include "utf8_text.hpp"

namespace corvane {
namespace {

bool starts_with(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

struct TextLine {
    std::string_view text;
    std::size_t number;  // 1-based, counting blank lines too
};

std::string lines_left_over(std::size_t count) {
    return "incomplete set at the end: " + std::to_string(count) +
           (count == 1 ? " line" : " lines") + " after the last complete set";
}

}  // namespace

ElementParse read_element_text(std::string_view bytes) {
    // The collected lines are views into this string, so it must outlive them; names are copied
    // into the result.
    const std::string text = detail::decode_utf8_lossy(bytes);
    const std::string_view all(text);

    std::vector<TextLine> lines;
    std::size_t number = 0;
    for (std::size_t start = 0; start < all.size();) {
        ++number;
        std::size_t end = all.find('\n', start);
        const std::size_t next = end == std::string_view::npos ? all.size() : end + 1;
        if (end == std::string_view::npos) end = all.size();
        std::string_view line = all.substr(start, end - start);
        if (end < all.size() && !line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        if (!detail::trim_white_space(line).empty()) lines.push_back({line, number});
        start = next;
    }

    ElementParse result;
    result.format = ElementFormat::text;
    std::size_t i = 0;
    // A refused group still uses up its three lines. With seven non-blank lines, groups start at 0
    // and 3, and i ends at 6 with one line left over.
    for (; i + 3 <= lines.size(); i += 3) {
        const TextLine& name_line = lines[i];
        const std::string_view line1 = lines[i + 1].text, line2 = lines[i + 2].text;
        const std::string_view name = detail::trim_white_space(name_line.text);
        auto skip = [&](std::string reason) {
            result.skipped.push_back(
                {name_line.number, std::nullopt, std::string(name), std::move(reason)});
        };
        if (!starts_with(line1, "1 ") || !starts_with(line2, "2 ")) {
            skip("the two lines after the name are not element lines 1 and 2");
            continue;
        }
        auto parsed = parse_element_set(name, line1, line2);
        if (!parsed) {
            const ElementSetError& error = parsed.error();
            skip(error.line == 0 ? error.message : "element " + error.message);
            continue;
        }
        result.sets.push_back(NamedElementSet{std::string(name), std::move(parsed).value()});
    }
    // One entry covers the whole tail of one or two lines, under the number and text of its first
    // line.
    if (i < lines.size()) {
        const TextLine& first = lines[i];
        result.skipped.push_back({first.number, std::nullopt,
                                  std::string(detail::trim_white_space(first.text)),
                                  lines_left_over(lines.size() - i)});
    }
    return result;
}

std::vector<NamedElementSet> parse_element_text(std::string_view bytes) {
    return read_element_text(bytes).sets;
}

}  // namespace corvane
