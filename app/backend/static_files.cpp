/*
 * Turns a request path into a file below a root folder, names a file's media type and reads its
 * bytes. resolve_static_path judges each decoded segment by its text first and the real location
 * on disk second. A path that fails either check gives nullopt, just as a missing file does, so
 * the caller cannot tell the cases apart.
 */
#include "backend/static_files.hpp"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <system_error>

#include "backend/url_text.hpp"

namespace corvane {
namespace fs = std::filesystem;

namespace {

// Compares whole path components, not characters: with root /srv/web, /srv/web2/a fails at web2.
// The candidate arrives with its links resolved, so root must be canonical as well, or files below
// it are refused.
bool is_inside(const fs::path& root, const fs::path& candidate) {
    auto r = root.begin();
    auto c = candidate.begin();
    for (; r != root.end(); ++r, ++c) {
        if (c == candidate.end() || *r != *c) return false;
    }
    return true;
}

}  // namespace

std::string_view content_type_for(const fs::path& file) {
    std::string extension = file.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == ".html") return "text/html; charset=utf-8";
    if (extension == ".js") return "text/javascript";
    if (extension == ".css") return "text/css";
    if (extension == ".svg") return "image/svg+xml";
    if (extension == ".json") return "application/json";
    if (extension == ".png") return "image/png";
    return "application/octet-stream";
}

std::optional<fs::path> resolve_static_path(const fs::path& root, std::string_view request_path) {
    fs::path target = root;
    std::string_view rest = request_path;
    while (!rest.empty()) {
        const std::size_t slash = rest.find('/');
        const std::string_view raw = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);

        // Decoding comes after the split, so %2F lands inside a segment and is refused below
        // instead of acting as a separator; %2e%2e is likewise caught as "..".
        const std::string segment = percent_decode(raw);
        if (segment.empty() || segment == ".") continue;
        // The explicit length 3 keeps the NUL in the set; a view built from the bare literal would
        // end before it.
        if (segment == ".." || !is_valid_utf8(segment) ||
            segment.find_first_of(std::string_view("/\\\0", 3)) != std::string::npos) {
            return std::nullopt;
        }
        target /= segment;
    }

    std::error_code ec;
    if (fs::is_directory(target, ec)) target /= "index.html";
    else if (request_path.ends_with('/')) return std::nullopt;  // a file is not a folder
    // Follow every symbolic link and insist that the real file still lies under root.
    const fs::path real = fs::canonical(target, ec);
    // A missing file shows up here, as the error canonical leaves in ec.
    if (ec || !is_inside(root, real) || !fs::is_regular_file(real, ec)) return std::nullopt;
    return real;
}

// An empty file gives an empty string, not nullopt.
std::optional<std::string> read_file_bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return bytes;
}

}  // namespace corvane
