#pragma once

namespace corvane::shell {

// The desktop application: the backend and the window start together; the page is loaded once
// the backend answers. Ends the process (status 0) when the window closes, or at once when
// another instance already runs (which it brings forward). Fatal errors end it with status 101.
void run();

}  // namespace corvane::shell
