#pragma once
// Running one job on a fresh thread with a stack of a chosen size, and waiting for it.

#include <cstddef>
#include <functional>
#include <string>

#include "corvane/result.hpp"

namespace corvane::shell {

inline constexpr std::size_t kContextStackBytes = 8u * 1024u * 1024u;

struct Done {};

// Fails (with the reason) only when the thread cannot be created; the job itself runs to the end.
// The name is cut to the 15 characters Linux keeps.
Result<Done, std::string> run_on_thread_with_stack(std::size_t stack_bytes, const std::string& name,
                                                   const std::function<void()>& job);

}  // namespace corvane::shell
