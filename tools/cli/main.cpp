// corvane-cli: the sky library's computations from a terminal. Standard output carries
// only the results (JSON or a table); messages go to standard error.

#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "args.hpp"
#include "commands.hpp"

namespace {

constexpr std::string_view kUsage =
    "Usage:\n"
    "  corvane-cli passes --tle FILE [--name TEXT] [OBSERVER] (--start RFC3339 | --start-jd JD)\n"
    "                     [--days D] [--min-alt DEG] [--sun-max-alt DEG] [--format json|table]\n"
    "  corvane-cli tonight --tle FILE [OBSERVER] (--start RFC3339 | --start-jd JD) [--hours H]\n"
    "                     [--min-alt DEG] [--sun-max-alt DEG] [--all] [--format json|table]\n"
    "  corvane-cli look --tle FILE [OBSERVER] (--at RFC3339 | --jd JD)\n"
    "  corvane-cli sky --catalog FILE [--tle FILE] [OBSERVER] (--at RFC3339 | --jd JD) [--sorted]\n"
    "  corvane-cli elements FILE\n"
    "An element FILE is three-line text or an OMM message as CSV or JSON.\n"
    "OBSERVER: [--lat DEG] [--lon DEG] [--elev M] [--observer-name TEXT]; each one left out\n"
    "takes the built-in site's value (Atlanta, GA: 33.749, -84.388, 320 m).\n"
    "Defaults: --days 14, --hours 24, --min-alt 10, --sun-max-alt -6 (dark: the Sun at most\n"
    "that high), --format json. tonight lists only the passes that can be seen, unless --all.\n"
    "Exit status: 0 done, 1 a file could not be read (or the catalogue was rejected),\n"
    "2 bad arguments.\n";

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> all(argv + 1, argv + argc);
    if (all.empty()) {
        std::cerr << kUsage;
        return corvane::cli::kExitBadArguments;
    }
    const std::string& command = all.front();
    const std::vector<std::string> rest(all.begin() + 1, all.end());
    if (command == "passes") return corvane::cli::run_passes(rest);
    if (command == "look") return corvane::cli::run_look(rest);
    if (command == "sky") return corvane::cli::run_sky(rest);
    if (command == "elements") return corvane::cli::run_elements(rest);
    if (command == "tonight") return corvane::cli::run_tonight(rest);
    if (command == "--help" || command == "-h" || command == "help") {
        std::cerr << kUsage;
        return 0;
    }
    std::cerr << "corvane-cli: unknown command '" << command << "'\n" << kUsage;
    return corvane::cli::kExitBadArguments;
}
