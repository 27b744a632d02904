#include "backend/files/read_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace corvane {

namespace {

// Closes the descriptor on every way out.
struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

FileStamp stamp_from(const struct stat& st) {
    FileStamp stamp;
    stamp.device = st.st_dev;
    stamp.inode = st.st_ino;
    stamp.size_bytes = static_cast<std::uint64_t>(std::max<off_t>(st.st_size, 0));
    stamp.modified_ns = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
    return stamp;
}

}  // namespace

FileError FileError::from_errno(std::string step, std::filesystem::path file, int error) {
    return FileError{std::move(step), std::move(file), std::strerror(error), FileFault::system};
}

Result<std::string, FileError> read_whole_file(const std::filesystem::path& path) {
    // Attempt to open the file.
    const Descriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
    if (file.fd < 0) return fail(FileError::from_errno("open", path, errno));
    // Reserve its size once; the reads below still go on to the real end.
    std::string text;
    struct stat st {};
    if (::fstat(file.fd, &st) == 0 && st.st_size > 0) text.reserve(static_cast<std::size_t>(st.st_size));
    char buf[1 << 16];
    for (;;) {
        const ssize_t n = ::read(file.fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(FileError::from_errno("read", path, errno));
        }
        if (n == 0) break;
        text.append(buf, static_cast<std::size_t>(n));
    }
    return text;
}

Result<FileContents, FileError> read_regular_file_stamped(const std::filesystem::path& path,
                                                          std::uint64_t max_bytes) {
    // Attempt to open the file; a FIFO without a writer would block a plain open.
    const Descriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)};
    if (file.fd < 0) return fail(FileError::from_errno("open", path, errno));

    // Look at what was opened, not at the path, which may name something else by now.
    struct stat st {};
    if (::fstat(file.fd, &st) != 0) return fail(FileError::from_errno("stat", path, errno));
    // A directory fails as its read would.
    if (S_ISDIR(st.st_mode)) return fail(FileError::from_errno("read", path, EISDIR));
    if (!S_ISREG(st.st_mode)) return fail(FileError{"open", path, "not a regular file", FileFault::not_regular});
    const auto too_large = [&] {
        return fail(FileError{"read", path, "larger than " + size_text(max_bytes), FileFault::too_large});
    };
    if (static_cast<std::uint64_t>(std::max<off_t>(st.st_size, 0)) > max_bytes) return too_large();

    FileContents contents;
    contents.stamp = stamp_from(st);
    contents.bytes.reserve(static_cast<std::size_t>(st.st_size));
    // One byte past the limit tells a file that grew since the stat from one that fits.
    const std::uint64_t wanted = max_bytes + 1;
    char buf[1 << 16];
    while (contents.bytes.size() < wanted) {
        const std::size_t chunk = static_cast<std::size_t>(std::min<std::uint64_t>(sizeof buf, wanted - contents.bytes.size()));
        const ssize_t n = ::read(file.fd, buf, chunk);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(FileError::from_errno("read", path, errno));
        }
        if (n == 0) break;
        contents.bytes.append(buf, static_cast<std::size_t>(n));
    }
    if (contents.bytes.size() > max_bytes) return too_large();
    // The stamp must describe the bytes read: a file written to meanwhile gets its new stamp.
    if (::fstat(file.fd, &st) == 0) contents.stamp = stamp_from(st);
    return contents;
}

Result<std::string, FileError> read_regular_file(const std::filesystem::path& path, std::uint64_t max_bytes) {
    auto contents = read_regular_file_stamped(path, max_bytes);
    if (!contents) return fail(std::move(contents.error()));
    return std::move(contents.value().bytes);
}

std::optional<FileStamp> stamp_of(const std::filesystem::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return stamp_from(st);
}

std::string size_text(std::uint64_t bytes) {
    constexpr std::uint64_t kKiB = 1024;
    constexpr std::uint64_t kMiB = 1024 * kKiB;
    constexpr std::uint64_t kGiB = 1024 * kMiB;
    if (bytes >= kGiB && bytes % kGiB == 0) return std::to_string(bytes / kGiB) + " GiB";
    if (bytes >= kMiB && bytes % kMiB == 0) return std::to_string(bytes / kMiB) + " MiB";
    if (bytes >= kKiB && bytes % kKiB == 0) return std::to_string(bytes / kKiB) + " KiB";
    return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

}  // namespace corvane
