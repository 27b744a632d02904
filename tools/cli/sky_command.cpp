// Placeholder until the sky subcommand is written.

#include <iostream>

#include "commands.hpp"

namespace corvane::cli {

int run_sky(const std::vector<std::string>&) {
    std::cerr << "sky: not available yet\n";
    return 1;
}

}  // namespace corvane::cli
