#include "backend/http/request_head.hpp"

#include <string_view>

#include "backend/text/case.hpp"
#include "backend/text/trim.hpp"

namespace corvane {

namespace http = boost::beast::http;

bool body_framing_acceptable(const http::fields& fields) {
    // Every Transfer-Encoding line counts, in order, as one comma-separated list.
    bool present = false;
    std::string_view last;
    for (const auto& field : fields) {
        if (field.name() != http::field::transfer_encoding) continue;
        present = true;
        std::string_view rest(field.value().data(), field.value().size());
        while (!rest.empty()) {
            const std::size_t comma = rest.find(',');
            const std::string_view coding = trim_ows(rest.substr(0, comma));
            if (!coding.empty()) last = coding;
            rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
        }
    }
    return !present || equals_ignoring_ascii_case(last, "chunked");
}

}  // namespace corvane
