// corvane-cli elements: the element sets a file holds, one line of JSON each; what could not
// be read goes to standard error.

#include <iostream>
#include <string>

#include "backend/text/json_text.hpp"
#include "commands.hpp"
#include "element_file.hpp"

namespace corvane::cli {
namespace {

std::string set_json(const NamedElementSet& entry) {
    const ElementSet& s = entry.set;
    std::string out = "{";
    json_text::append_key(out, "name");
    json_text::append_string(out, entry.name);
    out += ',';
    json_text::append_key(out, "norad_id");
    json_text::append_integer(out, s.catalog_number);
    out += ',';
    json_text::append_key(out, "international_designator");
    json_text::append_string(out, s.international_designator);
    out += ',';
    json_text::append_key(out, "epoch_utc");
    json_text::append_string(out, epoch_utc_text(s));
    for (const auto& [key, value] :
         {std::pair{"mean_motion_rev_per_day", s.mean_motion_rev_per_day},
          {"eccentricity", s.eccentricity},
          {"inclination_deg", s.inclination_deg},
          {"raan_deg", s.raan_deg},
          {"arg_perigee_deg", s.arg_perigee_deg},
          {"mean_anomaly_deg", s.mean_anomaly_deg},
          {"bstar", s.bstar}}) {
        out += ',';
        json_text::append_key(out, key);
        json_text::append_number(out, value);
    }
    out += "}\n";
    return out;
}

}  // namespace

int run_elements(const std::vector<std::string>& args) {
    if (args.size() != 1) {
        return bad_arguments("elements",
                             {args.empty() ? "FILE is required" : "give exactly one FILE"});
    }
    if (args[0].rfind("--", 0) == 0)
        return bad_arguments("elements", {"unknown option " + args[0]});

    const auto parsed = read_elements("elements", args[0]);
    if (!parsed) return kExitUnreadable;
    std::string out;
    for (const auto& entry : parsed->sets) out += set_json(entry);
    std::cout << out;
    return 0;
}

}  // namespace corvane::cli
