// corvane-cli look: one line of JSON per element set with its place in the sky.

#include <iostream>
#include <string>

#include "backend/text/json_text.hpp"
#include "command_args.hpp"
#include "commands.hpp"
#include "corvane/sat.hpp"
#include "element_file.hpp"

namespace corvane::cli {

int run_look(const std::vector<std::string>& args) {
    const auto given = read_command_args(args, {"--tle", "--at", "--jd", {}});
    if (!given) return bad_arguments("look", given.error());

    const auto sets = read_element_file("look", given->file);
    if (!sets) return kExitUnreadable;
    std::string out;
    for (const auto& entry : *sets) {
        out += '{';
        json_text::append_key(out, "name");
        json_text::append_string(out, entry.name);
        const auto at = propagate_satellite(entry.set, given->site, given->jd);
        out += ',';
        json_text::append_key(out, "ok");
        json_text::append_bool(out, at.ok());
        if (at.ok()) {
            out += ',';
            json_text::append_key(out, "altitude_deg");
            json_text::append_number(out, at->altitude_deg);
            out += ',';
            json_text::append_key(out, "azimuth_deg");
            json_text::append_number(out, at->azimuth_deg);
        } else {
            out += ',';
            json_text::append_key(out, "error");
            json_text::append_string(out, at.error().message);
        }
        out += "}\n";
    }
    std::cout << out;
    return 0;
}

}  // namespace corvane::cli
