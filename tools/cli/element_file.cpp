#include "element_file.hpp"

#include <iostream>

#include "backend/files/read_file.hpp"

namespace corvane::cli {

std::optional<std::vector<NamedElementSet>> read_element_file(std::string_view command,
                                                              const std::string& path) {
    const auto bytes = read_whole_file(path);
    if (!bytes) {
        const FileError& error = bytes.error();
        std::cerr << "corvane-cli " << command << ": cannot " << error.operation << " " << path << ": "
                  << error.reason << "\n";
        return std::nullopt;
    }
    return parse_element_text(*bytes);
}

}  // namespace corvane::cli
