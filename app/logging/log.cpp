#include "logging/log.hpp"

namespace corvane::log {

// Placeholder until the subscriber lands.
void event(Level, std::string_view, std::string_view, std::initializer_list<Field>) {}
bool enabled(Level, std::string_view) { return false; }
bool install(std::string_view) { return true; }

}  // namespace corvane::log
