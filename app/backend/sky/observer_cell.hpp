#pragma once
// The backend's current observer: read by every snapshot and pass request, replaced by an update.

#include <mutex>
#include <string>

#include "corvane/observer.hpp"

namespace corvane {

// An observer with the time zone kept beside it. The sky computations need only the observer.
struct ObserverPlace {
    Observer observer;
    std::string time_zone;  // IANA name such as "Europe/Oslo"; empty: not known

    friend bool operator==(const ObserverPlace&, const ObserverPlace&) = default;
};

class ObserverCell {
public:
    explicit ObserverCell(Observer initial) : place_{std::move(initial), {}} {}
    explicit ObserverCell(ObserverPlace initial) : place_(std::move(initial)) {}

    Observer get() const {
        std::lock_guard lock(mutex_);
        return place_.observer;
    }
    ObserverPlace place() const {
        std::lock_guard lock(mutex_);
        return place_;
    }
    // An observer alone has no known time zone.
    void set(Observer next) { set(ObserverPlace{std::move(next), {}}); }
    void set(ObserverPlace next) {
        std::lock_guard lock(mutex_);
        place_ = std::move(next);
    }

private:
    mutable std::mutex mutex_;
    ObserverPlace place_;
};

}  // namespace corvane
