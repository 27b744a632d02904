#include "backend/elements/element_file.hpp"

namespace corvane {

Result<std::string, FileError> read_element_file(const std::filesystem::path& path, std::uint64_t max_bytes) {
    // To become the files layer's bounded regular-file reader, which checks what it opened
    // (no FIFO, no device) and the limit before it reads. Until then: a look at the path first.
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (!ec && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        return fail(FileError{"open", path, "not a regular file"});
    }
    auto bytes = read_whole_file(path);
    if (!bytes) return fail(std::move(bytes.error()));
    if (bytes->size() > max_bytes) {
        return fail(FileError{"read", path, "larger than " + std::to_string(max_bytes) + " bytes"});
    }
    return std::move(bytes).value();
}

}  // namespace corvane
