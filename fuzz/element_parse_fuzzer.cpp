// Element files and downloads in any form: the format-detecting reader (three-line text with
// Alpha-5 numbers, OMM CSV, OMM JSON), then the propagator on every set it accepts.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>

#include "corvane/element_parse.hpp"
#include "element_checks.hpp"
#include "fuzz_check.hpp"

namespace {

using namespace corvane;
using fuzz::require;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto parsed = parse_elements(bytes);
    if (!parsed) {
        require(!parsed.error().empty(), "a refused answer says why");
        return 0;
    }
    require(parsed.value().format == detect_element_format(bytes), "the form read is the form detected");
    const bool omm = parsed.value().format != ElementFormat::text;
    const int32_t max_number = omm ? std::numeric_limits<int32_t>::max() : 339999;
    for (const NamedElementSet& named : parsed.value().sets) {
        fuzz::check_accepted(named.set, max_number);
        fuzz::propagate(named.set);
    }
    for (const SkippedEntry& skipped : parsed.value().skipped) {
        require(!skipped.reason.empty(), "a skipped entry says why");
        require(skipped.line >= 1, "a skipped entry names its line");
    }
    return 0;
}
