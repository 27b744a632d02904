#pragma once
// The part of the command line that every subcommand reads alike: its flags, one required
// file, the observer and one instant.

#include <string>
#include <string_view>
#include <vector>

#include "args.hpp"

namespace corvane::cli {

// The flags a subcommand takes besides the observer's.
struct CommandFlags {
    std::string_view file_flag;                // required, e.g. "--tle"
    std::string_view instant_flag;             // the RFC 3339 form, e.g. "--at"
    std::string_view instant_jd_flag;          // the Julian Date form, e.g. "--jd"
    std::vector<std::string_view> more_flags;  // the subcommand's other flags
};

struct CommandArgs {
    Flags flags;       // everything given, for the subcommand's other flags
    std::string file;  // the required file flag's value
    Observer site;
    double jd;         // the instant
};

// Reads the flags (the command's and the observer's), then the required file, the observer and
// the instant; the first problem found is the error.
Result<CommandArgs, ArgError> read_command_args(const std::vector<std::string>& args,
                                                const CommandFlags& command);

}  // namespace corvane::cli
