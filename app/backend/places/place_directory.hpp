#pragma once
// The place table, read once: by whoever needs it first, the start-up's early load or the
// first search. Nothing is read before that.

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "backend/places/place_index.hpp"
#include "corvane/result.hpp"

namespace corvane {

class PlaceDirectory {
public:
    using Loader = std::function<Result<PlaceIndex, std::string>()>;

    explicit PlaceDirectory(Loader loader) : loader_(std::move(loader)) {}
    // The table in `file`; the error names the file.
    static std::shared_ptr<PlaceDirectory> from_file(std::filesystem::path file);
    // <executable's folder>/data/places.tsv; without an executable folder, a table that
    // cannot be found.
    static std::shared_ptr<PlaceDirectory> beside_executable();

    // The index, or why there is none (logged once). Blocks while another thread reads it.
    const Result<PlaceIndex, std::string>& get();
    // Whether get() would answer at once.
    bool loaded() const { return loaded_.load(std::memory_order_acquire); }

private:
    Loader loader_;
    std::once_flag once_;
    std::optional<Result<PlaceIndex, std::string>> index_;
    std::atomic<bool> loaded_{false};
};

}  // namespace corvane
