#pragma once
// What an API route answers, before the HTTP layer writes it out: the routes know requests
// only as the values they read and answers only as this.

#include <string_view>

#include <boost/beast/http/status.hpp>

#include "backend/text/shared_text.hpp"

namespace corvane {

inline constexpr std::string_view kJsonType = "application/json";
inline constexpr std::string_view kPlainTextType = "text/plain; charset=utf-8";

struct ApiResponse {
    boost::beast::http::status status;
    std::string_view content_type;  // a constant; empty: no Content-Type
    SharedText body;
};

inline ApiResponse json_answer(std::string document) {
    return {boost::beast::http::status::ok, kJsonType, std::move(document)};
}

}  // namespace corvane
