#pragma once
// Reading the element file named by --tle, shared by the subcommands.

#include <optional>
#include <string>
#include <vector>

#include "args.hpp"
#include "corvane/tle_text.hpp"

namespace corvane::cli {

// The sets of the file, grouped as the download groups them; nothing (after a message on
// standard error) when the file cannot be read.
std::optional<std::vector<NamedElementSet>> read_element_file(std::string_view command,
                                                              const std::string& path);

}  // namespace corvane::cli
