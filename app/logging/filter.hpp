#pragma once
// Log filter directives: "info,corvane_core=debug" - a bare level for every target, or
// target=level for every target whose module path begins with that text. The longest
// matching target decides.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "logging/log.hpp"

namespace corvane::log {

std::optional<Level> parse_level(std::string_view text);
std::string_view level_name(Level level);  // "TRACE" ... "ERROR"

class Filter {
public:
    // nullopt when the text is not a valid filter.
    static std::optional<Filter> parse(std::string_view text);

    // The most verbose level written for this target.
    Level threshold(std::string_view target) const;
    bool allows(Level level, std::string_view target) const;
    // The most verbose level any target can get.
    Level most_verbose() const;

private:
    struct Directive {
        std::string target;  // empty for a bare level
        Level level;
    };
    std::vector<Directive> directives_;
};

}  // namespace corvane::log
