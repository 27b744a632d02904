#include <gtest/gtest.h>

#include "backend/http/request_target.hpp"

namespace corvane {
namespace {

TEST(TargetText, SplitsPathAndQuery) {
    struct Case { const char* target; const char* path; const char* query; };
    for (const Case c : {Case{"/api/v1/health", "/api/v1/health", ""},
                         {"/a?b=1?c", "/a", "b=1?c"},
                         {"http://127.0.0.1:13742/api/v1/sky?x", "/api/v1/sky", "x"},
                         {"http://localhost:13742", "", ""}}) {
        const auto parts = split_target(c.target);
        EXPECT_EQ(parts.path, c.path) << c.target;
        EXPECT_EQ(parts.query, c.query) << c.target;
    }
}

}  // namespace
}  // namespace corvane
