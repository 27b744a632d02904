#pragma once
// The page's files, answered from memory: each file is read once and kept while its stamp
// (inode, size, modification time) stays the same, within a bound on the bytes kept.

#include <cstdint>
#include <filesystem>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "backend/files/read_file.hpp"

namespace corvane {

struct PageFileLimits {
    std::uint64_t file_max_bytes = 64ull * 1024 * 1024;         // larger files are not served
    std::uint64_t cached_file_max_bytes = 16ull * 1024 * 1024;  // larger files are read per request
    std::uint64_t cache_max_bytes = 64ull * 1024 * 1024;        // all kept files together
};

// One version of one file, ready to answer with.
struct PageFile {
    std::shared_ptr<const std::string> bytes;
    std::string_view content_type;
    std::string etag;           // strong validator from the stamp, quoted
    std::string last_modified;  // HTTP date
    std::int64_t modified_s = 0;
};

// Whether the client's copy is current: If-None-Match when sent (weak comparison, "*" for
// any), else If-Modified-Since (an unreadable or future date counts as not sent).
bool still_current(const PageFile& file, std::optional<std::string_view> if_none_match,
                   std::optional<std::string_view> if_modified_since, std::int64_t now_s);

class PageFiles {
public:
    // root: a canonical directory path.
    explicit PageFiles(std::filesystem::path root, PageFileLimits limits = {});

    // The file a request path names under root (see resolve_static_path), or nothing.
    std::optional<PageFile> find(std::string_view request_path);

    std::uint64_t cached_bytes() const;
    const std::filesystem::path& root() const { return root_; }

private:
    struct Entry {
        FileStamp stamp;
        PageFile file;
        std::list<std::string>::iterator use;  // place in the recency list
    };

    void keep(const std::string& key, const FileStamp& stamp, const PageFile& file);

    std::filesystem::path root_;
    PageFileLimits limits_;
    mutable std::mutex mutex_;
    std::unordered_map<std::string, Entry> entries_;
    std::list<std::string> recency_;  // most recently used first
    std::uint64_t cached_bytes_ = 0;
};

}  // namespace corvane
