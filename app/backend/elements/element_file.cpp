#include "backend/elements/element_file.hpp"

namespace corvane {

Result<FileContents, FileError> read_element_file(const std::filesystem::path& path, std::uint64_t max_bytes) {
    return read_regular_file_stamped(path, max_bytes);
}

}  // namespace corvane
