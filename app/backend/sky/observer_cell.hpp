#pragma once
// The backend's current observer: read by every snapshot and pass request, replaced by an update.

#include <mutex>

#include "corvane/observer.hpp"

namespace corvane {

class ObserverCell {
public:
    explicit ObserverCell(Observer initial) : observer_(std::move(initial)) {}

    Observer get() const {
        std::lock_guard lock(mutex_);
        return observer_;
    }
    void set(Observer next) {
        std::lock_guard lock(mutex_);
        observer_ = std::move(next);
    }

private:
    mutable std::mutex mutex_;
    Observer observer_;
};

}  // namespace corvane
