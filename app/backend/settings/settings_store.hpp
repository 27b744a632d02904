#pragma once
// The settings file: read once at start, then rewritten whole on every change.
//
// Every change re-reads the file, applies itself and writes the result atomically, under a
// lock that both the threads of this process and other processes take; two changes never mix
// and a reader never sees half a file. A file that cannot be read or parsed is never
// overwritten: it is renamed to "settings.json.corrupt-<UTC time>" and the defaults are used.
// A temporary file left by a write that never finished is removed.

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "backend/settings/settings.hpp"
#include "corvane/result.hpp"

namespace corvane {

// The settings file of this user: <user_config_dir()>/settings.json; nothing without a home.
std::optional<std::filesystem::path> user_settings_file();

class SettingsStore {
public:
    // Reads the file (its folder need not exist). Never fails: what went wrong is logged as a
    // warning naming the file and the reason, and is kept in notes().
    static std::shared_ptr<SettingsStore> open(std::filesystem::path file);
    // Settings that live in memory only (tests; a machine without a home folder).
    static std::shared_ptr<SettingsStore> in_memory(Settings initial = {});

    Settings current() const;
    const std::optional<std::filesystem::path>& file() const { return file_; }
    // What opening the file reported: the moved corrupt file, members left at their defaults.
    std::vector<std::string> notes() const;

    struct UpdateError {
        enum class Kind { refused, storage };
        Kind kind;
        std::string message;  // refused: the change's own sentence; storage: the failed step and file
    };
    // Changes the settings as they stand in the file now; returns a refusal sentence, or
    // nothing to go on.
    using Change = std::function<std::optional<std::string>(Settings&)>;
    // The settings after the change, once written; nothing changes when it is refused or
    // cannot be written. `saved` runs once they are written, before the next change may
    // start: what it sets elsewhere (the current observer) follows the same order as the file.
    Result<Settings, UpdateError> update(const Change& change,
                                         const std::function<void(const Settings&)>& saved = {});

private:
    SettingsStore(std::optional<std::filesystem::path> file, Settings initial)
        : file_(std::move(file)), settings_(std::move(initial)) {}

    struct Loaded;
    // Reads the file under its lock; moves a corrupt one aside.
    Loaded load_locked();

    const std::optional<std::filesystem::path> file_;
    mutable std::mutex mutex_;  // one change at a time in this process; guards the members below
    Settings settings_;
    std::vector<std::string> notes_;
};

}  // namespace corvane
