#pragma once
// Structured log events: a level, a target, a fixed message and named fields.
// One line per event on standard output, filtered by the SPDLOG_LEVEL directives; the fatal
// end of a task goes to standard error instead, unfiltered.

#include <fmt/format.h>

#include <initializer_list>
#include <string>
#include <string_view>

namespace corvane::log {

enum class Level { trace, debug, info, warn, error, off };

inline constexpr std::string_view kAppTarget = "corvane_app";
inline constexpr std::string_view kCoreTarget = "corvane_core";

// One named field; the value is rendered as text when the event is built.
struct Field {
    std::string_view name;
    std::string value;

    template <class T>
    Field(std::string_view field_name, const T& field_value)
        : name(field_name), value(fmt::format("{}", field_value)) {}
};

// Writes the event if the installed filter lets it through (nothing is written before install).
void event(Level level, std::string_view target, std::string_view message,
           std::initializer_list<Field> fields = {});
bool enabled(Level level, std::string_view target);

// Shorthands for the application's own target, corvane_app.
inline void trace(std::string_view m, std::initializer_list<Field> f = {}) { event(Level::trace, kAppTarget, m, f); }
inline void debug(std::string_view m, std::initializer_list<Field> f = {}) { event(Level::debug, kAppTarget, m, f); }
inline void info(std::string_view m, std::initializer_list<Field> f = {}) { event(Level::info, kAppTarget, m, f); }
inline void warn(std::string_view m, std::initializer_list<Field> f = {}) { event(Level::warn, kAppTarget, m, f); }
inline void error(std::string_view m, std::initializer_list<Field> f = {}) { event(Level::error, kAppTarget, m, f); }

// A task that cannot go on ("bind: Address already in use"): an ERROR event of corvane_app,
// written as a log line to standard error whatever the filter, and even before install
// (without colour then), because it may be the only sign that the task has ended.
void fatal(std::string_view message, std::initializer_list<Field> fields = {});

inline constexpr std::string_view kMainDefaultFilter = "info,corvane_core=debug,corvane_app=debug";
inline constexpr std::string_view kRunDefaultFilter = "info,corvane_core=debug";

// Installs the process-wide subscriber once, with the filter from SPDLOG_LEVEL or the default.
// Returns false when a subscriber is already installed (nothing changes then).
bool install(std::string_view default_filter);

}  // namespace corvane::log
