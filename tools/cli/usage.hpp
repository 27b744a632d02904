#pragma once
// What corvane-cli prints for --help: the whole tool, or one command.

#include <optional>
#include <string>
#include <string_view>

namespace corvane::cli {

// Every command's synopsis and the notes they share.
std::string tool_usage();

// One command's synopsis with the shared notes; nothing for a name that is no command.
std::optional<std::string> command_usage(std::string_view command);

}  // namespace corvane::cli
