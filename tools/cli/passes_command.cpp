// corvane-cli passes: predicted passes of one satellite as JSON or as a table.

#include <cmath>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>

#include "backend/api/api_documents.hpp"
#include "backend/runtime/pool_parallel_for.hpp"
#include "backend/text/case.hpp"
#include "backend/text/json_text.hpp"
#include "command_args.hpp"
#include "commands.hpp"
#include "corvane/passes.hpp"
#include "corvane/time.hpp"
#include "element_file.hpp"

namespace corvane::cli {
namespace {

std::string passes_json(const std::string& satellite, const std::vector<Pass>& passes) {
    std::string out = "{";
    json_text::append_key(out, "satellite");
    json_text::append_string(out, satellite);
    out += ',';
    json_text::append_key(out, "passes");
    out += '[';
    for (std::size_t i = 0; i < passes.size(); ++i) {
        const Pass& p = passes[i];
        if (i > 0) out += ',';
        out += '{';
        json_text::append_key(out, "rise_utc");
        json_text::append_string(out, p.rise_utc);
        out += ',';
        json_text::append_key(out, "peak_utc");
        json_text::append_string(out, p.peak_utc);
        out += ',';
        json_text::append_key(out, "set_utc");
        json_text::append_string(out, p.set_utc);
        for (const auto& [key, value] :
             {std::pair{"rise_az_deg", p.rise_az_deg}, {"peak_alt_deg", p.peak_alt_deg},
              {"peak_az_deg", p.peak_az_deg}, {"set_az_deg", p.set_az_deg},
              {"duration_s", p.duration_s}}) {
            out += ',';
            json_text::append_key(out, key);
            json_text::append_number(out, value);
        }
        out += '}';
    }
    out += "]}\n";
    return out;
}

std::string direction(double az_deg) {
    char text[32];
    std::snprintf(text, sizeof text, "%5.1f %-2s", az_deg, std::string(compass_dir(az_deg)).c_str());
    return text;
}

std::string passes_table(const std::string& satellite, const Observer& site, double start_jd,
                         double days, double min_alt, const std::vector<Pass>& passes) {
    std::string out;
    char line[256];
    std::snprintf(line, sizeof line, "%s over %s (%.4f, %.4f, %.0f m) from %s for %g days, peak >= %g deg\n",
                  satellite.c_str(), site.name.c_str(), site.latitude_deg, site.longitude_deg,
                  site.elevation_m, utc_text_seconds(start_jd).c_str(), days, min_alt);
    out += line;
    std::snprintf(line, sizeof line, "%-20s  %-8s  %-20s  %5s  %-8s  %-20s  %-8s  %8s\n",
                  "Rise (UTC)", "Az", "Peak (UTC)", "Alt", "Az", "Set (UTC)", "Az", "Duration");
    out += line;
    for (const Pass& p : passes) {
        const double seconds = std::round(p.duration_s);
        std::snprintf(line, sizeof line, "%-20s  %-8s  %-20s  %5.1f  %-8s  %-20s  %-8s  %5d:%02d\n",
                      p.rise_utc.c_str(), direction(p.rise_az_deg).c_str(), p.peak_utc.c_str(),
                      p.peak_alt_deg, direction(p.peak_az_deg).c_str(), p.set_utc.c_str(),
                      direction(p.set_az_deg).c_str(), static_cast<int>(seconds) / 60,
                      static_cast<int>(seconds) % 60);
        out += line;
    }
    if (passes.empty()) out += "(no passes)\n";
    return out;
}

}  // namespace

int run_passes(const std::vector<std::string>& args) {
    const auto given = read_command_args(
        args, {"--tle", "--start", "--start-jd", {"--name", "--days", "--min-alt", "--format"}});
    if (!given) return bad_arguments("passes", given.error());
    const Flags& flags = given->flags;
    const std::string& path = given->file;
    const Observer& site = given->site;
    const double start_jd = given->jd;
    // Zero, negative or NaN days are allowed: the search then finds nothing.
    const auto days = flags.number("--days", 14);
    if (!days) return bad_arguments("passes", days.error());
    const auto min_alt = flags.number("--min-alt", 10);
    if (!min_alt) return bad_arguments("passes", min_alt.error());
    const std::string format = flags.text("--format").value_or("json");
    if (format != "json" && format != "table") {
        return bad_arguments("passes", {"--format: '" + format + "' is neither json nor table"});
    }

    const auto sets = read_element_file("passes", path);
    if (!sets) return kExitUnreadable;
    const std::string needle = to_lower_utf8(flags.text("--name").value_or(""));
    const NamedElementSet* chosen = nullptr;
    for (const auto& entry : *sets) {
        if (to_lower_utf8(entry.name).find(needle) != std::string::npos) {
            chosen = &entry;
            break;
        }
    }
    if (chosen == nullptr) {
        std::cerr << "corvane-cli passes: no element set in " << path
                  << (needle.empty() ? std::string() : " whose name contains '" + needle + "'")
                  << "\n";
        return kExitUnreadable;
    }

    // The search runs on this thread and one more; on this one alone when no thread can be had.
    std::optional<boost::asio::thread_pool> second_thread;
    try {
        second_thread.emplace(1);
    } catch (const boost::system::system_error&) {
    }
    const ParallelFor parallel = second_thread ? pool_parallel_for(*second_thread, 1) : ParallelFor{};
    const auto passes = predict_passes(chosen->set, site, start_jd, *days, *min_alt, parallel);
    std::cout << (format == "table"
                      ? passes_table(chosen->name, site, start_jd, *days, *min_alt, passes)
                      : passes_json(chosen->name, passes));
    return 0;
}

}  // namespace corvane::cli
