#include "shell/large_stack_thread.hpp"

#include <gtest/gtest.h>
#include <pthread.h>

#include <stdexcept>
#include <thread>

namespace corvane::shell {
namespace {

TEST(RunOnThreadWithStack, RunsTheJobOnAThreadWithThatStack) {
    std::size_t stack_bytes = 0;
    std::thread::id job_thread;
    char name[16] = {};
    auto result = run_on_thread_with_stack(kContextStackBytes, "create-context-thread", [&] {
        pthread_attr_t attr;
        ASSERT_EQ(pthread_getattr_np(pthread_self(), &attr), 0);
        pthread_attr_getstacksize(&attr, &stack_bytes);
        pthread_attr_destroy(&attr);
        pthread_getname_np(pthread_self(), name, sizeof name);
        job_thread = std::this_thread::get_id();
    });
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_GE(stack_bytes, std::size_t{8388608});
    EXPECT_NE(job_thread, std::this_thread::get_id());
    EXPECT_STREQ(name, "create-context-");
}

TEST(RunOnThreadWithStack, ReportsAThreadThatCannotBeMade) {
    // No system gives a thread a stack larger than the address space.
    auto result = run_on_thread_with_stack(~std::size_t{0} / 2, "too-big", [] {});
    ASSERT_FALSE(result.ok());
    EXPECT_FALSE(result.error().empty());
}

TEST(RunOnThreadWithStack, HandsTheJobsExceptionToTheCaller) {
    EXPECT_THROW((void)run_on_thread_with_stack(kContextStackBytes, "t", [] { throw std::runtime_error("x"); }),
                 std::runtime_error);
}

}  // namespace
}  // namespace corvane::shell
