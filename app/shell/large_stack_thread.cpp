#include "shell/large_stack_thread.hpp"

#include <pthread.h>

#include <cstring>
#include <exception>

namespace corvane::shell {

namespace {

struct Job {
    const std::function<void()>* work;
    std::string name;
    std::exception_ptr failure;
};

void* thread_main(void* arg) {
    auto* job = static_cast<Job*>(arg);
    // Named from inside, so the job already runs under its name.
    pthread_setname_np(pthread_self(), job->name.c_str());
    try {
        (*job->work)();
    } catch (...) {
        job->failure = std::current_exception();
    }
    return nullptr;
}

std::string os_error(const char* what, int code) { return std::string(what) + ": " + std::strerror(code); }

}  // namespace

Result<Done, std::string> run_on_thread_with_stack(std::size_t stack_bytes, const std::string& name,
                                                   const std::function<void()>& job) {
    pthread_attr_t attr;
    if (int rc = pthread_attr_init(&attr); rc != 0) return fail(os_error("pthread_attr_init", rc));
    struct AttrGuard {
        pthread_attr_t* a;
        ~AttrGuard() { pthread_attr_destroy(a); }
    } guard{&attr};
    if (int rc = pthread_attr_setstacksize(&attr, stack_bytes); rc != 0)
        return fail(os_error("pthread_attr_setstacksize", rc));

    Job state{&job, name.substr(0, 15), nullptr};
    pthread_t thread;
    if (int rc = pthread_create(&thread, &attr, &thread_main, &state); rc != 0)
        return fail(os_error("pthread_create", rc));
    pthread_join(thread, nullptr);
    // An exception thrown by the job belongs to the caller, as with std::thread plus a future.
    if (state.failure) std::rethrow_exception(state.failure);
    return Done{};
}

}  // namespace corvane::shell
