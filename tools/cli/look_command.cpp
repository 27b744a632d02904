// corvane-cli look: each element set's place in the sky at one instant, as one line of JSON
// per set or as a table.

#include <iostream>
#include <string>

#include "backend/text/json_text.hpp"
#include "command_args.hpp"
#include "commands.hpp"
#include "corvane/sat.hpp"
#include "corvane/time.hpp"
#include "element_file.hpp"
#include "program_files.hpp"
#include "table_text.hpp"

namespace corvane::cli {
namespace {

std::string look_line(const std::string& name, const Result<AltAz, SatError>& at) {
    std::string out = "{";
    json_text::append_key(out, "name");
    json_text::append_string(out, name);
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
    return out;
}

std::string look_row(const std::string& name, const Result<AltAz, SatError>& at) {
    const std::string place = at.ok() ? alt_az_columns(at->altitude_deg, at->azimuth_deg) : at.error().message;
    return column(name, 24) + "  " + place + "\n";
}

}  // namespace

int run_look(const std::vector<std::string>& args) {
    const auto given = read_command_args(args, {"--tle", "--at", "--jd", {"--name", "--format"}, FileNeed::optional},
                                         [] { return saved_observer("look"); });
    if (!given) return bad_arguments("look", given.error());
    const auto format = output_format(given->flags);
    if (!format) return bad_arguments("look", format.error());
    const bool table = *format == OutputFormat::table;

    auto sets = command_elements("look", given->file);
    if (!sets) return kExitUnreadable;
    const auto named = sets_named(std::move(*sets), given->flags.text("--name").value_or(""));
    std::string out;
    if (table) {
        out = "Satellites seen from " + site_text(given->site) + " at " + utc_text_seconds(given->jd) + "\n" +
              column("Name", 24) + "  " + alt_az_heading() + "\n";
    }
    for (const auto& entry : named) {
        const auto at = propagate_satellite(entry.set, given->site, given->jd);
        out += table ? look_row(entry.name, at) : look_line(entry.name, at);
    }
    if (table && named.empty()) out += "(no element sets)\n";
    std::cout << out;
    return 0;
}

}  // namespace corvane::cli
