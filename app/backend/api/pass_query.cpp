#include "backend/api/pass_query.hpp"

#include "backend/text/float_text.hpp"
#include "backend/text/percent.hpp"

namespace corvane {

Result<PassQuery, std::string> parse_pass_query(std::string_view query) {
    PassQuery result;
    while (!query.empty()) {
        const std::size_t amp = query.find('&');
        const std::string_view pair = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view{} : query.substr(amp + 1);
        if (pair.empty()) continue;
        const std::size_t eq = pair.find('=');
        const std::string key = percent_decode(pair.substr(0, eq), true);
        const std::string value =
            eq == std::string_view::npos ? std::string{} : percent_decode(pair.substr(eq + 1), true);

        std::optional<double>* field = nullptr;
        if (key == "days") field = &result.days;
        else if (key == "min_alt") field = &result.min_alt;
        else continue;

        if (field->has_value()) return fail("duplicate field `" + key + "`");
        const auto number = parse_float_text(value);
        if (!number) {
            return fail(std::string(number.error() == FloatTextError::empty
                                        ? "cannot parse float from empty string"
                                        : "invalid float literal"));
        }
        *field = *number;
    }
    return result;
}

}  // namespace corvane
