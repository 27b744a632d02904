#include <cstdio>
#include <cstdlib>

#include "logging/log.hpp"
#include "shell/run.hpp"

int main() {
    if (!corvane::log::install(corvane::log::kMainDefaultFilter)) {
        std::fprintf(stderr, "Unable to install global subscriber: a process-wide logger is already installed\n");
        return 101;
    }
    corvane::shell::run();
    return 0;
}
