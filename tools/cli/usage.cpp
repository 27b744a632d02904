#include "usage.hpp"

#include <array>
#include <utility>

namespace corvane::cli {
namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kSynopses = {{
    {"passes",
     "  corvane-cli passes [--tle FILE] [--name TEXT] [OBSERVER] [--start RFC3339 | --start-jd JD]\n"
     "                     [--days D] [--min-alt DEG] [--sun-max-alt DEG] [--format json|table]\n"},
    {"tonight",
     "  corvane-cli tonight [--tle FILE] [OBSERVER] [--start RFC3339 | --start-jd JD] [--hours H]\n"
     "                     [--min-alt DEG] [--sun-max-alt DEG] [--all] [--format json|table]\n"},
    {"look",
     "  corvane-cli look [--tle FILE] [--name TEXT] [OBSERVER] [--at RFC3339 | --jd JD]\n"
     "                     [--format json|table]\n"},
    {"sky",
     "  corvane-cli sky --catalog FILE [--tle FILE] [OBSERVER] [--at RFC3339 | --jd JD]\n"
     "                     [--precise] [--sorted | --format table]\n"},
    {"elements", "  corvane-cli elements FILE\n"},
}};

constexpr std::string_view kNotes =
    "An element FILE is three-line text or an OMM message as CSV or JSON. --name keeps the\n"
    "sets whose name contains TEXT, in any letter case (passes takes the first of them).\n"
    "Without --tle, passes, tonight and look use the element sets the program keeps (its\n"
    "offline cache, and the files of its file: sources); standard error says which.\n"
    "OBSERVER: [--lat DEG] [--lon DEG] [--elev M] [--observer-name TEXT]. Without any of\n"
    "them the observer saved by the program is used; each one left out takes the built-in\n"
    "site's value (Atlanta, GA: 33.749, -84.388, 320 m).\n"
    "The instant (--start, --at) is now unless given.\n"
    "Defaults: --days 14 (0 to 365), --hours 24, --min-alt 10 (0 to 90), --sun-max-alt -6\n"
    "(dark: the Sun at most that high, -18 to 0), --format json. tonight lists only the\n"
    "passes that can be seen, unless --all.\n"
    "sky --precise gives apparent places: stars precessed to the date, the Moon seen from the site.\n"
    "Exit status: 0 done, 1 a file could not be read (or the catalogue was rejected),\n"
    "2 bad arguments.\n";

}  // namespace

std::string tool_usage() {
    std::string text = "Usage:\n";
    for (const auto& [command, synopsis] : kSynopses) text += synopsis;
    text += "  corvane-cli [COMMAND] --help\n";
    text += kNotes;
    return text;
}

std::optional<std::string> command_usage(std::string_view command) {
    for (const auto& [name, synopsis] : kSynopses) {
        if (name == command) return "Usage:\n" + std::string(synopsis) + std::string(kNotes);
    }
    return std::nullopt;
}

}  // namespace corvane::cli
