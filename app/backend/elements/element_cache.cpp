#include "backend/elements/element_cache.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <system_error>

#include "backend/elements/element_file.hpp"
#include "backend/files/atomic_write.hpp"

namespace corvane {

namespace {

// FNV-1a: stable across runs and builds, unlike std::hash.
std::uint64_t fnv1a(std::string_view text) {
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (const char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ull;
    }
    return hash;
}

}  // namespace

std::filesystem::path ElementCache::file_for(std::string_view source) const {
    constexpr std::size_t kReadablePart = 60;
    std::string name;
    for (const char c : source.substr(0, kReadablePart)) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
        name += plain ? c : '_';
    }
    static constexpr char kHex[] = "0123456789abcdef";
    name += '-';
    const std::uint64_t hash = fnv1a(source);
    for (int shift = 60; shift >= 0; shift -= 4) name += kHex[(hash >> shift) & 0xf];
    name += ".elements";
    return folder_ / name;
}

std::optional<Result<CachedAnswer, FileError>> ElementCache::load(std::string_view source) const {
    const std::filesystem::path path = file_for(source);
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 && errno == ENOENT) return std::nullopt;
    auto file = read_element_file(path);
    if (!file) return Result<CachedAnswer, FileError>(fail(std::move(file.error())));
    // When the file was written: the stamp of what was read, not of whatever the path names now.
    const std::chrono::nanoseconds since_epoch(file->stamp.modified_ns);
    return Result<CachedAnswer, FileError>(CachedAnswer{
        std::move(file->bytes),
        std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(since_epoch))});
}

std::optional<FileError> ElementCache::save(std::string_view source, std::string_view bytes) const {
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    if (ec) return FileError{"create", folder_, ec.message()};
    return write_file_atomically(file_for(source), bytes);
}

}  // namespace corvane
