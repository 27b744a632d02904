#include "backend/files/atomic_write.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace corvane {

namespace {

FileError system_error(const char* operation, const std::filesystem::path& path, int error) {
    return FileError{operation, path, std::strerror(error)};
}

bool write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// The rename itself reaches the disk only with its folder.
void sync_folder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

std::optional<FileError> write_file_atomically(const std::filesystem::path& path, std::string_view bytes) {
    const std::filesystem::path folder = path.parent_path();
    // A hidden name beside the target, so that the rename stays on one file system.
    std::string hidden(".");
    hidden += path.filename().string();
    hidden += ".XXXXXX";
    const std::string pattern = (folder / hidden).string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');

    // Attempt to create the temporary file.
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return system_error("create", path, errno);
    const std::filesystem::path temporary(name.data());
    const auto give_up = [&](const char* operation, int error) {
        ::close(fd);
        ::unlink(temporary.c_str());
        return system_error(operation, path, error);
    };

    // Write every byte and flush it before the name points at it.
    if (!write_all(fd, bytes)) return give_up("write", errno);
    // mkostemp makes the file private; the cache is no secret, so it gets the usual mode.
    ::fchmod(fd, 0644);
    if (::fsync(fd) != 0) return give_up("sync", errno);
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        return system_error("write", path, error);
    }

    // Put it in place.
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        return system_error("rename", path, error);
    }
    sync_folder(folder);
    return std::nullopt;
}

}  // namespace corvane
