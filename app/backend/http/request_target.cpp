#include "backend/http/request_target.hpp"

#include "backend/text/case.hpp"

namespace corvane {

namespace {

// The length of a leading "http://" or "https://", or 0.
std::size_t scheme_length(std::string_view target) {
    for (const std::string_view scheme : {std::string_view("http://"), std::string_view("https://")}) {
        if (target.size() >= scheme.size() && equals_ignoring_ascii_case(target.substr(0, scheme.size()), scheme)) {
            return scheme.size();
        }
    }
    return 0;
}

}  // namespace

TargetParts split_target(std::string_view target) {
    TargetParts parts;
    if (const std::size_t authority = scheme_length(target); authority > 0) {
        const std::size_t path_start = target.find_first_of("/?#", authority);
        parts.authority = target.substr(authority, path_start - authority);
        target = path_start == std::string_view::npos ? std::string_view{} : target.substr(path_start);
    }
    const std::size_t mark = target.find('?');
    if (mark == std::string_view::npos) {
        parts.path = target;
    } else {
        parts.path = target.substr(0, mark);
        parts.query = target.substr(mark + 1);
    }
    return parts;
}

}  // namespace corvane
