// corvane-cli look: one line of JSON per element set with its place in the sky.

#include <iostream>
#include <string>

#include "args.hpp"
#include "backend/text/json_text.hpp"
#include "commands.hpp"
#include "corvane/sat.hpp"
#include "element_file.hpp"

namespace corvane::cli {

int run_look(const std::vector<std::string>& args) {
    std::vector<std::string_view> known = {"--tle", "--at", "--jd"};
    known.insert(known.end(), kObserverFlags.begin(), kObserverFlags.end());
    const auto flags = Flags::parse(args, known);
    if (!flags) return bad_arguments("look", flags.error());

    const auto path = flags->text("--tle");
    if (!path) return bad_arguments("look", {"--tle FILE is required"});
    const auto site = observer_from(*flags);
    if (!site) return bad_arguments("look", site.error());
    const auto jd = instant_from(*flags, "--at", "--jd");
    if (!jd) return bad_arguments("look", jd.error());

    const auto sets = read_element_file("look", *path);
    if (!sets) return kExitUnreadable;
    std::string out;
    for (const auto& entry : *sets) {
        out += '{';
        json_text::append_key(out, "name");
        json_text::append_string(out, entry.name);
        const auto at = propagate_satellite(entry.set, *site, *jd);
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
