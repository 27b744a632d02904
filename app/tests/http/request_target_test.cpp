#include <gtest/gtest.h>

#include "backend/http/request_target.hpp"

namespace corvane {
namespace {

TEST(TargetText, SplitsPathQueryAndAuthority) {
    struct Case { const char* target; const char* path; const char* query; const char* authority; };
    for (const Case c : {Case{"/api/v1/health", "/api/v1/health", "", nullptr},
                         {"/a?b=1?c", "/a", "b=1?c", nullptr},
                         {"/http://evil.example/", "/http://evil.example/", "", nullptr},
                         {"http://127.0.0.1:13742/api/v1/sky?x", "/api/v1/sky", "x", "127.0.0.1:13742"},
                         {"HTTP://evil.example/api/v1/health", "/api/v1/health", "", "evil.example"},
                         {"https://localhost:13742?q", "", "q", "localhost:13742"},
                         {"http://localhost:13742", "", "", "localhost:13742"},
                         {"http://127.0.0.1:13742@evil.example/", "/", "", "127.0.0.1:13742@evil.example"},
                         {"http:///x", "/x", "", ""}}) {
        const auto parts = split_target(c.target);
        EXPECT_EQ(parts.path, c.path) << c.target;
        EXPECT_EQ(parts.query, c.query) << c.target;
        if (c.authority) {
            EXPECT_EQ(parts.authority, std::optional<std::string_view>(c.authority)) << c.target;
        } else {
            EXPECT_EQ(parts.authority, std::nullopt) << c.target;
        }
    }
}

}  // namespace
}  // namespace corvane
