#pragma once

namespace corvane::shell {

// The desktop application: backend, readiness wait, then the window until it is closed.
// Ends the process (status 0) when the window closes; fatal errors end it with status 101.
void run();

}  // namespace corvane::shell
