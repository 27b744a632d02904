#pragma once
// A pass alert of the backend in the terms of a desktop notification.

#include "backend/alerts/pass_alert.hpp"
#include "backend/settings/settings.hpp"
#include "shell/pass_alert.hpp"

namespace corvane::shell {

// Where and when to look (the first visible instant, which may follow the rise), the highest
// visible altitude, and the time in the zone the user chose for times: the observer's, UTC or
// the computer's.
PassAlert desktop_alert(const corvane::PassAlert& alert, const Settings& settings);

}  // namespace corvane::shell
