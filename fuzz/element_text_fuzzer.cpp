// Element text as a download or a file brings it: the three-line grouping, the strict
// two-line parser, and the propagator on every set the parser accepts.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "corvane/element_set.hpp"
#include "corvane/prepared_satellite.hpp"
#include "corvane/sgp4.hpp"
#include "corvane/time.hpp"
#include "corvane/tle_text.hpp"
#include "element_checks.hpp"
#include "fuzz_check.hpp"

namespace {

using namespace corvane;
using fuzz::check_accepted;
using fuzz::propagate;
using fuzz::require;

// The first three lines as they stand, CR LF or LF.
struct ThreeLines {
    std::string_view name, line1, line2;
};

ThreeLines first_three_lines(std::string_view text) {
    std::string_view lines[3];
    for (std::string_view& line : lines) {
        const std::size_t end = text.find('\n');
        line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
    return {lines[0], lines[1], lines[2]};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (const NamedElementSet& named : parse_element_text(bytes)) {
        check_accepted(named.set);
        propagate(named.set);
    }
    // The two-line parser alone: the grouping only hands it lines that start "1 " and "2 ".
    const ThreeLines three = first_three_lines(bytes);
    const auto direct = parse_element_set(three.name, three.line1, three.line2);
    if (direct) {
        check_accepted(*direct);
    } else {
        require(!direct.error().message.empty(), "a refusal says why");
    }
    return 0;
}
