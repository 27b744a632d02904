#include "backend/http/static_files.hpp"

#include <string>
#include <system_error>

#include "backend/text/case.hpp"
#include "backend/text/percent.hpp"
#include "backend/text/utf8.hpp"

namespace corvane {
namespace fs = std::filesystem;

namespace {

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
    struct Type {
        std::string_view extension;
        std::string_view content_type;
    };
    static constexpr Type kTypes[] = {
        {".html", "text/html; charset=utf-8"}, {".js", "text/javascript"}, {".css", "text/css"},
        {".svg", "image/svg+xml"},             {".json", "application/json"}, {".png", "image/png"},
    };
    const std::string extension = file.extension().string();
    for (const Type& type : kTypes) {
        if (equals_ignoring_ascii_case(extension, type.extension)) return type.content_type;
    }
    return "application/octet-stream";
}

std::optional<fs::path> resolve_static_path(const fs::path& root, std::string_view request_path) {
    fs::path target = root;
    std::string_view rest = request_path;
    while (!rest.empty()) {
        const std::size_t slash = rest.find('/');
        const std::string_view raw = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);

        const std::string segment = percent_decode(raw);
        if (segment.empty() || segment == ".") continue;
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
    if (ec || !is_inside(root, real) || !fs::is_regular_file(real, ec)) return std::nullopt;
    return real;
}

}  // namespace corvane
