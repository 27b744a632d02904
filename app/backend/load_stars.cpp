// Finding and reading the catalogue file; the parsing itself is in star_catalog.cpp.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "backend/paths.hpp"
#include "backend/star_catalog.hpp"
#include "backend/utf8.hpp"
#include "logging/log.hpp"

namespace corvane {

namespace {

Result<std::string, std::string> read_whole_file(const std::filesystem::path& path) {
    const auto failed = [&](const char* what) {
        return fail(what + (": " + path.string()) + ": " + std::strerror(errno));
    };
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return failed("open");
    std::string text;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && st.st_size > 0) text.reserve(static_cast<std::size_t>(st.st_size));
    char buf[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            const auto error = failed("read");
            ::close(fd);
            return error;
        }
        if (n == 0) break;
        text.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return text;
}

}  // namespace

Result<std::vector<Star>, std::string> read_star_catalog(const std::filesystem::path& path) {
    auto text = read_whole_file(path);
    if (!text) return fail(text.error());
    auto stars = parse_star_catalog(*text);
    if (!stars) return fail(path.string() + ": " + stars.error());
    return std::move(stars).value();
}

std::vector<std::filesystem::path> star_catalog_candidates() {
    std::vector<std::filesystem::path> candidates;
    // A value that is not valid UTF-8 counts as unset.
    if (const char* env = std::getenv("CORVANE_STAR_CATALOG"); env != nullptr && utf8::is_valid(env)) {
        candidates.emplace_back(env);
    }
    if (const auto dir = executable_dir()) candidates.push_back(*dir / "data" / "hipparcos_full.json");
    candidates.emplace_back("./data/hipparcos_full.json");
    return candidates;
}

std::vector<Star> load_stars_from(const std::vector<std::filesystem::path>& candidates) {
    for (const std::filesystem::path& path : candidates) {
        auto stars = read_star_catalog(path);
        if (!stars) continue;
        log::info("star catalog loaded", {{"count", stars->size()}, {"path", path.string()}});
        return std::move(stars).value();
    }
    log::warn("star catalog not found");
    return {};
}

std::vector<Star> load_stars() { return load_stars_from(star_catalog_candidates()); }

}  // namespace corvane
