#include "backend/sky/snapshot_channel.hpp"

#include <deque>
#include <mutex>
#include <vector>

namespace corvane {

namespace asio = boost::asio;
using Clock = std::chrono::steady_clock;

namespace {

// One suspended subscriber. Its timer is touched only under its own mutex, so a publisher
// on another thread can cancel it safely; `woken` covers a publish that comes before the wait.
struct Waiter {
    explicit Waiter(const asio::any_io_executor& executor) : timer(executor) {}

    void wake() {
        std::lock_guard lock(mutex);
        woken = true;
        timer.cancel();
    }

    std::mutex mutex;
    asio::steady_timer timer;
    bool woken = false;
};

// Completes when the waiter is woken or its timer expires, whichever comes first.
template <class Token>
auto async_wait_woken(std::shared_ptr<Waiter> waiter, Token&& token) {
    return asio::async_initiate<Token, void(boost::system::error_code)>(
        [](auto handler, std::shared_ptr<Waiter> w) {
            std::lock_guard lock(w->mutex);
            if (w->woken) {
                auto executor = asio::get_associated_executor(handler, w->timer.get_executor());
                asio::post(executor, [h = std::move(handler)]() mutable {
                    h(boost::system::error_code(asio::error::operation_aborted));
                });
                return;
            }
            w->timer.async_wait(std::move(handler));
        },
        token, std::move(waiter));
}

}  // namespace

struct SnapshotChannel::Impl {
    mutable std::mutex mutex;
    Value value;
    std::deque<std::shared_ptr<const StreamEvent>> events;  // the latest kKeptEvents
    // Weak: a subscriber that went away (connection dropped) leaves nothing behind.
    std::vector<std::weak_ptr<Waiter>> waiters;

    // Wakes the waiters taken out under the lock, outside it, so a publish never waits on a subscriber.
    static void wake(const std::vector<std::weak_ptr<Waiter>>& to_wake) {
        for (const auto& weak : to_wake) {
            if (auto waiter = weak.lock()) waiter->wake();
        }
    }
};

SnapshotChannel::SnapshotChannel() : impl_(std::make_shared<Impl>()) {}

SnapshotChannel::SnapshotChannel(asio::any_io_executor) : SnapshotChannel() {}

SnapshotChannel::Value SnapshotChannel::current() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->value;
}

void SnapshotChannel::publish(std::shared_ptr<const PublishedSnapshot> snapshot) {
    std::vector<std::weak_ptr<Waiter>> to_wake;
    {
        std::lock_guard lock(impl_->mutex);
        impl_->value.snapshot = std::move(snapshot);
        ++impl_->value.version;
        ++impl_->value.snapshot_version;
        to_wake.swap(impl_->waiters);
    }
    Impl::wake(to_wake);
}

void SnapshotChannel::publish_event(std::string name, std::string data) {
    std::vector<std::weak_ptr<Waiter>> to_wake;
    {
        std::lock_guard lock(impl_->mutex);
        const uint64_t sequence = ++impl_->value.last_event;
        impl_->events.push_back(std::make_shared<const StreamEvent>(StreamEvent{sequence, std::move(name), std::move(data)}));
        if (impl_->events.size() > kKeptEvents) impl_->events.pop_front();
        ++impl_->value.version;
        to_wake.swap(impl_->waiters);
    }
    Impl::wake(to_wake);
}

std::vector<std::shared_ptr<const StreamEvent>> SnapshotChannel::events_after(uint64_t sequence) const {
    std::lock_guard lock(impl_->mutex);
    std::vector<std::shared_ptr<const StreamEvent>> after;
    for (const auto& event : impl_->events) {
        if (event->sequence > sequence) after.push_back(event);
    }
    return after;
}

asio::awaitable<SnapshotChannel::Value> SnapshotChannel::changed(uint64_t seen_version) {
    for (;;) {
        auto value = co_await changed_for(seen_version, std::chrono::hours(24));
        if (value) co_return *value;
    }
}

asio::awaitable<std::optional<SnapshotChannel::Value>> SnapshotChannel::changed_for(
    uint64_t seen_version, Clock::duration timeout) {
    const auto executor = co_await asio::this_coro::executor;
    const auto deadline = Clock::now() + timeout;
    auto impl = impl_;
    for (;;) {
        auto waiter = std::make_shared<Waiter>(executor);
        {
            std::lock_guard lock(impl->mutex);
            if (impl->value.version != seen_version) {
                std::optional<Value> now = impl->value;
                co_return now;
            }
            std::erase_if(impl->waiters, [](const auto& w) { return w.expired(); });
            impl->waiters.push_back(waiter);
            waiter->timer.expires_at(deadline);
        }
        boost::system::error_code ignored;
        co_await async_wait_woken(waiter, asio::redirect_error(asio::use_awaitable, ignored));
        {
            std::lock_guard lock(impl->mutex);
            if (impl->value.version != seen_version) {
                std::optional<Value> now = impl->value;
                co_return now;
            }
        }
        if (Clock::now() >= deadline) co_return std::nullopt;
    }
}

}  // namespace corvane
