// Every test process gets settings and cache folders of its own, removed when it ends: no
// test reads or writes the user's, and no two tests see each other's. The programs the tests
// start inherit them.

#include <stdlib.h>

#include <filesystem>
#include <string>

namespace {

struct IsolatedHome {
    IsolatedHome() {
        std::string pattern = (std::filesystem::temp_directory_path() / "corvane-test-home-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) return;
        root = pattern;
        ::setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
        ::setenv("XDG_CACHE_HOME", (root / "cache").c_str(), 1);
    }
    ~IsolatedHome() {
        std::error_code ec;
        if (!root.empty()) std::filesystem::remove_all(root, ec);
    }
    std::filesystem::path root;
};

const IsolatedHome isolated_home;

}  // namespace
