#pragma once
// The element store: the catalogue of element sets, replaced only as a whole. Readers take
// a snapshot of it and keep it alive for as long as they use it, so they never see a
// half-replaced catalogue and a refresh never waits for a long reader.

#include <atomic>
#include <memory>

#include "backend/elements/element_catalogue.hpp"

namespace corvane {

class ElementStore {
public:
    ElementStore() : catalogue_(std::make_shared<const ElementCatalogue>()) {}

    std::shared_ptr<const ElementCatalogue> catalogue() const { return catalogue_.load(std::memory_order_acquire); }
    // The sets alone, kept alive with their catalogue.
    std::shared_ptr<const ElementList> read() const {
        auto whole = catalogue();
        const ElementList* sets = &whole->sets;
        return std::shared_ptr<const ElementList>(std::move(whole), sets);
    }
    std::size_t size() const { return catalogue()->sets.size(); }

    void publish(ElementCatalogue catalogue) {
        catalogue_.store(std::make_shared<const ElementCatalogue>(std::move(catalogue)), std::memory_order_release);
    }
    // These sets as they are, from one unnamed source (tests, tools).
    void replace(ElementList entries) { publish(catalogue_of(std::move(entries))); }

private:
    std::atomic<std::shared_ptr<const ElementCatalogue>> catalogue_;
};

}  // namespace corvane
