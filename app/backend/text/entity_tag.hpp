#pragma once
// Entity tags of conditional requests.

#include <string_view>

namespace corvane {

// Whether an If-None-Match value ("*" or a comma-separated list of tags) names `etag`;
// weak and strong forms of one tag match, as the weak comparison of If-None-Match asks.
bool entity_tag_listed(std::string_view if_none_match, std::string_view etag);

}  // namespace corvane
