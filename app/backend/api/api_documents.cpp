#include "backend/api/api_documents.hpp"

#include <cmath>
#include <cstdint>

#include "backend/sky/sky_json.hpp"
#include "backend/text/json_text.hpp"

namespace corvane {
namespace {

using json_text::append_key;
using json_text::append_number;
using json_text::append_string;

void append_pass_entry(std::string& out, const Pass& pass) {
    out += '{';
    append_key(out, "duration_s");
    append_number(out, round_whole(pass.duration_s));
    out += ',';
    append_key(out, "peak_alt_deg");
    append_number(out, round_tenth(pass.peak_alt_deg));
    out += ',';
    append_key(out, "peak_dir");
    append_string(out, compass_dir(pass.peak_az_deg));
    out += ',';
    append_key(out, "peak_utc");
    append_string(out, pass.peak_utc);
    out += ',';
    append_key(out, "rise_dir");
    append_string(out, compass_dir(pass.rise_az_deg));
    out += ',';
    append_key(out, "rise_utc");
    append_string(out, pass.rise_utc);
    out += ',';
    append_key(out, "set_dir");
    append_string(out, compass_dir(pass.set_az_deg));
    out += ',';
    append_key(out, "set_utc");
    append_string(out, pass.set_utc);
    out += '}';
}

}  // namespace

std::string_view compass_dir(double az_deg) {
    double a = std::fmod(az_deg, 360.0);
    if (a < 0.0) a += 360.0;
    // Truncated to whole degrees, saturating; NaN (also from an infinite azimuth) counts as 0.
    uint32_t d = 0;
    if (std::isnan(a) || a <= 0.0) d = 0;
    else if (a >= 4294967295.0) d = 4294967295u;
    else d = static_cast<uint32_t>(a);

    if (d <= 22) return "N";
    if (d <= 67) return "NE";
    if (d <= 112) return "E";
    if (d <= 157) return "SE";
    if (d <= 202) return "S";
    if (d <= 247) return "SW";
    if (d <= 292) return "W";
    if (d <= 337) return "NW";
    return "N";
}

double round_whole(double value) { return std::round(value); }

double round_tenth(double value) { return std::round(value * 10.0) / 10.0; }

std::string health_document(std::string_view version) {
    std::string out = R"({"service":"corvane-app","status":"ok","version":)";
    append_string(out, version);
    out += '}';
    return out;
}

std::string observer_document(const Observer& observer) {
    std::string out;
    append_observer_json(out, observer, KeyOrder::declared);
    return out;
}

std::string tle_count_document(std::size_t count) {
    std::string out = "{";
    append_key(out, "tle_count");
    json_text::append_unsigned(out, count);
    out += '}';
    return out;
}

std::string error_document(std::string_view message) {
    std::string out = "{";
    append_key(out, "error");
    append_string(out, message);
    out += '}';
    return out;
}

std::string pass_document(const PassReport& report) {
    std::string out = "{";
    append_key(out, "days");
    append_number(out, report.days);
    out += ',';
    append_key(out, "min_peak_alt_deg");
    append_number(out, report.min_peak_alt_deg);
    out += ',';
    append_key(out, "observer");
    append_string(out, report.observer);
    out += ',';
    append_key(out, "passes");
    out += '[';
    for (std::size_t i = 0; i < report.passes.size(); ++i) {
        if (i > 0) out += ',';
        append_pass_entry(out, report.passes[i]);
    }
    out += "],";
    append_key(out, "satellite");
    append_string(out, report.satellite);
    out += '}';
    return out;
}

}  // namespace corvane
