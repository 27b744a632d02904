#include "logging/filter.hpp"

#include <algorithm>
#include <cctype>

namespace corvane::log {

namespace {

std::string_view trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

bool valid_target(std::string_view target) {
    return !target.empty() && std::all_of(target.begin(), target.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == ':' || c == '-';
    });
}

}  // namespace

std::optional<Level> parse_level(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower == "trace") return Level::trace;
    if (lower == "debug") return Level::debug;
    if (lower == "info") return Level::info;
    if (lower == "warn") return Level::warn;
    if (lower == "error") return Level::error;
    if (lower == "off") return Level::off;
    return std::nullopt;
}

std::string_view level_name(Level level) {
    switch (level) {
        case Level::trace: return "TRACE";
        case Level::debug: return "DEBUG";
        case Level::info: return "INFO";
        case Level::warn: return "WARN";
        case Level::error: return "ERROR";
        case Level::off: return "OFF";
    }
    return "?";
}

std::optional<Filter> Filter::parse(std::string_view text) {
    Filter filter;
    if (trim(text).empty()) return std::nullopt;
    while (true) {
        const auto comma = text.find(',');
        const std::string_view item = trim(text.substr(0, comma));
        if (!item.empty()) {
            const auto eq = item.find('=');
            Directive directive;
            if (eq == std::string_view::npos) {
                const auto level = parse_level(item);
                if (!level) return std::nullopt;
                directive.level = *level;
            } else {
                const auto target = trim(item.substr(0, eq));
                const auto level = parse_level(trim(item.substr(eq + 1)));
                if (!level || !valid_target(target)) return std::nullopt;
                directive = {std::string(target), *level};
            }
            filter.directives_.push_back(std::move(directive));
        }
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    return filter;
}

Level Filter::threshold(std::string_view target) const {
    // Without any matching directive only errors get through.
    Level level = Level::error;
    std::size_t best_length = 0;
    bool matched = false;
    for (const Directive& d : directives_) {
        if (!target.starts_with(d.target)) continue;
        // Later directives of the same specificity win.
        if (!matched || d.target.size() >= best_length) {
            level = d.level;
            best_length = d.target.size();
            matched = true;
        }
    }
    return level;
}

bool Filter::allows(Level level, std::string_view target) const {
    return level != Level::off && level >= threshold(target);
}

Level Filter::most_verbose() const {
    Level most = Level::error;
    for (const Directive& d : directives_) most = std::min(most, d.level);
    return most;
}

}  // namespace corvane::log
