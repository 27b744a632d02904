#include "element_file.hpp"

#include <iostream>

namespace corvane::cli {

std::optional<std::vector<NamedElementSet>> read_element_file(std::string_view command,
                                                              const std::string& path) {
    const auto bytes = read_file(path);
    if (!bytes) {
        std::cerr << "corvane-cli " << command << ": " << bytes.error() << "\n";
        return std::nullopt;
    }
    return parse_element_text(*bytes);
}

}  // namespace corvane::cli
