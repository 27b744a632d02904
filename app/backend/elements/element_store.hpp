#pragma once
// The element store: the downloaded (name, element set) list, replaced only as a whole.
// Readers take a snapshot of the list and keep it alive for as long as they use it, so
// they never see a half-replaced list and a refresh never waits for a long reader.

#include <atomic>
#include <memory>
#include <vector>

#include "corvane/tle_text.hpp"

namespace corvane {

using ElementList = std::vector<NamedElementSet>;

class ElementStore {
public:
    ElementStore() : list_(std::make_shared<const ElementList>()) {}

    std::shared_ptr<const ElementList> read() const { return list_.load(std::memory_order_acquire); }
    std::size_t size() const { return read()->size(); }
    void replace(ElementList entries) {
        list_.store(std::make_shared<const ElementList>(std::move(entries)), std::memory_order_release);
    }

private:
    std::atomic<std::shared_ptr<const ElementList>> list_;
};

}  // namespace corvane
