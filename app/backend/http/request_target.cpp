#include "backend/http/request_target.hpp"

namespace corvane {

TargetParts split_target(std::string_view target) {
    if (target.starts_with("http://") || target.starts_with("https://")) {
        const std::size_t authority = target.find("//") + 2;
        const std::size_t path_start = target.find_first_of("/?", authority);
        target = path_start == std::string_view::npos ? std::string_view{} : target.substr(path_start);
    }
    const std::size_t mark = target.find('?');
    if (mark == std::string_view::npos) return {target, {}};
    return {target.substr(0, mark), target.substr(mark + 1)};
}

}  // namespace corvane
